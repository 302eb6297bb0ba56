#pragma once

#include <QPointer>
#include <QPushButton>

class QAction;

/// A push button bound to a command: it shows the command's caption (unless it was given one of
/// its own), takes the command's enabled state, triggers the command when clicked and names the
/// command's shortcut in its tooltip.
class ActionButton : public QPushButton
{
    Q_OBJECT
public:
    explicit ActionButton(QAction* action, QWidget* parent = nullptr);

    QAction* action() const { return m_action; }
    /// A caption of the button's own, which the command's caption no longer replaces.
    void setOwnCaption(const QString& caption);

private:
    void updateFromAction();

    QPointer<QAction> m_action;
    bool m_ownCaption = false;
};
