/*
 * Drives the main window by mouse, keyboard and triggered actions, and checks its layout, menus,
 * help links, reports and about box. Each test builds its own window, so what could pass from one
 * test to the next is application-wide: an open popup or the replaced document opener, which the
 * tests put back. Tests of the bare window pass a placeholder path; those that need data call
 * FormCreate on a ProgramFolder or open a generated database. Where an action shows a modal
 * window, its driver is set up before the trigger, because the window is handled while the trigger
 * is still running.
 */
#include "AppTestSupport.h"
#include "BuildSettings.h"
#include "Dialogy.h"
#include "MenuPanel.h"

#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QStyleOptionMenuItem>
#include <QTimer>

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot once, before the first test, so the set-up holds for every window
    // created below.
    void initTestCase() { initAppTest(); }

    void window();
    void layout_data();
    void layout();
    void actions_data();
    void actions();
    void menus();
    void popupPosition_data();
    void popupPosition();
    void hoverColoursOneCaption();
    void keyboardReachesEveryEntry_data();
    void keyboardReachesEveryEntry();
    void arrowsMoveBetweenMenus();
    void escapeReturnsToTheBar();
    void tabAndArrowsAlongTheBar();
    void mnemonicsShownWithAlt();
    void shortcutsShownInEntries();
    void helpPages();
    void endPanelCloses();
    void longValuesAreNotCut();
    void reportWithoutPrintModule();
    void reportThroughPrintModule();
    void aboutBox_data();
    void aboutBox();
};

void TestMainWindow::window()
{
    THlavni w(QStringLiteral("/nonexistent/"));
    QCOMPARE(w.objectName(), QStringLiteral("Hlavni"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Omnira - Kontrolník elektrických spotrebičov"));
    QCOMPARE(w.size(), QSize(575, 341));
    // Equal minimum and maximum sizes are what make the window fixed; the missing maximize button
    // in the flags goes with that.
    QCOMPARE(w.minimumSize(), w.maximumSize());
    QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    QCOMPARE(w.CestaAplikace, QStringLiteral("/nonexistent/"));
}

void TestMainWindow::layout_data()
{
    // The names are object names, which layout() looks up with findChild. An empty text is a real
    // expectation for a text label such as La_PosledniAktualizace, which shows nothing before data
    // are loaded.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::newRow("Panel_Prehledy") << u"Panel_Prehledy"_qs << QRect(0, 0, 105, 30) << u"Prehľady"_qs;
    QTest::newRow("Panel_Servis") << u"Panel_Servis"_qs << QRect(107, 0, 105, 30) << u"Servis"_qs;
    QTest::newRow("Panel_Napoveda") << u"Panel_Napoveda"_qs << QRect(214, 0, 105, 30) << u"Nápoveda"_qs;
    QTest::newRow("Panel_Konec") << u"Panel_Konec"_qs << QRect(321, 0, 105, 30) << u"Koniec"_qs;
    QTest::newRow("Oddel4") << u"Oddel4"_qs << QRect(426, 0, 2, 30) << QString();
    QTest::newRow("Linka") << u"Linka"_qs << QRect(0, 30, 575, 8) << QString();
    QTest::newRow("OddelSpodni1") << u"OddelSpodni1"_qs << QRect(105, 0, 2, 8) << QString();
    QTest::newRow("La_Majitel2") << u"La_Majitel2"_qs << QRect(24, 56, 97, 13) << u"Majiteľ"_qs;
    QTest::newRow("La_Majitel") << u"La_Majitel"_qs << QRect(136, 56, 265, 13) << QString();
    QTest::newRow("Linka1") << u"Linka1"_qs << QRect(22, 80, 347, 1) << QString();
    QTest::newRow("La_DnesniDatum") << u"La_DnesniDatum"_qs << QRect(24, 88, 137, 13) << u"Dnešný dátum"_qs;
    QTest::newRow("La_Datum") << u"La_Datum"_qs << QRect(216, 88, 73, 13) << QString();
    QTest::newRow("Linka2") << u"Linka2"_qs << QRect(22, 108, 347, 4) << QString();
    QTest::newRow("La_PosledniAktualizace")
        << u"La_PosledniAktualizace"_qs << QRect(216, 116, 73, 13) << QString();
    QTest::newRow("La_DatumPosledniAktualizace")
        << u"La_DatumPosledniAktualizace"_qs << QRect(24, 120, 137, 13) << u"Dátum aktualizácie"_qs;
    QTest::newRow("Linka3") << u"Linka3"_qs << QRect(22, 145, 347, 4) << QString();
    QTest::newRow("La_StatistikaSpotrebicu")
        << u"La_StatistikaSpotrebicu"_qs << QRect(24, 160, 177, 13) << u"Štatistika spotrebičov"_qs;
    QTest::newRow("La_Spotreb_Celkem") << u"La_Spotreb_Celkem"_qs << QRect(208, 184, 65, 13) << u"0"_qs;
    QTest::newRow("La_SpotrebPropad") << u"La_SpotrebPropad"_qs << QRect(208, 208, 65, 13) << u"0"_qs;
    QTest::newRow("Im_Vystraha1") << u"Im_Vystraha1"_qs << QRect(312, 206, 16, 16) << QString();
    QTest::newRow("La_SpotrebPropadMes") << u"La_SpotrebPropadMes"_qs << QRect(208, 232, 65, 13) << u"0"_qs;
    QTest::newRow("Im_Vystraha2") << u"Im_Vystraha2"_qs << QRect(312, 230, 16, 16) << QString();
    QTest::newRow("La_Nevyhovujici") << u"La_Nevyhovujici"_qs << QRect(208, 256, 65, 13) << u"0"_qs;
    QTest::newRow("Im_Vystraha3") << u"Im_Vystraha3"_qs << QRect(312, 254, 16, 16) << QString();
    QTest::newRow("Linka4") << u"Linka4"_qs << QRect(22, 281, 347, 4) << QString();
    QTest::newRow("La_RevizeVyhotovil2")
        << u"La_RevizeVyhotovil2"_qs << QRect(24, 296, 105, 13) << u"Revíziu vyhotovil"_qs;
    QTest::newRow("La_RevizeVyhotovil") << u"La_RevizeVyhotovil"_qs << QRect(136, 296, 265, 13) << QString();
}

void TestMainWindow::layout()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    THlavni w(QStringLiteral("/nonexistent/"));
    auto* widget = w.findChild<QWidget*>(name);
    QVERIFY(widget);
    QCOMPARE(widget->geometry(), geometry);
    // Widgets that are not labels, and labels that carry a picture, are checked by geometry alone;
    // the text column of their rows is not compared.
    if (auto* label = qobject_cast<QLabel*>(widget); label && label->pixmap().isNull())
        QCOMPARE(label->text(), text);
}

void TestMainWindow::actions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::newRow("1") << u"Akce_Sestava01"_qs << u"Celkový prehľad spotrebičov"_qs;
    QTest::newRow("2") << u"Akce_Sestava02"_qs
                       << u"Spotrebiče s končiacou platnosťou revízie do 1 mesiaca"_qs;
    QTest::newRow("3") << u"Akce_Sestava03"_qs
                       << u"Spotrebiče s končiacou platnosťou revízie v termíne podľa zadania"_qs;
    QTest::newRow("4") << u"Akce_Sestava04"_qs << u"Celkový prehľad spotrebičov s poznámkou"_qs;
    QTest::newRow("5") << u"Akce_Sestava05"_qs
                       << u"Spotrebiče s končiacou platnosťou revízie do 1 mesiaca s poznámkou"_qs;
    QTest::newRow("6") << u"Akce_Sestava06"_qs
                       << u"Spotrebiče s končiacou platnosťou revízie v termíne podľa zadania s poznámkou"_qs;
    QTest::newRow("data") << u"Akce_ZobrazeniDat"_qs << u"Pohľad na dáta"_qs;
    QTest::newRow("maker") << u"Akce_UdajeOZhotoviteliRevizi"_qs << u"Údaje o zhotoviteľovi revízií"_qs;
    QTest::newRow("help") << u"Akce_Napoveda"_qs << u"Nápoveda"_qs;
    QTest::newRow("about") << u"Akce_OProgramu"_qs << u"O programe"_qs;
    QTest::newRow("end") << u"Akce_Konec"_qs << u"Koniec"_qs;
    QTest::newRow("plan") << u"Akce_PlanRevizi"_qs << u"Plán revízií"_qs;
}

void TestMainWindow::actions()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    THlavni w(QStringLiteral("/nonexistent/"));
    auto* action = w.findChild<QAction*>(name);
    QVERIFY(action);
    QCOMPARE(action->text(), caption);
    // A default QKeySequence is empty, so every row except the help one demands that its action
    // has no shortcut at all.
    QCOMPARE(action->shortcut(), name == u"Akce_Napoveda"_qs ? QKeySequence(Qt::Key_F1) : QKeySequence());
}

void TestMainWindow::menus()
{
    THlavni w(QStringLiteral("/nonexistent/"));
    // Turns a menu into a list of object names with "-" for a separator, so one comparison covers
    // the entries, their order and their grouping.
    auto entries = [&](const char* menuName) {
        QStringList names;
        for (QAction* a : w.findChild<QMenu*>(QLatin1String(menuName))->actions())
            names << (a->isSeparator() ? u"-"_qs : a->objectName());
        return names;
    };
    // The year's plan after the six reports.
    QCOMPARE(entries("PMenuPrehledy"),
             (QStringList{u"Akce_Sestava01"_qs, u"Akce_Sestava02"_qs, u"Akce_Sestava03"_qs, u"-"_qs,
                          u"Akce_Sestava04"_qs, u"Akce_Sestava05"_qs, u"Akce_Sestava06"_qs, u"-"_qs,
                          u"Akce_PlanRevizi"_qs}));
    QCOMPARE(entries("PMenuServis"),
             (QStringList{u"Akce_ZobrazeniDat"_qs, u"-"_qs, u"Akce_UdajeOZhotoviteliRevizi"_qs}));
    QCOMPARE(entries("PMenuNapoveda"), (QStringList{u"Akce_Napoveda"_qs, u"-"_qs, u"Akce_OProgramu"_qs}));
}

void TestMainWindow::popupPosition_data()
{
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("menu");
    // Distance of the menu from the left edge of the window frame: the panel's x plus 8. Servis
    // stands at 107, which gives 115; Nápoveda at 214 gives 222.
    QTest::addColumn<int>("offset");
    QTest::newRow("reports") << u"Panel_Prehledy"_qs << u"PMenuPrehledy"_qs << 8;
    QTest::newRow("service") << u"Panel_Servis"_qs << u"PMenuServis"_qs << 115;
    QTest::newRow("help") << u"Panel_Napoveda"_qs << u"PMenuNapoveda"_qs << 222;
}

void TestMainWindow::popupPosition()
{
    QFETCH(QString, panel);
    QFETCH(QString, menu);
    QFETCH(int, offset);
    THlavni w(QStringLiteral("/nonexistent/"));
    w.show();
    // The frame's size and place are known only once the window system has shown the window, and
    // the expected position is counted from the frame.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* p = w.findChild<MenuPanel*>(panel);
    auto* m = w.findChild<QMenu*>(menu);
    QTest::mouseClick(p, Qt::LeftButton);
    QTRY_VERIFY(m->isVisible());
    const QRect frame = w.frameGeometry();
    // Measured from the outer frame, title bar included, and not from the client area; the height
    // of 62 is the same for all three menus.
    QCOMPARE(m->pos(), QPoint(frame.left() + offset, frame.top() + 62));
    // An open popup grabs the mouse and keyboard, so it is closed before the next row opens its
    // own window.
    m->close();
}

void TestMainWindow::hoverColoursOneCaption()
{
    THlavni w(QStringLiteral("/nonexistent/"));
    const QList<MenuPanel*> panels{w.Panel_Prehledy, w.Panel_Servis, w.Panel_Napoveda, w.Panel_Konec};
    for (MenuPanel* hovered : panels) {
        // The events are made by hand and sent directly, so the result does not depend on where
        // the real pointer is, and the colour can be read as soon as sendEvent returns.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(hovered, &enter);
        // All four captions are looked at for each hovered panel: the hovered one must be lime and
        // the other three white.
        for (MenuPanel* p : panels)
            QCOMPARE(p->captionColor(), p == hovered ? QColor(0, 255, 0) : QColor(Qt::white));
        // Without the leave event the panel would still count as hovered in the next round, and
        // two captions would be lime.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(hovered, &leave);
    }
    for (MenuPanel* p : panels)
        QCOMPARE(p->captionColor(), QColor(Qt::white));
}

namespace {

/// The main window shown and active, its menu actions cut off from their commands (the test
/// sees only which one the keyboard triggers).
struct KeyboardWindow
{
    THlavni w{QStringLiteral("/nonexistent/")};
    QList<QAction*> triggered;

    KeyboardWindow()
    {
        // The order matters: the disconnect removes everything connected from the action to the
        // window, and the recording lambda also has the window as its context. Connected first, it
        // would be cut off too.
        for (QAction* a : w.actions()) {
            QObject::disconnect(a, &QAction::triggered, &w, nullptr);
            QObject::connect(a, &QAction::triggered, &w, [this, a] { triggered << a; });
        }
        w.show();
        // This only asks for activation. A test must wait with qWaitForWindowActive before it
        // sends keys, as shortcuts and focus depend on the active window.
        w.activateWindow();
    }
    // A failed test must not leave its menu open for the next one.
    ~KeyboardWindow()
    {
        // Popups form a stack, so closing one may bring up another; the loop goes on until none is
        // left. It runs before the members are destroyed, while the window's menus still exist.
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }
};

// Gives null when no popup is open or when the popup is not a menu; the tests use that as "no menu
// open".
QMenu* openPopup()
{
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

} // namespace

// Each entry of the three menus, chosen with the keyboard alone: the panel's Alt+letter (or F10
// and the arrows), Down to the entry, Enter.
void TestMainWindow::keyboardReachesEveryEntry_data()
{
    // A key and its modifiers share one int: Alt+P is 0x50 | 0x08000000 = 0x08000050. The test
    // splits them again with KeyboardModifierMask.
    QTest::addColumn<QList<int>>("openKeys"); // key | modifiers, in order
    QTest::addColumn<QString>("menu");
    QTest::addColumn<int>("downs");
    QTest::addColumn<QString>("action");
    const int alt = int(Qt::AltModifier);
    const struct
    {
        const char* action;
        const char* menu;
        int key;
        // Presses of Down from the first entry. QMenu skips separators, so Akce_Sestava04, which
        // stands after one, needs 3 and not 4.
        int downs;
    } entries[] = {
        {"Akce_Sestava01", "PMenuPrehledy", Qt::Key_P, 0},
        {"Akce_Sestava02", "PMenuPrehledy", Qt::Key_P, 1},
        {"Akce_Sestava03", "PMenuPrehledy", Qt::Key_P, 2},
        {"Akce_Sestava04", "PMenuPrehledy", Qt::Key_P, 3},
        {"Akce_Sestava05", "PMenuPrehledy", Qt::Key_P, 4},
        {"Akce_Sestava06", "PMenuPrehledy", Qt::Key_P, 5},
        {"Akce_ZobrazeniDat", "PMenuServis", Qt::Key_S, 0},
        {"Akce_UdajeOZhotoviteliRevizi", "PMenuServis", Qt::Key_S, 1},
        {"Akce_Napoveda", "PMenuNapoveda", Qt::Key_N, 0},
        {"Akce_OProgramu", "PMenuNapoveda", Qt::Key_N, 1},
    };
    for (const auto& e : entries)
        QTest::newRow((QByteArray(e.action) + " by Alt").constData())
            << QList<int>{e.key | alt} << QString::fromLatin1(e.menu) << e.downs
            << QString::fromLatin1(e.action);
    // F10 opens the first menu, Prehľady. Right then moves on to Servis, while Left in the next
    // row goes round from the first menu to the last, Nápoveda.
    QTest::newRow("Akce_UdajeOZhotoviteliRevizi by F10")
        << QList<int>{Qt::Key_F10, Qt::Key_Right} << u"PMenuServis"_qs << 1
        << u"Akce_UdajeOZhotoviteliRevizi"_qs;
    QTest::newRow("Akce_OProgramu by F10")
        << QList<int>{Qt::Key_F10, Qt::Key_Left} << u"PMenuNapoveda"_qs << 1 << u"Akce_OProgramu"_qs;
}

void TestMainWindow::keyboardReachesEveryEntry()
{
    QFETCH(QList<int>, openKeys);
    QFETCH(QString, menu);
    QFETCH(int, downs);
    QFETCH(QString, action);
    KeyboardWindow k;
    QVERIFY(QTest::qWaitForWindowActive(&k.w));

    for (int key : openKeys) {
        // The key codes used here lie outside the modifier bits, even F10 with its 0x01000039, so
        // masking gives back both parts unchanged.
        const auto code = Qt::Key(key & ~int(Qt::KeyboardModifierMask));
        const auto modifiers = Qt::KeyboardModifiers(key & int(Qt::KeyboardModifierMask));
        // QTest sends the key to the widget it is given, without regard to a popup's grab. Once a
        // menu is open the test has to address that menu itself, as the desktop would.
        if (QMenu* open = openPopup())
            QTest::keyClick(open, code, modifiers);
        else
            QTest::keyClick(&k.w, code, modifiers);
    }
    QMenu* open = openPopup();
    QVERIFY(open);
    QCOMPARE(open->objectName(), menu);
    // Opened from the keyboard at the place a click opens it, its first entry ready.
    QCOMPARE(open->pos(),
             QPoint(k.w.frameGeometry().left() +
                        k.w.findChild<MenuPanel*>(menu == u"PMenuPrehledy"_qs ? u"Panel_Prehledy"_qs
                                                  : menu == u"PMenuServis"_qs ? u"Panel_Servis"_qs
                                                                              : u"Panel_Napoveda"_qs)
                            ->x() +
                        8,
                    k.w.frameGeometry().top() + 62));
    // The first entry must already be active; otherwise the first Down would only select it and
    // every count in the table would be one short.
    QVERIFY(open->activeAction());
    for (int i = 0; i < downs; ++i)
        QTest::keyClick(open, Qt::Key_Down);
    QTest::keyClick(open, Qt::Key_Return);
    QTRY_VERIFY(!open->isVisible());
    // Exactly one action may fire: a size of 2 would mean that the same Enter set off a second
    // command.
    QCOMPARE(k.triggered.size(), 1);
    QCOMPARE(k.triggered.first()->objectName(), action);
}

// Left and Right go round the three menus; the panel "Koniec" has none and is not among them.
void TestMainWindow::arrowsMoveBetweenMenus()
{
    KeyboardWindow k;
    QVERIFY(QTest::qWaitForWindowActive(&k.w));
    QTest::keyClick(&k.w, Qt::Key_F10);
    QStringList seen;
    // Four steps to the right give Prehľady, Servis, Nápoveda and Prehľady again. The last Right
    // leaves Servis open, so the Left after the loop returns to Prehľady, the fifth name.
    for (int i = 0; i < 4; ++i) {
        QMenu* open = openPopup();
        QVERIFY(open);
        seen << open->objectName();
        QTest::keyClick(open, Qt::Key_Right);
        // The next round asks for the open popup at once, so the old menu must be gone by then or
        // it would be noted twice.
        QTRY_VERIFY(!open->isVisible());
    }
    QVERIFY(openPopup());
    QTest::keyClick(openPopup(), Qt::Key_Left);
    QTRY_VERIFY(openPopup());
    seen << openPopup()->objectName();
    QCOMPARE(seen, (QStringList{u"PMenuPrehledy"_qs, u"PMenuServis"_qs, u"PMenuNapoveda"_qs,
                                u"PMenuPrehledy"_qs, u"PMenuPrehledy"_qs}));
    QTest::keyClick(openPopup(), Qt::Key_Escape);
    QTRY_VERIFY(!openPopup());
    // Moving among the menus and leaving with Esc must not run any command.
    QVERIFY(k.triggered.isEmpty());
}

// Esc closes the menu and leaves its panel focused, shown in the hover colour; Down opens the
// menu again, Enter on "Koniec" ends the program.
void TestMainWindow::escapeReturnsToTheBar()
{
    KeyboardWindow k;
    QVERIFY(QTest::qWaitForWindowActive(&k.w));
    QTest::keyClick(&k.w, Qt::Key_S, Qt::AltModifier);
    QMenu* open = openPopup();
    QVERIFY(open);
    QTest::keyClick(open, Qt::Key_Escape);
    QTRY_VERIFY(!open->isVisible());
    // Focus may come back to the panel only after the menu has hidden, so the test waits for it
    // instead of reading it once.
    QTRY_COMPARE(QApplication::focusWidget(), k.w.Panel_Servis);
    QVERIFY(k.w.Panel_Servis->hasKeyboardFocus());
    QVERIFY(k.w.Panel_Servis->mnemonicShown());
    const QImage bar = k.w.Panel_Servis->grab().toImage();
    bool lime = false;
    // Looks for a single pixel near the hover colour (0, 255, 0). The limits leave room for
    // smoothed letter edges, while white is ruled out by its red of 255. Both loops stop at the
    // first hit.
    for (int y = 0; y < bar.height() && !lime; ++y)
        for (int x = 0; x < bar.width() && !lime; ++x)
            lime = bar.pixelColor(x, y).green() > 200 && bar.pixelColor(x, y).red() < 60;
    QVERIFY2(lime, "the focused panel's caption is not drawn in the hover colour");

    QTest::keyClick(k.w.Panel_Servis, Qt::Key_Down);
    QTRY_VERIFY(openPopup());
    QCOMPARE(openPopup()->objectName(), u"PMenuServis"_qs);
    QTest::keyClick(openPopup(), Qt::Key_Escape);
    QTRY_VERIFY(!openPopup());

    // From Servis the first Right reaches Nápoveda and the second Koniec. With no menu open the
    // arrows include Koniec, unlike the round through the open menus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QCOMPARE(QApplication::focusWidget(), k.w.Panel_Konec);
    QTest::keyClick(k.w.Panel_Konec, Qt::Key_Return);
    QVERIFY(!k.w.isVisible());
}

// Tab reaches the panels in order; the arrows go round them.
void TestMainWindow::tabAndArrowsAlongTheBar()
{
    KeyboardWindow k;
    QVERIFY(QTest::qWaitForWindowActive(&k.w));
    // No panel shows a focus before the keyboard is used.
    for (MenuPanel* p : {k.w.Panel_Prehledy, k.w.Panel_Servis, k.w.Panel_Napoveda, k.w.Panel_Konec})
        QVERIFY(!p->hasKeyboardFocus());
    QList<QWidget*> order;
    // Eight presses make one full round: the three panels after Prehľady, the four counts, and
    // Prehľady again. The first stop is Servis, although no panel shows a focus beforehand.
    for (int i = 0; i < 8; ++i) {
        // When nothing has the focus yet, the window itself receives the key.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &k.w, Qt::Key_Tab);
        order << QApplication::focusWidget();
    }
    // After the bar, the four counts of the overview, which open their appliances.
    QCOMPARE(order, (QList<QWidget*>{k.w.Panel_Servis, k.w.Panel_Napoveda, k.w.Panel_Konec,
                                     k.w.La_Spotreb_Celkem, k.w.La_SpotrebPropad, k.w.La_SpotrebPropadMes,
                                     k.w.La_Nevyhovujici, k.w.Panel_Prehledy}));
    QVERIFY(k.w.Panel_Prehledy->hasKeyboardFocus());
    // Left from the first panel goes round to the last one, and Right from there comes back.
    QTest::keyClick(k.w.Panel_Prehledy, Qt::Key_Left);
    QCOMPARE(QApplication::focusWidget(), k.w.Panel_Konec);
    QTest::keyClick(k.w.Panel_Konec, Qt::Key_Right);
    QCOMPARE(QApplication::focusWidget(), k.w.Panel_Prehledy);
    // Space opens the menu of the focused panel, just as Down does in the Esc test.
    QTest::keyClick(k.w.Panel_Prehledy, Qt::Key_Space);
    QTRY_VERIFY(openPopup());
    QCOMPARE(openPopup()->objectName(), u"PMenuPrehledy"_qs);
    openPopup()->close();
}

// The underlined letters show while Alt is held (as desktops show them), not to the mouse user.
void TestMainWindow::mnemonicsShownWithAlt()
{
    KeyboardWindow k;
    QVERIFY(QTest::qWaitForWindowActive(&k.w));
    const QList<MenuPanel*> panels{k.w.Panel_Prehledy, k.w.Panel_Servis, k.w.Panel_Napoveda, k.w.Panel_Konec};
    QStringList letters;
    for (MenuPanel* p : panels) {
        // The letters must be hidden at the start; otherwise the picture taken below as the plain
        // state would already contain the underline.
        QVERIFY(!p->mnemonicShown());
        letters << p->mnemonic();
    }
    QCOMPARE(letters, (QStringList{u"P"_qs, u"S"_qs, u"N"_qs, u"K"_qs}));
    const QImage plain = k.w.Panel_Servis->grab().toImage();
    QTest::keyPress(&k.w, Qt::Key_Alt, Qt::AltModifier);
    for (MenuPanel* p : panels)
        QVERIFY(p->mnemonicShown());
    // The flag alone would not prove that anything is drawn, so the picture has to change with Alt
    // and, after the release, match the first one pixel for pixel.
    QVERIFY(k.w.Panel_Servis->grab().toImage() != plain);
    QTest::keyRelease(&k.w, Qt::Key_Alt);
    for (MenuPanel* p : panels)
        QVERIFY(!p->mnemonicShown());
    QCOMPARE(k.w.Panel_Servis->grab().toImage(), plain);
    // The underline belongs to the drawing only: the caption itself carries no "&" or other mark.
    QCOMPARE(k.w.Panel_Servis->text(), u"Servis"_qs);
}

void TestMainWindow::shortcutsShownInEntries()
{
    THlavni w(QStringLiteral("/nonexistent/"));
    // The menus hang from panels and not from a QMenuBar, so Qt treats them as context menus,
    // where a shortcut is shown only if the action allows it.
    QVERIFY(w.Akce_Napoveda->isShortcutVisibleInContextMenu());
    QCOMPARE(w.Akce_Napoveda->shortcut(), QKeySequence(Qt::Key_F1));
    // The menu lays out room for the shortcut beside the caption.
    w.show();
    QTest::mouseClick(w.Panel_Napoveda, Qt::LeftButton);
    QTRY_VERIFY(w.PMenuNapoveda->isVisible());
    QStyleOptionMenuItem option;
    option.initFrom(w.PMenuNapoveda);
    const QRect entry = w.PMenuNapoveda->actionGeometry(w.Akce_Napoveda);
    const int captionOnly = w.PMenuNapoveda->fontMetrics().horizontalAdvance(w.Akce_Napoveda->text());
    // The row must be wider than the caption and "F1" put together, so that the two cannot
    // overlap.
    QVERIFY(entry.width() > captionOnly + w.PMenuNapoveda->fontMetrics().horizontalAdvance(u"F1"_qs));
    const QImage shown = w.PMenuNapoveda->grab().toImage();
    // Room in the row does not prove that the shortcut is painted. Switching it off must therefore
    // change the picture of the same menu.
    w.Akce_Napoveda->setShortcutVisibleInContextMenu(false);
    w.PMenuNapoveda->update();
    QVERIFY(w.PMenuNapoveda->grab().toImage() != shown);
    w.PMenuNapoveda->close();
}

void TestMainWindow::helpPages()
{
    QList<QUrl> opened;
    // Stands in for the real opener, so no browser starts; returning true reports the address as
    // opened.
    const auto previous = NastavOtviracDokumentu([&](const QUrl& url) {
        opened << url;
        return true;
    });
    THlavni w(QStringLiteral("/nonexistent/"));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.activateWindow();
    QTest::keyClick(&w, Qt::Key_F1);
    w.NapovedaZobrazeniDat();
    // Put back before the checks: a failed QCOMPARE leaves the function at once, and the lambda,
    // which refers to the local list, would stay installed after that list is gone.
    NastavOtviracDokumentu(previous);

    const QString index = QStringLiteral("https://") + QLatin1String(BuildSettings::HelpHost) +
                          QStringLiteral("/help/kontrolnik/index.php");
    // The count comes first because the next two lines index the list.
    QCOMPARE(opened.size(), 2);
    QCOMPARE(opened[0].toString(), index);
    QCOMPARE(opened[1].toString(), index + QStringLiteral("?STRANA=page0200"));
}

void TestMainWindow::endPanelCloses()
{
    ProgramFolder folder("app_prazdna");
    THlavni w(folder.path());
    w.FormCreate();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::mouseClick(w.Panel_Konec, Qt::LeftButton);
    QVERIFY(!w.isVisible());
    // Ending the program through the panel must also leave the database connection closed, not
    // just hide the window.
    QVERIFY(!w.ADOConnection1.isOpen());
}

// A value wider than its label keeps its alignment edge and is shown whole; the label's text is
// the value itself (the reports read it back).
void TestMainWindow::longValuesAreNotCut()
{
    ProgramFolder folder("app_udaje");
    THlavni w(folder.path());
    w.FormCreate();
    QLabel* label = w.La_PosledniAktualizace;
    QCOMPARE(label->text(), QStringLiteral("15.12.2026 10:31"));
    // QRect::right() is the last pixel inside, hence the -1: 216 + 73 - 1 = 288. The right edge
    // stays there, so a longer value makes the label grow to the left.
    QCOMPARE(label->geometry().right(), 216 + 73 - 1);
    QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(label->text()));
    // The caption starts at 24 and is 137 wide, so it ends before 161; the grown value must not
    // run into it.
    QVERIFY(label->geometry().left() > 161); // clear of its caption
}

// The report actions reach the print module through the program folder: without the module the
// user is told so and the scratch data set is closed again.
void TestMainWindow::reportWithoutPrintModule()
{
    ProgramFolder folder("app_prehled");
    THlavni w(folder.path());
    w.FormCreate();
    ShownBox seen;
    // Armed before the trigger and kept in a local until the end, since the box appears while
    // trigger() is running. The record it fills is declared first and so outlives it.
    auto driver = recordBox(seen);
    w.Akce_Sestava02->trigger();
    QVERIFY(seen.shown);
    QCOMPARE(seen.title, QStringLiteral("Upozornenie"));
    QCOMPARE(seen.text, QStringLiteral("Nebol nájdený modul tlače."));
    QVERIFY(!w.ADODataSet_Funkce->isOpen());
}

void TestMainWindow::reportThroughPrintModule()
{
    QTemporaryDir dir;
    const QString demo = dir.filePath(QStringLiteral("Kontrolnik.mdb"));
    // QProcess::execute returns the exit code, or a negative number when the tool crashes or
    // cannot be started, so 0 also proves that the generator ran.
    QCOMPARE(
        QProcess::execute(QStringLiteral(KONTROLNIK_BIN_DIR "/mdbgen"),
                          {QStringLiteral("--demo"), demo, QStringLiteral("--rows"), QStringLiteral("30")}),
        0);
    // The program folder is the build's binary folder, where the print module is found, while the
    // data come from the temporary database opened by hand instead of through FormCreate.
    THlavni w(QStringLiteral(KONTROLNIK_BIN_DIR));
    w.ADOConnection1.open(demo);
    QString title;
    ModalDriver driver([&](QWidget* preview) {
        title = preview->windowTitle();
        // If a message box comes up instead of the preview, its text is added to the title, so the
        // failed check below prints the reason.
        if (auto* box = qobject_cast<QMessageBox*>(preview))
            title += box->text();
        preview->close();
    });
    w.Akce_Sestava02->trigger();
    QVERIFY(driver.handled());
    QVERIFY2(title.contains(QStringLiteral("Spotrebiče s končiacou platnosťou revízie do 1 mesiaca")),
             qPrintable(title));
    // The scratch data set must be closed after a successful report too, not only when the module
    // is missing.
    QVERIFY(!w.ADODataSet_Funkce->isOpen());
}

void TestMainWindow::aboutBox_data()
{
    QTest::addColumn<bool>("withModule");
    QTest::newRow("print module present") << true;
    QTest::newRow("print module missing") << false;
}

// The about box asks the print module for its designation first; without the module the user
// is told so and the module's row reads "TP07  " alone.
void TestMainWindow::aboutBox()
{
    QFETCH(bool, withModule);
    ProgramFolder empty;
    THlavni w(withModule ? QStringLiteral(KONTROLNIK_BIN_DIR) : empty.path());

    QStringList boxes;
    QString moduleRow, versionRow;
    // One handler serves both kinds of window. A message box is noted and ended, and the early
    // return keeps it out of the label search; otherwise the rows are read while the about box is
    // still open.
    std::function<void(QWidget*)> handle = [&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            boxes << box->text();
            box->done(0);
            return;
        }
        if (auto* row = modal->findChild<QLabel*>(QStringLiteral("La_CisloVerzeFR")))
            moduleRow = row->text();
        // findChild matches the whole object name, so this does not pick up La_CisloVerzeFR.
        if (auto* row = modal->findChild<QLabel*>(QStringLiteral("La_CisloVerze")))
            versionRow = row->text();
        modal->close();
    };
    auto first = std::make_unique<ModalDriver>(handle);
    // The timer is set before the trigger and fires in the first event loop that runs afterwards.
    // The further 200 ms leave the first driver time to deal with the message box, because
    // replacing it destroys it.
    QTimer::singleShot(0, [&] {
        // A second driver for the about box that follows the message box.
        if (!withModule)
            QTimer::singleShot(200, [&] { first = std::make_unique<ModalDriver>(handle); });
    });
    w.Akce_OProgramu->trigger();

    // This row does not depend on the print module, so it is checked the same way in both cases.
    QCOMPARE(versionRow, QStringLiteral("1.0     ") + QString::fromUtf8(BuildSettings::BuildDate));
    if (withModule) {
        QVERIFY(boxes.isEmpty());
        QVERIFY(moduleRow.startsWith(QStringLiteral("TP07  ")));
        // The prefix "TP07  " is 6 characters long, so anything beyond that is the designation
        // obtained from the module.
        QVERIFY(moduleRow.size() > 6);
    } else {
        // Comparing the whole list also proves that the user is told only once.
        QCOMPARE(boxes, QStringList{QStringLiteral("Nebol nájdený modul tlače.")});
        QCOMPARE(moduleRow, QStringLiteral("TP07  "));
    }
}

QTEST_MAIN(TestMainWindow)
#include "TestMainWindow.moc"
