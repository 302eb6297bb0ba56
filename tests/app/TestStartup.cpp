/*
 * Runs the main window's start-up on program folders whose database is good, damaged, spelt in
 * other case or absent, and checks what the user is told and how the window is left. A typical
 * test prepares the folder, builds THlavni on it, sets up the handler that answers a modal box and
 * only then calls FormCreate(), because the box opens inside that call. The recorded box, the
 * connection and the labels are compared afterwards. Start-ups that must end the program finish
 * with expectQuitRequested(), which runs the event loop.
 */
#include "AppTestSupport.h"
#include "Chranene.h"
#include "Clock.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>

// Qt Test fills a table from each _data() slot and then runs the slot of the same name once per
// row. As the class is declared in a .cpp file, the moc output has to be included at the end, or
// the symbols behind Q_OBJECT would be undefined.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initAppTest(); }

    void missingDatabase_data();
    void missingDatabase();
    void databaseNameInOtherCase_data();
    void databaseNameInOtherCase();
    void connectionFails_data();
    void connectionFails();
    void structure_data();
    void structure();
    void tablesFound_data();
    void tablesFound();
    void failingOverviewQueryIsReported();
    void closeDisconnects();
    void shownBeforeItsFigures();
};

// The fatal warnings end the application through a quit queued to the event loop: the loop
// ends at its first turn, with status 0, and the window was never shown.
static void expectQuitRequested(THlavni& window)
{
    // A failing QVERIFY leaves only this function, not the test that called it, so the callers
    // make this their last step.
    QVERIFY(window.UkonceniPozadovane());
    QVERIFY(!window.isVisible());
    // A quit called before the loop runs would be lost: ending with 0 shows it was queued. The
    // timer only keeps the test from hanging, and ends the loop with another status.
    QTimer::singleShot(30000, qApp, [] { QCoreApplication::exit(1); });
    // exec() returns the status of whatever ended it: 0 from the queued quit, 1 from the timer.
    QVERIFY2(QCoreApplication::exec() == 0, "the quit request was not queued");
}

void TestStartup::missingDatabase_data()
{
    QTest::addColumn<bool>("directoryInItsPlace");
    QTest::newRow("no file") << false;
    // The path exists here, so a bare check for existence would accept it. Both rows expect the
    // same message.
    QTest::newRow("a directory named Kontrolnik.mdb") << true;
}

void TestStartup::missingDatabase()
{
    QFETCH(bool, directoryInItsPlace);
    ProgramFolder folder;
    if (directoryInItsPlace)
        QVERIFY(QDir().mkdir(folder.databasePath()));

    THlavni window(folder.path());
    ShownBox seen;
    auto driver = recordBox(seen);
    window.FormCreate();

    QVERIFY(seen.shown);
    QCOMPARE(seen.title, QStringLiteral("Omnira - kontrolník"));
    QCOMPARE(seen.icon, QMessageBox::Warning);
    QCOMPARE(seen.text, QStringLiteral("Nebyl nalezen soubor databáze \"") + folder.databasePath() +
                            QStringLiteral("\". Databázi získáte exportem z programu Omnira.\nAplikace bude "
                                           "ukončena."));
    QVERIFY(!window.ADOConnection1.isOpen());
    expectQuitRequested(window);
}

void TestStartup::databaseNameInOtherCase_data()
{
    // Each entry: a name in the program folder and what it is ("db" the test database, "junk"
    // a file that is no database, "dir" a folder).
    QTest::addColumn<QStringList>("entries");
    // The name expected to be opened, or empty when the start-up must fail; only then is message
    // compared, with the program folder put in for %1.
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("message");
    const QString end =
        QStringLiteral(" Databázi získáte exportem z programu Omnira.\nAplikace bude ukončena.");
    QTest::newRow("capitals") << QStringList{u"KONTROLNIK.MDB:db"_qs} << u"KONTROLNIK.MDB"_qs << QString();
    QTest::newRow("small letters") << QStringList{u"kontrolnik.mdb:db"_qs} << u"kontrolnik.mdb"_qs
                                   << QString();
    // The junk file could not be opened as a database, so this row passes only if the exact name
    // wins.
    QTest::newRow("exact name first") << QStringList{u"KONTROLNIK.MDB:junk"_qs, u"Kontrolnik.mdb:db"_qs}
                                      << u"Kontrolnik.mdb"_qs << QString();
    // Both spellings fit in one folder only on a case-sensitive file system; elsewhere the second
    // copy fails, and the row with it. The message lists KONTROLNIK.MDB first although it is
    // created second, and omits the .bak file, whose name differs in more than case.
    QTest::newRow("two in other case")
        << QStringList{u"kontrolnik.mdb:db"_qs, u"KONTROLNIK.MDB:db"_qs, u"Kontrolnik.mdb.bak:db"_qs}
        << QString()
        << u"Nebyl nalezen jednoznačný soubor databáze: ve složce \"%1\" jsou soubory \"KONTROLNIK.MDB\", "
           "\"kontrolnik.mdb\", které se liší jen velikostí písmen. Ponechte jen jeden z nich."_qs +
               end;
    // A folder is no candidate, and the message gives the usual spelling, not the one found.
    QTest::newRow("a folder in other case")
        << QStringList{u"KONTROLNIK.MDB:dir"_qs} << QString()
        << u"Nebyl nalezen soubor databáze \"%1/Kontrolnik.mdb\"."_qs + end;
}

void TestStartup::databaseNameInOtherCase()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, opened);
    QFETCH(QString, message);
    ProgramFolder folder;
    for (const QString& entry : entries) {
        // Splits an entry at its colon: "kontrolnik.mdb:db" gives the name kontrolnik.mdb and the
        // kind db. The name is joined straight to folder.path(), which therefore has to end with a
        // separator.
        const QString path = folder.path() + entry.section(QLatin1Char(':'), 0, 0);
        const QString kind = entry.section(QLatin1Char(':'), 1);
        if (kind == u"dir"_qs) {
            QVERIFY(QDir().mkdir(path));
        } else if (kind == u"db"_qs) {
            QVERIFY(QFile::copy(QStringLiteral(KONTROLNIK_FIXTURE_DIR "/app_prehled.mdb"), path));
        } else {
            QFile junk(path);
            QVERIFY(junk.open(QIODevice::WriteOnly));
            junk.write("no database");
        }
    }

    THlavni window(folder.path());
    ShownBox seen;
    auto driver = recordBox(seen);
    window.FormCreate();

    if (opened.isEmpty()) {
        QVERIFY(seen.shown);
        QCOMPARE(seen.icon, QMessageBox::Warning);
        // QDir::path() drops the trailing separator, as the messages put their own slash or
        // closing quote after %1.
        QCOMPARE(seen.text, message.arg(QDir(folder.path()).path()));
        expectQuitRequested(window);
    } else {
        QVERIFY2(!seen.shown, qPrintable(seen.text));
        QVERIFY(window.ADOConnection1.isOpen());
        // The path tells which of the files was opened; the total of 10 shows that its data was
        // read too.
        QCOMPARE(window.ADOConnection1.path(), folder.path() + opened);
        QCOMPARE(window.La_Spotreb_Celkem->text(), QStringLiteral("10"));
    }
}

void TestStartup::connectionFails_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("text file") << QByteArray("Toto nie je databáza.\n");
    // One page of 4096 bytes that begins like a Jet database. The 15 characters of the signature
    // replace the 15 bytes from offset 4, so the length stays 4096; no further page follows.
    QByteArray truncated(4096, '\0');
    truncated[1] = 1;
    truncated.replace(4, 15, "Standard Jet DB");
    QTest::newRow("header page only") << truncated;
    // Three times 4096 bytes of one repeated value: as long as several pages, but without the
    // signature.
    QTest::newRow("random bytes") << QByteArray(3 * 4096, '\x5a');
}

void TestStartup::connectionFails()
{
    QFETCH(QByteArray, content);
    ProgramFolder folder;
    QFile file(folder.databasePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    // Closing writes out the buffered bytes, so the start-up finds the whole content.
    file.close();

    THlavni window(folder.path());
    ShownBox seen;
    auto driver = recordBox(seen);
    window.FormCreate();

    QVERIFY(seen.shown);
    QCOMPARE(seen.title, QStringLiteral("Omnira - kontrolník"));
    QCOMPARE(seen.icon, QMessageBox::Warning);
    QCOMPARE(seen.text, QStringLiteral("Selhalo připojení k databázi. Aplikace bude ukončena."));
    expectQuitRequested(window);
}

void TestStartup::structure_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::newRow("IniTable missing") << QStringLiteral("app_len_terminy");
    QTest::newRow("both tables missing: one warning") << QStringLiteral("app_ziadna_tabulka");
}

void TestStartup::structure()
{
    QFETCH(QString, fixture);
    ProgramFolder folder(qPrintable(fixture));
    QVERIFY(folder.ok);

    THlavni window(folder.path());
    int boxes = 0;
    ShownBox seen;
    // Used in place of recordBox() because the boxes are counted as well. done(0) ends the box's
    // own event loop; without it FormCreate() would not return.
    ModalDriver first([&](QWidget* w) {
        ++boxes;
        auto* box = qobject_cast<QMessageBox*>(w);
        // The values follow the order of ShownBox's members: shown, title, text, icon.
        seen = {true, box->windowTitle(), box->text(), box->icon()};
        box->done(0);
    });
    window.FormCreate();

    QCOMPARE(boxes, 1);
    QCOMPARE(seen.title, QStringLiteral("Upozornenie"));
    QCOMPARE(seen.icon, QMessageBox::Warning);
    QCOMPARE(seen.text,
             QStringLiteral("Struktura databáze je poškozena. Pravděpodobně schází některá tabulka "
                            "databáze. Aplikace bude ukončena. Kontaktujte autora programu."));
    // The overview was not filled.
    QCOMPARE(window.La_Spotreb_Celkem->text(), QStringLiteral("0"));
    expectQuitRequested(window);
}

void TestStartup::tablesFound_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("owner");
    QTest::newRow("names in other letter case") << QStringLiteral("app_prazdna") << QString();
    // The owner's name, read through the saved query, shows that the query was really used and not
    // merely found.
    QTest::newRow("a saved query named IniTable")
        << QStringLiteral("app_pohlad") << QStringLiteral("Cez pohľad s.r.o.");
}

void TestStartup::tablesFound()
{
    QFETCH(QString, fixture);
    QFETCH(QString, owner);
    ProgramFolder folder(qPrintable(fixture));
    QVERIFY(folder.ok);

    THlavni window(folder.path());
    ShownBox seen;
    auto driver = recordBox(seen);
    window.FormCreate();
    QVERIFY(!seen.shown);
    QVERIFY(!window.UkonceniPozadovane());
    QVERIFY(window.ADOConnection1.isOpen());
    // The start-up leaves this data set closed when it succeeds, just as after the failing query
    // tested below.
    QVERIFY(!window.ADODataSet_Funkce->isOpen());
    QCOMPARE(window.La_Majitel->text(), owner);
}

// A query of the overview that fails (here a missing column) ends the start-up there: the error
// goes to the generic error report, the labels already set keep their values, the rest keep
// their design texts, and the window still opens.
void TestStartup::failingOverviewQueryIsReported()
{
    ProgramFolder folder("app_bez_hodnoceni");
    QVERIFY(folder.ok);
    // Pinned before the window is built and until the test ends, so that La_Datum shows 31.1.2024
    // whatever the day of the run.
    const PinnedClock pinned(QDateTime(QDate(2024, 1, 31), QTime(12, 0)));

    THlavni window(folder.path());
    ShownBox seen;
    auto driver = recordBox(seen);
    SpustChranene([&] { window.FormCreate(); });

    QVERIFY(seen.shown);
    QCOMPARE(seen.title, QStringLiteral("Omnira - kontrolník"));
    QCOMPARE(seen.icon, QMessageBox::Critical);
    // The report has to name the column the query failed on.
    QVERIFY2(seen.text.contains(QStringLiteral("CelkoveHodnoceni")), qPrintable(seen.text));
    QVERIFY(!window.UkonceniPozadovane());
    QVERIFY(!window.ADODataSet_Funkce->isOpen());

    QCOMPARE(window.La_Majitel->text(), QStringLiteral("Majiteľ a.s."));
    QCOMPARE(window.La_Datum->text(), QStringLiteral("31.1.2024"));
    QCOMPARE(window.La_PosledniAktualizace->text(), QStringLiteral("2024-01-30"));
    QCOMPARE(window.La_Spotreb_Celkem->text(), QStringLiteral("2"));
    QCOMPARE(window.La_SpotrebPropad->text(), QStringLiteral("1"));
    QCOMPARE(window.La_SpotrebPropadMes->text(), QStringLiteral("1"));
    QCOMPARE(window.La_Nevyhovujici->text(), QStringLiteral("0"));
    QCOMPARE(window.La_RevizeVyhotovil->text(), QString());
    // isHidden() tells whether the mark itself was hidden, so it also works in a window that is
    // not on screen, where isVisible() is false for every widget.
    for (QLabel* mark : {window.Im_Vystraha1, window.Im_Vystraha2, window.Im_Vystraha3})
        QVERIFY(!mark->isHidden());
}

void TestStartup::closeDisconnects()
{
    ProgramFolder folder("app_prehled");
    QVERIFY(folder.ok);
    QFileInfo before(folder.databasePath());
    // Read in a lambda so that the file is closed again before the window opens it.
    const QByteArray bytes = [&] {
        QFile f(folder.databasePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    THlavni window(folder.path());
    window.FormCreate();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.ADOConnection1.isOpen());
    // The window must close within this call: the checks follow at once, with no turn of the event
    // loop between.
    window.Akce_Konec->trigger();
    QVERIFY(!window.isVisible());
    QVERIFY(!window.ADOConnection1.isOpen());

    // Nothing was written to the database.
    QFile f(folder.databasePath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), bytes);
    QCOMPARE(QFileInfo(folder.databasePath()).lastModified(), before.lastModified());
}

QTEST_MAIN(TestStartup)

// The window may show once the file is open and checked, with its design texts; the figures follow
// while the window's events go on, without user input reaching it.
void TestStartup::shownBeforeItsFigures()
{
    ProgramFolder folder("app_prehled");
    QVERIFY(folder.ok);
    THlavni window(folder.path());
    QString shownTotal;
    // The signal comes from inside FormCreate(), so this runs in the middle of the start-up: it
    // notes the total's design text, then shows the window.
    connect(&window, &THlavni::pripravenaNaZobrazenie, this, [&] {
        shownTotal = window.La_Spotreb_Celkem->text();
        window.show();
    });
    // While the figures are read, the window paints, and its counts claim nothing: no zero
    // (with a warning mark beside it) that the file may not hold.
    bool timerRan = false;
    QStringList countsWhileReading;
    bool markWhileReading = false;
    QTimer timer;
    // With interval 0 the timer fires whenever events are processed, so it runs during
    // FormCreate() only if that lets events through. Ticks before the window is shown are ignored,
    // as the labels may still hold their design texts.
    connect(&timer, &QTimer::timeout, this, [&] {
        if (!window.isVisible())
            return;
        timerRan = true;
        for (const QLabel* count : {window.La_Spotreb_Celkem, window.La_SpotrebPropad,
                                    window.La_SpotrebPropadMes, window.La_Nevyhovujici})
            countsWhileReading << count->text();
        for (const QLabel* mark : {window.Im_Vystraha1, window.Im_Vystraha2, window.Im_Vystraha3})
            markWhileReading = markWhileReading || mark->isVisible();
    });
    timer.start(0);
    window.FormCreate();
    timer.stop();
    QCOMPARE(shownTotal, QStringLiteral("0"));
    QVERIFY(timerRan);
    // Exactly one distinct text, the empty one, may remain. A tick that saw "0" or a finished
    // figure would add a second, and no tick at all would leave the list empty.
    countsWhileReading.removeDuplicates();
    QCOMPARE(countsWhileReading, QStringList{QString()});
    QVERIFY(!markWhileReading);
    QCOMPARE(window.La_Spotreb_Celkem->text(), QStringLiteral("10"));
    // Once read, each mark follows its count again.
    const std::pair<const QLabel*, const QLabel*> marks[] = {
        {window.La_SpotrebPropad, window.Im_Vystraha1},
        {window.La_SpotrebPropadMes, window.Im_Vystraha2},
        {window.La_Nevyhovujici, window.Im_Vystraha3}};
    for (const auto& [count, mark] : marks)
        QCOMPARE(mark->isVisible(), count->text() != QStringLiteral("0"));
}

#include "TestStartup.moc"
