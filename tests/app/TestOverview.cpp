/*
 * Checks the main window's overview against fixture databases: the four record counts, the labels
 * filled from stored values, today's date and the text about the maker of the inspections. The
 * tests open a ProgramFolder for a fixture, build THlavni on its path and call FormCreate(), after
 * which the widgets hold the values to compare. Where the result depends on today, a PinnedClock
 * is set up before the window. The counts are also taken straight from PocitadloPrehledu, so a
 * wrong figure can be told from a wrong display.
 */
#include "AppTestSupport.h"
#include "Clock.h"

#include "PocitadloPrehledu.h"

#include <QLabel>
#include <QPlainTextEdit>

class TestOverview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initAppTest(); }

    void counts_data();
    void counts();
    void labels();
    void todayIsWrittenDayMonthYear_data();
    void todayIsWrittenDayMonthYear();
    void makerDetails();
    void makerDetailsWindow();
};

void TestOverview::counts_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QStringList>("expected"); // total, overdue, within a month, failing

    // Due today is not overdue; the one-month limit is 29 February in a leap year, so the 28th is
    // in and the 29th is out; rows without a date count in the total (and failing) only.
    QTest::newRow("31 January of a leap year") << QStringLiteral("app_prehled") << QDate(2024, 1, 31)
                                               << QStringList{u"10"_qs, u"2"_qs, u"5"_qs, u"3"_qs};
    // One day on, the overdue count goes from 2 to 4 and the month limit moves to 1 March, which
    // lets in 29 February: 5 becomes 6. Overdue records stay in the month figure, so it does not
    // fall when they pass their date.
    QTest::newRow("a day later: due today is overdue now")
        << QStringLiteral("app_prehled") << QDate(2024, 2, 1)
        << QStringList{u"10"_qs, u"4"_qs, u"6"_qs, u"3"_qs};
    // No rows must give four zeros, not empty texts.
    QTest::newRow("empty table") << QStringLiteral("app_prazdna") << QDate(2024, 1, 31)
                                 << QStringList{u"0"_qs, u"0"_qs, u"0"_qs, u"0"_qs};
}

void TestOverview::counts()
{
    QFETCH(QString, fixture);
    QFETCH(QDate, today);
    QFETCH(QStringList, expected);
    ProgramFolder folder(qPrintable(fixture));
    QVERIFY(folder.ok);
    const PinnedClock pinned(QDateTime(today, QTime(12, 0)));

    // The figures as read, without a window.
    {
        // The braces end this direct connection before the window opens the same file. The data
        // set is declared after the database, so it is destroyed first, while its connection still
        // exists.
        Database database;
        database.open(folder.databasePath());
        DataSet scratch;
        scratch.setConnection(&database);
        const UdajePrehledu udaje = PocitadloPrehledu(scratch).Spocitaj(today);
        // A count without a value becomes an empty text, which cannot match an expected "0".
        const auto text = [](const std::optional<int>& count) {
            return count ? QString::number(*count) : QString();
        };
        QCOMPARE((QStringList{text(udaje.celkem), text(udaje.poTermine), text(udaje.doMesiaca),
                              text(udaje.nevyhovujuce)}),
                 expected);
        // Four matching figures are not enough: the result must also be marked complete and carry
        // no error message.
        QVERIFY(!udaje.neuplne);
        QCOMPARE(udaje.chyba, QString());
        // Counting has to leave the borrowed data set closed; the same is asked of the window's
        // own one at the end.
        QVERIFY(!scratch.isOpen());
    }

    // And as the main window shows them.
    THlavni window(folder.path());
    window.FormCreate();
    QVERIFY(!window.UkonceniPozadovane());

    const QStringList shown{window.La_Spotreb_Celkem->text(), window.La_SpotrebPropad->text(),
                            window.La_SpotrebPropadMes->text(), window.La_Nevyhovujici->text()};
    QCOMPARE(shown, expected);
    // A warning mark shows exactly when its count is not "0"; the total has none.
    QCOMPARE(!window.Im_Vystraha1->isHidden(), expected[1] != u"0"_qs);
    // The window is never shown in this test, so isVisible() would be false for every mark;
    // isHidden() tells whether the mark itself was hidden.
    QCOMPARE(!window.Im_Vystraha2->isHidden(), expected[2] != u"0"_qs);
    QCOMPARE(!window.Im_Vystraha3->isHidden(), expected[3] != u"0"_qs);
    QVERIFY(!window.ADODataSet_Funkce->isOpen());
}

// The texts are stored values, unchanged; the maker is found by its key in another letter case,
// as the database compares text.
void TestOverview::labels()
{
    ProgramFolder folder("app_prehled");
    QVERIFY(folder.ok);
    const PinnedClock pinned(QDateTime(QDate(2024, 1, 31), QTime(12, 0)));
    THlavni window(folder.path());
    window.FormCreate();
    QCOMPARE(window.La_Majitel->text(), QStringLiteral("Nemocnica s poliklinikou Žilina"));
    QCOMPARE(window.La_PosledniAktualizace->text(), QStringLiteral("30.1.2024"));
    QCOMPARE(window.La_RevizeVyhotovil->text(), QStringLiteral("ELEKTRO REVÍZIE – Ing. Kováč"));

    // With an empty database the three labels must end up blank, with no text left in them from
    // the form.
    ProgramFolder empty("app_prazdna");
    THlavni emptyWindow(empty.path());
    emptyWindow.FormCreate();
    QCOMPARE(emptyWindow.La_Majitel->text(), QString());
    QCOMPARE(emptyWindow.La_PosledniAktualizace->text(), QString());
    QCOMPARE(emptyWindow.La_RevizeVyhotovil->text(), QString());
}

void TestOverview::todayIsWrittenDayMonthYear_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("shown");
    QTest::newRow("no leading zeros") << QDate(2024, 3, 5) << QStringLiteral("5.3.2024");
    QTest::newRow("two digits") << QDate(2026, 12, 15) << QStringLiteral("15.12.2026");
}

void TestOverview::todayIsWrittenDayMonthYear()
{
    QFETCH(QDate, today);
    QFETCH(QString, shown);
    ProgramFolder folder("app_prazdna");
    // Has to come before FormCreate(), after which the label already holds the date.
    const PinnedClock pinned(QDateTime(today, QTime(12, 0)));
    THlavni window(folder.path());
    window.FormCreate();
    QCOMPARE(window.La_Datum->text(), shown);
}

// One line a known key, in the rows' order, label padded to 15 characters, CR LF after every
// line; keys compared exactly (no other letter case, no trimming); repeated keys repeated.
void TestOverview::makerDetails()
{
    ProgramFolder folder("app_udaje");
    QVERIFY(folder.ok);
    THlavni window(folder.path());
    window.FormCreate();
    // "Názov:" has 6 characters and gets 9 spaces, "Osvedčenie:" has 11 and gets 4. A key with an
    // empty value, such as Fax, still gets its padded line.
    const QString expected = QStringLiteral("Osvedčenie:    Osvedčenie č. 123/2020\r\n"
                                            "Názov:         ELEKTRO REVÍZIE s.r.o.\r\n"
                                            "Ulice:         Hlavná 12\r\n"
                                            "Mesto:         Žilina\r\n"
                                            "PSČ:           010 01\r\n"
                                            "Štát:          Slovensko\r\n"
                                            "IČO:           12345678\r\n"
                                            "DIČ:           2020123456\r\n"
                                            "Telefon:       +421 41 000 000\r\n"
                                            "Fax:           \r\n"
                                            "Email:         revizie@example.sk\r\n"
                                            "Web:           www.example.sk\r\n"
                                            "Osoba:         \r\n"
                                            "Telefon:       druhý telefón\r\n");
    QCOMPARE(window.UdajeOZhotoviteli(QString()), expected);
    // The argument is put in front of the list, with no separator added.
    QCOMPARE(window.UdajeOZhotoviteli(QStringLiteral("X")), QStringLiteral("X") + expected);
    QVERIFY(!window.ADODataSet_Funkce->isOpen());
}

void TestOverview::makerDetailsWindow()
{
    ProgramFolder folder("app_udaje");
    THlavni window(folder.path());
    window.FormCreate();

    QString caption, text;
    QSize size;
    bool readOnly = false;
    // The driver must exist before the action is triggered, because a modal window holds up
    // trigger() until it is closed. The handler copies out what the checks need and then closes
    // the window.
    ModalDriver driver([&](QWidget* w) {
        caption = w->windowTitle();
        // frameGeometry() includes the window frame, so 550 by 350 is the outer size.
        size = w->frameGeometry().size();
        if (auto* memo = w->findChild<QPlainTextEdit*>()) {
            text = memo->toPlainText();
            readOnly = memo->isReadOnly();
        }
        w->close();
    });
    window.Akce_UdajeOZhotoviteliRevizi->trigger();
    // Fails first if no window came up, before the empty captured values are compared.
    QVERIFY(driver.handled());
    QCOMPARE(caption, QStringLiteral("Údaje o zhotoviteľovi revízií"));
    QCOMPARE(size, QSize(550, 350));
    QVERIFY(readOnly);
    // The editor gives its lines back separated by a bare LF, so the CR LF of the built text is
    // not expected here.
    QVERIFY(text.startsWith(QStringLiteral("Osvedčenie:    Osvedčenie č. 123/2020\n")));
}

QTEST_MAIN(TestOverview)
#include "TestOverview.moc"
