/*
 * Shows a menu caption and turns mouse and key events into signals, leaving it to the receiver to
 * open anything. The label's own text has no mnemonic mark, but paintEvent draws the stored marked
 * caption instead of that text, so a later setText would not change what is seen. The press flag
 * ties a mouse release to its press, and the keyboard focus flag, set by the focus events, decides
 * which of the two colours is painted.
 */
#include "MenuPanel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace {

QString withoutMnemonic(const QString& caption)
{
    QString text = caption;
    text.remove(text.indexOf(QLatin1Char('&')), 1);
    return text;
}

} // namespace

MenuPanel::MenuPanel(const QString& name, const QString& mnemonicCaption, QWidget* parent)
    : QLabel(withoutMnemonic(mnemonicCaption), parent), m_mnemonicCaption(mnemonicCaption)
{
    setObjectName(name);
    const qsizetype amp = mnemonicCaption.indexOf(QLatin1Char('&'));
    // Without a mark, or with the mark as the last character, the mnemonic stays a null QChar.
    if (amp >= 0 && amp + 1 < mnemonicCaption.size())
        m_mnemonic = mnemonicCaption.at(amp + 1).toUpper();
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(true);
    // Tab reaches the panels, a click does not leave one focused.
    setFocusPolicy(Qt::TabFocus);
    QFont f = font();
    f.setBold(true);
    setFont(f);
    setCaptionColor(Qt::white);
    m_focusColor = Qt::white;
}

void MenuPanel::setCaptionColor(const QColor& color)
{
    m_captionColor = color;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
}

void MenuPanel::setFocusColor(const QColor& color)
{
    m_focusColor = color;
    update();
}

void MenuPanel::setMnemonicShown(bool shown)
{
    if (shown == m_mnemonicShown)
        return;
    m_mnemonicShown = shown;
    update();
}

void MenuPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A copy, so the focus colour never enters the widget's palette and the caption colour is back
    // as soon as the flag falls.
    QPalette colours = palette();
    if (m_keyboardFocus)
        colours.setColor(QPalette::WindowText, m_focusColor);
    // One of the two flags has to be given: both take the "&" out of the drawn text, and without
    // them it would be painted as a character.
    const int flags = int(alignment()) | (m_mnemonicShown ? Qt::TextShowMnemonic : Qt::TextHideMnemonic);
    style()->drawItemText(&painter, contentsRect(), flags, colours, isEnabled(), m_mnemonicCaption,
                          QPalette::WindowText);
}

void MenuPanel::enterEvent(QEnterEvent* event)
{
    QLabel::enterEvent(event);
    emit mouseEntered();
}

void MenuPanel::leaveEvent(QEvent* event)
{
    QLabel::leaveEvent(event);
    emit mouseLeft();
}

void MenuPanel::mousePressEvent(QMouseEvent* event)
{
    // Pressing another button while the left one is held clears the flag, so that left release is
    // no click.
    m_pressed = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

// Like a button: the click happens when the left button is released over the panel.
void MenuPanel::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt sends the release to the pressed widget even when the pointer has left it, hence the test
    // of the position.
    const bool click =
        m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    QLabel::mouseReleaseEvent(event);
    if (click)
        emit clicked();
}

void MenuPanel::keyPressEvent(QKeyEvent* event)
{
    // The Enter key of the number pad carries KeypadModifier and must pass; with Shift, Ctrl or
    // Alt the key is left to the base class.
    if (event->modifiers() & ~Qt::KeypadModifier) {
        QLabel::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Down:
        emit activatedByKeyboard();
        break;
    case Qt::Key_Left:
        emit neighbourRequested(-1);
        break;
    case Qt::Key_Right:
        emit neighbourRequested(1);
        break;
    default:
        // QLabel may ignore the key so that it goes on to the parent; returning here keeps the
        // accept() below from undoing that.
        QLabel::keyPressEvent(event);
        return;
    }
    event->accept();
}

void MenuPanel::focusInEvent(QFocusEvent* event)
{
    QLabel::focusInEvent(event);
    // The window hands its first panel the focus when it is activated; only a focus the user
    // moved with the keyboard is shown.
    const Qt::FocusReason reason = event->reason();
    // Any other reason clears the flag, even PopupFocusReason when a menu closes, so whoever wants
    // the focus shown again must set it with ShortcutFocusReason.
    m_keyboardFocus =
        reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    update();
}

void MenuPanel::focusOutEvent(QFocusEvent* event)
{
    QLabel::focusOutEvent(event);
    // A menu opened from the panel takes the focus only while it is open.
    if (event->reason() != Qt::PopupFocusReason) {
        m_keyboardFocus = false;
        update();
    }
}
