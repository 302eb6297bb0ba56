/*
 * Turns mouse events into clicked(): the press handler records in m_pressed whether the left
 * button went down, and the release handler reads and clears it.
 */
#include "LinkLabel.h"

#include <QMouseEvent>

LinkLabel::LinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, QColor(128, 0, 0));
    setPalette(colours);
    setUnderlined(true);
}

void LinkLabel::setUnderlined(bool underlined)
{
    QFont shown = font();
    shown.setUnderline(underlined);
    setFont(shown);
}

void LinkLabel::enterEvent(QEnterEvent* event)
{
    setUnderlined(false);
    QLabel::enterEvent(event);
}

void LinkLabel::leaveEvent(QEvent* event)
{
    setUnderlined(true);
    QLabel::leaveEvent(event);
}

void LinkLabel::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click =
        m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    QLabel::mouseReleaseEvent(event);
    // The signal comes last, with m_pressed already cleared and the event passed to QLabel, so a
    // slot that opens a modal dialog finds no press still pending.
    if (click)
        emit clicked();
}
