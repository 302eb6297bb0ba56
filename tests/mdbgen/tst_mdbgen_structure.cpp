// The shape of mdbgen's files: tables from empty to hundreds of pages (both kinds of usage map),
// wide tables whose definition spans pages, Unicode names, several tables with long values,
// saved queries, the header, and byte-identical output for the same input. Read back by
// mdbtools and mdb-reader.

#include "CellValues.h"
#include "JetWriter.h"
#include "ReaderTools.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

/// Text of a row; the padding lies outside Latin-1, so it is stored uncompressed (2 bytes a character).
QString rowText(int i, int width)
{
    // leftJustified() pads but does not cut: with a width of 1 the result is the whole "Riadok 5 "
    // without padding. The row number at the front makes each text different, so rows in the wrong
    // order are noticed.
    return u"Riadok %1 "_s.arg(i).leftJustified(width, u'ž');
}

/// The first byte of the owned-pages usage map of the table whose definition is on `tdefPage`:
/// 0 for an inline map, 1 for a map over bitmap pages.
int ownedMapType(const QString& file, int tdefPage)
{
    // The file is read byte by byte and not through a reader, because readers hide which kind of
    // map they followed. A file that cannot be opened gives -1, which equals neither kind.
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray all = f.readAll();
    auto u16 = [&](qsizetype at) {
        return static_cast<int>(static_cast<quint8>(all[at]) | (static_cast<quint8>(all[at + 1]) << 8));
    };
    const qsizetype tdef = static_cast<qsizetype>(tdefPage) * 4096;
    // The pointer to the map takes four bytes: a row number, then a page number of three bytes,
    // lowest first.
    const qsizetype pointer = tdef + 0x37;
    const int row = static_cast<quint8>(all[pointer]);
    const qsizetype page =
        static_cast<qsizetype>(u16(pointer + 1) | (static_cast<quint8>(all[pointer + 3]) << 16)) * 4096;
    // A data page lists the offsets of its rows from byte 14, two bytes each, so row 1 has its
    // entry at 16. The mask keeps the 13 bits of the offset and drops the three above them, which
    // are not part of the position.
    const int offset = u16(page + 14 + 2 * row) & 0x1FFF;
    return static_cast<quint8>(all[page + offset]);
}

// A file that cannot be opened looks like an empty one, so two missing files would compare equal.
// Callers check first that the file was made.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Skipping empty parts drops the piece after the final line break, so the number of entries is the
// number of lines printed. Blank lines are lost too.
QStringList lines(const QByteArray& out)
{
    return QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

// The tests build a file either with JetWriter directly, where rows are made in a loop, or with
// mdbgen from a JSON spec through readertools::writeSpec(). They then read it back with outside
// tools, and look at raw bytes for what those tools do not report.
class TestMdbgenStructure : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }
    void tableSizes_data();
    void tableSizes();
    void wideTable();
    void unicodeNames();
    void rowsWithOnlyFlagsOrOnlyMemos();
    void severalTablesWithLongValues();
    void smallMemosMakeRoomInAFullRow();
    void queries_data();
    void queries();
    void emptyDatabase();
    void header();
    void staleRowCounts();
    void sameInputSameBytes();

private:
    // Makes a path in the folder shared by the tests, so each caller needs a name of its own.
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    QTemporaryDir dir;
};

// The map type depends on how far apart the data pages lie: up to 512 pages from first to last fit
// an inline map. The other columns are chosen to land on one side of that limit or the other.
void TestMdbgenStructure::tableSizes_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("width");   // characters of text in each row
    QTest::addColumn<int>("memo");    // characters of memo in each row (0: none)
    QTest::addColumn<int>("mapType"); // the owned-pages map it needs

    QTest::newRow("no rows") << 0 << 10 << 0 << 0;
    QTest::newRow("one row") << 1 << 10 << 0 << 0;
    QTest::newRow("255 rows, the most a page holds") << 255 << 1 << 0 << 0;
    // One row more than the 255 a page may hold, with short texts, so it is the row count and not
    // the space that opens the second page.
    QTest::newRow("256 rows, two pages") << 256 << 1 << 0 << 0;
    // 200 characters are 400 bytes, so at most ten rows share a 4096-byte page. That makes at
    // least 200 pages, still inside one window.
    QTest::newRow("a hundred pages") << 2000 << 200 << 0 << 0;
    // At 500 bytes of text at most eight rows fit a page, so 6000 rows need 750 pages or more,
    // past what an inline map can cover.
    QTest::newRow("pages beyond one 512-page map window") << 6000 << 250 << 0 << 1;
    // The rows themselves are short and need few pages. Each memo takes 3000 bytes, though, so no
    // two share a page and about 1500 long-value pages end up among the data pages. The span, not
    // the number of data pages, forces the second kind of map.
    QTest::newRow("long values between the data pages") << 1500 << 20 << 1500 << 1;
}

void TestMdbgenStructure::tableSizes()
{
    QFETCH(int, rows);
    QFETCH(int, width);
    QFETCH(int, memo);
    QFETCH(int, mapType);

    const QString file = path(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_') + u".mdb"_s);
    TableLayout spec{u"Riadky"_s, {{u"Id"_s, ColumnType::AutoNumber}, {u"Text"_s, ColumnType::Text, 255}}};
    if (memo > 0)
        spec.columns.push_back({u"Poznamka"_s, ColumnType::Memo});
    {
        // The writer lives in its own scope: finish() completes the file, and the object is gone
        // before a reader opens it.
        JetWriter writer(file);
        writer.beginTable(spec);
        for (int i = 1; i <= rows; ++i) {
            std::vector<Cell> cells{std::int64_t{i}, rowText(i, width)};
            if (memo > 0)
                cells.emplace_back(rowText(i, memo));
            writer.addRow(cells);
        }
        writer.finish();
    }
    // The first table's definition follows the five pages every file starts with.
    QCOMPARE(ownedMapType(file, 5), mapType);

    const auto count = readertools::run(u"mdb-count"_s, {file, u"Riadky"_s});
    QCOMPARE(count.exitCode, 0);
    QCOMPARE(count.out.trimmed(), QByteArray::number(rows));

    // The stored rowCount and the number of rows found by scanning are compared separately,
    // because they can differ, as staleRowCounts() shows.
    const QJsonObject table =
        readertools::dump(file).value(u"tables"_s).toObject().value(u"Riadky"_s).toObject();
    QCOMPARE(table.value(u"rowCount"_s).toInt(), rows);
    const QJsonArray read = table.value(u"rows"_s).toArray();
    // Checked before the loop, which indexes as many rows as were written. The rows must come back
    // in the order of writing.
    QCOMPARE(read.size(), rows);
    for (int i = 1; i <= rows; ++i) {
        const QJsonArray row = read[i - 1].toArray();
        QCOMPARE(row[0].toInt(), i);
        QCOMPARE(row[1].toString(), rowText(i, width));
        if (memo > 0)
            QCOMPARE(row[2].toString(), rowText(i, memo));
    }

    // The same contents are read a second time through the export, so an error that one reader
    // tolerates can still be caught by the other.
    const auto exported = readertools::exportRows(file, u"Riadky"_s);
    QCOMPARE(exported.size(), static_cast<std::size_t>(rows));
    for (int i = 1; i <= rows; ++i) {
        QCOMPARE(exported[static_cast<std::size_t>(i - 1)][0], QString::number(i));
        QCOMPARE(exported[static_cast<std::size_t>(i - 1)][1], rowText(i, width));
    }
}

// 200 columns with long names: the table definition continues over several pages.
void TestMdbgenStructure::wideTable()
{
    const int columns = 200;
    // The types repeat every five columns, so c % 5 tells the type: 0 is Long, 3 is Boolean, 4 is
    // Memo. The 200 columns hold 40 of each.
    const std::array<ColumnType, 5> types{ColumnType::Long, ColumnType::Text, ColumnType::DateTime,
                                          ColumnType::Boolean, ColumnType::Memo};
    TableLayout spec{u"Široká tabuľka"_s, {}};
    // The names have 60 to 62 characters, just inside the limit of 64. At two bytes a character
    // that is about 24,000 bytes for the names alone, more than five pages of 4096.
    for (int c = 0; c < columns; ++c)
        spec.columns.push_back(
            {u"Stĺpec číslo %1 s dlhým názvom aby definícia presiahla stranu"_s.arg(c), types[c % 5], 20});
    const QString file = path(u"wide.mdb"_s);
    {
        JetWriter writer(file);
        writer.beginTable(spec);
        for (int r = 0; r < 3; ++r) {
            std::vector<Cell> cells;
            for (int c = 0; c < columns; ++c) {
                switch (types[c % 5]) {
                case ColumnType::Long:
                    // The value encodes its row and column, so a value read from the wrong place
                    // does not match: row 2, column 0 holds 2000.
                    cells.emplace_back(std::int64_t{r * 1000 + c});
                    break;
                case ColumnType::DateTime:
                    cells.emplace_back(cellvalues::toOleDate(QDate(2020, 1, 1).addDays(r * 1000 + c)));
                    break;
                case ColumnType::Boolean:
                    cells.emplace_back((r + c) % 2 == 0);
                    break;
                // Text and Memo share this branch and get texts such as "r2c1".
                default:
                    cells.emplace_back(u"r%1c%2"_s.arg(r).arg(c));
                }
            }
            writer.addRow(cells);
        }
        writer.finish();
    }
    // Five pages before the table definition; it must need more than one.
    QCOMPARE(static_cast<quint8>(fileBytes(file).at(5 * 4096)), quint8(0x02));
    // The four bytes at offset 4 of a definition page hold the number of the page it continues on,
    // and zero ends the chain. The test looks at the lowest of them.
    QVERIFY(static_cast<quint8>(fileBytes(file).at(5 * 4096 + 4)) != 0);

    const QJsonObject table =
        readertools::dump(file).value(u"tables"_s).toObject().value(u"Široká tabuľka"_s).toObject();
    const QJsonArray readColumns = table.value(u"columns"_s).toArray();
    QCOMPARE(readColumns.size(), columns);
    for (int c = 0; c < columns; ++c)
        QCOMPARE(readColumns[c].toObject().value(u"name"_s).toString(),
                 spec.columns[static_cast<std::size_t>(c)].name);
    const QJsonArray rows = table.value(u"rows"_s).toArray();
    QCOMPARE(rows.size(), 3);
    // The last row is checked for one column of each type. Column 2 is the start date plus 2 x
    // 1000 + 2 = 2002 days.
    QCOMPARE(rows[2].toArray()[0].toInt(), 2000);
    QCOMPARE(rows[2].toArray()[1].toString(), u"r2c1"_s);
    QCOMPARE(rows[2].toArray()[2].toString(),
             QDate(2020, 1, 1).addDays(2002).toString(Qt::ISODate) + u"T00:00:00.000"_s);
    // Column 3 has 2 + 3 = 5, odd, so false; column 8 has 2 + 8 = 10, even, so true. Both values
    // are needed to see that the flags are read and not just defaulted.
    QCOMPARE(rows[2].toArray()[3].toBool(), false);
    QCOMPARE(rows[2].toArray()[8].toBool(), true);
    // The last column is the one most affected if an offset goes wrong somewhere before it.
    QCOMPARE(rows[2].toArray()[199].toString(), u"r2c199"_s);

    const auto header = readertools::run(u"mdb-export"_s, {file, u"Široká tabuľka"_s});
    QCOMPARE(header.exitCode, 0);
    const QStringList exported = lines(header.out);
    // One header line and three rows. No value contains a line break, or the count would be
    // higher.
    QCOMPARE(exported.size(), 4);
    // The names contain no commas, so 200 columns are separated by 199.
    QCOMPARE(exported[0].count(u','), columns - 1);
    QVERIFY(exported[0].startsWith(u"Stĺpec číslo 0 s dlhým"_s));
    QVERIFY(exported[3].endsWith(u"\"r2c199\""_s));
}

void TestMdbgenStructure::unicodeNames()
{
    const QByteArray spec = R"({"tables":[
        {"name":"Revízne termíny 2024","columns":[{"name":"Dátum ďalšej revízie","type":"datetime"},
                                                  {"name":"Poznámka k spotrebiču","type":"memo"}],
         "rows":[["2024-05-06","Ťažká váha"]]},
        {"name":"Ďalšie údaje – Žilina","columns":[{"name":"Kľúč","type":"text","size":50}],"rows":[["Štúr"]]},
        {"name":"A","columns":[{"name":"Ω ohm","type":"single"}],"rows":[[0.5]]}]})";
    // writeSpec() takes a name without an ending and gives back the path of the database, or an
    // empty string if it could not be made, which is why each call is followed by a check.
    const QString file = readertools::writeSpec(dir.path(), u"names"_s, spec);
    QVERIFY(!file.isEmpty());

    const auto tables = readertools::run(u"mdb-tables"_s, {u"-1"_s, file});
    // The tables come in the order of the spec. The extra parentheses are needed because the
    // preprocessor would take the commas inside the braces as separators of macro arguments.
    QCOMPARE(lines(tables.out), (QStringList{u"Revízne termíny 2024"_s, u"Ďalšie údaje – Žilina"_s, u"A"_s}));
    const QJsonObject names = readertools::dump(file, {u"--names"_s});
    QCOMPARE(names.value(u"tables"_s).toArray(),
             (QJsonArray{u"Revízne termíny 2024"_s, u"Ďalšie údaje – Žilina"_s, u"A"_s}));

    const auto exported = readertools::run(u"mdb-export"_s, {file, u"Revízne termíny 2024"_s});
    QCOMPARE(lines(exported.out).value(0), u"Dátum ďalšej revízie,Poznámka k spotrebiču"_s);
    QCOMPARE(readertools::exportRows(file, u"Ďalšie údaje – Žilina"_s).front(), QStringList{u"Štúr"_s});
    const QJsonObject a = readertools::dump(file, {u"--table"_s, u"A"_s})
                              .value(u"tables"_s)
                              .toObject()
                              .value(u"A"_s)
                              .toObject();
    QCOMPARE(a.value(u"columns"_s).toArray()[0].toObject().value(u"name"_s).toString(), u"Ω ohm"_s);
}

// A row of Yes/No columns is no more than its column count and null mask; a row of memos has
// no fixed area.
void TestMdbgenStructure::rowsWithOnlyFlagsOrOnlyMemos()
{
    const QByteArray spec = R"({"tables":[
        {"name":"Príznaky","columns":[{"name":"a","type":"boolean"},{"name":"b","type":"boolean"}],
         "rows":[[true,false],[false,true],[true,true]]},
        {"name":"Poznámky","columns":[{"name":"m","type":"memo"}],"rows":[["x"],[null],[""]]}]})";
    // The first table has no variable-length columns and the second no fixed ones, so each leaves
    // out a part that ordinary rows have.
    const QString file = readertools::writeSpec(dir.path(), u"minimal"_s, spec);
    QVERIFY(!file.isEmpty());
    const QJsonObject tables = readertools::dump(file).value(u"tables"_s).toObject();
    QCOMPARE(tables.value(u"Príznaky"_s).toObject().value(u"rows"_s).toArray(),
             (QJsonArray{QJsonArray{true, false}, QJsonArray{false, true}, QJsonArray{true, true}}));
    // NULL and the empty text must stay different: the second row reads as null, the third as "".
    QCOMPARE(tables.value(u"Poznámky"_s).toObject().value(u"rows"_s).toArray(),
             (QJsonArray{QJsonArray{u"x"_s}, QJsonArray{QJsonValue::Null}, QJsonArray{u""_s}}));
    const auto flags = readertools::exportRows(file, u"Príznaky"_s);
    QCOMPARE(flags, (std::vector<QStringList>{{u"1"_s, u"0"_s}, {u"0"_s, u"1"_s}, {u"1"_s, u"1"_s}}));
    QCOMPARE(readertools::exportRows(file, u"Poznámky"_s).front(), QStringList{u"x"_s});
}

// Each table's usage map must list its own data pages only, though its long values and the
// next table's pages lie between them (mdb-reader refuses a page owned by another table).
void TestMdbgenStructure::severalTablesWithLongValues()
{
    const QString file = path(u"several.mdb"_s);
    const int rows = 400;
    {
        JetWriter writer(file);
        // One writer makes the three tables one after another, with 400, 800 and 1200 rows, so
        // their pages follow each other in a single file.
        for (int t = 1; t <= 3; ++t) {
            writer.beginTable(
                {u"Tabuľka %1"_s.arg(t), {{u"Id"_s, ColumnType::Long}, {u"Text"_s, ColumnType::Memo}}});
            for (int i = 1; i <= rows * t; ++i) {
                // The id carries the table number: row 5 of table 2 is 200005, so a row that
                // turned up in the wrong table would be recognised. The memos run from 100 to 4300
                // characters, which is 200 to 8600 bytes. Even the shortest is too long to stay in
                // its row, and the longest does not fit on one page.
                const Cell cells[] = {std::int64_t{t * 100'000 + i}, rowText(i, 100 + (i % 7) * 700)};
                writer.addRow(cells);
            }
            // A table is closed before the next one begins. For the last table finish() would do,
            // as the tests with a single table show.
            writer.endTable();
        }
        writer.finish();
    }
    const QJsonObject tables = readertools::dump(file).value(u"tables"_s).toObject();
    QCOMPARE(tables.size(), 3);
    for (int t = 1; t <= 3; ++t) {
        const QJsonArray read = tables.value(u"Tabuľka %1"_s.arg(t)).toObject().value(u"rows"_s).toArray();
        QCOMPARE(read.size(), rows * t);
        for (int i = 1; i <= rows * t; ++i) {
            QCOMPARE(read[i - 1].toArray()[0].toInt(), t * 100'000 + i);
            QCOMPARE(read[i - 1].toArray()[1].toString(), rowText(i, 100 + (i % 7) * 700));
        }
        const auto count = readertools::run(u"mdb-count"_s, {file, u"Tabuľka %1"_s.arg(t)});
        QCOMPARE(count.out.trimmed(), QByteArray::number(rows * t));
    }
}

// Memos of up to 64 bytes live in the row, but not when that would make the row longer than
// Jet allows: then they go to long-value pages and the row still fits.
void TestMdbgenStructure::smallMemosMakeRoomInAFullRow()
{
    // The text takes 510 bytes. Each memo has 60 Latin-1 characters, so compressed it is 62 bytes
    // with the marker, just under the 64 that may stay in the row. Sixty of them make 3720 bytes,
    // and 4230 in all is more than the 4060 a row can have, so some memos have to move out.
    TableLayout spec{u"Plný riadok"_s, {{u"Text"_s, ColumnType::Text, 255}}};
    for (int c = 1; c <= 60; ++c)
        spec.columns.push_back({u"Memo %1"_s.arg(c), ColumnType::Memo});
    const QString file = path(u"fullrow.mdb"_s);
    // The same function makes the text for writing and for checking. Row and column are part of
    // it, so two memos that changed places would not match.
    auto memo = [](int r, int c) { return u"poznámka %1/%2 "_s.arg(r).arg(c).leftJustified(60, u'-'); };
    {
        JetWriter writer(file);
        writer.beginTable(spec);
        for (int r = 0; r < 3; ++r) {
            std::vector<Cell> cells{QString(255, QChar(u'č'))};
            for (int c = 1; c <= 60; ++c)
                cells.emplace_back(memo(r, c));
            writer.addRow(cells);
        }
        writer.finish();
    }
    const QJsonArray rows = readertools::dump(file)
                                .value(u"tables"_s)
                                .toObject()
                                .value(u"Plný riadok"_s)
                                .toObject()
                                .value(u"rows"_s)
                                .toArray();
    QCOMPARE(rows.size(), 3);
    const auto exported = readertools::exportRows(file, u"Plný riadok"_s);
    QCOMPARE(exported.size(), std::size_t{3});
    for (int r = 0; r < 3; ++r) {
        QCOMPARE(rows[r].toArray()[0].toString(), QString(255, QChar(u'č')));
        for (int c = 1; c <= 60; ++c) {
            QCOMPARE(rows[r].toArray()[c].toString(), memo(r, c));
            QCOMPARE(exported[static_cast<std::size_t>(r)][c], memo(r, c));
        }
    }
}

// In the stored rows attribute 5 is a source table, 6 an output column, 8 the condition, 9 a
// grouping, 10 the condition on groups and 11 a sort key. Attribute 3 carries the options: flag 1
// for "*", 2 for DISTINCT, 16 for TOP. The order number starts again at 1 for each attribute.
void TestMdbgenStructure::queries_data()
{
    QTest::addColumn<QString>("sql");
    // What mdb-queries prints, spaces collapsed. It rebuilds neither "*" (Access marks it with a
    // flag, not a column row), aliases nor more than the first sort key.
    QTest::addColumn<QString>("rebuilt");
    QTest::addColumn<QStringList>("stored"); // MSysQueries rows: attribute|order|name1|name2|expression|flag

    QTest::newRow("select all") << u"SELECT * FROM Nastavenie"_s << u"SELECT FROM [Nastavenie]"_s
                                << QStringList{u"0|1||||0"_s, u"255|1|||| "_s, u"3|1||||1"_s,
                                               u"5|1|Nastavenie||| "_s};
    // A column alias goes into name1, and the descending sort is a D in the same field. The
    // closing semicolon is dropped and does not become part of the last sort key.
    QTest::newRow("columns, condition, sorting")
        << u"SELECT Klic, Hodnota AS Text FROM Nastavenie WHERE Klic <> 'Firma' ORDER BY Klic DESC, Hodnota;"_s
        << u"SELECT Klic,Hodnota FROM [Nastavenie] WHERE Klic <> 'Firma' ORDER BY Klic DESCENDING"_s
        << QStringList{u"0|1||||0"_s,
                       u"255|1|||| "_s,
                       u"3|1||||0"_s,
                       u"5|1|Nastavenie||| "_s,
                       u"6|1|||Klic|0"_s,
                       u"6|2|Text||Hodnota|0"_s,
                       u"8|1|||Klic <> 'Firma'| "_s,
                       u"11|1|D||Klic| "_s,
                       u"11|2|||Hodnota| "_s};
    // The word from inside the quoted pattern must not end the condition, and keywords are found
    // in lower case too. Table names are stored without their brackets while expressions keep
    // theirs, and a table alias goes into name2.
    QTest::newRow("bracketed names, alias, keywords in strings")
        << u"select distinct [t].[Dátum revízie], Poznámka from [Revízne termíny] as t where Poznámka like '*from*' order by [t].[Dátum revízie]"_s
        << u"SELECT DISTINCT [t].[Dátum revízie],Poznámka FROM [Revízne termíny] WHERE Poznámka like '*from*' ORDER BY [t].[Dátum revízie]"_s
        << QStringList{u"0|1||||0"_s,
                       u"255|1|||| "_s,
                       u"3|1||||2"_s,
                       u"5|1|Revízne termíny|t|| "_s,
                       u"6|1|||[t].[Dátum revízie]|0"_s,
                       u"6|2|||Poznámka|0"_s,
                       u"8|1|||Poznámka like '*from*'| "_s,
                       u"11|1|||[t].[Dátum revízie]| "_s};
    // The alias follows the table without AS, and the 5 of TOP is stored in name1. The spec in
    // queries() defines neither of these tables, so a query may name tables that the file does not
    // have.
    QTest::newRow("top, two tables, grouping")
        << u"SELECT TOP 5 a.Budova, Count(*) AS Pocet FROM TerminyMereni a, IniTable GROUP BY a.Budova HAVING Count(*) > 1"_s
        << u"SELECT TOP 5 a.Budova,Count(*) FROM [TerminyMereni],[IniTable]"_s
        << QStringList{u"0|1||||0"_s,
                       u"255|1|||| "_s,
                       u"3|1|5|||16"_s,
                       u"5|1|TerminyMereni|a|| "_s,
                       u"5|2|IniTable||| "_s,
                       u"6|1|||a.Budova|0"_s,
                       u"6|2|Pocet||Count(*)|0"_s,
                       u"9|1|||a.Budova| "_s,
                       u"10|1|||Count(*) > 1| "_s};
}

void TestMdbgenStructure::queries()
{
    QFETCH(QString, sql);
    QFETCH(QString, rebuilt);
    QFETCH(QStringList, stored);

    // The spec is built from JSON objects and not from text, so quotes in the SQL are escaped
    // correctly. The second query is there to put foreign rows into MSysQueries, which the filter
    // below has to leave out.
    const QJsonObject spec{
        {u"tables"_s,
         QJsonArray{QJsonObject{
             {u"name"_s, u"Nastavenie"_s},
             {u"columns"_s, QJsonArray{QJsonObject{{u"name"_s, u"Klic"_s}, {u"type"_s, u"text"_s}},
                                       QJsonObject{{u"name"_s, u"Hodnota"_s}, {u"type"_s, u"text"_s}}}},
             {u"rows"_s, QJsonArray{QJsonArray{u"Firma"_s, u"ACME"_s}}}}}},
        {u"queries"_s,
         QJsonArray{QJsonObject{{u"name"_s, u"Pohľad"_s}, {u"sql"_s, sql}},
                    QJsonObject{{u"name"_s, u"Druhý"_s}, {u"sql"_s, u"SELECT * FROM Nastavenie"_s}}}}};
    const QString file =
        readertools::writeSpec(dir.path(), QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'),
                               QJsonDocument(spec).toJson());
    QVERIFY(!file.isEmpty());

    // Listed as queries, not as tables; the table still reads.
    QCOMPARE(lines(readertools::run(u"mdb-queries"_s, {u"-1"_s, file}).out),
             (QStringList{u"Pohľad"_s, u"Druhý"_s}));
    QCOMPARE(lines(readertools::run(u"mdb-tables"_s, {u"-1"_s, u"-t"_s, u"query"_s, file}).out),
             (QStringList{u"Pohľad"_s, u"Druhý"_s}));
    // Without a type the tool lists ordinary tables, so neither the queries nor the system tables
    // may appear.
    QCOMPARE(lines(readertools::run(u"mdb-tables"_s, {u"-1"_s, file}).out), QStringList{u"Nastavenie"_s});
    QCOMPARE(readertools::dump(file, {u"--names"_s}).value(u"tables"_s).toArray(),
             QJsonArray{u"Nastavenie"_s});
    QCOMPARE(readertools::exportRows(file, u"Nastavenie"_s).front(), (QStringList{u"Firma"_s, u"ACME"_s}));

    const auto sqlOut = readertools::run(u"mdb-queries"_s, {file, u"Pohľad"_s});
    QCOMPARE(sqlOut.exitCode, 0);
    // simplified() turns each run of white space into one space, so the line breaks the tool puts
    // between clauses do not matter.
    QCOMPARE(QString::fromUtf8(sqlOut.out).simplified(), rebuilt);

    const QJsonArray rows = readertools::dump(file, {u"--table"_s, u"MSysQueries"_s})
                                .value(u"tables"_s)
                                .toObject()
                                .value(u"MSysQueries"_s)
                                .toObject()
                                .value(u"rows"_s)
                                .toArray();
    // The first column says which query a row belongs to. The query under test comes first in the
    // spec, so the id of the first row is taken as its id.
    const int firstId = rows.first().toArray()[0].toInt();
    QStringList actual;
    for (const QJsonValue& r : rows) {
        const QJsonArray row = r.toArray();
        if (row[0].toInt() != firstId)
            continue;
        // NULL becomes an empty string, so this comparison does not tell a NULL name from an empty
        // one.
        auto text = [](const QJsonValue& v) { return v.isNull() ? QString() : v.toString(); };
        // The order arrives as hexadecimal text, hence base 16. A NULL flag is shown as a space to
        // keep it apart from 0. Passing all the strings to one arg() call replaces the places in a
        // single step, so a percent sign in an expression is not taken for a placeholder.
        actual.append(u"%1|%2|%3|%4|%5|%6"_s.arg(QString::number(row[1].toInt()),
                                                 QString::number(row[2].toString().toInt(nullptr, 16)),
                                                 text(row[3]), text(row[4]), text(row[5]),
                                                 row[6].isNull() ? u" "_s : QString::number(row[6].toInt())));
    }
    QCOMPARE(actual, stored);
}

void TestMdbgenStructure::emptyDatabase()
{
    // Neither tables nor queries are required in a spec, so an empty object is valid input and
    // gives a database with just the system tables.
    const QString file = readertools::writeSpec(dir.path(), u"empty"_s, "{}");
    QVERIFY(!file.isEmpty());
    QCOMPARE(readertools::run(u"mdb-ver"_s, {file}).out.trimmed(), QByteArray("JET4"));
    QCOMPARE(readertools::run(u"mdb-tables"_s, {u"-1"_s, file}).out.trimmed(), QByteArray());
    const QJsonObject names = readertools::dump(file, {u"--names"_s});
    QCOMPARE(names.value(u"tables"_s).toArray(), QJsonArray{});
    QCOMPARE(names.value(u"system"_s).toArray(),
             (QJsonArray{u"MSysObjects"_s, u"MSysACEs"_s, u"MSysQueries"_s, u"MSysRelationships"_s}));
}

void TestMdbgenStructure::header()
{
    const QByteArray spec = R"({"created":"2026-12-15T10:31:00","tables":[{"name":"T","columns":[
        {"name":"Id","type":"autonumber"},{"name":"N","type":"long"}],"rows":[[3,1],[9,2],[4,3]]}]})";
    const QString file = readertools::writeSpec(dir.path(), u"header"_s, spec);
    QVERIFY(!file.isEmpty());
    // A file is a whole number of 4096-byte pages; a remainder would mean a page that was cut
    // short.
    QCOMPARE(QFileInfo(file).size() % 4096, 0);
    QCOMPARE(readertools::run(u"mdb-ver"_s, {file}).out.trimmed(), QByteArray("JET4"));

    const QJsonObject info = readertools::dump(file, {u"--info"_s});
    QCOMPARE(info.value(u"creationDate"_s).toString(), u"2026-12-15T10:31:00.000"_s);
    QVERIFY(info.value(u"password"_s).isNull());
    const QJsonObject t = info.value(u"tables"_s).toObject().value(u"T"_s).toObject();
    QCOMPARE(t.value(u"rowCount"_s).toInt(), 3);
    // The mark belongs to the autonumber column alone. Both columns are stored as long integers,
    // so a reader needs it to tell them apart.
    QCOMPARE(t.value(u"columns"_s).toArray()[0].toObject().value(u"autoLong"_s).toBool(), true);
    QCOMPARE(t.value(u"columns"_s).toArray()[1].toObject().value(u"autoLong"_s).toBool(), false);
    const QJsonObject objects = info.value(u"tables"_s).toObject().value(u"MSysObjects"_s).toObject();
    QVERIFY(objects.value(u"rowCount"_s).toInt() >= 9);

    // The table definition keeps the highest autonumber handed out, where Jet continues from.
    const QByteArray bytes = fileBytes(file);
    // The ids are 3, 9 and 4, so the counter has to be the largest and not the last one written.
    // Only the lowest byte is looked at, which is enough for 9.
    QCOMPARE(static_cast<quint8>(bytes.at(5 * 4096 + 0x14)), quint8(9));
}

// A stale count is written as asked, into the definition only: every reader still finds the rows
// that were written.
void TestMdbgenStructure::staleRowCounts()
{
    // One count is too high and one too low against the three rows that each table has, and the
    // catalog gets a false count as well. header() shows that the catalog of a file with a single
    // table already has nine rows or more.
    const QByteArray spec = R"({"catalogStoredRowCount": 3, "tables": [
        {"name":"Viac","columns":[{"name":"N","type":"long"}],"rows":[[1],[2],[3]],"storedRowCount":17},
        {"name":"Menej","columns":[{"name":"N","type":"long"}],"rows":[[1],[2],[3]],"storedRowCount":0}]})";
    const QString file = readertools::writeSpec(dir.path(), u"stale"_s, spec);
    QVERIFY(!file.isEmpty());
    const QJsonObject tables = readertools::dump(file, {u"--info"_s}).value(u"tables"_s).toObject();
    QCOMPARE(tables.value(u"Viac"_s).toObject().value(u"rowCount"_s).toInt(), 17);
    QCOMPARE(tables.value(u"Menej"_s).toObject().value(u"rowCount"_s).toInt(), 0);
    QCOMPARE(tables.value(u"MSysObjects"_s).toObject().value(u"rowCount"_s).toInt(), 3);
    for (const QString& table : {u"Viac"_s, u"Menej"_s})
        QCOMPARE(readertools::exportRows(file, table).size(), std::size_t(3));
    // The raw output is compared, so both tables must be listed in order: a catalog that claims 3
    // rows must not hide the entries after them.
    QCOMPARE(readertools::run(u"mdb-tables"_s, {u"-1"_s, file}).out, QByteArray("Viac\nMenej\n"));
}

void TestMdbgenStructure::sameInputSameBytes()
{
    const QByteArray spec =
        R"({"tables":[{"name":"T","columns":[{"name":"a","type":"memo"},{"name":"d","type":"datetime"}],
        "rows":[["x","2020-01-01"],[null,null]]}],"queries":[{"name":"Q","sql":"SELECT * FROM T"}]})";
    // The spec gives no creation date, so the default must not come from the clock. The two output
    // names differ, so the name must not find its way into the contents either.
    const QString first = readertools::writeSpec(dir.path(), u"same1"_s, spec);
    const QString second = readertools::writeSpec(dir.path(), u"same2"_s, spec);
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    QCOMPARE(fileBytes(first), fileBytes(second));

    // The counter-check: one changed date must change the bytes. Without it the comparison above
    // would also hold for output that ignored its input.
    QByteArray later = spec;
    later.replace("\"2020-01-01\"", "\"2020-01-02\"");
    const QString third = readertools::writeSpec(dir.path(), u"same3"_s, later);
    QVERIFY(fileBytes(first) != fileBytes(third));
}

QTEST_GUILESS_MAIN(TestMdbgenStructure)
#include "tst_mdbgen_structure.moc"
