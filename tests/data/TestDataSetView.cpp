// A data set sorted by a field and filtered by a text, as the data browser's table uses it: the
// order and the matches against the fixture, the current record kept, the search in steps, and
// what follows the order (moves, random access, bookmarks).

#include "DataSet.h"
#include "Database.h"
#include "TestQueryFixture.h"
#include "TextSearch.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

/// The Id of every record in the data set's order.
QList<int> ids(DataSet& ds)
{
    // Counts by recordCount() and reads by row, so under a filter it lists just the matches found
    // so far. The std::get throws if the Id comes back as anything but a qint64.
    QList<int> out;
    const int id = ds.fieldIndex(u"Id"_s);
    for (int row = 0; row < ds.recordCount(); ++row)
        out.append(int(std::get<qint64>(ds.valueAt(row, id))));
    return out;
}

} // namespace

// The tests share one open database, but each makes its own DataSet, so no sort or filter carries
// over from one test to the next.
class TestDataSetView : public QObject
{
    Q_OBJECT

private:
    Database m_db;

    void openOn(DataSet& ds)
    {
        // The data set gets a pointer to m_db, which as a member outlives the local data sets of
        // the tests. The query has no ORDER BY; the expected lists rely on its records coming in
        // Id order 1 to 15.
        ds.setConnection(&m_db);
        ds.setCommandText(u"SELECT * FROM TerminyMereni"_s);
        ds.open();
    }

private slots:
    void initTestCase()
    {
        // Must come before the data functions run: filterMatches_data writes its date needle with
        // the default QLocale, and Qt Test calls initTestCase before them.
        QLocale::setDefault(QLocale(QLocale::Slovak, QLocale::Slovakia));
        testfixture::open(m_db, u"features_terminy"_s);
    }

    void folding_data();
    void folding();
    void sortOrder_data();
    void sortOrder();
    void sortKeepsCurrentRecord();
    void filterMatches_data();
    void filterMatches();
    void filterSearchesInSteps();
    void typingOnReusesWhatIsKnown();
    void filterAndSortTogether();
    void movesFollowTheView();
};

void TestDataSetView::folding_data()
{
    QTest::addColumn<QString>("needle");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("found");
    QTest::newRow("accents and case") << u"vrtacka"_s << u"Vŕtačka"_s << true;
    QTest::newRow("needle with accents") << u"KOVÁČ"_s << u"Ján Kovac"_s << true;
    QTest::newRow("caron and acute") << u"kovac"_s << u"Ing. Kováč"_s << true;
    // Here the accents are separate combining characters after "a" and "c", so a letter by letter
    // comparison with "kovac" would fail.
    QTest::newRow("text stored decomposed") << u"kovac"_s << u"Kova\u0301c\u030C"_s << true;
    // Ł has no Unicode decomposition into L and a mark, so stripping combining marks alone would
    // not find this one.
    QTest::newRow("letter with a stroke") << u"lodz"_s << u"Łódź"_s << true;
    QTest::newRow("umlaut") << u"muller"_s << u"MÜLLER"_s << true;
    QTest::newRow("in the middle") << u"dnic"_s << u"Chladnička"_s << true;
    QTest::newRow("not there") << u"vrtak"_s << u"Vŕtačka"_s << false;
    QTest::newRow("longer than the text") << u"vrtackaa"_s << u"Vŕtačka"_s << false;
    // The sort keeps Č apart from C, yet the search treats them as the same letter.
    QTest::newRow("other letter, not an accent") << u"cerpadlo"_s << u"Čerpadlo"_s << true;
    QTest::newRow("digits and punctuation") << u"inv-01"_s << u"INV-015"_s << true;
}

void TestDataSetView::folding()
{
    QFETCH(QString, needle);
    QFETCH(QString, text);
    QFETCH(bool, found);
    QCOMPARE(TextSearch(needle).foundIn(text), found);
}

void TestDataSetView::sortOrder_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QList<int>>("expected");

    // Slovak collation: Č after C, "ch" a letter of its own after H; letter case aside; NULL first.
    QTest::newRow("names") << u"Nazev"_s << false
                           << QList<int>{15, 13, 11, 8, 14, 4, 12, 2, 7, 6, 3, 9, 10, 1, 5};
    // The exact reverse of the ascending list, so the record that came first, 15, now comes last.
    QTest::newRow("names descending")
        << u"Nazev"_s << true << QList<int>{5, 1, 10, 9, 3, 6, 7, 2, 12, 4, 14, 8, 11, 13, 15};
    // Equal values keep the table's order; "A" and "a" are equal.
    QTest::newRow("buildings, ties in table order")
        << u"Budova"_s << false << QList<int>{5, 6, 1, 2, 8, 10, 14, 15, 3, 4, 11, 13, 12, 7, 9};
    QTest::newRow("dates by time") << u"TerminPristiRev"_s << false
                                   << QList<int>{6, 7, 1, 2, 14, 3, 13, 4, 5, 8, 11, 15, 12, 9, 10};
    QTest::newRow("numbers") << u"RokVyroby"_s << true
                             << QList<int>{13, 10, 4, 5, 14, 2, 11, 7, 1, 8, 12, 3, 9, 6, 15};
    // Ascending order puts the eleven true records before the four false ones (3, 6, 7, 12), each
    // group in table order.
    QTest::newRow("yes/no: true first")
        << u"CelkoveHodnoceni"_s << false << QList<int>{1, 2, 4, 5, 8, 9, 10, 11, 13, 14, 15, 3, 6, 7, 12};
}

void TestDataSetView::sortOrder()
{
    QFETCH(QString, field);
    QFETCH(bool, descending);
    QFETCH(QList<int>, expected);
    DataSet ds;
    openOn(ds);
    // Attached after opening, so that the count below covers the one setSort() call alone.
    QSignalSpy changed(&ds, &DataSet::recordsChanged);
    ds.setSort(ds.fieldIndex(field), descending);
    QCOMPARE(ids(ds), expected);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(ds.sortField(), ds.fieldIndex(field));
    QCOMPARE(ds.sortDescending(), descending);

    // A field of -1 means no sort and brings back the table's order.
    ds.setSort(-1);
    QCOMPARE(ids(ds), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
}

void TestDataSetView::sortKeepsCurrentRecord()
{
    DataSet ds;
    openOn(ds);
    ds.setRecNo(3); // Pila
    QSignalSpy data(&ds, &DataSet::dataChange);
    ds.setSort(ds.fieldIndex(u"Nazev"_s), false);
    QCOMPARE(ds.textByName(u"Nazev"_s), u"Pila"_s);
    // Record numbers start at 1. Pila has Id 3, the eleventh in the ascending name order;
    // descending it is the fifth of 15, hence the 5 below.
    QCOMPARE(ds.recNo(), 11);
    QCOMPARE(data.count(), 1);
    ds.setSort(ds.fieldIndex(u"Nazev"_s), true);
    QCOMPARE(ds.recNo(), 5);
    QCOMPARE(ds.textByName(u"Nazev"_s), u"Pila"_s);
}

void TestDataSetView::filterMatches_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("name without diacritics") << u"vrtacka"_s << QList<int>{1};
    QTest::newRow("person in another column") << u"kovac"_s << QList<int>{1, 4, 8, 12};
    QTest::newRow("upper case") << u"CHLADNICKA"_s << QList<int>{8, 14};
    QTest::newRow("building Č, an accent of its own") << u"budova c"_s << QList<int>{12};
    QTest::newRow("number column") << u"2019"_s << QList<int>{5, 14};
    QTest::newRow("memo, second line") << u"riadok2"_s << QList<int>{3};
    QTest::newRow("inventory numbers") << u"inv-01"_s << QList<int>{10, 11, 12, 13, 14, 15};
    QTest::newRow("date as shown") << QLocale().toString(QDate(2024, 7, 15), QLocale::ShortFormat)
                                   << QList<int>{12};
    QTest::newRow("nothing") << u"xyz"_s << QList<int>{};
    // Spaces are a search text like any other and match nothing here, whereas an empty text
    // removes the filter and shows all 15 records.
    QTest::newRow("spaces only") << u"   "_s << QList<int>{};
}

void TestDataSetView::filterMatches()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, expected);
    DataSet ds;
    openOn(ds);
    ds.setFilter(text);
    // setFilter() only starts the search; without running it to the end, the list below could hold
    // just part of the matches.
    ds.completeFilter();
    QVERIFY(!ds.filtering());
    QCOMPARE(ids(ds), expected);
    QCOMPARE(ds.recordCount(), expected.size());
    // With matches the first becomes current; with none there is no current record, so the number
    // is -1 and eof() is true.
    QCOMPARE(ds.recNo(), expected.isEmpty() ? -1 : 1);
    QCOMPARE(ds.eof(), expected.isEmpty());

    ds.setFilter(QString());
    QCOMPARE(ds.recordCount(), 15);
}

// The first match is current as soon as it is found; later matches come as added records, and
// the result is the same as a search in one go.
void TestDataSetView::filterSearchesInSteps()
{
    // Declared before the database and the data set, so it is destroyed after them and the file's
    // folder outlasts its users.
    QTemporaryDir folder;
    const QString demo = folder.filePath(u"demo.mdb"_s);
    // execute() waits for the generator to finish; a negative result, for a program that did not
    // start or crashed, fails the comparison too.
    QCOMPARE(QProcess::execute(QStringLiteral(KONTROLNIK_BIN_DIR "/mdbgen"),
                               {u"--demo"_s, demo, u"--rows"_s, u"3000"_s, u"--seed"_s, u"7"_s}),
             0);
    Database db;
    db.open(demo);
    DataSet ds;
    ds.setConnection(&db);
    ds.setCommandText(u"SELECT * FROM TerminyMereni"_s);
    ds.open();
    // Starts away from the first record, so the -1 and later the 1 show that the filter itself
    // moved the position.
    ds.setRecNo(12);
    QSignalSpy added(&ds, &DataSet::recordsAdded);
    QSignalSpy data(&ds, &DataSet::dataChange);
    ds.setFilter(u"vyrobna hala"_s);
    QVERIFY(ds.filtering());
    QCOMPARE(ds.recordCount(), 0);
    QCOMPARE(ds.recNo(), -1);
    QCOMPARE(ds.filterProgress(), 0.0);
    int steps = 0;
    // Even with an argument of 0 each call gets further, as the progress check demands. The call
    // that returns true ends the loop and is not counted as a step.
    while (!ds.searchFilter(0)) {
        ++steps;
        QVERIFY(ds.filterProgress() > 0.0 && ds.filterProgress() < 1.0);
    }
    QVERIFY2(steps > 10, qPrintable(QString::number(steps)));
    QCOMPARE(ds.filterProgress(), 1.0);
    QCOMPARE(ds.recNo(), 1);
    // Each signal carries the first and last row added, counted from 0. Ranges must join without
    // gap or overlap: after rows 0 to 4, shown is 5 and the next range must start there.
    int shown = 0;
    for (const QList<QVariant>& range : std::as_const(added)) {
        QCOMPARE(range.at(0).toInt(), shown);
        shown = range.at(1).toInt() + 1;
    }
    QCOMPARE(shown, ds.recordCount());
    QVERIFY(shown > 100 && shown < 3000);
    // Told once when the filter was set (no record yet), then after each step that found any.
    QCOMPARE(data.count(), 1 + added.count());

    QList<int> inSteps = ids(ds);
    // Removing the filter first makes the same text start a new search, to be compared with the
    // saved result.
    ds.setFilter(QString());
    ds.setFilter(u"vyrobna hala"_s);
    ds.completeFilter();
    QCOMPARE(ids(ds), inSteps);
    // Every match has it in some column, as shown.
    const TextSearch search(u"vyrobna hala"_s);
    for (int row = 0; row < ds.recordCount(); ++row) {
        bool found = false;
        // The text must lie within a single column; the loop stops at the first one that has it.
        for (int field = 0; field < ds.fieldCount() && !found; ++field)
            found = search.foundIn(ds.displayTextAt(row, field));
        QVERIFY(found);
    }
}

// Typing on narrows what was found; deleting widens it; either way the result is the search's.
void TestDataSetView::typingOnReusesWhatIsKnown()
{
    DataSet ds;
    openOn(ds);
    // One data set takes all the texts in turn, so each search follows on from the one before:
    // "ch" to "chl" drops record 1, and going back to "ch" must bring it back. The list type is
    // spelled out because nested braces give the loop nothing to deduce it from.
    for (const auto& [text, expected] : std::initializer_list<std::pair<QString, QList<int>>>{
             {u"ch"_s, {1, 8, 14}},
             {u"chl"_s, {8, 14}},
             {u"chladnicka m"_s, {14}},
             {u"ch"_s, {1, 8, 14}},
             {u"a"_s, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
         }) {
        ds.setFilter(text);
        ds.completeFilter();
        QCOMPARE(ids(ds), expected);
    }
}

void TestDataSetView::filterAndSortTogether()
{
    DataSet ds;
    openOn(ds);
    ds.setFilter(u"eva"_s);
    ds.completeFilter();
    QCOMPARE(ids(ds), (QList<int>{3, 6, 11, 14}));
    ds.setSort(ds.fieldIndex(u"Nazev"_s), false);
    // Sorting a finished result only reorders it and starts no new search.
    QVERIFY(!ds.filtering());
    QCOMPARE(ids(ds), (QList<int>{11, 14, 6, 3}));
    // Removing the filter leaves the sort in place, so all records show in name order.
    ds.setFilter(QString());
    QCOMPARE(ids(ds), (QList<int>{15, 13, 11, 8, 14, 4, 12, 2, 7, 6, 3, 9, 10, 1, 5}));

    // A sort while the search runs goes on searching in the new order.
    ds.setFilter(u"eva"_s);
    ds.setSort(ds.fieldIndex(u"Nazev"_s), true);
    ds.completeFilter();
    QCOMPARE(ids(ds), (QList<int>{3, 6, 14, 11}));
}

void TestDataSetView::movesFollowTheView()
{
    DataSet ds;
    openOn(ds);
    ds.setSort(ds.fieldIndex(u"Nazev"_s), false);
    // Every record of the fixture contains an "a", so the filter is on but hides nothing, and the
    // positions are those of the full name order.
    ds.setFilter(u"a"_s);
    ds.completeFilter();
    ds.first();
    QCOMPARE(ds.textByName(u"InventarniCislo"_s), u"INV-015"_s);
    ds.next();
    QCOMPARE(ds.textByName(u"Nazev"_s), u"Čerpadlo"_s);
    const DataSet::Bookmark mark = ds.bookmark();
    ds.last();
    QCOMPARE(ds.textByName(u"Nazev"_s), u"Zásuvka"_s);
    // Moving on from the last record sets eof(); the bookmark must lead back from there to the
    // second record.
    ds.next();
    QVERIFY(ds.eof());
    ds.gotoBookmark(mark);
    QCOMPARE(ds.textByName(u"Nazev"_s), u"Čerpadlo"_s);
    QCOMPARE(ds.recNo(), 2);
    // Closing drops the sort and the filter, but the connection and command text stay, so open()
    // works again without setting them.
    ds.close();
    ds.open();
    QCOMPARE(ds.sortField(), -1);
    QCOMPARE(ds.filter(), QString());
    QCOMPARE(ds.recordCount(), 15);
}

// Runs on a QCoreApplication, so no display is needed. The moc include below is required because
// the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestDataSetView)
#include "TestDataSetView.moc"
