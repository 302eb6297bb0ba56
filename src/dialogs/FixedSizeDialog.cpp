/*
 * Keeps a dialog's outer size constant by subtracting the window frame from it to get the client
 * size. The constructor works with the best frame known so far; place() computes size and position
 * again when the dialog is shown, when its outer size is set and when an event reveals a different
 * frame. Client resizes go on to the layout callback, so children follow the corrected size.
 */
#include "FixedSizeDialog.h"

#include <QApplication>
#include <QResizeEvent>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace {

QMargins shownFrame(const QWidget* widget)
{
    if (!widget)
        return {};
    const QWidget* window = widget->window();
    if (!window->isVisible() || !window->windowHandle())
        return {};
    return window->windowHandle()->frameMargins();
}

} // namespace

FixedSizeDialog::FixedSizeDialog(QSize outerSize, Placement placement, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      m_outerSize(outerSize), m_placement(placement)
{
    setWindowModality(Qt::ApplicationModal);
    setSizeGripEnabled(false);
    m_frame = knownFrame();
    // A frame of 1 pixel at the sides and bottom and 30 at the top turns 210 x 241 into 208 x 210.
    // The minimum of one pixel covers an outer height of 0.
    setFixedSize(m_outerSize.shrunkBy(m_frame).expandedTo(QSize(1, 1)));
}

void FixedSizeDialog::setOuterSize(QSize outerSize)
{
    m_outerSize = outerSize;
    place();
}

void FixedSizeDialog::setClientLayout(std::function<void(QSize)> layout)
{
    m_layout = std::move(layout);
    // Called at once as well, because the size is already set and no resize may follow.
    if (m_layout)
        m_layout(size());
}

QMargins FixedSizeDialog::knownFrame() const
{
    if (windowHandle() && isVisible()) {
        const QMargins own = windowHandle()->frameMargins();
        if (!own.isNull())
            return own;
    }
    QMargins frame = shownFrame(parentWidget());
    if (frame.isNull())
        frame = shownFrame(QApplication::activeWindow());
    if (frame.isNull()) {
        for (const QWidget* top : QApplication::topLevelWidgets()) {
            // The assignment inside the condition keeps the first non-empty frame; when there is
            // none, frame stays empty.
            if (top != this && (frame = shownFrame(top), !frame.isNull()))
                break;
        }
    }
    return frame;
}

void FixedSizeDialog::place()
{
    m_frame = knownFrame();
    setFixedSize(m_outerSize.shrunkBy(m_frame).expandedTo(QSize(1, 1)));

    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QPoint centre = area.center();
    if (m_placement == Placement::OverOwner && owner && owner->isVisible())
        centre = owner->frameGeometry().center();
    QPoint topLeft(centre.x() - m_outerSize.width() / 2, centre.y() - m_outerSize.height() / 2);
    // Keep the caption bar on the screen even when the owner sits at its edge.
    topLeft.setX(
        std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() + 1 - m_outerSize.width())));
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires; a dialog taller than the available area lines up with its top.
    topLeft.setY(
        std::clamp(topLeft.y(), area.top(), std::max(area.top(), area.bottom() + 1 - m_outerSize.height())));
    move(topLeft);
}

bool FixedSizeDialog::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
        place();
        break;
    // place() stores the new frame before it moves the window, so a Move event caused by that
    // finds equal frames and does not place again.
    case QEvent::Move:
    case QEvent::Expose:
    case QEvent::WindowActivate:
        // The window manager tells the frame after mapping; follow it once it differs.
        if (isVisible() && windowHandle() && !windowHandle()->frameMargins().isNull() &&
            windowHandle()->frameMargins() != m_frame)
            place();
        break;
    default:
        break;
    }
    return QDialog::event(event);
}

void FixedSizeDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (m_layout)
        m_layout(event->size());
}

// accept() and reject() both come through here; the base hides the dialog before the owner is
// activated.
void FixedSizeDialog::done(int result)
{
    QDialog::done(result);
    // Not every platform hands activation back to the owner when a modal window closes.
    if (QWidget* owner = parentWidget(); owner && owner->window()->isVisible())
        owner->window()->activateWindow();
}
