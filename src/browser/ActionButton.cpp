#include "ActionButton.h"

#include <QAction>
#include <QKeySequence>

ActionButton::ActionButton(QAction* action, QWidget* parent) : QPushButton(parent), m_action(action)
{
    // Enter must not press a button of its own accord, as it would in a dialog by default.
    setAutoDefault(false);
    setDefault(false);
    connect(action, &QAction::changed, this, &ActionButton::updateFromAction);
    connect(this, &QPushButton::clicked, action, [action] { action->trigger(); });
    updateFromAction();
}

void ActionButton::setOwnCaption(const QString& caption)
{
    m_ownCaption = true;
    setText(caption);
}

void ActionButton::updateFromAction()
{
    if (!m_action)
        return;
    if (!m_ownCaption)
        setText(m_action->text());
    setEnabled(m_action->isEnabled());
    // The shortcut shows where the mouse user looks for it, as a menu entry would show it.
    const QKeySequence shortcut = m_action->shortcut();
    setToolTip(shortcut.isEmpty()
                   ? QString()
                   : QStringLiteral("%1 (%2)").arg(text(), shortcut.toString(QKeySequence::NativeText)));
}
