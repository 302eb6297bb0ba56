#pragma once

#include <QDialog>
#include <QMargins>
#include <QSize>
#include <functional>

// A modal dialog of a fixed outer size, its window frame included, with a close box and no other
// caption buttons, placed centred on the screen or over the window it belongs to.
//
// Qt sizes a window's client area and learns the frame only from the window manager once the
// window is mapped. The client size is therefore worked out first from the frame of a window
// already on screen (the owner, else any shown window of the program; none known: no frame) and
// corrected as soon as the dialog's own frame is known. Without a window manager, or on the
// offscreen platform, the frame Qt reports is what is subtracted.
class FixedSizeDialog : public QDialog
{
public:
    enum class Placement { ScreenCentre, OverOwner };

    FixedSizeDialog(QSize outerSize, Placement placement, QWidget* owner);

    QSize outerSize() const { return m_outerSize; }
    void setOuterSize(QSize outerSize);
    /// The frame subtracted from the outer size at the last placement.
    QMargins frameMargins() const { return m_frame; }
    /// Called with the client size after every change of it, for children that keep their
    /// distance from the bottom edge.
    void setClientLayout(std::function<void(QSize)> layout);

    void done(int result) override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QMargins knownFrame() const;
    void place();

    QSize m_outerSize;
    Placement m_placement;
    QMargins m_frame;
    std::function<void(QSize)> m_layout;
};
