// The print module's search dialog (Hledat) over a test database, driven as a user would.

#include "PrintTestSupport.h"
#include "TiskovyModul.h"
#include "Tp07.h"
#include "Tp07DataSetAdapter.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace printtest;
using namespace Qt::StringLiterals;

namespace {

// One search as a user would enter it in the dialog. The defaults stand for both checkboxes
// cleared and the search started from the first record, so a test row names only what differs.
struct Search
{
    // Declaring the constructor below suppresses the implicit default one, and Qt documents a
    // public default constructor as a requirement of Q_DECLARE_METATYPE.
    Search() = default;
    // Literals are taken as UTF-8, so needles can carry diacritics. As fromStart comes last, a row
    // for the "next" button has to spell out every argument before it.
    Search(const char* text, const char* column = "", bool matchCase = false, bool matchDiacritics = false,
           bool fromStart = true)
        : text(QString::fromUtf8(text)), column(QString::fromUtf8(column)), matchCase(matchCase),
          matchDiacritics(matchDiacritics), fromStart(fromStart)
    {}

    QString text;
    QString column; ///< empty: all columns
    bool matchCase = false;
    bool matchDiacritics = false;
    // True presses Tl_OdZacatku, false presses Tl_Dalsi, which goes on from the current record.
    bool fromStart = true;
};

// What the dialog and message box showed, copied out while those widgets exist so that tests can
// check it after they are gone. An empty boxText is how the tests recognise a search that ended
// without a message.
struct Outcome
{
    QString dialogTitle;
    QStringList buttons;
    QString result;  ///< the dialog's result line after the search
    QString boxText; ///< a message box the search showed
    QString boxTitle;
    Qt::TextFormat boxFormat = Qt::AutoText;
    // Set last, once the click on the close button has returned. It stays false if the dialog
    // never came up or the search did not get that far.
    bool closed = false;
};

/// Opens the module's search on the data set, runs one search and closes the dialog.
Outcome runSearch(const char* moduleFile, Tp07DataSet& data, const Search& search)
{
    // The step handlers below write into this local by reference, so they have to be finished
    // before the function returns.
    Outcome out;
    // Set up before Hledat is called, because the dialog and any message box have to be worked
    // from inside that call.
    ModalSteps steps({
        {named(QStringLiteral("Tp07_Hledani")),
         [&](QWidget* dialog) {
             out.dialogTitle = dialog->windowTitle();
             for (const char* name : {"Tl_OdZacatku", "Tl_Dalsi", "Tl_Zavrit"})
                 out.buttons << dialog->findChild<QPushButton*>(QString::fromLatin1(name))->text();
             dialog->findChild<QLineEdit*>(QStringLiteral("Ed_HledanyText"))->setText(search.text);
             auto* column = dialog->findChild<QComboBox*>(QStringLiteral("Cb_Sloupec"));
             if (!search.column.isEmpty())
                 column->setCurrentIndex(column->findText(search.column));
             dialog->findChild<QCheckBox*>(QStringLiteral("Chb_VelikostPismen"))
                 ->setChecked(search.matchCase);
             dialog->findChild<QCheckBox*>(QStringLiteral("Chb_Diakritika"))
                 ->setChecked(search.matchDiacritics);
             auto* button = dialog->findChild<QPushButton*>(search.fromStart ? QStringLiteral("Tl_OdZacatku")
                                                                             : QStringLiteral("Tl_Dalsi"));
             // Posted rather than clicked here, so this step is over before the search starts and
             // its message box can be handled by the second step while the click is still running.
             // The dialog and button pointers are captured by value because the handler's locals
             // are gone by then.
             QTimer::singleShot(0, dialog, [&out, dialog, button] {
                 QTest::mouseClick(button, Qt::LeftButton);
                 // Read after the click has returned, when the search has run, and before the
                 // dialog is closed.
                 out.result = dialog->findChild<QLabel*>(QStringLiteral("La_Vysledek"))->text();
                 dialog->findChild<QPushButton*>(QStringLiteral("Tl_Zavrit"))->click();
                 out.closed = true;
             });
         }},
        {[](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
         [&](QWidget* w) {
             auto* box = qobject_cast<QMessageBox*>(w);
             out.boxText = box->text();
             out.boxTitle = box->windowTitle();
             out.boxFormat = box->textFormat();
             // The texts are taken before this click closes the box. Closing it lets the click
             // that started the search return, and the first step can then read the result and
             // close the dialog.
             box->button(QMessageBox::Ok)->click();
         }},
    });
    // Loaded as the application loads it, so on the program's Clock.
    const TiskovyModul module(binDir() + QString::fromLatin1(moduleFile));
    // If the module has no such entry, nothing is shown and the outcome keeps its defaults. The
    // callers then fail on closed or on the texts they expect.
    if (const auto hledat = module.entry<Tp07Hledat>("Hledat"))
        hledat(qApp, &data);
    return out;
}

} // namespace

// Lets Search be a test data column. The macro specialises a Qt template, so it has to stand
// outside the unnamed namespace, which is closed above and opened again below.
Q_DECLARE_METATYPE(Search)

namespace {

/// What of a value a needle is made of.
enum Take { Whole, Part, Upper, Plain };

// Derives the text to search for from a value as it is displayed, in the form a data row asks for.
QString needleFrom(const QString& text, Take take)
{
    switch (take) {
    case Part:
        // Takes a piece from inside the value, at least three characters long where the text
        // allows. A text of 12 characters gives 4 from index 4, one of 6 gives 3 from index 2, and
        // mid() cuts off what would run past the end.
        return text.mid(text.size() / 3, std::max<qsizetype>(3, text.size() / 3));
    case Upper:
        return text.toUpper();
    case Plain: {
        // The base letters, as a user types them without diacritics.
        QString plain;
        // Decomposition splits an accented letter into its base letter and a combining mark, and
        // dropping the marks leaves the base: "Kopírka" becomes "Kopirka". Letter case is kept.
        for (const QChar c : text.normalized(QString::NormalizationForm_D)) {
            if (c.category() != QChar::Mark_NonSpacing)
                plain.append(c);
        }
        return plain;
    }
    case Whole:
        break;
    }
    return text;
}

} // namespace

// Each test opens its own data set, so a record moved by one search does not carry over to another
// test. Most go through runSearch() and then compare the record number and the texts shown. What
// they share is the database that initTestCase() generates, which
// fastSearchAgreesWithPlainReading() reads.
class TestPrintModuleSearch : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before the other tests and skips them if it fails, so they can count on
    // the generated file being there.
    void initTestCase()
    {
        // Fixed so that formatting through the default locale does not depend on the machine's
        // settings.
        QLocale::setDefault(QLocale(QLocale::Slovak, QLocale::Slovakia));
        QApplication::setApplicationDisplayName(QStringLiteral("Omnira - kontrolník"));
        QVERIFY(m_dir.isValid());
        m_generated = m_dir.filePath(u"generated.mdb"_s);
        // The seed and the date are given so that each run gets the same records. With 300 rows,
        // record 200, where needles come from, and start record 150 both exist. A generator that
        // cannot be started or crashes gives a negative result, which fails the comparison too.
        QCOMPARE(QProcess::execute(QStringLiteral(MDBGEN_EXECUTABLE),
                                   {u"--demo"_s, m_generated, u"--rows"_s, u"300"_s, u"--seed"_s, u"5"_s,
                                    u"--today"_s, u"2026-12-15"_s}),
                 0);
    }

    // Records in the data set's order: 1 Počítač, 2 Vŕtačka príklepová (Bosch), 3 Rýchlovarná
    // kanvica, 4 Kopírka, 5 Predlžovací kábel, 6 Zváračka, 7 Uhlová brúska (Bosch).
    void search_data()
    {
        QTest::addColumn<Search>("search");
        QTest::addColumn<int>("startAt");
        QTest::addColumn<int>("expected"); // -1: not found

        // Starting on record 5 and expecting 2 shows that this button goes back to the first
        // record instead of searching on from the current one.
        QTest::newRow("plain letters find the diacritics") << Search("vrtacka") << 5 << 2;
        QTest::newRow("from the first record") << Search("bosch") << 7 << 2;
        // Record 2 matches itself, so 7 is expected only because the search begins after the
        // current record.
        QTest::newRow("next passes the current record") << Search("bosch", "", false, false, false) << 2 << 7;
        QTest::newRow("next from before the first hit") << Search("bosch", "", false, false, false) << 1 << 2;
        // Record 2 would match, but a "next" search does not wrap round to it.
        QTest::newRow("next after the last hit") << Search("bosch", "", false, false, false) << 7 << -1;
        QTest::newRow("part of a value in another column") << Search("kancel") << 4 << 1;
        // The same needle is found in record 1 when all columns are searched, so this row fails if
        // the column choice is ignored.
        QTest::newRow("one column only, not there") << Search("kancel", "Nazev") << 4 << -1;
        QTest::newRow("one column only, there") << Search("kancel", "Mistnost") << 4 << 1;
        QTest::newRow("letter case kept, wrong case") << Search("vŕtačka", "", true) << 1 << -1;
        QTest::newRow("letter case kept, right case") << Search("Vŕtačka", "", true) << 1 << 2;
        QTest::newRow("diacritics kept, without them") << Search("kopirka", "", false, true) << 1 << -1;
        // The needle differs from "Kopírka" in letter case only, which shows that the two
        // checkboxes work independently.
        QTest::newRow("diacritics kept, with them") << Search("KOPÍRKA", "", false, true) << 1 << 4;
        QTest::newRow("nothing like it") << Search("chladnička") << 3 << -1;
    }

    void search()
    {
        QFETCH(Search, search);
        QFETCH(int, startAt);
        QFETCH(int, expected);
        OpenData data(fixture("print_basic"), QueryAll);
        data.dataSet.setRecNo(startAt);
        Tp07DataSetAdapter adapter(data.dataSet);
        // Created after the starting record is set, so that only moves made by the search are
        // counted.
        QSignalSpy moved(&data.dataSet, &DataSet::dataChange);

        const Outcome out = runSearch("TP07_SLOV.so", adapter, search);
        QVERIFY(out.closed);
        if (expected > 0) {
            QCOMPARE(data.dataSet.recNo(), expected);
            QVERIFY(moved.count() >= 1);
            QCOMPARE(out.result, QStringLiteral("Nájdený záznam č. %1.").arg(expected));
            QVERIFY(out.boxText.isEmpty());
        } else {
            // A search that finds nothing must leave the user on the record where it started.
            QCOMPARE(data.dataSet.recNo(), startAt);
            QCOMPARE(out.boxTitle, QStringLiteral("Tlačový modul"));
            QCOMPARE(out.boxText, QStringLiteral("Hľadaný text \"%1\" sa nenašiel.").arg(search.text));
            QVERIFY(out.result.isEmpty());
        }
    }

    void languages_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("notFound");

        // The button texts are in the order in which runSearch() collects them: from the start,
        // next, close.
        QTest::newRow("TP07.so, Czech")
            << "TP07.so" << u"Hledat"_s << QStringList{u"Hledat od začátku"_s, u"Hledat další"_s, u"Zavřít"_s}
            << "Hledaný text \"<b>xyz</b> &amp;\" nebyl nalezen.";
        QTest::newRow("TP07_SLOV.so, Slovak")
            << "TP07_SLOV.so" << u"Hľadať"_s
            << QStringList{u"Hľadať od začiatku"_s, u"Hľadať ďalej"_s, u"Zavrieť"_s}
            << "Hľadaný text \"<b>xyz</b> &amp;\" sa nenašiel.";
    }

    void languages()
    {
        QFETCH(QString, module);
        QFETCH(QString, title);
        QFETCH(QStringList, buttons);
        QFETCH(QString, notFound);
        OpenData data(fixture("print_basic"), QueryAll);
        Tp07DataSetAdapter adapter(data.dataSet);
        // What the user typed is repeated as typed, markup and all.
        const Outcome out = runSearch(module.toLatin1().constData(), adapter, Search("<b>xyz</b> &amp;"));
        QCOMPARE(out.dialogTitle, title);
        QCOMPARE(out.buttons, buttons);
        QCOMPARE(out.boxText, notFound);
        // With Qt's automatic format, a needle such as this one could be taken for rich text and
        // shown in bold instead of as typed.
        QCOMPARE(out.boxFormat, Qt::PlainText);
    }

    // A read error part way through the data is reported by the module, and the record stays.
    void readError()
    {
        OpenData data(fixture("print_basic"), QueryAll);
        // A record other than the first, so that a jump back to the start would be noticed.
        data.dataSet.setRecNo(3);
        Tp07DataSetAdapter adapter(data.dataSet);
        WatchedDataSet failing(adapter, 30);
        const Outcome out = runSearch("TP07.so", failing, Search("chladnička"));
        QVERIFY(out.closed);
        QCOMPARE(out.boxText, QStringLiteral("Při čtení dat nastala chyba: Stránka 7 súboru je poškodená."));
        QCOMPARE(data.dataSet.recNo(), 3);
    }

    void longSearch_data()
    {
        QTest::addColumn<qint64>("readMs");
        QTest::addColumn<bool>("progressShown");

        // With reads that take no time the pinned clock stands still, so no amount of data makes
        // the search count as long.
        QTest::newRow("quick: searched to the end without a progress box") << qint64(0) << false;
        QTest::newRow("slow: the progress box shows and stops the search") << qint64(1) << true;
    }

    // A search that takes long shows its progress and can be stopped; the record stays. How long
    // it takes is counted on the program's clock, on which each read takes readMs.
    void longSearch()
    {
        QFETCH(qint64, readMs);
        QFETCH(bool, progressShown);
        QTemporaryDir dir;
        const QString database = dir.filePath(u"long.mdb"_s);
        QCOMPARE(QProcess::execute(QStringLiteral(MDBGEN_EXECUTABLE),
                                   {u"--demo"_s, database, u"--rows"_s, u"3000"_s, u"--seed"_s, u"3"_s}),
                 0);
        OpenData data(database, u"SELECT * FROM TerminyMereni"_s);
        data.dataSet.setRecNo(10);
        Tp07DataSetAdapter adapter(data.dataSet);
        PinnedClock clock(QDateTime(QDate(2024, 3, 5), QTime(12, 0), Qt::UTC));
        WatchedDataSet watched(adapter);
        watched.setReadTime(&clock, readMs);
        // The number of reads when every field of every record is read once. The cast comes before
        // the multiplication so that the product is computed in 64 bits.
        const qint64 everything = qint64(adapter.recordCount()) * adapter.fieldCount();

        // Stopped the moment the progress box shows, as a user would.
        qint64 stoppedAt = -1;
        // Called with the number of reads so far. Only the first sighting of the progress box is
        // recorded and cancelled, and stoppedAt staying at -1 means that it never showed.
        watched.setWatch([&](qint64 reads) {
            if (stoppedAt < 0) {
                if (auto* progress = qobject_cast<QProgressDialog*>(visibleWindow(u"Tp07_HledaniPrubeh"_s))) {
                    stoppedAt = reads;
                    progress->cancel();
                }
            }
        });
        // A needle that is not in the data, so that only the cancel can end the search early.
        const Outcome out = runSearch("TP07_SLOV.so", watched, Search("nikde nič také"));
        QVERIFY(out.closed);
        QCOMPARE(stoppedAt >= 0, progressShown);
        if (progressShown) {
            // Shown at the first look at the clock, a second into the search; the search stops at
            // the next look, 256 records later.
            const qint64 perRecord = adapter.fieldCount();
            // At 1 ms a read, 256 records of at least four fields take 1024 ms or more, so the
            // first look at the clock is already past the second. The extra 1 is the read during
            // which the watch first sees the box.
            QVERIFY2(stoppedAt > 0 && stoppedAt <= 256 * perRecord + 1,
                     qPrintable(QString::number(stoppedAt)));
            QVERIFY2(watched.reads() <= stoppedAt + 256 * perRecord,
                     qPrintable(QString::number(watched.reads())));
            QVERIFY(watched.reads() < everything);
            // A stopped search must not claim that the text was not found, as it has not seen all
            // records.
            QCOMPARE(out.boxText, QString());
        } else {
            // An exact match: the search neither skips a value nor reads one twice.
            QCOMPARE(watched.reads(), everything);
            QCOMPARE(out.boxText, u"Hľadaný text \"nikde nič také\" sa nenašiel."_s);
        }
        QCOMPARE(data.dataSet.recNo(), 10);
    }

    // A search lets the windows repaint while it reads, also before its progress box would show.
    void windowsRepaintDuringSearch()
    {
        OpenData data(fixture("print_basic"), QueryAll);
        Tp07DataSetAdapter adapter(data.dataSet);
        WatchedDataSet watched(adapter);
        // Stays at -1 if the inner timer never fires.
        qint64 readsWhenTimerRan = -1;
        ModalSteps steps({
            {named(u"Tp07_Hledani"_s),
             [&](QWidget* dialog) {
                 dialog->findChild<QLineEdit*>(u"Ed_HledanyText"_s)->setText(u"nikde nič také"_s);
                 QTimer::singleShot(0, dialog, [&, dialog] {
                     watched.resetReads();
                     // Queued just before the click, so it can fire during the search only if the
                     // search processes events. Otherwise it fires after the reading is over, with
                     // the full count, and the last check fails.
                     QTimer::singleShot(0, dialog, [&] { readsWhenTimerRan = watched.reads(); });
                     dialog->findChild<QPushButton*>(u"Tl_OdZacatku"_s)->click();
                     dialog->findChild<QPushButton*>(u"Tl_Zavrit"_s)->click();
                 });
             }},
        });
        QString boxText;
        ModalSteps boxes({
            {[](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
             [&](QWidget* w) {
                 auto* box = qobject_cast<QMessageBox*>(w);
                 boxText = box->text();
                 box->button(QMessageBox::Ok)->click();
             }},
        });
        {
            const TiskovyModul module(binDir() + u"TP07_SLOV.so"_s);
            const auto hledat = module.entry<Tp07Hledat>("Hledat");
            QVERIFY(hledat);
            hledat(qApp, &watched);
        }
        QVERIFY(steps.allDone());
        QCOMPARE(boxText, u"Hľadaný text \"nikde nič také\" sa nenašiel."_s);
        // Has to be checked on its own, since -1 would also pass the comparison that follows.
        QVERIFY(readsWhenTimerRan >= 0);
        QVERIFY2(readsWhenTimerRan < watched.reads(), qPrintable(QString::number(readsWhenTimerRan)));
    }

    // The search reads in bulk and passes over fields whose texts cannot hold the needle (a
    // number when letters are looked for); it finds the same record as reading each value's
    // display text one by one does. Needles come from record 200 of a generated file, in records
    // read in storage order and in an order of their own.
    void fastSearchAgreesWithPlainReading_data()
    {
        QTest::addColumn<QString>("field"); ///< the needle is taken from this field of record 200
        QTest::addColumn<int>("take");
        QTest::addColumn<Search>("search"); ///< its text: a literal needle when field is empty
        QTest::addColumn<int>("startAt");

        // The enum goes into the row as an int, so it needs no metatype of its own; the test casts
        // it back.
        const auto row = [](const char* name, const char* field, Take take, const Search& search,
                            int startAt = 1) {
            QTest::newRow(name) << QString::fromUtf8(field) << int(take) << search << startAt;
        };
        // The empty text is a placeholder that the test replaces with the needle taken from the
        // field.
        row("date", "DatumRevize", Whole, Search(""));
        row("part of a date", "TerminPristiRev", Part, Search(""));
        row("date, one column, from the middle", "TerminPristiRev", Whole,
            Search("", "TerminPristiRev", false, false, false), 150);
        row("amount with its currency", "Cena", Whole, Search(""));
        row("currency sign, one column", "", Whole, Search("€", "Cena"));
        row("double", "IzolacniOdpor", Whole, Search(""));
        row("single", "OdporOchrVodice", Whole, Search(""));
        row("decimal comma", "", Whole, Search(","));
        row("minus sign", "", Whole, Search("-"));
        row("yes/no, letter case ignored", "", Whole, Search("tRUE"));
        row("yes/no, letter case kept", "", Whole, Search("true", "CelkoveHodnoceni", true));
        row("yes/no, part", "", Whole, Search("alse", "CelkoveHodnoceni"));
        row("whole number, one column", "Spotrebic_id", Whole, Search("", "Spotrebic_id"));
        row("year", "RokVyroby", Whole, Search(""));
        row("code of letters and digits", "InventarniCislo", Whole, Search(""));
        row("name without diacritics, upper case", "RevizniTechnik", Plain, Search(""));
        row("name without diacritics, diacritics kept", "RevizniTechnik", Plain, Search("", "", false, true));
        // The upper-cased needle may well match nothing. The row asks only that both ways of
        // reading agree, and the check for a hit leaves out searches that keep the letter case.
        row("name in other case, case kept", "RevizniTechnik", Upper, Search("", "", true));
        row("memo, beyond Latin", "Poznamka", Part, Search(""));
        row("memo, from the middle", "Poznamka", Whole, Search("", "", false, false, false), 150);
        row("nothing like it", "", Whole, Search("xyzzy 12"));
    }

    void fastSearchAgreesWithPlainReading()
    {
        QFETCH(QString, field);
        QFETCH(int, take);
        QFETCH(Search, search);
        QFETCH(int, startAt);
        if (!field.isEmpty()) {
            OpenData source(m_generated, u"SELECT * FROM TerminyMereni"_s);
            // The row index counts from 0, so 199 is record 200, here in storage order.
            const QString text = source.dataSet.displayTextAt(199, source.dataSet.fieldIndex(field));
            // An empty value would leave nothing to search for, and the row would prove nothing.
            QVERIFY2(!text.isEmpty(), qPrintable(field));
            search.text = needleFrom(text, Take(take));
        }
        for (const QString& sql : {u"SELECT * FROM TerminyMereni"_s,
                                   u"SELECT * FROM TerminyMereni ORDER BY RevizniTechnik, Id DESC"_s}) {
            // Indexed by the fast flag: 0 for reading value by value, 1 for bulk reading.
            int found[2] = {};
            for (const bool fast : {false, true}) {
                // Opened afresh for each run, so that both start from the same record and not from
                // where the other one ended.
                OpenData data(m_generated, sql);
                data.dataSet.setRecNo(startAt);
                Tp07DataSetAdapter adapter(data.dataSet);
                // Without the adapter's bulk reading and field characters: each value's text alone.
                WatchedDataSet plain(adapter);
                const Outcome out =
                    runSearch("TP07_SLOV.so", fast ? static_cast<Tp07DataSet&>(adapter) : plain, search);
                QVERIFY(out.closed);
                // No message box means a hit, and the current record is then the one found. With a
                // box the run counts as -1, wherever the data set stands.
                found[fast] = out.boxText.isEmpty() ? data.dataSet.recNo() : -1;
            }
            QVERIFY2(
                found[0] == found[1],
                qPrintable(u"%1: \"%2\" found in %3 by reading each value, %4 in bulk"_s.arg(sql, search.text)
                               .arg(found[0])
                               .arg(found[1])));
            // A needle taken from record 200 as it shows there is found.
            if (!field.isEmpty() && search.fromStart && !search.matchCase && !search.matchDiacritics)
                QVERIFY2(found[0] > 0, qPrintable(search.text));
        }
    }

    // Searching an empty data set finds nothing and says so.
    void emptyDataSet()
    {
        // No revision is due before 1900, so the query gives the right columns but no records.
        OpenData data(fixture("print_basic"),
                      QStringLiteral("SELECT * FROM TerminyMereni WHERE TerminPristiRev < #1900-01-01#"));
        Tp07DataSetAdapter adapter(data.dataSet);
        const Outcome out = runSearch("TP07_SLOV.so", adapter, Search("a"));
        QCOMPARE(out.boxText, QStringLiteral("Hľadaný text \"a\" sa nenašiel."));
        // An empty data set has no current record, and the search must not change that.
        QCOMPARE(data.dataSet.recNo(), -1);
    }

private:
    // Deletes the directory and the generated database in it when the test object is destroyed.
    QTemporaryDir m_dir;
    QString m_generated;
};

// Supplies the main function with the application object that is passed to the module as qApp. The
// moc output is included below because the Q_OBJECT class is defined in a source file, not a
// header.
QTEST_MAIN(TestPrintModuleSearch)
#include "TestPrintModuleSearch.moc"
