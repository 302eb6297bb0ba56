/*
 * Opens the data browser window on small test databases and compares its layout with fixed pixel
 * values, captions, shortcuts and tooltips. Nearly every test calls otevri with a database name,
 * and that fills m_okno, through which the test then reaches the panels, grids, edits and actions;
 * cleanup calls zavri after every test and every data row, so no test sees another's window. The
 * numbers hang together across the tests: the opening size of 722 x 507 is also the minimum size,
 * and the resizing test measures growth from it. Functions ending in _data fill the table from
 * which the test of the same name fetches its values.
 */
#include "ActionButton.h"
#include "BrowserTest.h"
#include "DBGrid.h"
#include "DataSet.h"
#include "FiltrTabulky.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

// The data browser's layout: geometry, captions, tab order, resizing and the grids' columns.
class TestZobrazeniDatRozvrzeni : public BrowserTest
{
    Q_OBJECT

private slots:
    // Qt Test calls this once, before the first test.
    void initTestCase() { pripravProstredi(); }
    // Runs after each test function and each data row, also after a failed one, because QVERIFY
    // and QCOMPARE leave only the function they stand in.
    void cleanup() { zavri(); }

    void openingGeometry();
    void topAndBottomPanels();
    void counterIsNeverCut();
    void formPage_data();
    void formPage();
    void tabOrderOfFormPage();
    void resizing_data();
    void resizing();
    void columnWidthRule_data();
    void columnWidthRule();
    void tableColumns();
    void listGrid();
};

// Pins the state right after opening. The two panels and the notebook are stacked without gaps and
// fill the window exactly: 41 + 425 + 41 = 507, so a change to one height has to be balanced in
// another. The form page is the one shown first.
void TestZobrazeniDatRozvrzeni::openingGeometry()
{
    QVERIFY(otevri("browser_many"));
    QCOMPARE(m_okno->objectName(), QStringLiteral("ZobrazeniDat"));
    QCOMPARE(m_okno->windowTitle(), QStringLiteral("Celkové hodnotenie"));
    QCOMPARE(m_okno->size(), QSize(722, 507));
    QCOMPARE(m_okno->minimumSize(), QSize(722, 507));
    QVERIFY(m_okno->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(m_okno->windowFlags() & Qt::WindowMaximizeButtonHint);
    QCOMPARE(m_okno->font().pixelSize(), 11);
    // QFontInfo tells the font really used, whereas QFont::family would only repeat what was asked
    // for; the test therefore needs Tahoma, or a font that reports that name, on the machine.
    QCOMPARE(QFontInfo(m_okno->font()).family(), QStringLiteral("Tahoma"));
    QCOMPARE(m_okno->PanelHorni->geometry(), QRect(0, 0, 722, 41));
    QCOMPARE(m_okno->Notebook1->geometry(), QRect(0, 41, 722, 425));
    QCOMPARE(m_okno->PanelSpodni->geometry(), QRect(0, 466, 722, 41));
    QCOMPARE(m_okno->Notebook1->count(), 2);
    QCOMPARE(m_okno->Notebook1->widget(0)->objectName(), QStringLiteral("Formular"));
    QCOMPARE(m_okno->Notebook1->widget(1)->objectName(), QStringLiteral("Tabulka"));
    QCOMPARE(m_okno->Notebook1->currentIndex(), 0);

    // Centred within the part of the screen left free by task bars and the like, frame included.
    // One pixel of tolerance absorbs the integer rounding of QRect::center when a width or height
    // is even.
    const QRect obrazovka = m_okno->screen()->availableGeometry();
    QVERIFY(qAbs(m_okno->frameGeometry().center().x() - obrazovka.center().x()) <= 1);
    QVERIFY(qAbs(m_okno->frameGeometry().center().y() - obrazovka.center().y()) <= 1);
}

void TestZobrazeniDatRozvrzeni::topAndBottomPanels()
{
    QVERIFY(otevri("browser_many"));
    struct Tlacitko
    {
        const char* name;
        int left;
        const char* caption;
        const char* akce;
        QKeySequence shortcut;
        const char* tooltip; // names the shortcut, which appears nowhere else
    };
    // Neighbouring buttons stand 80 pixels apart, 75 of width and 5 of gap. After Tl_Export at 304
    // the next one stands at 472, which leaves a wider gap between the two groups. An empty
    // shortcut goes with an empty tooltip.
    const Tlacitko horni[] = {
        {"Tl_Prepinac", 8, "Tabulka", "Akce_Prepinac", {}, ""},
        {"Tl_Hledat", 144, "Hľadať", "Akce_Hledat", QKeySequence(Qt::CTRL | Qt::Key_F), "Hľadať (Ctrl+F)"},
        {"Tl_TiskTabulky", 224, "Tlač", "Akce_TiskTabulky", QKeySequence(Qt::CTRL | Qt::Key_P),
         "Tlač (Ctrl+P)"},
        {"Tl_Export", 304, "Export", "Akce_Export", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
         "Export (Ctrl+Shift+S)"},
        {"Tl_VypisVlastnosti", 472, "Vlastnosti", "Akce_VypisVlastnosti", {}, ""},
        {"Tl_Napoveda", 552, "Nápoveda", "Akce_Napoveda", QKeySequence(Qt::Key_F1), "Nápoveda (F1)"},
        {"Tl_Storno", 632, "Storno", "Akce_Storno", QKeySequence(Qt::Key_Escape), "Storno (Esc)"},
    };
    for (const Tlacitko& t : horni) {
        // Searched from the panel, not from the window, so a button that has moved to another
        // parent is not found.
        auto* button = m_okno->PanelHorni->findChild<QPushButton*>(QString::fromUtf8(t.name));
        // The name is the failure message, since a loop, unlike data rows, does not say which
        // entry failed.
        QVERIFY2(button, t.name);
        QCOMPARE(button->geometry(), QRect(t.left, 8, 75, 25));
        QCOMPARE(button->text(), QString::fromUtf8(t.caption));
        auto* akce = m_okno->findChild<QAction*>(QString::fromUtf8(t.akce));
        QVERIFY2(akce, t.akce);
        // The shortcut belongs to the action and not to the button; an empty QKeySequence in the
        // table demands that the action has none.
        QCOMPARE(akce->shortcut(), t.shortcut);
        QCOMPARE(button->toolTip(), QString::fromUtf8(t.tooltip));
        // An auto-default button in a dialog is pressed by Enter when it has the focus or comes
        // first, so Enter in a field could start a command.
        QVERIFY(!button->autoDefault());
    }

    struct Rychle
    {
        const char* name;
        int left;
        const char* tooltip;
    };
    // These buttons are 33 wide but stand 32 apart, so each overlaps its neighbour by one pixel:
    // the first covers 8 to 40 and the second starts at 40.
    const Rychle spodni[] = {
        {"Tl_NaZacatek", 8, "Přechod na první položku"},
        {"Tl_Vzad", 40, "Přechod na předchozí položku"},
        {"Tl_Vpred", 72, "Přechod na následující položku"},
        {"Tl_NaKonec", 104, "Přechod na poslední položku"},
    };
    for (const Rychle& r : spodni) {
        auto* button = m_okno->PanelSpodni->findChild<QToolButton*>(QString::fromUtf8(r.name));
        QVERIFY2(button, r.name);
        QCOMPARE(button->geometry(), QRect(r.left, 8, 33, 25));
        QCOMPARE(button->toolTip(), QString::fromUtf8(r.tooltip));
        // Without focus a click on a navigation button leaves the keyboard where it was, in the
        // grid or in an edit.
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        QVERIFY(!button->icon().isNull());
        // actualSize may return less than it was asked for, so equality shows that the icon has a
        // picture of at least 16 x 16.
        QCOMPARE(button->icon().actualSize(QSize(16, 16)), QSize(16, 16));
    }
    QCOMPARE(m_okno->La_Pocitadlo->pos(), QPoint(152, 14));
    QCOMPARE(m_okno->La_Pocitadlo->height(), 13);
    QCOMPARE(m_okno->La_Pocitadlo->width(), 89);
    QVERIFY(m_okno->La_Pocitadlo->alignment() & Qt::AlignHCenter);

    // Only the four navigation commands are ever disabled, and only by the data.
    const QList<QAction*> akce = m_okno->actions();
    // actions() lists the actions added to the window itself. A shortcut works only when its
    // action is attached to a widget, so one missing here could lose its key even though a button
    // still shows it. A new command changes this count.
    QCOMPARE(akce.size(), 12);
    for (QAction* a : akce) {
        QVERIFY(a->objectName().startsWith(QLatin1String("Akce_")));
        QCOMPARE(a->shortcutContext(), Qt::WindowShortcut);
    }
}

// A long counter (a large table, a large font) grows to the right over the empty panel.
void TestZobrazeniDatRozvrzeni::counterIsNeverCut()
{
    // The font is enlarged on the label alone, then a move to the last record makes the window
    // write a new text. The left edge must stay at 152 while the width passes the usual 89 and
    // reaches at least the label's own size hint.
    QVERIFY(otevri("browser_many"));
    QFont velke = m_okno->font();
    velke.setPixelSize(30);
    m_okno->La_Pocitadlo->setFont(velke);
    m_okno->Akce_NaKonec->trigger();
    QCOMPARE(m_okno->La_Pocitadlo->text(), QStringLiteral("Záznam: 5 z 5"));
    QCOMPARE(m_okno->La_Pocitadlo->pos(), QPoint(152, 14));
    QVERIFY(m_okno->La_Pocitadlo->width() > 89);
    QVERIFY(m_okno->La_Pocitadlo->width() >= m_okno->La_Pocitadlo->sizeHint().width());
}

// One row for each caption and edit pair: label name, caption, edit name, top, width and the value
// in record 2. The tops run from 16 to 328 in steps of 24, in the order seen on screen, which
// differs from the tab order. Rows marked empty check that a field without a value leaves its edit
// blank.
void TestZobrazeniDatRozvrzeni::formPage_data()
{
    QTest::addColumn<QString>("popisek");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pole");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("sirka");
    QTest::addColumn<QString>("hodnota");

    QTest::newRow("name") << "La_Nazev"
                          << "Názov"
                          << "Ed_Nazev" << 16 << 193 << "Rýchlovarná kanvica";
    QTest::newRow("type") << "La_Typ"
                          << "Typ"
                          << "Ed_Typ" << 40 << 193 << "KE 3000";
    QTest::newRow("maker") << "La_Vyrobce"
                           << "Výrobca"
                           << "Ed_Vyrobce" << 64 << 193 << "Tefal";
    QTest::newRow("RFID, empty") << "La_KodRFID"
                                 << "Kód RFID"
                                 << "Ed_KodRFID" << 88 << 193 << "";
    QTest::newRow("bar code") << "La_CarovyKod"
                              << "Čiarový kód"
                              << "Ed_CarovyKod" << 112 << 193 << "8590000000028";
    QTest::newRow("inventory") << "La_InventarniCislo"
                               << "Inventarné číslo"
                               << "Ed_InventarniCislo" << 136 << 193 << "INV-102";
    QTest::newRow("serial, empty") << "La_VyrobniCislo"
                                   << "Výrobné číslo"
                                   << "Ed_VyrobniCislo" << 160 << 193 << "";
    QTest::newRow("building") << "La_Budova"
                              << "Budova"
                              << "Ed_Budova" << 184 << 193 << "Pavilón A";
    QTest::newRow("room") << "La_Mistnost"
                          << "Miestnosť"
                          << "Ed_Mistnost" << 208 << 193 << "Kuchynka";
    QTest::newRow("responsible") << "La_HmotnaOdpoved"
                                 << "Hmotná odpoved."
                                 << "Ed_HmotnaOdpoved" << 232 << 193 << "Ján Novák";
    QTest::newRow("year") << "La_RokVyroby"
                          << "Rok výroby"
                          << "Ed_RokVyroby" << 256 << 65 << "2019";
    QTest::newRow("note, empty") << "La_Poznamka"
                                 << "Poznámka"
                                 << "Ed_Poznamka" << 280 << 424 << "";
    QTest::newRow("inspection date") << "La_DatumRevize"
                                     << "Dátum revize"
                                     << "Ed_DatumRevize" << 304 << 89 << "15. 5. 2023";
    QTest::newRow("next inspection") << "La_TerminPristiRev"
                                     << "Dátum příští revize"
                                     << "Ed_TerminPristiRev" << 328 << 89 << "15. 5. 2024";
}

// Checks one pair per data row, each in a freshly opened window.
void TestZobrazeniDatRozvrzeni::formPage()
{
    QFETCH(QString, popisek);
    QFETCH(QString, text);
    QFETCH(QString, pole);
    QFETCH(int, top);
    QFETCH(int, sirka);
    QFETCH(QString, hodnota);

    QVERIFY(otevri("browser_many"));
    // The values in the data table belong to this record; moving there also shows that the edits
    // follow the data set.
    m_okno->ADODataSet1->setRecNo(2);
    auto* label = m_okno->findChild<QLabel*>(popisek);
    auto* edit = m_okno->findChild<QLineEdit*>(pole);
    // Both pointers are checked before use, so a renamed widget fails the row and does not crash
    // the whole run.
    QVERIFY(label && edit);
    QCOMPARE(label->text(), text);
    // The label sits 3 pixels below the top of its edit: for top 16 it starts at 19. Its right
    // edge is at 176 + 97 = 273, 7 pixels before the edit.
    QCOMPARE(label->geometry(), QRect(176, top + 3, 97, 13));
    QVERIFY(label->alignment() & Qt::AlignRight);
    QCOMPARE(edit->geometry(), QRect(280, top, sirka, 21));
    QVERIFY(edit->isReadOnly());
    QCOMPARE(edit->text(), hodnota);
    // Dropping the three characters of "Ed_" gives the field name, so Ed_KodRFID must show the
    // field KodRFID. An edit renamed without its field breaks this line. The comparison uses
    // displayText, so it covers formatted values such as dates too.
    QCOMPARE(edit->text(), m_okno->ADODataSet1->displayText(m_okno->ADODataSet1->fieldIndex(pole.mid(3))));
}

// Tab walks the form page in its own order and leaves the list grid at once.
void TestZobrazeniDatRozvrzeni::tabOrderOfFormPage()
{
    // Focus starts in the list grid, and each Tab goes to whichever widget has the focus at that
    // moment, so the list records the real path and not a stored order.
    QVERIFY(otevri("browser_many"));
    m_okno->DBGrid2->setFocus();
    // Focus can arrive only after the window becomes active, hence the waiting check; without it
    // the first Tab could go to another widget.
    QTRY_VERIFY(m_okno->DBGrid2->hasFocus());
    // Differs from the order on screen in two places: the note comes before the year although it
    // stands below it, and the listing button at y 384 comes before the two date edits at 304 and
    // 328.
    const QStringList ocekavane = {u"Ed_Nazev"_s,         u"Ed_Typ"_s,         u"Ed_Vyrobce"_s,
                                   u"Ed_KodRFID"_s,       u"Ed_CarovyKod"_s,   u"Ed_InventarniCislo"_s,
                                   u"Ed_VyrobniCislo"_s,  u"Ed_Budova"_s,      u"Ed_Mistnost"_s,
                                   u"Ed_HmotnaOdpoved"_s, u"Ed_Poznamka"_s,    u"Ed_RokVyroby"_s,
                                   u"Tl_VypisZaznamu"_s,  u"Ed_DatumRevize"_s, u"Ed_TerminPristiRev"_s};
    QStringList poradi;
    for (qsizetype i = 0; i < ocekavane.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        poradi.append(QApplication::focusWidget()->objectName());
    }
    QCOMPARE(poradi, ocekavane);
    // Still the first record: the Tab pressed in the grid moved the focus and not the current row.
    QCOMPARE(m_okno->ADODataSet1->recNo(), 1);
}

// Width and height are held to the minimum separately: 700 x 600 becomes 722 x 600, so only the
// dimension that is too small is corrected.
void TestZobrazeniDatRozvrzeni::resizing_data()
{
    QTest::addColumn<QSize>("velikost");
    QTest::addColumn<QSize>("vysledek");

    QTest::newRow("larger") << QSize(900, 700) << QSize(900, 700);
    QTest::newRow("wider only") << QSize(1000, 507) << QSize(1000, 507);
    QTest::newRow("smaller is refused") << QSize(600, 400) << QSize(722, 507);
    QTest::newRow("narrower is refused") << QSize(700, 600) << QSize(722, 600);
}

void TestZobrazeniDatRozvrzeni::resizing()
{
    QFETCH(QSize, velikost);
    QFETCH(QSize, vysledek);

    QVERIFY(otevri("browser_many"));
    m_okno->resize(velikost);
    // Waits, because a window system may deliver a new size only after resize has returned.
    QTRY_COMPARE(m_okno->size(), vysledek);
    // Growth over the opening size, from which the expected positions follow. For 900 x 700 dx is
    // 178 and dy 193: Tl_Napoveda moves to 730, the bottom panel to 659, and the list grid grows
    // to a height of 594.
    const int dx = vysledek.width() - 722;
    const int dy = vysledek.height() - 507;

    QCOMPARE(m_okno->Tl_Napoveda->pos(), QPoint(552 + dx, 8));
    QCOMPARE(m_okno->Tl_Storno->pos(), QPoint(632 + dx, 8));
    // The two buttons above keep their distance from the right edge, while this one keeps its
    // place from the left. Further down, the note's edit and the listing button stay fixed as
    // well, so the form does not stretch.
    QCOMPARE(m_okno->Tl_VypisVlastnosti->pos(), QPoint(472, 8));
    QCOMPARE(m_okno->PanelSpodni->geometry(), QRect(0, 466 + dy, vysledek.width(), 41));
    QCOMPARE(m_okno->DBGrid2->geometry(), QRect(8, 8, 161, 401 + dy));
    QCOMPARE(m_okno->Ed_Poznamka->geometry(), QRect(280, 280, 424, 21));
    QCOMPARE(m_okno->Tl_VypisZaznamu->geometry(), QRect(280, 384, 75, 25));
    // Switches to the table page, so that its widgets are measured while their page is the one
    // shown.
    m_okno->Akce_Prepinac->trigger();
    // The table grid fills its page under the filter bar, which spans the page's width.
    const int filtr = FiltrTabulky::Vyska;
    QCOMPARE(m_okno->Panel_Filtr->geometry(), QRect(0, 0, vysledek.width(), filtr));
    QCOMPARE(m_okno->DBGrid1->geometry(), QRect(0, filtr, vysledek.width(), 425 + dy - filtr));
    QCOMPARE(m_okno->Notebook1->size(), QSize(vysledek.width(), 425 + dy));
}

// The rule is the measured width plus 5, but at least 60. At 55 both give 60, and 56 is the first
// value to exceed the minimum, with 61; the row with 0 covers an empty title.
void TestZobrazeniDatRozvrzeni::columnWidthRule_data()
{
    QTest::addColumn<int>("zmereno");
    QTest::addColumn<int>("sirka");

    QTest::newRow("30 px") << 30 << 60;
    QTest::newRow("55 px") << 55 << 60;
    QTest::newRow("56 px") << 56 << 61;
    QTest::newRow("100 px") << 100 << 105;
    QTest::newRow("nothing") << 0 << 60;
}

void TestZobrazeniDatRozvrzeni::columnWidthRule()
{
    QFETCH(int, zmereno);
    QFETCH(int, sirka);
    // Called on the class, so this test opens no window and needs no database.
    QCOMPARE(TZobrazeniDat::SirkaSloupce(zmereno), sirka);
}

// Every column of the data set, titled by its name, as wide as its title needs and no less than
// 60; the data play no part.
void TestZobrazeniDatRozvrzeni::tableColumns()
{
    QVERIFY(otevri("browser_columns"));
    const QAbstractItemModel* model = m_okno->DBGrid1->model();
    DataSet* ds = m_okno->ADODataSet1;
    QCOMPARE(model->columnCount(), ds->fieldCount());
    // The expected widths are computed from the window's own font, so the test holds for any font
    // metrics, provided the grid measures its titles with the same font.
    const QFontMetrics metriky(m_okno->font());
    for (int i = 0; i < model->columnCount(); ++i) {
        const QString titulek = model->headerData(i, Qt::Horizontal).toString();
        QCOMPARE(titulek, ds->fieldDef(i).name);
        QCOMPARE(m_okno->DBGrid1->columnWidth(i), qMax(60, metriky.horizontalAdvance(titulek) + 5));
    }
    // A short title gets the minimum even over a long value; a long title gets more.
    QCOMPARE(m_okno->DBGrid1->columnWidth(ds->fieldIndex(QStringLiteral("Popis"))), 60);
    QVERIFY(m_okno->DBGrid1->columnWidth(ds->fieldIndex(QStringLiteral("NazovStlpcaDlhyPresne24Z"))) > 100);

    QVERIFY(m_okno->DBGrid1->horizontalHeader()->isVisibleTo(m_okno->DBGrid1));
    QVERIFY(m_okno->DBGrid1->verticalHeader()->isVisibleTo(m_okno->DBGrid1));
    QVERIFY(m_okno->DBGrid1->showGrid());
    QCOMPARE(m_okno->DBGrid1->selectionBehavior(), QAbstractItemView::SelectItems);
    // The user can drag column widths but not row heights.
    QCOMPARE(m_okno->DBGrid1->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    QCOMPARE(m_okno->DBGrid1->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    // Tab leaves the grid and does not step from cell to cell.
    QVERIFY(!m_okno->DBGrid1->tabKeyNavigation());
}

// The list beside the form shows one column of names without headers or lines, selects whole rows
// and cannot be edited.
void TestZobrazeniDatRozvrzeni::listGrid()
{
    QVERIFY(otevri("browser_many"));
    DBGrid* grid = m_okno->DBGrid2;
    QCOMPARE(grid->model()->columnCount(), 1);
    QCOMPARE(grid->model()->rowCount(), 5);
    // The model still supplies a title although the header is hidden, as checked below.
    QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Název"));
    QCOMPARE(grid->model()->index(4, 0).data().toString(), QStringLiteral("Lampa stolná"));
    QVERIFY(!grid->horizontalHeader()->isVisibleTo(grid));
    QVERIFY(!grid->verticalHeader()->isVisibleTo(grid));
    QVERIFY(!grid->showGrid());
    QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(!grid->tabKeyNavigation());
    // The column takes the grid's width of 161 less the frame on both sides and a further 18
    // pixels; with a frame of 1 pixel that is 161 - 2 - 18 = 141.
    QCOMPARE(grid->columnWidth(0), 161 - 2 * grid->frameWidth() - 18);
    QCOMPARE(grid->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
}

// Supplies main with a QApplication. The moc include after it is needed because the Q_OBJECT class
// is defined in this .cpp and not in a header.
QTEST_MAIN(TestZobrazeniDatRozvrzeni)
#include "TestZobrazeniDatRozvrzeni.moc"
