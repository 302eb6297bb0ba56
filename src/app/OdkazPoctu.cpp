/*
 * Gives an ordinary label the behaviour of a link by filtering its events. Mouse and focus events
 * set three flags; ukaz turns two of them into the underline, and the third pairs a press with its
 * release. Where the filter returns true the label does not see the event, otherwise the label
 * handles it as usual.
 */
#include "OdkazPoctu.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

// The label becomes the parent and deletes this object with itself, so m_label needs no null check
// and the caller keeps no ownership.
OdkazPoctu::OdkazPoctu(QLabel* label) : QObject(label), m_label(label)
{
    label->setFocusPolicy(Qt::TabFocus);
    label->setCursor(Qt::PointingHandCursor);
    label->setAccessibleDescription(QStringLiteral("Otvorí zoznam týchto spotrebičov"));
    label->installEventFilter(this);
}

bool OdkazPoctu::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_label)
        return false;
    switch (event->type()) {
    case QEvent::Enter:
        m_mysNad = true;
        ukaz();
        break;
    case QEvent::Leave:
        m_mysNad = false;
        // A press pending when the pointer leaves no longer leads to a click.
        m_stlacene = false;
        ukaz();
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        // The window losing and regaining the activation (a dialog opened from the link and
        // closed) leaves the link as it was.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            break;
        // Apart from the two reasons above, losing the focus clears the flag, and so does gaining
        // it by any means but the keyboard.
        m_zKlavesnice = event->type() == QEvent::FocusIn &&
                        (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                         reason == Qt::ShortcutFocusReason);
        ukaz();
        break;
    }
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            m_stlacene = true;
            return true;
        }
        break;
    case QEvent::MouseButtonRelease: {
        // The exchange below runs for the left button only and clears the press whether or not the
        // pointer is still inside; releasing another button leaves it pending.
        auto* mouse = static_cast<QMouseEvent*>(event);
        // As a button: released outside, the click is taken back.
        if (mouse->button() == Qt::LeftButton && std::exchange(m_stlacene, false) &&
            m_label->rect().contains(mouse->position().toPoint())) {
            emit aktivovany();
            return true;
        }
        break;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (m_zKlavesnice && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
            emit aktivovany();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return false;
}

void OdkazPoctu::ukaz()
{
    QFont font = m_label->font();
    // Either state is enough, so the underline stays when the mouse leaves a link that has the
    // keyboard focus.
    const bool podciarknute = m_mysNad || m_zKlavesnice;
    if (font.underline() != podciarknute) {
        font.setUnderline(podciarknute);
        m_label->setFont(font);
    }
}
