/*
 * Each test opens a table, writes it with ExportDoXLSX into one shared temporary folder and gets
 * the workbook back as JSON from a Python script. The cell test turns every value of the data set
 * into the JSON object it should have become and compares the two with a small tolerance for
 * numbers. The other tests check the layout against fixed figures of the fixture table, and the
 * record order after a sort and a filter. A script that fails gives an empty object, so the row
 * count or list comparisons fail instead of the reader itself.
 */
#include "Export1.h"
#include "ExportError.h"
#include "ExportTestSupport.h"
#include "ValueFormatter.h"
#include "ValueText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

using namespace Qt::StringLiterals;

// The spreadsheet export read back by an independent reader (Python's openpyxl, as spreadsheet
// programs read it): every cell against the data set's value, with its type.
class TestSpreadsheetExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyValueWithItsType_data();
    void everyValueWithItsType();
    void sheetLayout();
    void followsSortAndFilter();

private:
    QJsonObject read(const QString& file);
    // Shared by all tests and removed with the object, so each test picks its own file name.
    QTemporaryDir m_dir;
};

namespace {

const QString Terminy = QStringLiteral(KONTROLNIK_FIXTURE_DIR "/features_terminy.mdb");

/// The cell a value should become: its type as openpyxl reports it and the value.
QJsonObject expectedCell(const Value& value, const FieldDef& def)
{
    // The case numbers are the positions of the alternatives in the variant. Reordering them means
    // renumbering here, otherwise std::get throws std::bad_variant_access.
    switch (value.index()) {
    case 0:
        return {{u"type"_s, u"empty"_s}};
    case 1:
        return {{u"type"_s, u"bool"_s}, {u"value"_s, std::get<bool>(value)}};
    case 2:
        // JSON numbers are compared as doubles, which hold integers exactly up to 2^53.
        return {{u"type"_s, u"number"_s}, {u"value"_s, double(std::get<qint64>(value))}};
    case 3: {
        double v = std::get<double>(value);
        // A Single widened to double shows digits it never had: 0.1 becomes 0.10000000149.
        // Rounding to 7 significant digits gives 0.1 again.
        if (def.jetType == JetType::Single)
            v = QString::number(v, 'g', 7).toDouble();
        return {{u"type"_s, u"number"_s}, {u"value"_s, v}};
    }
    case 4:
        // The amount is held as an integer in ten-thousandths: 125000 stands for 12.5.
        return {{u"type"_s, u"number"_s}, {u"value"_s, double(std::get<Currency>(value).scaled) / 10000.0}};
    case 5: {
        const QDateTime when = oleDateToDateTime(std::get<OleDate>(value));
        // Dates before 1900 are expected as the display text, not as a date cell.
        if (when.date().year() < 1900)
            return {{u"type"_s, u"text"_s}, {u"value"_s, fieldDisplayText(value, def)}};
        return {{u"type"_s, u"datetime"_s}, {u"value"_s, when.toString(u"yyyy-MM-ddTHH:mm:ss"_s)}};
    }
    case 6: {
        // An empty string and a NULL are expected to look the same in the sheet.
        if (std::get<QString>(value).isEmpty())
            return {{u"type"_s, u"empty"_s}};
        // Line breaks inside a cell are LF; other control characters are left out.
        QString text = std::get<QString>(value);
        // CRLF has to go first: "a\r\nb" becomes "a\nb", while replacing the lone CR first would
        // give two line breaks.
        text.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
        text.removeIf([](QChar c) { return c.unicode() < 0x20 && c != u'\t' && c != u'\n'; });
        return {{u"type"_s, u"text"_s}, {u"value"_s, text}};
    }
    default:
        return {{u"type"_s, u"text"_s}, {u"value"_s, fieldValueText(value, def)}};
    }
}

bool sameCell(const QJsonObject& a, const QJsonObject& b)
{
    if (a[u"type"_s] != b[u"type"_s])
        return false;
    // The tolerance is relative above 1 and absolute below it: 1e-12 for 0.5, 1e-6 for a million.
    if (a[u"value"_s].isDouble() && b[u"value"_s].isDouble())
        return std::fabs(a[u"value"_s].toDouble() - b[u"value"_s].toDouble()) <=
               1e-12 * std::max(1.0, std::fabs(b[u"value"_s].toDouble()));
    // Two cells without a value are equal too, as both lookups give an undefined JSON value.
    return a[u"value"_s] == b[u"value"_s];
}

QString shown(const QJsonObject& cell)
{
    return QString::fromUtf8(QJsonDocument(cell).toJson(QJsonDocument::Compact));
}

} // namespace

void TestSpreadsheetExport::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Slovak, QLocale::Slovakia));
    QVERIFY(m_dir.isValid());
}

QJsonObject TestSpreadsheetExport::read(const QString& file)
{
    QProcess python;
    python.start(u"/usr/bin/python3"_s,
                 {QStringLiteral(KONTROLNIK_SOURCE_DIR "/tests/export/read_xlsx.py"), file});
    // waitForFinished also returns false when the interpreter could not be started or is still
    // running after 60 seconds.
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        qWarning().noquote() << python.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

void TestSpreadsheetExport::everyValueWithItsType_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("table");
    QTest::newRow("every column type, NULLs, dates before 1900") << exportCasesPath() << u"Typy"_s;
    QTest::newRow("texts: separators, line breaks, emoji, markup, control character")
        << exportCasesPath() << u"Hodnoty"_s;
    QTest::newRow("appliances") << Terminy << u"TerminyMereni"_s;
}

void TestSpreadsheetExport::everyValueWithItsType()
{
    QFETCH(QString, database);
    QFETCH(QString, table);
    OpenTable open(table, database);
    DataSet& ds = open.dataSet();
    const QString file = m_dir.filePath(table + u".xlsx"_s);
    ExportDoXLSX(ds, file);

    const QJsonObject book = read(file);
    const QJsonArray rows = book[u"rows"_s].toArray();
    // One row more than the records, for the header. The check also guards rows[0] below, since an
    // empty result stops the test here.
    QCOMPARE(rows.size(), ds.recordCount() + 1);
    const QJsonArray header = rows[0].toArray();
    QCOMPARE(header.size(), ds.fieldCount());
    for (int f = 0; f < ds.fieldCount(); ++f)
        QCOMPARE(header[f][u"value"_s].toString(), ds.fieldDef(f).name);
    for (int r = 0; r < ds.recordCount(); ++r) {
        const QJsonArray cells = rows[r + 1].toArray();
        for (int f = 0; f < ds.fieldCount(); ++f) {
            const QJsonObject want = expectedCell(ds.valueAt(r, f), ds.fieldDef(f));
            // openpyxl leaves trailing empty cells out of a row.
            const QJsonObject got =
                f < cells.size() ? cells[f].toObject() : QJsonObject{{u"type"_s, u"empty"_s}};
            // The row in the message is the record counted from 1; in the sheet it stands one
            // lower, so record 1 is in row 2.
            QVERIFY2(sameCell(got, want), qPrintable(u"row %1, %2: %3, expected %4"_s.arg(r + 1).arg(
                                              ds.fieldDef(f).name, shown(got), shown(want))));
        }
    }
}

void TestSpreadsheetExport::sheetLayout()
{
    OpenTable open(u"TerminyMereni"_s, Terminy);
    const QString file = m_dir.filePath(u"layout.xlsx"_s);
    ExportDoXLSX(open.dataSet(), file);
    const QJsonObject book = read(file);
    QCOMPARE(book[u"sheets"_s].toInt(), 1);
    QCOMPARE(book[u"frozen"_s].toString(), u"A2"_s);
    // N is the 14th column, and 16 rows are the header and 15 records.
    QCOMPARE(book[u"autofilter"_s].toString(), u"A1:N16"_s);
    for (const QJsonValue& bold : book[u"bold"_s].toArray())
        QVERIFY(bold.toBool());

    // Each column as wide as its widest value, within limits: the note wider than the Id.
    const QJsonArray widths = book[u"widths"_s].toArray();
    QCOMPARE(widths.size(), 14);
    for (const QJsonValue& width : widths)
        QVERIFY2(width.toDouble() >= 8 && width.toDouble() <= 61,
                 qPrintable(QString::number(width.toDouble())));
    QVERIFY(widths[9].toDouble() > widths[0].toDouble() + 10); // Poznamka, Id

    // Dates with and without a time of day, and amounts, shown as such.
    const QJsonArray formats = book[u"formats"_s].toArray();
    // Indexes count from 0, so column 11 is L and column 13 is N, the last one.
    QCOMPARE(formats[1][11].toString(), u"d.m.yyyy"_s);         // 30.1.2024
    QCOMPARE(formats[3][11].toString(), u"d.m.yyyy h:mm:ss"_s); // 31.1.2024 15:00
    QVERIFY(formats[1][13].toString().contains(u"0.00"_s));     // Cena
}

// The sheet holds the records as the browser shows them: filtered, in its order.
void TestSpreadsheetExport::followsSortAndFilter()
{
    OpenTable open(u"TerminyMereni"_s, Terminy);
    DataSet& ds = open.dataSet();
    ds.setSort(ds.fieldIndex(u"Nazev"_s), true);
    ds.setFilter(u"eva"_s);
    ds.completeFilter();
    const QString file = m_dir.filePath(u"eva.xlsx"_s);
    ExportDoXLSX(ds, file);
    const QJsonArray rows = read(file)[u"rows"_s].toArray();
    QList<int> ids;
    // Starts at 1 to skip the header row.
    for (qsizetype r = 1; r < rows.size(); ++r)
        ids << rows[r][0][u"value"_s].toInt();
    // Comparing the whole list checks both which records passed the filter and their order; the
    // Ids are not ascending, so an export in Id order would fail.
    QCOMPARE(ids, (QList<int>{3, 6, 14, 11}));
}

QTEST_MAIN(TestSpreadsheetExport)
#include "TestSpreadsheetExport.moc"
