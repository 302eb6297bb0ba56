/*
 * Checks the two text listings the browser produces: the properties of a data set, with its
 * columns and SQL query, and the current record as the form shows it. Each text is first compared
 * as a string, straight from TextVlastnosti or TextVypisuZaznamu, and then once more in the modal
 * window that a button or action opens. The strings use CRLF line ends while the window's memo
 * gives back plain line feeds, so bezCr converts the expected text before those comparisons. Both
 * tests of windows create their ModalCapture before the command and read its fields afterwards.
 */
#include "ActionButton.h"
#include "BrowserTest.h"
#include "DataSet.h"
#include "ModalCapture.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The parameter is a copy, so the caller's text keeps its CRLF line ends.
QString bezCr(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// The whole listing of the record in browser_one: 15 lines, the last without a line end. A field
// without a value keeps its caption, colon and trailing space. The bytes are UTF-8, so the text
// has to be read with fromUtf8.
const char* const VzorovyVypis = "Názov: Predlžovací kábel\r\n"
                                 "Typ: 5 m\r\n"
                                 "Výrobca: \r\n"
                                 "Kód RFID: \r\n"
                                 "Čiarový kód: \r\n"
                                 "Inventarné číslo: \r\n"
                                 "Výrobné číslo: \r\n"
                                 "Budova: \r\n"
                                 "Miestnosť: \r\n"
                                 "Hmotná odpoved.: \r\n"
                                 "Rok výroby: \r\n"
                                 "Poznámka: \r\n"
                                 "Dátum revize: \r\n"
                                 "Dátum příští revize: \r\n"
                                 "Celkové hodnocení: vyhovuje";

} // namespace

class TestZobrazeniDatVypisy : public BrowserTest
{
    Q_OBJECT

private slots:
    void initTestCase() { pripravProstredi(); }
    void cleanup() { zavri(); }

    void nazevTypuPole_data();
    void nazevTypuPole();
    void propertiesWorkedExample();
    void propertiesColumnLines_data();
    void propertiesColumnLines();
    void propertiesWindow();
    void recordWorkedExample();
    void recordListingFollowsTheForm();
    void recordWindow();
};

// Codes without a name give "nezjištěno". The rows cover both sides of the border at 37 and 38,
// and 255, the largest value the parameter can hold.
void TestZobrazeniDatVypisy::nazevTypuPole_data()
{
    QTest::addColumn<int>("kod");
    QTest::addColumn<QString>("nazev");

    QTest::newRow("0") << 0 << "Unknown";
    QTest::newRow("1") << 1 << "String";
    QTest::newRow("2") << 2 << "Smallint";
    QTest::newRow("3") << 3 << "Integer";
    QTest::newRow("4") << 4 << "Word";
    QTest::newRow("5") << 5 << "Boolean";
    QTest::newRow("6") << 6 << "Float";
    QTest::newRow("8") << 8 << "BCD";
    QTest::newRow("11") << 11 << "DateTime";
    QTest::newRow("14") << 14 << "AutoInc";
    QTest::newRow("15") << 15 << "Blob";
    QTest::newRow("19, the longest name") << 19 << "ParadoxOle";
    QTest::newRow("21") << 21 << "TypedBinary";
    QTest::newRow("24") << 24 << "WideString";
    QTest::newRow("25") << 25 << "Largeint";
    QTest::newRow("35") << 35 << "Guid";
    QTest::newRow("36") << 36 << "TimeStamp";
    QTest::newRow("37, the last named") << 37 << "FMTBcd";
    QTest::newRow("38, fixed wide text") << 38 << "nezjištěno";
    QTest::newRow("39, wide memo") << 39 << "nezjištěno";
    QTest::newRow("41") << 41 << "nezjištěno";
    QTest::newRow("255") << 255 << "nezjištěno";
}

void TestZobrazeniDatVypisy::nazevTypuPole()
{
    QFETCH(int, kod);
    QFETCH(QString, nazev);
    // The data column is an int because that is simple to fetch and print; the function takes one
    // byte, and every code in the table fits into it.
    QCOMPARE(TZobrazeniDat::NazevTypuPole(std::uint8_t(kod)), nazev);
}

void TestZobrazeniDatVypisy::propertiesWorkedExample()
{
    QVERIFY(otevri("browser_listing", false));
    // Compared as one string, so spacing, blank lines and the closing empty line all count.
    // Numbers and sizes are aligned right, names and types left.
    QCOMPARE(TZobrazeniDat::TextVlastnosti(*m_okno->ADODataSet1),
             QStringLiteral("Vlastnosti tabulky - dataset podle SQL dotazu\r\n"
                            "=============================================\r\n"
                            "\r\n"
                            " Č.   Název pole               Datový typ     Vel\r\n"
                            "\r\n"
                            " 1.   Id                       AutoInc         0\r\n"
                            " 2.   Nazev                    WideString     50\r\n"
                            " 3.   CelkoveHodnoceni         Boolean         0\r\n"
                            "\r\n"
                            "\r\n"
                            "SQL dotaz\r\n"
                            "=========\r\n"
                            "\r\n"
                            "SELECT * FROM TerminyMereni\r\n"
                            "\r\n"));
}

// sloupec is the column's number in the listing, counted from 1. Some expected lines stop before
// the size: the memo row has 46 characters out of 48, so the last two, which hold the size, are
// left open.
void TestZobrazeniDatVypisy::propertiesColumnLines_data()
{
    QTest::addColumn<int>("sloupec");
    QTest::addColumn<QString>("radek");

    // Name cut to 22, a size of 255 cut to its first two digits, one digit aligned right.
    QTest::newRow("size 7") << 2 << " 2.   Kod                      WideString      7";
    QTest::newRow("size 255") << 3 << " 3.   Popis                    WideString     25";
    // NazovStlpcaDlhyPresne24Z has 24 characters and loses its last two, which keeps the type
    // column aligned.
    QTest::newRow("name of 24 characters") << 4 << " 4.   NazovStlpcaDlhyPresne2   WideString     20";
    QTest::newRow("memo") << 5 << " 5.   Poznamka                 nezjištěno     ";
    QTest::newRow("short integer") << 6 << " 6.   Pocet                    Smallint       ";
    QTest::newRow("currency") << 7 << " 7.   Cena                     BCD            ";
    QTest::newRow("double") << 8 << " 8.   Hmotnost                 Float          ";
    QTest::newRow("date") << 9 << " 9.   Datum                    DateTime       ";
    QTest::newRow("yes/no") << 10 << "10.   CelkoveHodnoceni         Boolean        ";
    QTest::newRow("byte") << 11 << "11.   Ks                       Word           ";
}

// The column lines of a table with odd columns; where the size is the data layer's own choice
// only the line up to the size is compared.
void TestZobrazeniDatVypisy::propertiesColumnLines()
{
    QFETCH(int, sloupec);
    QFETCH(QString, radek);

    QVERIFY(otevri("browser_columns", false));
    const QStringList radky =
        TZobrazeniDat::TextVlastnosti(*m_okno->ADODataSet1).split(QStringLiteral("\r\n"));
    // Five lines come before the columns: title, underline, blank, heading, blank. Column 1 is
    // therefore at index 5 and column 2 at index 6.
    const QString skutecny = radky.at(4 + sloupec);
    // The full length is checked even where the size is not compared: 6 characters for the number,
    // 22 for the name, 3 spaces and 17 for type and size.
    QCOMPARE(skutecny.size(), 48);
    QCOMPARE(skutecny.left(radek.size()), radek);
    QCOMPARE(radky.at(4 + m_okno->ADODataSet1->fieldCount() + 1), QString());
    // Two blank lines separate the columns from the query. With three columns the last stands at
    // index 7, the blanks at 8 and 9, and the title of the query at 10.
    QCOMPARE(radky.at(4 + m_okno->ADODataSet1->fieldCount() + 3), QStringLiteral("SQL dotaz"));
}

void TestZobrazeniDatVypisy::propertiesWindow()
{
    QVERIFY(otevri("browser_many", false));
    // Has to exist before the click, because a modal window keeps control until it is closed and
    // the next line runs only after that.
    ModalCapture okno;
    QTest::mouseClick(m_okno->Tl_VypisVlastnosti, Qt::LeftButton);

    QVERIFY(okno.seen());
    QCOMPARE(okno.title, QStringLiteral("Vlastnosti tabulky - dataset podle SQL dotazu"));
    QCOMPARE(okno.text, bezCr(TZobrazeniDat::TextVlastnosti(*m_okno->ADODataSet1)));
    // A two-digit number in a real listing, which also shows that the columns reach the window up
    // to the seventeenth.
    QVERIFY(okno.text.contains(QStringLiteral("17.   Spotrebic_id")));
    QCOMPARE(okno.outerSize, QSize(500, 350));
    QVERIFY(okno.memoWraps);
    QVERIFY(!okno.memoHorizontalBar);
    QVERIFY(okno.memoVerticalBar);
    QVERIFY(!okno.memoReadOnly);
    // Closing the listing must leave the browser itself open.
    QVERIFY(m_okno->isVisible());
}

void TestZobrazeniDatVypisy::recordWorkedExample()
{
    QVERIFY(otevri("browser_one", false));
    QCOMPARE(m_okno->TextVypisuZaznamu(), QString::fromUtf8(VzorovyVypis));
}

// The listing is read from the form as it shows: the labels' captions, the edits' texts and
// the evaluation label.
void TestZobrazeniDatVypisy::recordListingFollowsTheForm()
{
    QVERIFY(otevri("browser_many", false));
    m_okno->ADODataSet1->setRecNo(2);
    const QString text = m_okno->TextVypisuZaznamu();
    QVERIFY(!text.endsWith(QLatin1Char('\n')));
    // Fifteen lines joined by fourteen separators, with none after the last. The indexes below
    // follow the form from top to bottom: 0 is the name, 10 the year, 12 and 13 the dates, 14 the
    // evaluation.
    QCOMPARE(text.count(QStringLiteral("\r\n")), 14);
    const QStringList radky = text.split(QStringLiteral("\r\n"));
    QCOMPARE(radky[0], QStringLiteral("Názov: Rýchlovarná kanvica"));
    QCOMPARE(radky[3], QStringLiteral("Kód RFID: "));
    QCOMPARE(radky[10], QStringLiteral("Rok výroby: 2019"));
    QCOMPARE(radky[12], QStringLiteral("Dátum revize: ") + m_okno->Ed_DatumRevize->text());
    QCOMPARE(radky[13], QStringLiteral("Dátum příští revize: ") + m_okno->Ed_TerminPristiRev->text());
    // Without this the comparison above would also pass with both sides empty.
    QVERIFY(!m_okno->Ed_TerminPristiRev->text().isEmpty());
    QCOMPARE(radky[14], QStringLiteral("Celkové hodnocení: nevyhovuje"));

    // A changed caption must appear in the listing, and moving to another record must not bring
    // the old one back; a listing with captions of its own would still say "Typ".
    m_okno->La_Typ->setText(QStringLiteral("Model"));
    m_okno->ADODataSet1->setRecNo(3);
    const QStringList dalsi = m_okno->TextVypisuZaznamu().split(QStringLiteral("\r\n"));
    QCOMPARE(dalsi[1], QStringLiteral("Model: 5 m"));
    QCOMPARE(dalsi[11], QStringLiteral("Poznámka: ") + m_okno->Ed_Poznamka->text());
    QCOMPARE(dalsi[14], QStringLiteral("Celkové hodnocení: vyhovuje"));
}

void TestZobrazeniDatVypisy::recordWindow()
{
    QVERIFY(otevri("browser_one", false));
    {
        ModalCapture okno;
        QTest::mouseClick(m_okno->Tl_VypisZaznamu, Qt::LeftButton);

        QVERIFY(okno.seen());
        QCOMPARE(okno.title, QStringLiteral("Celkové hodnotenie"));
        QCOMPARE(okno.text, bezCr(QString::fromUtf8(VzorovyVypis)));
        QCOMPARE(okno.outerSize, QSize(550, 330));
        // Unlike the properties window, this one neither wraps nor scrolls, and its text is
        // read-only.
        QVERIFY(!okno.memoWraps);
        QVERIFY(!okno.memoHorizontalBar);
        QVERIFY(!okno.memoVerticalBar);
        QVERIFY(okno.memoReadOnly);
    }

    // The caption is the window's as it is now.
    m_okno->setWindowTitle(QStringLiteral("Iný titulok"));
    ModalCapture druhe;
    m_okno->Akce_VypisZaznamu->trigger();
    QCOMPARE(druhe.title, QStringLiteral("Iný titulok"));
}

// Supplies main for this test program; the generated moc code needs the class above it to be
// complete.
QTEST_MAIN(TestZobrazeniDatVypisy)
#include "TestZobrazeniDatVypisy.moc"
