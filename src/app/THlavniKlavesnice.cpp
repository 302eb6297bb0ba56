// Keyboard use of the menu bar: Alt with a panel's underlined letter, F10 for the first menu,
// Tab and the arrows between the panels, Left and Right between open menus, Esc back to the bar.

#include "THlavni.h"

#include "MenuPanel.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QShortcut>

namespace {

const QColor Limetkova(0, 255, 0);

QAction* prvniPolozka(const QMenu* menu)
{
    for (QAction* action : menu->actions())
        if (!action->isSeparator() && action->isVisible() && action->isEnabled())
            return action;
    return nullptr;
}

} // namespace

void THlavni::pripojKlavesnici()
{
    m_panely = {Panel_Prehledy, Panel_Servis, Panel_Napoveda, Panel_Konec};
    for (MenuPanel* panel : std::as_const(m_panely)) {
        panel->setFocusColor(Limetkova);
        connect(panel, &MenuPanel::activatedByKeyboard, this, [this, panel] { aktivujZKlavesnice(panel); });
        connect(panel, &MenuPanel::neighbourRequested, this,
                [this, panel](int smer) { presunNaSouseda(panel, smer); });
        // The mnemonic letters are plain ASCII capitals, which are also their key codes.
        auto* zkratka =
            new QShortcut(QKeySequence(Qt::ALT | static_cast<Qt::Key>(panel->mnemonic().unicode())), this);
        connect(zkratka, &QShortcut::activated, this, [this, panel] { aktivujZKlavesnice(panel); });
    }
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(f10, &QShortcut::activated, this, [this] { aktivujZKlavesnice(Panel_Prehledy); });

    for (QMenu* menu : {PMenuPrehledy, PMenuServis, PMenuNapoveda}) {
        menu->installEventFilter(this);
        connect(menu, &QMenu::aboutToHide, this, [this, menu] {
            if (m_menuZKlavesnice == menu)
                m_menuZKlavesnice = nullptr;
            obnovMnemotechniku();
        });
    }
    // A popup menu of its own is taken for a context menu, whose entries some desktops show
    // without their shortcuts.
    for (QAction* action : actions())
        if (!action->shortcut().isEmpty())
            action->setShortcutVisibleInContextMenu(true);

    connect(qApp, &QApplication::focusChanged, this, [this] { obnovMnemotechniku(); });
}

QMenu* THlavni::menuPanelu(const MenuPanel* panel) const
{
    if (panel == Panel_Prehledy)
        return PMenuPrehledy;
    if (panel == Panel_Servis)
        return PMenuServis;
    if (panel == Panel_Napoveda)
        return PMenuNapoveda;
    return nullptr;
}

void THlavni::aktivujZKlavesnice(MenuPanel* panel)
{
    if (panel == Panel_Konec)
        Akce_KonecExecute();
    else
        otevriMenuZKlavesnice(panel);
}

void THlavni::otevriMenuZKlavesnice(MenuPanel* panel)
{
    QMenu* menu = menuPanelu(panel);
    if (!menu)
        return;
    m_menuZKlavesnice = menu;
    otevriMenu(panel, menu);
    menu->setActiveAction(prvniPolozka(menu));
    obnovMnemotechniku();
}

void THlavni::presunNaSouseda(MenuPanel* panel, int smer)
{
    const qsizetype i = m_panely.indexOf(panel);
    if (i < 0)
        return;
    const qsizetype n = m_panely.size();
    m_panely.at((i + smer + n) % n)->setFocus(Qt::ShortcutFocusReason);
}

bool THlavni::eventFilter(QObject* watched, QEvent* event)
{
    auto* menu = qobject_cast<QMenu*>(watched);
    if (!menu || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & ~Qt::KeypadModifier)
        return QWidget::eventFilter(watched, event);

    // Only the panels with a menu take part; Koniec would end the program.
    const QList<MenuPanel*> sMenu{Panel_Prehledy, Panel_Servis, Panel_Napoveda};
    MenuPanel* panel = nullptr;
    for (MenuPanel* p : sMenu)
        if (menuPanelu(p) == menu)
            panel = p;
    if (!panel)
        return QWidget::eventFilter(watched, event);

    switch (key->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const qsizetype n = sMenu.size();
        const qsizetype i = sMenu.indexOf(panel) + (key->key() == Qt::Key_Right ? 1 : -1);
        menu->close();
        otevriMenuZKlavesnice(sMenu.at((i + n) % n));
        return true;
    }
    case Qt::Key_Escape:
        // Back to the bar, where the arrows go on from this panel.
        menu->close();
        activateWindow();
        panel->setFocus(Qt::ShortcutFocusReason);
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void THlavni::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Alt) {
        m_altDrzen = true;
        obnovMnemotechniku();
    }
    QWidget::keyPressEvent(event);
}

void THlavni::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Alt) {
        m_altDrzen = false;
        obnovMnemotechniku();
    }
    QWidget::keyReleaseEvent(event);
}

void THlavni::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
        m_altDrzen = false;
        obnovMnemotechniku();
    }
}

void THlavni::obnovMnemotechniku()
{
    // Underlined while the Alt key is held and while the bar is used from the keyboard, as
    // desktops show their menu bars' letters; a mouse user sees the captions as they are.
    bool ukazat = m_altDrzen || m_menuZKlavesnice;
    for (MenuPanel* panel : std::as_const(m_panely))
        ukazat = ukazat || panel->hasKeyboardFocus();
    for (MenuPanel* panel : std::as_const(m_panely))
        panel->setMnemonicShown(ukazat);
}
