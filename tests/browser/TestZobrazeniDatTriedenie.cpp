/*
 * Sorts and filters the browser's table page through real clicks and key strokes, then compares
 * the grid, the record counter, the form page and its list with expected Ids and names. One data
 * set feeds both pages, so a change made on the table page has to show on the form page as well.
 * The private helpers switch to the table page, click a title and read back what the grids show,
 * and the tests build on them. Most tests open a small database through otevri; the last one
 * generates a large one and creates the host and window itself, in the same members.
 */
#include "BrowserTest.h"
#include "DBGrid.h"
#include "DataSet.h"
#include "FiltrTabulky.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The table page sorted by a click on a column's title and filtered by the text typed above it,
// driven as a user does, on the test database features_terminy (Ids 1 to 15).
class TestZobrazeniDatTriedenie : public BrowserTest
{
    Q_OBJECT

private slots:
    void initTestCase() { pripravProstredi(); }
    void cleanup() { zavri(); }

    void clicksOnATitle();
    void sortKeepsColumnWidths();
    void typedFilter_data();
    void typedFilter();
    void commandsTakeThePendingFilter();
    void largeTableShowsMatchesWhileSearching();

private:
    void naTabulku();
    void klikniNaTitulok(const QString& stlpec);
    /// The Ids the table grid shows, top to bottom.
    QList<int> idVTabulke() const;
    /// The names the form page's list shows.
    QStringList nazvyVZozname() const;
};

// Akce_Prepinac toggles between the two pages, so it is triggered only when the table, page 1, is
// not yet shown; an unconditional trigger would lead back to the form.
void TestZobrazeniDatTriedenie::naTabulku()
{
    if (m_okno->Notebook1->currentIndex() != 1)
        m_okno->Akce_Prepinac->trigger();
}

// Finds the column by its title, so the tests do not depend on column order. A failed QVERIFY in
// here leaves only this helper: the test is marked as failed, but the caller goes on.
void TestZobrazeniDatTriedenie::klikniNaTitulok(const QString& stlpec)
{
    QHeaderView* titulky = m_okno->DBGrid1->horizontalHeader();
    int sekcia = -1;
    for (int c = 0; c < m_okno->DBGrid1->model()->columnCount(); ++c) {
        if (m_okno->DBGrid1->model()->headerData(c, Qt::Horizontal).toString() == stlpec)
            sekcia = c;
    }
    QVERIFY(sekcia >= 0);
    // Brings the column into view first, since a click outside the visible part of the header
    // would miss it.
    m_okno->DBGrid1->scrollTo(m_okno->DBGrid1->model()->index(0, sekcia));
    // Aims at the middle of the title, away from the edges where a press starts resizing the
    // column. A section at 50 with a width of 123 is clicked at 50 + 61 = 111.
    const QPoint stred(titulky->sectionViewportPosition(sekcia) + titulky->sectionSize(sekcia) / 2,
                       titulky->height() / 2);
    // A header receives its mouse events on its viewport, not on the header widget itself.
    QTest::mouseClick(titulky->viewport(), Qt::LeftButton, {}, stred);
}

// Relies on the Id being the first column; text that is not a number would come out as 0.
QList<int> TestZobrazeniDatTriedenie::idVTabulke() const
{
    QList<int> ids;
    const auto* model = m_okno->DBGrid1->model();
    for (int r = 0; r < model->rowCount(); ++r)
        ids << model->index(r, 0).data().toInt();
    return ids;
}

QStringList TestZobrazeniDatTriedenie::nazvyVZozname() const
{
    QStringList nazvy;
    const auto* model = m_okno->DBGrid2->model();
    for (int r = 0; r < model->rowCount(); ++r)
        nazvy << model->index(r, 0).data().toString();
    return nazvy;
}

// Ascending, descending, then the table's own order again; the record stays current, the form
// page's list and its navigation follow the order.
void TestZobrazeniDatTriedenie::clicksOnATitle()
{
    QVERIFY(otevri("features_terminy"));
    // Made current before sorting, so the test can follow one record through the changes of order.
    m_okno->ADODataSet1->setRecNo(3); // Pila
    naTabulku();
    QHeaderView* titulky = m_okno->DBGrid1->horizontalHeader();
    QVERIFY(!titulky->isSortIndicatorShown());

    klikniNaTitulok(u"Nazev"_s);
    // Pila has Id 3, the eleventh in this list: hence "11 z 15" in the counter and row 10 in the
    // grid, which counts from 0. In the reversed order it is 15 - 11 + 1 = 5.
    const QList<int> vzostupne{15, 13, 11, 8, 14, 4, 12, 2, 7, 6, 3, 9, 10, 1, 5};
    QCOMPARE(idVTabulke(), vzostupne);
    QVERIFY(titulky->isSortIndicatorShown());
    QCOMPARE(titulky->sortIndicatorOrder(), Qt::AscendingOrder);
    QCOMPARE(m_okno->La_Pocitadlo->text(), u"Záznam: 11 z 15"_s);
    QCOMPARE(m_okno->Ed_Nazev->text(), u"Pila"_s);
    QCOMPARE(m_okno->DBGrid1->currentIndex().row(), 10);

    klikniNaTitulok(u"Nazev"_s);
    QList<int> zostupne = vzostupne;
    std::reverse(zostupne.begin(), zostupne.end());
    QCOMPARE(idVTabulke(), zostupne);
    QCOMPARE(titulky->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(m_okno->La_Pocitadlo->text(), u"Záznam: 5 z 15"_s);

    m_okno->Akce_Prepinac->trigger();
    // The list on the form page has the same order: the first two names belong to Ids 5 and 1, the
    // end of the ascending list.
    QCOMPARE(nazvyVZozname().mid(0, 3), (QStringList{u"Zásuvka"_s, u"Vŕtačka"_s, u"Televízor"_s}));
    m_okno->Akce_NaZacatek->trigger();
    QCOMPARE(m_okno->Ed_Nazev->text(), u"Zásuvka"_s);
    m_okno->Akce_Vpred->trigger();
    QCOMPARE(m_okno->Ed_Nazev->text(), u"Vŕtačka"_s);

    naTabulku();
    klikniNaTitulok(u"Nazev"_s);
    // The third click removes the sort, and the record reached on the form page stays current.
    QCOMPARE(idVTabulke(), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
    QVERIFY(!titulky->isSortIndicatorShown());
    QCOMPARE(m_okno->Ed_Nazev->text(), u"Vŕtačka"_s);

    // Another column sorts by itself, not within the previous order.
    klikniNaTitulok(u"TerminPristiRev"_s);
    QCOMPARE(idVTabulke(), (QList<int>{6, 7, 1, 2, 14, 3, 13, 4, 5, 8, 11, 15, 12, 9, 10}));
}

void TestZobrazeniDatTriedenie::sortKeepsColumnWidths()
{
    QVERIFY(otevri("features_terminy"));
    naTabulku();
    // A width set by hand, as a user would drag it. Neither a new order nor a new filter may
    // compute the widths again.
    m_okno->DBGrid1->setColumnWidth(1, 123);
    const int sirkaId = m_okno->DBGrid1->columnWidth(0);
    klikniNaTitulok(u"Nazev"_s);
    QCOMPARE(m_okno->DBGrid1->columnWidth(1), 123);
    QCOMPARE(m_okno->DBGrid1->columnWidth(0), sirkaId);
    QTest::keyClicks(m_okno->Panel_Filtr->Ed_Filtr, u"eva"_s);
    // Return applies the filter at once, without the pause that follows typing.
    QTest::keyClick(m_okno->Panel_Filtr->Ed_Filtr, Qt::Key_Return);
    QCOMPARE(m_okno->DBGrid1->columnWidth(1), 123);
}

// Each row gives the typed text, the Ids left in the grid and the name the form then shows. The
// match ignores case and diacritics and looks beyond the name column; no match leaves the name
// empty.
void TestZobrazeniDatTriedenie::typedFilter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QString>("prvy");
    QTest::newRow("name typed without diacritics") << u"vrtacka"_s << QList<int>{1} << u"Vŕtačka"_s;
    QTest::newRow("person in another column") << u"kovac"_s << QList<int>{1, 4, 8, 12} << u"Vŕtačka"_s;
    QTest::newRow("capitals") << u"CHLADNICKA"_s << QList<int>{8, 14} << u"Chladnička"_s;
    QTest::newRow("nothing found") << u"xyz"_s << QList<int>{} << QString();
}

// Typed, the text applies after a pause; the counter counts the records found, the form page
// shows only them.
void TestZobrazeniDatTriedenie::typedFilter()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, ids);
    QFETCH(QString, prvy);
    QVERIFY(otevri("features_terminy"));
    naTabulku();
    QTest::keyClicks(m_okno->Panel_Filtr->Ed_Filtr, text);
    // The waiting comparison bridges the pause after the last key; once it passes, the checks
    // below need no further waiting.
    QTRY_COMPARE(idVTabulke(), ids);
    // The first match becomes current, so four matches give "1 z 4" and none gives "0 z 0".
    QCOMPARE(m_okno->La_Pocitadlo->text(), u"Záznam: %1 z %2"_s.arg(ids.isEmpty() ? 0 : 1).arg(ids.size()));
    QCOMPARE(m_okno->Ed_Nazev->text(), prvy);
    QCOMPARE(m_okno->DBGrid2->model()->rowCount(), ids.size());
    QCOMPARE(m_okno->Akce_Vpred->isEnabled(), ids.size() > 1);
    // The status text is empty exactly when something was found, so "xyz" must produce a message.
    QCOMPARE(m_okno->Panel_Filtr->La_StavFiltra->text().isEmpty(), !ids.isEmpty());

    // The clear button shows every record again.
    m_okno->Panel_Filtr->Ed_Filtr->clear();
    // Compared without waiting: emptying the edit takes effect at once, unlike typing.
    QCOMPARE(idVTabulke().size(), 15);
    QCOMPARE(m_okno->La_Pocitadlo->text().endsWith(u" z 15"_s), true);
}

// A command that reads every record, given right after typing, gets the filtered records.
void TestZobrazeniDatTriedenie::commandsTakeThePendingFilter()
{
    QVERIFY(otevri("features_terminy"));
    naTabulku();
    // Starts at -1, a count no data set gives, so a command that never reached the host cannot
    // pass for an empty result.
    int zaznamov = -1;
    m_host->pri = [&](const QString&, DataSet* dataSet) { zaznamov = dataSet ? dataSet->recordCount() : -1; };
    QTest::keyClicks(m_okno->Panel_Filtr->Ed_Filtr, u"kovac"_s);
    // Triggered without waiting, while the typed text is still pending. The command must apply the
    // filter first: 4 records, not all 15.
    m_okno->Akce_Export->trigger();
    QCOMPARE(zaznamov, 4);
    QCOMPARE(m_host->volani.size(), 1);
    QCOMPARE(m_host->volani.constFirst().prikaz, u"ExportujData"_s);
}

// A large table is searched in steps: the first matches show while the rest is searched, the
// grid and the counter agree with the data set at every step, and the end is the whole result.
void TestZobrazeniDatTriedenie::largeTableShowsMatchesWhileSearching()
{
    QTemporaryDir folder;
    const QString demo = folder.filePath(u"demo.mdb"_s);
    // The fixed seed makes the generated rows the same in every run; a non-zero exit code of the
    // generator fails the test here, before a window is opened.
    QCOMPARE(QProcess::execute(QStringLiteral(KONTROLNIK_BIN_DIR "/mdbgen"),
                               {u"--demo"_s, demo, u"--rows"_s, u"60000"_s, u"--seed"_s, u"3"_s}),
             0);
    m_host = std::make_unique<TestHost>(demo);
    m_okno = std::make_unique<TZobrazeniDat>(*m_host);
    m_okno->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_okno.get()));
    naTabulku();
    DataSet* ds = m_okno->ADODataSet1;

    QTest::keyClicks(m_okno->Panel_Filtr->Ed_Filtr, u"lakovna"_s);
    QTest::keyClick(m_okno->Panel_Filtr->Ed_Filtr, Qt::Key_Return);
    bool videlPocasHladania = false;
    // Each pass checks one intermediate state: the grid has as many rows as the data set, the
    // status says the search is running, and the first match stays current while the total grows.
    while (ds->filtering()) {
        QCOMPARE(m_okno->DBGrid1->model()->rowCount(), ds->recordCount());
        QVERIFY(m_okno->Panel_Filtr->La_StavFiltra->text().startsWith(u"Prehľadáva sa"_s));
        if (ds->recordCount() > 0) {
            videlPocasHladania = true;
            QCOMPARE(m_okno->La_Pocitadlo->text(), u"Záznam: 1 z %1"_s.arg(ds->recordCount()));
        }
        // Gives the event loop a turn, so that the search and the painting can go on between two
        // checks.
        QTest::qWait(1);
    }
    // Guards against an empty proof: had the search ended before the loop, or shown nothing until
    // its end, the checks on partial results would not have run.
    QVERIFY(videlPocasHladania);
    const int najdene = ds->recordCount();
    QCOMPARE(m_okno->DBGrid1->model()->rowCount(), najdene);
    QCOMPARE(m_okno->La_Pocitadlo->text(), u"Záznam: 1 z %1"_s.arg(najdene));

    // A second data set, without a window, applies the same filter in one go through
    // completeFilter and serves as the reference for the stepwise result.
    DataSet naraz;
    naraz.setConnection(&m_host->Pripojeni());
    naraz.setCommandText(u"SELECT * FROM TerminyMereni"_s);
    naraz.open();
    naraz.setFilter(u"lakovna"_s);
    naraz.completeFilter();
    QCOMPARE(najdene, naraz.recordCount());
    // Enough matches to make the comparison of the two counts meaningful; two empty results would
    // agree as well.
    QVERIFY(najdene > 100);
}

// Supplies main for this test program; the moc file must follow the class it describes.
QTEST_MAIN(TestZobrazeniDatTriedenie)
#include "TestZobrazeniDatTriedenie.moc"
