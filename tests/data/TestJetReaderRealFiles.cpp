// Real Access files made by other programs, read through our reader and compared value by value
// with the two independent readers: mdb-reader (npm) and mdbtools' mdb-export. Each file is a
// case of its own: a file our reader refuses fails its own case and the others still run.

#include "DataError.h"
#include "FieldType.h"
#include "JetFile.h"
#include "JetFileReader.h"
#include "JetTableReader.h"
#include "TestJetReaderSupport.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

// Holds the Access reader to three standards: its damage check must find nothing in real files,
// its values must equal those of two other readers, and its ways of reaching a value must agree
// with a plain scan. Data slots build the case list, mostly from the files on disk, and the
// matching test slot fetches one row and opens the file afresh, so cases share no reader state.
// Comparing values and running programs is left to the JetTest helpers, which answer with an empty
// string or list on agreement. Saved queries are held against SQL written out here.
class TestJetReaderRealFiles : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the private slots by itself and takes a slot with the suffix _data as the
    // source of rows for the slot named without it, so both names of a pair must change together.
    void noDamageFound_data();
    void noDamageFound();
    void matchesMdbReader_data();
    void matchesMdbReader();
    void matchesMdbExport_data();
    void matchesMdbExport();
    void randomAccessAgreesWithScan_data();
    void randomAccessAgreesWithScan();
    void accessAcrossRowsAgreesWithScan_data();
    void accessAcrossRowsAgreesWithScan();
    void textLengthBoundHoldsEveryText_data();
    void textLengthBoundHoldsEveryText();
    void savedQueries_data();
    void savedQueries();
};

namespace {

// Adds one row per file, named after the file alone, so a failure shows which file it was. The
// lower limit of 20 makes a missing or half-filled folder fail here, where an empty list would
// leave nothing to test.
void addFileRows()
{
    QTest::addColumn<QString>("file");
    const QStringList files = JetTest::realFilePaths();
    QVERIFY2(files.size() >= 20, qPrintable(JetTest::realFilesDir()));
    for (const QString& file : files)
        QTest::newRow(qPrintable(QFileInfo(file).fileName())) << file;
}

} // namespace

void TestJetReaderRealFiles::noDamageFound_data()
{
    addFileRows();
}

// Every table of the catalog, the system tables too: several of these files carry stored row
// counts that Access or Jackcess left behind, which must not read as damage.
void TestJetReaderRealFiles::noDamageFound()
{
    QFETCH(QString, file);
    QStringList damaged;
    int checked = 0;
    try {
        JetFileReader reader(file);
        for (const JetFileReader::CatalogEntry& entry : reader.catalog()) {
            if (entry.type != 1)
                continue;
            const TableCheck check = reader.anyTable(entry.name)->check();
            ++checked;
            if (check.damaged())
                damaged << check.message();
        }
    } catch (const DataError& error) {
        QFAIL(qPrintable(error.message()));
    }
    QVERIFY2(damaged.isEmpty(), qPrintable(damaged.join(QLatin1Char('\n'))));
    // An empty catalog, or one without entries of type 1, also leaves the damage list empty; this
    // keeps such a file from passing unread.
    QVERIFY(checked >= 1);
}

void TestJetReaderRealFiles::matchesMdbReader_data()
{
    addFileRows();
}

// The helper reads the file with both readers and returns one text per difference. Ten are shown
// at most, since one misread column can differ in every row.
void TestJetReaderRealFiles::matchesMdbReader()
{
    QFETCH(QString, file);
    const QStringList differences = JetTest::differencesFromMdbReader(file);
    QVERIFY2(differences.isEmpty(), qPrintable(differences.mid(0, 10).join(QLatin1Char('\n'))));
}

// Makes one case per table, since mdb-export writes one table per run. Listing the tables means
// opening the file here, outside the test slot, so a refusal is caught and passed on as a row with
// an empty table name and the message in openError; matchesMdbExport then fails under that file's
// name.
void TestJetReaderRealFiles::matchesMdbExport_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("openError");
    for (const QString& file : JetTest::realFilePaths()) {
        const QString name = QFileInfo(file).fileName();
        try {
            const std::unique_ptr<JetFile> jet = JetFile::open(file);
            for (const JetObject& object : jet->objects()) {
                if (object.kind == JetObject::Kind::Table)
                    QTest::addRow("%s %s", qPrintable(name), qPrintable(object.name))
                        << file << object.name << QString();
            }
        } catch (const DataError& error) {
            QTest::newRow(qPrintable(name)) << file << QString() << error.message();
        }
    }
}

void TestJetReaderRealFiles::matchesMdbExport()
{
    QFETCH(QString, file);
    QFETCH(QString, table);
    QFETCH(QString, openError);
    if (!openError.isEmpty())
        QFAIL(qPrintable(openError));
    bool ok = false;
    // The options fix the text the comparison expects: binary values as hex digits, and dates in
    // the layout libmdbDate prints. Changing one here needs the same change in
    // compareWithMdbExport or libmdbDate.
    const QByteArray csv = JetTest::run(QStringLiteral("mdb-export"),
                                        {QStringLiteral("-b"), QStringLiteral("hex"), QStringLiteral("-T"),
                                         QStringLiteral("%Y-%m-%d %H:%M:%S"), file, table},
                                        ok);
    QVERIFY2(ok, "mdb-export (Debian package mdbtools) could not be run");
    const std::vector<QStringList> records = JetTest::parseCsv(QString::fromUtf8(csv));
    QVERIFY(!records.empty());

    const std::unique_ptr<JetFile> jet = JetFile::open(file);
    JetTable* ours = jet->table(table);
    QVERIFY(ours);
    QStringList names;
    for (const JetColumn& column : ours->columns())
        names << column.name;
    // Names and order must both match, because the cells below are paired by position and each is
    // judged by the type of our column at that position.
    QCOMPARE(records.front(), names);

    const auto rows = JetTest::readAll(*ours);
    // The header makes the difference of one: 3 rows of ours need 4 records, and row r stands in
    // record r + 1.
    QCOMPARE(rows.size() + 1, records.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const QStringList& record = records[r + 1];
        QCOMPARE(record.size(), names.size());
        for (qsizetype c = 0; c < record.size(); ++c) {
            const JetColumn& column = ours->columns()[static_cast<std::size_t>(c)];
            const QString difference =
                JetTest::compareWithMdbExport(rows[r][static_cast<std::size_t>(c)], record[c], column);
            QVERIFY2(difference.isEmpty(),
                     qPrintable(QStringLiteral("row %1 column %2: %3").arg(r).arg(column.name, difference)));
        }
    }
}

// Serves accessAcrossRowsAgreesWithScan as well, so a row added here runs in both tests. realFile
// gives an empty path for a file it does not find, and the Northwind rows are then left out rather
// than failing.
void TestJetReaderRealFiles::randomAccessAgreesWithScan_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("table");
    // Tables with long values, several data pages, Jet 3 and Jet 4.
    QTest::newRow("Jet 3 MSP_PROJECTS")
        << JetTest::realFile(QStringLiteral("jackcess_test2V1997.mdb")) << QStringLiteral("MSP_PROJECTS");
    QTest::newRow("Jet 4 MSP_PROJECTS")
        << JetTest::realFile(QStringLiteral("jackcess_test2V2000.mdb")) << QStringLiteral("MSP_PROJECTS");
    // Where the licence allows it to be at hand.
    if (const QString northwind = JetTest::realFile(QStringLiteral("kbfakt_Northwind.mdb"));
        !northwind.isEmpty()) {
        QTest::newRow("Northwind Employees (memos, OLE)") << northwind << QStringLiteral("Employees");
        QTest::newRow("Northwind Order Details (many pages)") << northwind << QStringLiteral("Order Details");
    }
}

// Takes one full scan as the reference, then asks for the same values one at a time with value()
// and again with a scan of two columns. This shows that the three paths agree, not that the values
// are right.
void TestJetReaderRealFiles::randomAccessAgreesWithScan()
{
    QFETCH(QString, file);
    QFETCH(QString, table);
    const std::unique_ptr<JetFile> jet = JetFile::open(file);
    JetTable* ours = jet->table(table);
    QVERIFY(ours);
    const auto rows = JetTest::readAll(*ours);
    QVERIFY(!rows.empty());
    // Backwards, so that the page cache cannot simply follow the scan.
    for (std::size_t r = rows.size(); r-- > 0;) {
        for (std::size_t c = 0; c < ours->columns().size(); ++c)
            QVERIFY2(ours->value(r, static_cast<int>(c)) == rows[r][c],
                     qPrintable(QStringLiteral("row %1 column %2").arg(r).arg(c)));
    }
    // Scanning only some columns gives the same values as the full scan.
    const int picked[] = {static_cast<int>(ours->columns().size()) - 1, 0};
    std::size_t seen = 0;
    // The values come in the order asked for, not in table order: values[0] belongs to the last
    // column and values[1] to column 0. In a table with one column both are column 0.
    ours->scan(picked, [&](std::size_t row, std::span<const Value> values) {
        QCOMPARE(row, seen++);
        QVERIFY(values[0] == rows[row][static_cast<std::size_t>(picked[0])]);
        QVERIFY(values[1] == rows[row][0]);
    });
    // Catches a scan that ends early, which the checks inside the callback cannot notice.
    QCOMPARE(seen, rows.size());
}

void TestJetReaderRealFiles::accessAcrossRowsAgreesWithScan_data()
{
    randomAccessAgreesWithScan_data();
}

void TestJetReaderRealFiles::accessAcrossRowsAgreesWithScan()
{
    QFETCH(QString, file);
    QFETCH(QString, table);
    const std::unique_ptr<JetFile> jet = JetFile::open(file);
    JetTable* ours = jet->table(table);
    QVERIFY(ours);
    const auto rows = JetTest::readAll(*ours);
    QVERIFY(!rows.empty());
    // The reader keeps the last row it read open: column by column, and hopping between the first
    // and the last rows (other pages, long values read from further pages in between), every
    // value must still be the one of the row asked for.
    const std::size_t n = rows.size();
    // Columns form the outer loop, so that in a table with more than one row each call asks for
    // another row than the call before. With rows outside, a row kept open could answer the next
    // call.
    for (std::size_t c = 0; c < ours->columns().size(); ++c) {
        for (std::size_t i = 0; i < n; ++i) {
            // Walks inwards from both ends and meets each row once: with 5 rows, i = 0, 1, 2, 3, 4
            // gives r = 0, 4, 1, 3, 2.
            const std::size_t r = i % 2 == 0 ? i / 2 : n - 1 - i / 2;
            QVERIFY2(ours->value(r, static_cast<int>(c)) == rows[r][c],
                     qPrintable(QStringLiteral("row %1 column %2").arg(r).arg(c)));
        }
    }
}

void TestJetReaderRealFiles::textLengthBoundHoldsEveryText_data()
{
    addFileRows();
}

// A reader that wants no text shorter than a length passes over a text by its stored size alone
// (compressed and plain Unicode, code pages, memos in the row): no text may have more characters
// than that size allows.
void TestJetReaderRealFiles::textLengthBoundHoldsEveryText()
{
    QFETCH(QString, file);
    std::size_t texts = 0;
    QStringList wrong;
    try {
        JetFileReader reader(file);
        for (const JetFileReader::CatalogEntry& entry : reader.catalog()) {
            if (entry.type != 1)
                continue;
            JetTable* table = reader.anyTable(entry.name);
            const std::vector<JetColumn>& columns = table->columns();
            table->readRows(0, table->rowCount(), [&](std::size_t row, const JetRow& values) {
                for (std::size_t c = 0; c < columns.size(); ++c) {
                    if (columns[c].type != JetType::Text && columns[c].type != JetType::Memo)
                        continue;
                    QString text;
                    // A null has no text, so it counts as 0 characters below, whatever the
                    // variable holds; it still goes into the count of texts.
                    const bool present = values.text(int(c), text);
                    const std::size_t bound = values.textLengthBound(int(c));
                    ++texts;
                    if ((present ? std::size_t(text.size()) : 0) > bound)
                        wrong << QStringLiteral("%1 row %2 column %3: %4 characters, bound %5")
                                     .arg(entry.name)
                                     .arg(row)
                                     .arg(columns[c].name)
                                     .arg(text.size())
                                     .arg(bound);
                }
                // Turns false once ten texts are over their bound. The test comes after a whole
                // row, so a row with several such columns can bring the list past ten.
                return wrong.size() < 10;
            });
        }
    } catch (const DataError& error) {
        QFAIL(qPrintable(error.message()));
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    QVERIFY(texts > 0);
}

void TestJetReaderRealFiles::savedQueries_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("sql");
    // A file not at hand keeps its bare name; its case is skipped.
    const auto at = [](const char* name) {
        const QString path = JetTest::realFile(QLatin1String(name));
        return path.isEmpty() ? QString::fromLatin1(name) : path;
    };
    QTest::newRow("where, reserved word as column")
        << at("ucanaccess_reservedWordLeave.mdb") << QStringLiteral("Without Leave")
        << QStringLiteral("SELECT LEAVE, ID FROM t_leave WHERE LEAVE = 0");
    QTest::newRow("alias and ORDER BY")
        << at("kbfakt_Northwind.mdb") << QStringLiteral("current product list")
        << QStringLiteral("SELECT [Product List].ProductID, [Product List].ProductName "
                          "FROM Products AS [Product List] WHERE ((([Product List].Discontinued)=No)) "
                          "ORDER BY [Product List].ProductName");
    QTest::newRow("TOP and DESC")
        << at("kbfakt_Northwind.mdb") << QStringLiteral("Ten Most Expensive Products")
        << QStringLiteral("SELECT DISTINCTROW TOP 10 [Products].[ProductName] AS TenMostExpensiveProducts, "
                          "Products.UnitPrice FROM Products ORDER BY [Products].[UnitPrice] DESC");
    QTest::newRow("GROUP BY with an aggregate")
        << at("kbfakt_Northwind.mdb") << QStringLiteral("Order Subtotals")
        << QStringLiteral("SELECT DISTINCTROW [Order Details].OrderID, "
                          "Sum(CCur([UnitPrice]*[Quantity]*(1-[Discount])/100)*100) AS Subtotal "
                          "FROM [Order Details] GROUP BY [Order Details].OrderID");
    QTest::newRow("a query over a query")
        << at("kbfakt_Northwind.mdb") << QStringLiteral("Category Sales for 1997")
        << QStringLiteral("SELECT DISTINCTROW [Product Sales for 1997].CategoryName, "
                          "Sum([Product Sales for 1997].ProductSales) AS CategorySales "
                          "FROM [Product Sales for 1997] GROUP BY [Product Sales for 1997].CategoryName");
    QTest::newRow("joins of joins")
        << at("kbfakt_Northwind.mdb") << QStringLiteral("Product Sales for 1997")
        << QStringLiteral(
               "SELECT DISTINCTROW Categories.CategoryName, Products.ProductName, "
               "Sum(CCur([Order Details].[UnitPrice]*[Quantity]*(1-[Discount])/100)*100) AS ProductSales, "
               "\"Qtr \" & DatePart(\"q\",[ShippedDate]) AS ShippedQuarter "
               "FROM (Categories INNER JOIN Products ON [Categories].[CategoryID]=[Products].[CategoryID]) "
               "INNER JOIN (Orders INNER JOIN [Order Details] ON [Orders].[OrderID]=[Order "
               "Details].[OrderID]) "
               "ON [Products].[ProductID]=[Order Details].[ProductID] "
               "WHERE ((([Orders].[ShippedDate]) Between #1/1/97# And #12/31/97#)) "
               "GROUP BY Categories.CategoryName, Products.ProductName, \"Qtr \" & "
               "DatePart(\"q\",[ShippedDate])");
    // From here on the expected SQL is empty, which savedQueries reads as two demands: querySql
    // returns no text for the name, and the object list holds no query of that name.
    QTest::newRow("crosstab is not a select query")
        << at("kbfakt_Northwind.mdb") << QStringLiteral("Quarterly Orders by Product") << QString();
    QTest::newRow("hidden query of a form")
        << at("kbfakt_Northwind.mdb") << QStringLiteral("~sq_fCategories") << QString();
    QTest::newRow("a table is not a query")
        << at("kbfakt_Northwind.mdb") << QStringLiteral("Orders") << QString();
}

void TestJetReaderRealFiles::savedQueries()
{
    QFETCH(QString, file);
    QFETCH(QString, query);
    QFETCH(QString, sql);
    // A bare name is how savedQueries_data marks a file it did not find, so this must come before
    // the file is opened.
    if (!QFileInfo(file).isAbsolute())
        QSKIP(qPrintable(JetTest::realFileMissing(file)));
    const std::unique_ptr<JetFile> jet = JetFile::open(file);
    QCOMPARE(jet->querySql(query), sql);
    // The name is looked up without regard to case, so a row may spell it differently from the
    // file. The kind is tested too, because a table such as Orders must not count as a query.
    bool listed = false;
    for (const JetObject& object : jet->objects())
        listed = listed || (object.kind == JetObject::Kind::Query &&
                            object.name.compare(query, Qt::CaseInsensitive) == 0);
    QCOMPARE(listed, !sql.isEmpty());
}

// Gives a main without a GUI application, so no display is needed. The .moc include that follows
// is there because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_GUILESS_MAIN(TestJetReaderRealFiles)
#include "TestJetReaderRealFiles.moc"
