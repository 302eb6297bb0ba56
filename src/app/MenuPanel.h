#pragma once

#include <QLabel>

/// A panel of the main window's dark menu bar: a centred bold caption that reports the mouse
/// entering and leaving it and a click on it.
///
/// It also serves the keyboard: its caption's mnemonic letter is underlined while asked for (the
/// Alt key held, or the bar in keyboard use); it takes focus by Tab, shows it with the hover
/// colour, and Enter, Space or Down activate it as a click would, Left and Right move to the
/// neighbouring panel.
class MenuPanel : public QLabel
{
    Q_OBJECT
public:
    /// mnemonicCaption marks the mnemonic letter with "&" ("&Servis"); text() is the caption
    /// without it.
    MenuPanel(const QString& name, const QString& mnemonicCaption, QWidget* parent);

    /// Colour of the caption; the panel's background stays the bar's colour.
    void setCaptionColor(const QColor& color);
    QColor captionColor() const { return m_captionColor; }
    /// The caption colour while the panel has the keyboard focus, as the mouse pointer's.
    void setFocusColor(const QColor& color);

    /// The mnemonic letter, upper case ("S" for "&Servis").
    QChar mnemonic() const { return m_mnemonic; }
    void setMnemonicShown(bool shown);
    bool mnemonicShown() const { return m_mnemonicShown; }
    /// The focus came from the keyboard (Tab, or the ShortcutFocusReason the window gives when the
    /// arrows or Esc from the panel's menu move it): the panel shows it.
    bool hasKeyboardFocus() const { return m_keyboardFocus; }

signals:
    void mouseEntered();
    void mouseLeft();
    void clicked();
    /// Enter, Space or Down while the panel has the focus.
    void activatedByKeyboard();
    /// Left (-1) or Right (+1) while the panel has the focus.
    void neighbourRequested(int direction);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString m_mnemonicCaption;
    QChar m_mnemonic;
    QColor m_captionColor;
    QColor m_focusColor;
    bool m_pressed = false;
    bool m_mnemonicShown = false;
    bool m_keyboardFocus = false;
};
