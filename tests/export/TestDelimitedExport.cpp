/*
 * Exports fixture tables as delimited text and compares the files byte for byte with expectations
 * written in Windows-1250. Most tests go through ExportDoCSV and a file; the failure test drives
 * DelimitedWriter directly, so that it can supply a device that runs full. Beside the bytes, the
 * tests check what an export does to its surroundings: the current record, the suspended views,
 * the cursor and the target folder. The _data methods supply the rows that Qt Test runs the method
 * of the same name with.
 */
#include "DelimitedWriter.h"
#include "Export1.h"
#include "ExportTestSupport.h"
#include "FailingDevice.h"
#include "ValueText.h"

#include <Cp1250.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The delimited text writer, through ExportDoCSV as the export command calls it, on the tables
// of export_cases.json.
class TestDelimitedExport : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before the other slots; if a check in it fails, the remaining tests do
    // not run.
    void initTestCase();
    void workedExample_data();
    void workedExample();
    void valuesAreCleaned_data();
    void valuesAreCleaned();
    void charactersAreEncoded_data();
    void charactersAreEncoded();
    void fieldNamesAreWrittenAsTheyAre();
    void emptyDataSet_data();
    void emptyDataSet();
    void everyTypeGivesItsValueText();
    void existingFileIsReplaced();
    void walkKeepsPositionAndLetsWindowsRepaint();
    void deviceFailureIsReported();

private:
    QString target(const QString& name) const { return m_dir.filePath(name); }
    // One folder serves the whole run, so each test uses its own file name. The rows of one
    // data-driven test overwrite the same file.
    QTemporaryDir m_dir;
};

namespace {

// Ends each item with CR LF, the last one included, as the export ends its records. Separators,
// trailing ones too, are part of the items.
QByteArray lines(std::initializer_list<QByteArray> list)
{
    QByteArray out;
    for (const QByteArray& line : list)
        out += line + "\r\n";
    return out;
}

// "Vŕtačka" and "Kábel_poškodený" in Windows-1250, written out so that the expectation does
// not go through the encoder under test.
const QByteArray Vrtacka = QByteArray("V\xE0ta\xE8ka");
// The literal is split after \xE1 because a hex escape takes in all hex digits that follow: the
// "be" of "bel" would otherwise become part of it.
const QByteArray KabelPoskodeny = QByteArray("K\xE1"
                                             "bel_po\x9A"
                                             "koden\xFD");

} // namespace

void TestDelimitedExport::initTestCase()
{
    // Numbers are written in the default locale; everyTypeGivesItsValueText() relies on its
    // decimal comma.
    QLocale::setDefault(QLocale(QLocale::Slovak, QLocale::Slovakia));
    QVERIFY(m_dir.isValid());
    // Passing the path as the message shows which file is missing.
    QVERIFY2(QFile::exists(exportCasesPath()), qPrintable(exportCasesPath()));
}

void TestDelimitedExport::workedExample_data()
{
    QTest::addColumn<bool>("header");
    QTest::addColumn<bool>("trailing");
    QTest::addColumn<QByteArray>("expected");

    // The four rows cover the combinations of the two switches. The trailing separator goes after
    // the last value and before the line end, in the header line as well: "True" becomes "True|".
    const QByteArray header = "Id|Nazev|Poznamka|CelkoveHodnoceni";
    const QByteArray first = "1|" + Vrtacka + '|' + KabelPoskodeny + "|True";
    // The line break inside this value is dropped without a space in its place, which joins the
    // two words.
    const QByteArray second = "2|Lampa|riadok1riadok2|False";
    QTest::newRow("header, no trailing separator") << true << false << lines({header, first, second});
    QTest::newRow("header and trailing separator")
        << true << true << lines({header + '|', first + '|', second + '|'});
    QTest::newRow("no header") << false << false << lines({first, second});
    QTest::newRow("no header, trailing separator") << false << true << lines({first + '|', second + '|'});
}

void TestDelimitedExport::workedExample()
{
    QFETCH(bool, header);
    QFETCH(bool, trailing);
    QFETCH(QByteArray, expected);

    OpenTable table(QStringLiteral("Priklad"));
    const QString file = target(QStringLiteral("priklad.csv"));
    ExportDoCSV(table.dataSet(), header, trailing, '|', file);
    QCOMPARE(readFile(file), expected);
}

// The expectations fix the order of the steps: encode, replace the separator by an underscore,
// then remove CR and LF. Row 4 shows the first two: with a question mark as separator, Ω turns
// into "?" and then into "_". Row 2 shows the last two: it is empty under a pipe but "__" when the
// line feed is the separator.
void TestDelimitedExport::valuesAreCleaned_data()
{
    QTest::addColumn<char>("separator");
    QTest::addColumn<QByteArray>("expected");

    // The rows of Hodnoty: a value made of separators, one made of line breaks, LF and CR alone,
    // characters outside Windows-1250 (Ω and an emoji; € is in it), white space, markup
    // characters, NULL, a multi-line value, an empty text, surrounding spaces, a control
    // character.
    QTest::newRow("pipe") << '|'
                          << lines({"Id|Hodnota", "1|a_b_c", "2|", "3|xyz", "4|?mega \x80 ?", "5|  \t ",
                                    "6|<a & b> \"q\" 'x'", "7|", "8|riadok1riadok2  riadok3", "9|", "10| x ",
                                    "11|\x01x"});
    // Only the separator in use is replaced, so the pipes of row 1 now stay: "a|b|c" instead of
    // "a_b_c".
    QTest::newRow("semicolon") << ';'
                               << lines({"Id;Hodnota", "1;a|b|c", "2;", "3;xyz", "4;?mega \x80 ?", "5;  \t ",
                                         "6;<a & b> \"q\" 'x'", "7;", "8;riadok1riadok2  riadok3", "9;",
                                         "10; x ", "11;\x01x"});
    // The question mark of a character the code page lacks is a separator like any other.
    QTest::newRow("question mark") << '?'
                                   << lines({"Id?Hodnota", "1?a|b|c", "2?", "3?xyz", "4?_mega \x80 _",
                                             "5?  \t ", "6?<a & b> \"q\" 'x'", "7?",
                                             "8?riadok1riadok2  riadok3", "9?", "10? x ", "11?\x01x"});
    // A line feed as separator is replaced before line feeds are removed.
    QTest::newRow("line feed") << '\n'
                               << lines({"Id\nHodnota", "1\na|b|c", "2\n__", "3\nx_yz", "4\n?mega \x80 ?",
                                         "5\n  \t ", "6\n<a & b> \"q\" 'x'", "7\n",
                                         "8\nriadok1_riadok2_  riadok3", "9\n", "10\n x ", "11\n\x01x"});
}

void TestDelimitedExport::valuesAreCleaned()
{
    QFETCH(char, separator);
    QFETCH(QByteArray, expected);

    OpenTable table(QStringLiteral("Hodnoty"));
    const QString file = target(QStringLiteral("hodnoty.csv"));
    // The header is on and the trailing separator off in all rows, so only the separator character
    // varies.
    ExportDoCSV(table.dataSet(), true, false, separator, file);
    QCOMPARE(readFile(file), expected);
}

void TestDelimitedExport::charactersAreEncoded_data()
{
    // The separator is a single byte of the code page, not a Unicode character, which is why
    // '\x8A' can stand for Š below.
    QTest::addColumn<char>("separator");
    QTest::addColumn<QByteArray>("expected");

    // The rows of Znaky: markup, a quote and a tab, Slovak letters, the edges of Latin-1 and
    // Latin Extended-A (U+0080, U+00A0, U+00FF, U+0100, U+017F, U+0180; only U+00A0 is in the code
    // page), letters outside the code page with a CR, a control character.
    QTest::newRow("pipe") << '|'
                          << lines({"Id|Text", "1|a > b", "2|\"q\"\tx",
                                    "3|\xBE\x9A\xE8\x9D\x9E\xFD\xE1\xED\xE9 \xF4\xF2 \xBC\x8A\xC8\x8D\x8E",
                                    "4|?\xA0????", "5|? ?", "6|z\x1Fz"});
    // In row 4 the five characters that the code page lacks become question marks and then
    // underscores, while the no-break space \xA0 is kept.
    QTest::newRow("question mark")
        << '?'
        << lines({"Id?Text", "1?a > b", "2?\"q\"\tx",
                  "3?\xBE\x9A\xE8\x9D\x9E\xFD\xE1\xED\xE9 \xF4\xF2 \xBC\x8A\xC8\x8D\x8E", "4?_\xA0____",
                  "5?_ _", "6?z\x1Fz"});
    // A separator from the upper half of the code page (Š) replaces that letter.
    QTest::newRow("upper half")
        << '\x8A'
        << lines({"Id\x8AText",
                  "1\x8A"
                  "a > b",
                  "2\x8A\"q\"\tx", "3\x8A\xBE\x9A\xE8\x9D\x9E\xFD\xE1\xED\xE9 \xF4\xF2 \xBC_\xC8\x8D\x8E",
                  "4\x8A?\xA0????", "5\x8A? ?", "6\x8Az\x1Fz"});
}

// The whole file is compared at once, so a wrong byte in one row also fails the rows that are
// right.
void TestDelimitedExport::charactersAreEncoded()
{
    QFETCH(char, separator);
    QFETCH(QByteArray, expected);

    OpenTable table(QStringLiteral("Znaky"));
    const QString file = target(QStringLiteral("znaky.csv"));
    ExportDoCSV(table.dataSet(), true, false, separator, file);
    QCOMPARE(readFile(file), expected);
}

// The table has two fields, yet its header reads as three names: one field name contains the pipe
// and is written unchanged. A cleaned name would show an underscore there, as a value does.
void TestDelimitedExport::fieldNamesAreWrittenAsTheyAre()
{
    OpenTable table(QStringLiteral("MenaPoli"));
    const QString file = target(QStringLiteral("mena.csv"));
    ExportDoCSV(table.dataSet(), true, true, '|', file);
    QCOMPARE(readFile(file), lines({"A|B|C|", "x_y|z|"}));
}

// Without records the header line alone decides the content, and without a header the file has no
// bytes at all.
void TestDelimitedExport::emptyDataSet_data()
{
    QTest::addColumn<bool>("header");
    QTest::addColumn<bool>("trailing");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("header") << true << false << QByteArray("Id|Nazev\r\n");
    QTest::newRow("header, trailing separator") << true << true << QByteArray("Id|Nazev|\r\n");
    QTest::newRow("no header") << false << false << QByteArray();
}

void TestDelimitedExport::emptyDataSet()
{
    QFETCH(bool, header);
    QFETCH(bool, trailing);
    QFETCH(QByteArray, expected);

    OpenTable table(QStringLiteral("Prazdna"));
    const QString file = target(QStringLiteral("prazdna.csv"));
    // The data rows share this file name. Removing the file first makes sure that the existence
    // check sees the file of this run and not that of the row before.
    QFile::remove(file);
    ExportDoCSV(table.dataSet(), header, trailing, '|', file);
    QVERIFY(QFile::exists(file));
    QCOMPARE(readFile(file), expected);
}

// Compares each field with the text that fieldValueText() gives for it, in record and field order.
// The expectation is encoded but not cleaned, so it holds only while no value of this table
// contains a pipe or a line break.
void TestDelimitedExport::everyTypeGivesItsValueText()
{
    OpenTable table(QStringLiteral("Typy"));
    DataSet& dataSet = table.dataSet();
    const QString file = target(QStringLiteral("typy.csv"));
    ExportDoCSV(dataSet, false, false, '|', file);

    QByteArray expected;
    for (int row = 0; row < dataSet.recordCount(); ++row) {
        for (int field = 0; field < dataSet.fieldCount(); ++field) {
            if (field > 0)
                expected += '|';
            // Uses the functions that turn values into text and into bytes, so this comparison
            // alone would not notice a mistake inside them; the literal values further down do.
            expected += Cp1250::encode(fieldValueText(dataSet.valueAt(row, field), dataSet.fieldDef(field)));
        }
        expected += "\r\n";
    }
    QCOMPARE(readFile(file), expected);
    // The texts come from the right fields, in the pinned locale.
    const QList<QByteArray> firstRow = readFile(file).split('\n').first().trimmed().split('|');
    // Splitting at the line feed leaves a carriage return at the end of the row, which trimmed()
    // takes off before the fields are separated.
    QCOMPARE(firstRow.value(0), QByteArray("200"));
    QCOMPARE(firstRow.value(2), QByteArray("-2147483648"));
    // The comma shows that the Slovak locale set in initTestCase() is applied.
    QCOMPARE(firstRow.value(3), QByteArray("12,3456"));
    QCOMPARE(firstRow.value(7), QByteArray("True"));
    QCOMPARE(firstRow.value(9), QByteArray("memo"));
}

void TestDelimitedExport::existingFileIsReplaced()
{
    const QString file = target(QStringLiteral("existujuci.csv"));
    // The old content is far longer than the new line of seven bytes, so a file overwritten
    // without being cut would show a tail of x.
    QVERIFY(writeFile(file, QByteArray(4096, 'x')));
    OpenTable table(QStringLiteral("MenaPoli"));
    ExportDoCSV(table.dataSet(), false, false, '|', file);
    QCOMPARE(readFile(file), lines({"x_y|z"}));
    // The folder also holds files of other tests, so only names containing this one are compared.
    // A temporary file named after the target would appear as a second entry.
    QCOMPARE(folderEntries(m_dir.path()).filter(QStringLiteral("existujuci")),
             QStringList{QStringLiteral("existujuci.csv")});
}

// Checks the state during the export from inside a timer callback, and the restored state
// afterwards.
void TestDelimitedExport::walkKeepsPositionAndLetsWindowsRepaint()
{
    OpenTable table(QStringLiteral("Hodnoty"));
    DataSet& dataSet = table.dataSet();
    dataSet.setRecNo(3);
    // Created after setRecNo(), so the count covers only what the export itself signals.
    QSignalSpy changes(&dataSet, &DataSet::dataChange);

    // A timer stands for the window system's paint requests: it must run during the export,
    // while the views are suspended and the busy cursor is shown.
    bool ranDuringExport = false;
    bool viewsSuspended = false;
    // The starting values differ from the expected ones, so a callback that never ran cannot pass
    // as a good result.
    Qt::CursorShape cursor = Qt::ArrowCursor;
    int recNoDuringExport = 0;
    bool exporting = false;
    // A zero timer fires only when events are processed, so it cannot run before the export does
    // that. The exporting flag tells a call made during the export from a later one.
    QTimer::singleShot(0, this, [&] {
        ranDuringExport = exporting;
        viewsSuspended = dataSet.controlsDisabled();
        recNoDuringExport = dataSet.recNo();
        if (const QCursor* shown = QGuiApplication::overrideCursor())
            cursor = shown->shape();
    });

    exporting = true;
    ExportDoCSV(dataSet, true, false, '|', target(QStringLiteral("poloha.csv")));
    exporting = false;

    QVERIFY(ranDuringExport);
    QVERIFY(viewsSuspended);
    QCOMPARE(cursor, Qt::WaitCursor);
    // The current record stays at 3 even while the export reads the other rows, not only after it
    // ends.
    QCOMPARE(recNoDuringExport, 3);
    QCOMPARE(dataSet.recNo(), 3);
    QVERIFY(!dataSet.controlsDisabled());
    // The views are told once, however many rows were read.
    QCOMPARE(changes.count(), 1);
    // A null override cursor means that the wait cursor was taken off again.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

// Runs the writer into a full device, then checks that the error text comes through and that the
// data set is left as after a successful export.
void TestDelimitedExport::deviceFailureIsReported()
{
    OpenTable table(QStringLiteral("Priklad"));
    DataSet& dataSet = table.dataSet();
    dataSet.setRecNo(2);

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // A first writer with the same settings gives the complete output, which serves as the
    // reference for the shortened one.
    DelimitedWriter complete(dataSet, true, false, '|');
    QVERIFY(complete.write(buffer));
    const QByteArray whole = buffer.data();
    QVERIFY(whole.startsWith("Id|Nazev|Poznamka|CelkoveHodnoceni\r\n"));

    // Ten bytes end inside the header line, after "Id|Nazev|P". The device sets its error text
    // only on a write that finds no room left, so the writer has to get as far as that second
    // write to report it.
    FailingDevice device(10);
    device.open(QIODevice::WriteOnly);
    DelimitedWriter writer(dataSet, true, false, '|');
    QVERIFY(!writer.write(device));
    QCOMPARE(writer.errorString(), QStringLiteral("No space left on device"));
    // What was accepted before the failure must be the exact beginning of the full output.
    QCOMPARE(device.written, whole.left(10));
    QCOMPARE(dataSet.recNo(), 2);
    // The views have to be released on the error path too, or they would stay suspended after a
    // failed export.
    QVERIFY(!dataSet.controlsDisabled());
}

// The test class is declared in a source file and not in a header, so its moc output has to be
// included after it.
QTEST_MAIN(TestDelimitedExport)
#include "TestDelimitedExport.moc"
