#include "AppTestSupport.h"
#include "BuildSettings.h"
#include "Dialogy.h"
#include "MenuPanel.h"

#include <QAction>
#include <QEnterEvent>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QTimer>

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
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
    QCOMPARE(w.minimumSize(), w.maximumSize());
    QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    QCOMPARE(w.CestaAplikace, QStringLiteral("/nonexistent/"));
}

void TestMainWindow::layout_data()
{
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
    QCOMPARE(action->shortcut(), name == u"Akce_Napoveda"_qs ? QKeySequence(Qt::Key_F1) : QKeySequence());
}

void TestMainWindow::menus()
{
    THlavni w(QStringLiteral("/nonexistent/"));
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
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* p = w.findChild<MenuPanel*>(panel);
    auto* m = w.findChild<QMenu*>(menu);
    QTest::mouseClick(p, Qt::LeftButton);
    QTRY_VERIFY(m->isVisible());
    const QRect frame = w.frameGeometry();
    QCOMPARE(m->pos(), QPoint(frame.left() + offset, frame.top() + 62));
    m->close();
}

void TestMainWindow::hoverColoursOneCaption()
{
    THlavni w(QStringLiteral("/nonexistent/"));
    const QList<MenuPanel*> panels{w.Panel_Prehledy, w.Panel_Servis, w.Panel_Napoveda, w.Panel_Konec};
    for (MenuPanel* hovered : panels) {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(hovered, &enter);
        for (MenuPanel* p : panels)
            QCOMPARE(p->captionColor(), p == hovered ? QColor(0, 255, 0) : QColor(Qt::white));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(hovered, &leave);
    }
    for (MenuPanel* p : panels)
        QCOMPARE(p->captionColor(), QColor(Qt::white));
}

void TestMainWindow::helpPages()
{
    QList<QUrl> opened;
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
    NastavOtviracDokumentu(previous);

    const QString index = QStringLiteral("https://") + QLatin1String(BuildSettings::HelpHost) +
                          QStringLiteral("/help/kontrolnik/index.php");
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
    QCOMPARE(label->geometry().right(), 216 + 73 - 1);
    QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(label->text()));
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
    QCOMPARE(
        QProcess::execute(QStringLiteral(KONTROLNIK_BIN_DIR "/mdbgen"),
                          {QStringLiteral("--demo"), demo, QStringLiteral("--rows"), QStringLiteral("30")}),
        0);
    THlavni w(QStringLiteral(KONTROLNIK_BIN_DIR));
    w.ADOConnection1.open(demo);
    QString title;
    ModalDriver driver([&](QWidget* preview) {
        title = preview->windowTitle();
        if (auto* box = qobject_cast<QMessageBox*>(preview))
            title += box->text();
        preview->close();
    });
    w.Akce_Sestava02->trigger();
    QVERIFY(driver.handled());
    QVERIFY2(title.contains(QStringLiteral("Spotrebiče s končiacou platnosťou revízie do 1 mesiaca")),
             qPrintable(title));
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
    std::function<void(QWidget*)> handle = [&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            boxes << box->text();
            box->done(0);
            return;
        }
        if (auto* row = modal->findChild<QLabel*>(QStringLiteral("La_CisloVerzeFR")))
            moduleRow = row->text();
        if (auto* row = modal->findChild<QLabel*>(QStringLiteral("La_CisloVerze")))
            versionRow = row->text();
        modal->close();
    };
    auto first = std::make_unique<ModalDriver>(handle);
    QTimer::singleShot(0, [&] {
        // A second driver for the about box that follows the message box.
        if (!withModule)
            QTimer::singleShot(200, [&] { first = std::make_unique<ModalDriver>(handle); });
    });
    w.Akce_OProgramu->trigger();

    QCOMPARE(versionRow, QStringLiteral("1.0     ") + QString::fromUtf8(BuildSettings::BuildDate));
    if (withModule) {
        QVERIFY(boxes.isEmpty());
        QVERIFY(moduleRow.startsWith(QStringLiteral("TP07  ")));
        QVERIFY(moduleRow.size() > 6);
    } else {
        QCOMPARE(boxes, QStringList{QStringLiteral("Nebol nájdený modul tlače.")});
        QCOMPARE(moduleRow, QStringLiteral("TP07  "));
    }
}

QTEST_MAIN(TestMainWindow)
#include "TestMainWindow.moc"
