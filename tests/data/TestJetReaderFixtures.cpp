// Files written by mdbgen: every value read back must be what the JSON spec says (that file is the
// truth here, independent of any reader), and what mdb-reader reads. Long memos, many pages and
// both kinds of usage map come from specs the test writes itself.

#include "DataError.h"
#include "FieldType.h"
#include "JetDataPage.h"
#include "JetFile.h"
#include "JetFileReader.h"
#include "JetFormat.h"
#include "JetTableReader.h"
#include "PageReader.h"
#include "TestJetReaderSupport.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>

#include <cmath>
#include <cstring>

namespace {

// KONTROLNIK_FIXTURE_DIR has to be a string literal set by the build, because it is joined to "/"
// at compile time. The name is the base name that spec() takes too, so one word leads to both the
// database and its description.
QString fixture(const QString& name)
{
    return QStringLiteral(KONTROLNIK_FIXTURE_DIR "/") + name + QStringLiteral(".mdb");
}

// A spec that can't be parsed doesn't fail here: fromJson() then gives a null document and
// object() an empty object. Callers have to notice that themselves, as savedQueries() does by
// asking for a non-empty list.
QJsonObject spec(const QString& name)
{
    return QJsonDocument::fromJson(
               JetTest::readFile(QStringLiteral(KONTROLNIK_SOURCE_DIR "/tests/fixtures/") + name +
                                 QStringLiteral(".json")))
        .object();
}

// "autonumber" and "long" share one storage type; what sets them apart is the autoNumber flag,
// which valuesAsSpecified() checks separately. An unknown spec type gives -1.
int jetType(const QString& type)
{
    static const QHash<QString, int> types = {
        {QStringLiteral("autonumber"), JetType::Long},   {QStringLiteral("long"), JetType::Long},
        {QStringLiteral("integer"), JetType::Integer},   {QStringLiteral("byte"), JetType::Byte},
        {QStringLiteral("currency"), JetType::Currency}, {QStringLiteral("single"), JetType::Single},
        {QStringLiteral("double"), JetType::Double},     {QStringLiteral("datetime"), JetType::DateTime},
        {QStringLiteral("text"), JetType::Text},         {QStringLiteral("memo"), JetType::Memo},
        {QStringLiteral("boolean"), JetType::Boolean},
    };
    return types.value(type, -1);
}

// Access stores a date as days since 1899-12-30 with the time as the fraction; before that day the
// whole days are negative and the fraction still counts forward from midnight.
double storedDate(const QString& text)
{
    const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    // Index 10 is the separator between date and time, so the time starts at 11; a text with the
    // date alone means midnight.
    const QTime time =
        text.size() > 10 ? QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss")) : QTime(0, 0);
    const double days = static_cast<double>(QDate(1899, 12, 30).daysTo(date));
    const double fraction = time.msecsSinceStartOfDay() / 86400000.0;
    // For 1899-12-31 12:00:00 days is 1 and the result 1.5. For 1899-12-29 06:00:00 days is -1 and
    // the result -1.25, not -0.75, since the fraction is taken away from the negative day number.
    return days >= 0 ? days + fraction : days - fraction;
}

// Gives the amount in ten-thousandths, the scale of Currency::scaled. A JSON number is rounded
// rather than cut off, because a decimal fraction may have no exact double and cutting could lose
// a unit. A string keeps digits that a double can't hold.
qint64 storedCurrency(const QJsonValue& value)
{
    if (value.isDouble())
        return std::llround(value.toDouble() * 10000.0);
    // The string form allows at most four decimals, and a shorter fraction is filled up on the
    // right: "12.5" gives 12 * 10000 + 5000 = 125000. A text that doesn't match leaves the
    // captures empty and so gives 0.
    static const QRegularExpression decimal(QStringLiteral("^(-?)(\\d+)(?:\\.(\\d{1,4}))?$"));
    const QRegularExpressionMatch match = decimal.match(value.toString());
    // Unsigned arithmetic: the smallest currency value has no positive counterpart.
    const quint64 units = match.captured(2).toULongLong() * 10000 +
                          match.captured(3).leftJustified(4, QLatin1Char('0')).toULongLong();
    // For "-922337203685477.5808" units is 9223372036854775808, one more than the largest qint64.
    // 0 - units wraps to the same bits, and the cast reads them as the smallest qint64.
    return static_cast<qint64>(match.captured(1).isEmpty() ? units : 0 - units);
}

/// The value the JSON spec describes for a column of that spec type; empty when it matches.
QString compareWithSpec(const Value& ours, const QJsonValue& expected, const QString& type)
{
    bool equal = false;
    if (expected.isNull()) {
        equal = isNull(ours);
    } else if (type == QLatin1String("boolean")) {
        equal = std::holds_alternative<bool>(ours) && std::get<bool>(ours) == expected.toBool();
    } else if (type == QLatin1String("currency")) {
        equal = std::holds_alternative<Currency>(ours) &&
                std::get<Currency>(ours).scaled == storedCurrency(expected);
    } else if (type == QLatin1String("single")) {
        // The spec's number is rounded to float and widened again, as a stored single is: 0.1
        // becomes 0.10000000149011612, and comparing that with the double 0.1 would fail.
        equal = std::holds_alternative<double>(ours) &&
                std::get<double>(ours) == static_cast<double>(static_cast<float>(expected.toDouble()));
    } else if (type == QLatin1String("double")) {
        equal = std::holds_alternative<double>(ours) && std::get<double>(ours) == expected.toDouble();
    } else if (type == QLatin1String("datetime")) {
        // 1e-9 of a day is about 0.09 milliseconds, enough for rounding in the fraction, while a
        // value one second off (about 1.2e-5 days) is still a mismatch.
        equal = std::holds_alternative<OleDate>(ours) &&
                std::fabs(std::get<OleDate>(ours).days - storedDate(expected.toString())) < 1e-9;
    } else if (type == QLatin1String("text") || type == QLatin1String("memo")) {
        equal = std::holds_alternative<QString>(ours) && std::get<QString>(ours) == expected.toString();
    } else {
        // The whole-number types (autonumber, long, integer, byte) end up here; the reader gives
        // them as qint64 whatever their stored width.
        equal = std::holds_alternative<qint64>(ours) && std::get<qint64>(ours) == expected.toInteger();
    }
    return equal ? QString()
                 : QStringLiteral("ours %1, spec %2")
                       .arg(JetTest::describe(ours), expected.toVariant().toString().left(60));
}

/// Writes a database from a spec with mdbgen; returns its path (empty on failure).
QString generate(const QJsonObject& spec, const QString& dir, const QString& name)
{
    const QString json = dir + QLatin1Char('/') + name + QStringLiteral(".json");
    const QString mdb = dir + QLatin1Char('/') + name + QStringLiteral(".mdb");
    // mdbgen takes its spec from a file, so the JSON is written next to the database first. Both
    // files carry the given name, so calls that share a directory need different names.
    JetTest::writeFile(json, QJsonDocument(spec).toJson(QJsonDocument::Compact));
    bool ok = false;
    JetTest::run(QStringLiteral(KONTROLNIK_BIN_DIR "/mdbgen"), {QStringLiteral("--from"), json, mdb}, ok);
    return ok ? mdb : QString();
}

// A size of 0 leaves the key out, as for long or memo columns. For a text column without the key,
// valuesAsSpecified() counts on 255 characters.
QJsonObject column(const QString& name, const QString& type, int size = 0)
{
    QJsonObject c{{QStringLiteral("name"), name}, {QStringLiteral("type"), type}};
    if (size > 0)
        c.insert(QStringLiteral("size"), size);
    return c;
}

/// The kind (0 or 1) of a table's usage map, read from the file.
int usageMapKind(const QString& file, const QString& table)
{
    JetFileReader reader(file);
    // The pointer packs a page number in the upper 24 bits and a row number in the low 8:
    // 0x00000501 means row 1 on page 5. The map row itself is then read through a separate
    // PageReader.
    const std::uint32_t pointer = reader.anyTable(table)->definition().usageMap;
    PageReader pages(file);
    pages.setLayout(4096, 0);
    const PageReader::Page page = pages.page(pointer >> 8);
    JetDataPage::RowBounds bounds;
    // -1 is neither kind, so a pointer to a row that can't be located fails the caller's
    // comparison.
    if (!JetDataPage::rowBounds(JetFormat::jet4Format(), page->data(), static_cast<int>(pointer & 0xFF),
                                bounds))
        return -1;
    return (*page)[static_cast<std::size_t>(bounds.start)];
}

QString pattern(int row)
{
    // One unit is 19 characters long with the number padded to six digits, so the text has 152
    // characters and fits a text column of 255. The number makes each row's text different; "č"
    // and "–" lie outside Latin-1.
    return QStringLiteral("Spotrebič %1 – ").arg(row, 6, 10, QLatin1Char('0')).repeated(8);
}

} // namespace

// Qt Test runs the private slots in the order they are declared, initTestCase() first, and calls a
// test once for each row of the _data slot that bears its name. A new test has to be a private
// slot to be run.
class TestJetReaderFixtures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void valuesAsSpecified_data();
    void valuesAsSpecified();
    void agreesWithMdbReader_data();
    void agreesWithMdbReader();
    void savedQueries();
    void longValueRowsPastTheSeventhBit();
    void longMemosWhole();
    void manyPagesAndBothUsageMaps();

private:
    // Holds the databases that longMemosWhole() and manyPagesAndBothUsageMaps() generate; the
    // directory and its contents are removed when the test object is destroyed.
    QTemporaryDir m_dir;
};

// If this check fails, Qt Test runs none of the test functions, not even those that only read
// fixtures.
void TestJetReaderFixtures::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

// The name goes to both spec() and fixture(), so a new row needs a .json and a .mdb of that name.
void TestJetReaderFixtures::valuesAsSpecified_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("every type, NULLs and extremes") << QStringLiteral("jet_types");
    QTest::newRow("names with diacritics and spaces") << QStringLiteral("jet_names");
    QTest::newRow("memos inline, on one page and chained") << QStringLiteral("jet_memos");
    QTest::newRow("200 memos on one long-value page") << QStringLiteral("jet_long_value_rows");
}

// Works from the outside in: tables, then columns, then rows. The column and row counts are
// compared before those lists are indexed, and as QCOMPARE returns from the function when it
// fails, a short list ends the test instead of being read past its end.
void TestJetReaderFixtures::valuesAsSpecified()
{
    QFETCH(QString, name);
    const QJsonObject described = spec(name);
    const std::unique_ptr<JetFile> jet = JetFile::open(fixture(name));

    // objects() lists saved queries as well, which have to be left out before counting against the
    // spec's tables.
    QStringList tables;
    for (const JetObject& object : jet->objects()) {
        if (object.kind == JetObject::Kind::Table)
            tables << object.name;
    }
    const QJsonArray specTables = described.value(QStringLiteral("tables")).toArray();
    QCOMPARE(tables.size(), specTables.size());

    for (const QJsonValue& tableValue : specTables) {
        const QJsonObject specTable = tableValue.toObject();
        const QString tableName = specTable.value(QStringLiteral("name")).toString();
        QVERIFY(tables.contains(tableName));
        // Table and column names are found in any letter case.
        JetTable* table = jet->table(tableName.toUpper());
        QVERIFY2(table, qPrintable(tableName));
        // The lookup ignores case, yet the name that comes back must be spelled as in the spec.
        QCOMPARE(table->name(), tableName);

        const QJsonArray specColumns = specTable.value(QStringLiteral("columns")).toArray();
        QCOMPARE(static_cast<qsizetype>(table->columns().size()), specColumns.size());
        QStringList types;
        for (qsizetype c = 0; c < specColumns.size(); ++c) {
            const QJsonObject specColumn = specColumns[c].toObject();
            const JetColumn& ours = table->columns()[static_cast<std::size_t>(c)];
            const QString type = specColumn.value(QStringLiteral("type")).toString();
            types << type;
            QCOMPARE(ours.name, specColumn.value(QStringLiteral("name")).toString());
            QCOMPARE(ours.type, jetType(type));
            QCOMPARE(ours.autoNumber, type == QLatin1String("autonumber"));
            QCOMPARE(table->columnIndex(ours.name.toLower()), static_cast<int>(c));
            if (type == QLatin1String("text"))
                QCOMPARE(ours.textChars, specColumn.value(QStringLiteral("size")).toInt(255));
        }
        QCOMPARE(table->columnIndex(QStringLiteral("no such column")), -1);

        const QJsonArray specRows = specTable.value(QStringLiteral("rows")).toArray();
        // Both counts the table offers and the number of rows actually read are held against the
        // spec separately, so a wrong count can't hide behind a right scan.
        QCOMPARE(table->storedRowCount(), static_cast<std::size_t>(specRows.size()));
        QCOMPARE(table->rowCount(), static_cast<std::size_t>(specRows.size()));
        const auto rows = JetTest::readAll(*table);
        QCOMPARE(rows.size(), static_cast<std::size_t>(specRows.size()));
        for (qsizetype r = 0; r < specRows.size(); ++r) {
            const QJsonArray specRow = specRows[r].toArray();
            // Rows and cells are paired by position, so the reader has to return rows in the order
            // in which the spec lists them.
            for (qsizetype c = 0; c < specRow.size(); ++c) {
                const Value& value = rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
                const QString difference = compareWithSpec(value, specRow[c], types[c]);
                QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("%1 row %2 column %3: %4")
                                                              .arg(tableName)
                                                              .arg(r)
                                                              .arg(types[c], difference)));
                // The same cell fetched on its own must equal the one from readAll(), which holds
                // both ways of reading to one result.
                QVERIFY(table->value(static_cast<std::size_t>(r), static_cast<int>(c)) == value);
            }
        }
    }
}

void TestJetReaderFixtures::agreesWithMdbReader_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("jet_types") << QStringLiteral("jet_types");
    QTest::newRow("jet_names") << QStringLiteral("jet_names");
    QTest::newRow("jet_memos") << QStringLiteral("jet_memos");
    QTest::newRow("jet_long_value_rows") << QStringLiteral("jet_long_value_rows");
}

void TestJetReaderFixtures::agreesWithMdbReader()
{
    QFETCH(QString, name);
    const QStringList differences = JetTest::differencesFromMdbReader(fixture(name));
    // Only the first ten differences go into the message, as one fault in a large table could
    // otherwise fill the log.
    QVERIFY2(differences.isEmpty(), qPrintable(differences.mid(0, 10).join(QLatin1Char('\n'))));
}

void TestJetReaderFixtures::savedQueries()
{
    const QJsonArray queries = spec(QStringLiteral("jet_names")).value(QStringLiteral("queries")).toArray();
    // Without this, an unreadable spec would leave the loop with nothing to check and the test
    // would pass.
    QVERIFY(!queries.isEmpty());
    const std::unique_ptr<JetFile> jet = JetFile::open(fixture(QStringLiteral("jet_names")));
    for (const QJsonValue& query : queries) {
        const QString name = query.toObject().value(QStringLiteral("name")).toString();
        // The lower-case name shows that queries, like tables, are found in any letter case, while
        // the SQL must match exactly.
        QCOMPARE(jet->querySql(name.toLower()), query.toObject().value(QStringLiteral("sql")).toString());
        // A saved query is listed as a query and is not a table.
        const auto listed = std::find_if(jet->objects().begin(), jet->objects().end(),
                                         [&](const JetObject& object) { return object.name == name; });
        QVERIFY(listed != jet->objects().end());
        QCOMPARE(listed->kind, JetObject::Kind::Query);
        QVERIFY(!jet->table(name));
    }
    // A name that belongs to no saved query gives an empty text, not an error.
    QCOMPARE(jet->querySql(QStringLiteral("Nastavenie")), QString());
    QCOMPARE(jet->querySql(QStringLiteral("Neexistuje")), QString());
}

// A long value's row pointer keeps its row number in a whole byte: rows 128 to 254 of a long-value
// page are found as well as the first ones (the values themselves are compared above).
void TestJetReaderFixtures::longValueRowsPastTheSeventhBit()
{
    const QByteArray bytes = JetTest::readFile(fixture(QStringLiteral("jet_long_value_rows")));
    int most = 0;
    for (qsizetype page = 0; page + 4096 <= bytes.size(); page += 4096) {
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData() + page);
        // A long-value page shares its type byte with ordinary data pages and is told apart by
        // "LVAL" in bytes 4 to 7.
        if (data[0] == JetDataPage::DataPageType && std::memcmp(data + 4, "LVAL", 4) == 0)
            most = std::max(most, JetDataPage::rowCount(JetFormat::jet4Format(), data));
    }
    // Row 128 is the first number that needs the eighth bit, so with fewer rows on a page the
    // reads below would pass without touching the case. A reader that kept seven bits would take
    // row 134 (0x86) for row 6.
    QVERIFY2(most >= 128, qPrintable(QString::number(most)));

    const std::unique_ptr<JetFile> jet = JetFile::open(fixture(QStringLiteral("jet_long_value_rows")));
    JetTable* table = jet->table(QStringLiteral("Poznamky"));
    QVERIFY(table);
    // Rows 134, 152 and 190 of the long-value page.
    QCOMPARE(table->value(139, 1), Value(QStringLiteral("Čas 140")));
    // Row indexes count from 0 and the texts from 1, so index 159 holds "Čas 160".
    QCOMPARE(table->value(159, 1), Value(QStringLiteral("Čas 160")));
    QCOMPARE(table->value(198, 1), Value(QStringLiteral("Pozn. 199")));
}

void TestJetReaderFixtures::longMemosWhole()
{
    // Past libmdb's default bind size (16,384 bytes), past mdb-export's (200,000 bytes), 1 MiB,
    // and text that cannot be stored compressed.
    const QString ascii = QStringLiteral("Meranie %1 v poriadku. ").repeated(12000).arg(7);
    const QString mebibyte = QStringLiteral("0123456789abcdef").repeated(65536);
    const QString unicode = QString::fromUtf8("Ωmega čísla ř 中文 ").repeated(7000);
    // The sizes are 22 * 12000 = 264,000 bytes, 16 * 65536 = 1,048,576 characters and, at two
    // bytes for each of 17 * 7000 = 119,000 characters, 238,000 bytes. The check keeps the texts
    // past the limits if someone edits them.
    QVERIFY(ascii.toUtf8().size() > 200000 && mebibyte.size() == 1 << 20 && unicode.size() * 2 > 200000);
    const QJsonObject description{
        {QStringLiteral("tables"),
         QJsonArray{QJsonObject{
             {QStringLiteral("name"), QStringLiteral("Dlhe")},
             {QStringLiteral("columns"), QJsonArray{column(QStringLiteral("Id"), QStringLiteral("long")),
                                                    column(QStringLiteral("Text"), QStringLiteral("memo"))}},
             {QStringLiteral("rows"),
              QJsonArray{QJsonArray{1, ascii}, QJsonArray{2, mebibyte}, QJsonArray{3, unicode},
                         QJsonArray{4, QStringLiteral("koniec")}}}}}}};
    const QString file = generate(description, m_dir.path(), QStringLiteral("long-memos"));
    QVERIFY(!file.isEmpty());

    const std::unique_ptr<JetFile> jet = JetFile::open(file);
    JetTable* table = jet->table(QStringLiteral("Dlhe"));
    QCOMPARE(table->value(0, 1), Value(ascii));
    QCOMPARE(table->value(1, 1), Value(mebibyte));
    QCOMPARE(table->value(2, 1), Value(unicode));
    QCOMPARE(table->value(3, 1), Value(QStringLiteral("koniec")));

    // mdb-export agrees up to where it cuts the values.
    bool ok = false;
    const QByteArray csv = JetTest::run(QStringLiteral("mdb-export"), {file, QStringLiteral("Dlhe")}, ok);
    QVERIFY(ok);
    const std::vector<QStringList> records = JetTest::parseCsv(QString::fromUtf8(csv));
    // One header record and four rows, which is why the loop reads records[r + 1].
    QCOMPARE(records.size(), std::size_t(5));
    for (std::size_t r = 0; r < 4; ++r)
        QVERIFY2(JetTest::compareWithMdbExport(table->value(r, 1), records[r + 1][1], table->columns()[1])
                     .isEmpty(),
                 qPrintable(QString::number(r)));
}

void TestJetReaderFixtures::manyPagesAndBothUsageMaps()
{
    // 12,000 rows of about 200 bytes need far more than the 512 pages an inline usage map can
    // cover; 3,000 small rows fit one. The text repeats a few values (stored compressed) in the
    // first rows and differs in every row after them, more values than a scan remembers.
    const auto textOf = [](std::size_t row) {
        // Rows 0 to 5999 cycle through 50 texts, "Budova 0" to "Budova 49"; from row 6000 on each
        // text carries its own number, 6001 for row 6000. The same function fills the spec and
        // gives the expected values.
        return row < 6000 ? QStringLiteral("Budova %1").arg(row % 50) : pattern(int(row) + 1);
    };
    QJsonArray big;
    for (int r = 0; r < 12000; ++r)
        big.append(QJsonArray{r + 1, textOf(std::size_t(r)),
                              r % 7 == 0 ? QJsonValue() : QJsonValue(QStringLiteral("2024-01-01"))});
    QJsonArray small;
    for (int r = 0; r < 3000; ++r)
        small.append(QJsonArray{r, r % 2 == 0});
    const QJsonObject description{
        {QStringLiteral("tables"),
         QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("Velka")},
                                {QStringLiteral("columns"),
                                 QJsonArray{column(QStringLiteral("Id"), QStringLiteral("long")),
                                            column(QStringLiteral("Text"), QStringLiteral("text"), 255),
                                            column(QStringLiteral("Datum"), QStringLiteral("datetime"))}},
                                {QStringLiteral("rows"), big}},
                    QJsonObject{{QStringLiteral("name"), QStringLiteral("Mala")},
                                {QStringLiteral("columns"),
                                 QJsonArray{column(QStringLiteral("Id"), QStringLiteral("long")),
                                            column(QStringLiteral("Ano"), QStringLiteral("boolean"))}},
                                {QStringLiteral("rows"), small}}}}};
    const QString file = generate(description, m_dir.path(), QStringLiteral("many-pages"));
    QVERIFY(!file.isEmpty());
    // Checks the premise of the test: if the writer chose the same kind for both tables, the reads
    // below would cover one kind only.
    QCOMPARE(usageMapKind(file, QStringLiteral("Velka")), 1);
    QCOMPARE(usageMapKind(file, QStringLiteral("Mala")), 0);

    const std::unique_ptr<JetFile> jet = JetFile::open(file);
    JetTable* velka = jet->table(QStringLiteral("Velka"));
    QCOMPARE(velka->rowCount(), std::size_t(12000));
    QCOMPARE(velka->storedRowCount(), std::size_t(12000));
    // The scan hands over values in the order asked for here, not in table order: values[1] is
    // Datum and values[2] is Text.
    const int columns[] = {0, 2, 1};
    std::size_t seen = 0;
    velka->scan(columns, [&](std::size_t row, std::span<const Value> values) {
        // Inside the lambda a failing QCOMPARE returns from the lambda, not from the test, and the
        // scan may go on. The row then isn't counted, so the comparison of seen after the scan
        // fails and ends the test.
        QCOMPARE(row, seen);
        QCOMPARE(values[0], Value(static_cast<qint64>(row + 1)));
        QCOMPARE(isNull(values[1]), row % 7 == 0);
        QCOMPARE(values[2], Value(textOf(row)));
        ++seen;
    });
    QCOMPARE(seen, std::size_t(12000));
    // Last, first and middle row, so the reader has to jump backwards and forwards between distant
    // pages; row 6543 holds the pattern with number 6544.
    for (const std::size_t row : {std::size_t(11999), std::size_t(0), std::size_t(6543)})
        QCOMPARE(velka->value(row, 1), Value(textOf(row)));

    JetTable* mala = jet->table(QStringLiteral("Mala"));
    QCOMPARE(mala->rowCount(), std::size_t(3000));
    const auto rows = JetTest::readAll(*mala);
    // Id starts at 0 in this table, unlike in Velka, so it equals the row index, and Ano is true
    // in the even rows.
    for (std::size_t r = 0; r < rows.size(); ++r) {
        QCOMPARE(rows[r][0], Value(static_cast<qint64>(r)));
        QCOMPARE(rows[r][1], Value(r % 2 == 0));
    }
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc has to be included
// after the class, because a Q_OBJECT class defined in a .cpp file gets its meta-object code that
// way.
QTEST_GUILESS_MAIN(TestJetReaderFixtures)
#include "TestJetReaderFixtures.moc"
