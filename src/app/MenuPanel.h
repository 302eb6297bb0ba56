#pragma once

#include <QLabel>

/// A panel of the main window's dark menu bar: a centred bold caption that reports the mouse
/// entering and leaving it and a click on it.
class MenuPanel : public QLabel
{
    Q_OBJECT
public:
    MenuPanel(const QString& name, const QString& caption, QWidget* parent);

    /// Colour of the caption; the panel's background stays the bar's colour.
    void setCaptionColor(const QColor& color);
    QColor captionColor() const { return m_captionColor; }

signals:
    void mouseEntered();
    void mouseLeft();
    void clicked();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QColor m_captionColor;
    bool m_pressed = false;
};
