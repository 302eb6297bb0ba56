// Files that are not sound Jet databases: every one ends in a clear DataError or in the rows that
// could be read with the loss visible (the table's check finds it), never in a crash, a hang, a
// read outside the file or rows lost in silence. The file is only ever read.

#include "DataError.h"
#include "JetBytes.h"
#include "JetDataPage.h"
#include "JetFile.h"
#include "JetFileReader.h"
#include "JetFormat.h"
#include "JetRowCracker.h"
#include "JetTableReader.h"
#include "TestJetReaderSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Stores the low byte first, so 0x1234 becomes the bytes 34 12. The offset is not checked: both
// offset and offset + 1 must lie inside the array. Writing through the non-const operator[] also
// detaches an array that shares its data, so a copy can be changed while the array it came from
// stays as it was.
void putU16(QByteArray& bytes, qsizetype offset, std::uint16_t value)
{
    bytes[offset] = static_cast<char>(value & 0xFF);
    bytes[offset + 1] = static_cast<char>(value >> 8);
}

// Same byte order as putU16, one byte per turn of the loop: 0x00FFFFF0 is stored as F0 FF FF 00.
// Going byte by byte means the offset needs no alignment, but all four bytes must be inside the
// array.
void putU32(QByteArray& bytes, qsizetype offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Goes through constData(), so reading never detaches or copies the array. Four bytes must be
// available from the offset.
std::uint32_t getU32(const QByteArray& bytes, qsizetype offset)
{
    return JetBytes::u32(reinterpret_cast<const std::uint8_t*>(bytes.constData()) + offset);
}

/// Byte offset in the file of row `row` of page `page` (4 KiB pages), and its bounds.
JetDataPage::RowBounds rowIn(const QByteArray& file, std::uint32_t page, int row)
{
    // The bounds come back relative to the start of the page, not of the file, so callers add page
    // * 4096 themselves. The page size and the format are fixed here, which limits this helper to
    // files with 4 KiB pages, and the page has to exist in the array.
    JetDataPage::RowBounds bounds;
    const auto* data =
        reinterpret_cast<const std::uint8_t*>(file.constData()) + static_cast<qsizetype>(page) * 4096;
    JetDataPage::rowBounds(JetFormat::jet4Format(), data, row, bounds);
    return bounds;
}

// A locator packs a page number above an 8-bit row number. For 0x00012A03 the page is 0x12A = 298
// and the row is 3, so the result is 298 * 4096 = 1220608 plus the start of row 3 within that
// page.
qsizetype rowOffset(std::uint32_t locator, const QByteArray& file)
{
    return static_cast<qsizetype>(locator >> 8) * 4096 +
           rowIn(file, locator >> 8, static_cast<int>(locator & 0xFF)).start;
}

// What one pass over a file produced. Look at error first: after a failure the other fields keep
// what was gathered before the exception, so they describe only part of the file.
struct ReadOutcome
{
    bool error = false;
    QString message;
    std::size_t rows = 0;
    // Sum of the counts the tables claim for themselves. In a damaged file it can be larger than
    // rows, which counts what was really read.
    std::size_t stored = 0;
    QStringList damaged;                                 ///< the tables whose check found loss
    QMap<QString, std::size_t> rowsRead;                 ///< by table
    std::vector<std::vector<std::vector<Value>>> values; ///< per table, when kept
};

/// Opens the file and reads every value of every table and the SQL of every query.
ReadOutcome readEverything(const QString& path, bool keepValues = false)
{
    // Walks the objects in the order the file lists them, so the values of two outcomes can be
    // compared position by position. A DataError from any step ends the walk and is turned into a
    // result; other exceptions pass through to the caller.
    ReadOutcome outcome;
    try {
        const std::unique_ptr<JetFile> jet = JetFile::open(path);
        for (const JetObject& object : jet->objects()) {
            if (object.kind == JetObject::Kind::Query) {
                // The text itself is dropped. The call is made so that damage in a stored query
                // surfaces as a DataError like damage in a table.
                jet->querySql(object.name);
                continue;
            }
            JetTable* table = jet->table(object.name);
            if (!table)
                continue;
            outcome.stored += table->storedRowCount();
            if (table->check().damaged())
                outcome.damaged << object.name;
            // The check has already run at this point, so the scan here is also tested on a table
            // whose rows were examined before.
            const auto rows = JetTest::readAll(*table);
            outcome.rows += rows.size();
            outcome.rowsRead.insert(object.name, rows.size());
            // The scan and the count must agree even in a damaged file. A std::logic_error is
            // thrown on purpose: the handler below takes only DataError, so a disagreement cannot
            // be mistaken for a clear error about the file and fails the test instead.
            if (rows.size() != table->rowCount())
                throw std::logic_error("scan and count disagree");
            if (keepValues)
                outcome.values.push_back(rows);
        }
    } catch (const DataError& error) {
        outcome.error = true;
        outcome.message = error.message();
    }
    return outcome;
}

} // namespace

// Each test builds its own damaged file in the shared temporary folder and then reads it. Qt Test
// runs the private slots in the order of declaration, initTestCase first, and calls a slot ending
// in _data to supply the rows for the slot of the same name.
class TestJetReaderDamage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void openFails_data();
    void openFails();
    void definitionChainLoop_data();
    void definitionChainLoop();
    void catalogThatLostARow();
    void usageMapOfUnknownKind();
    void usageMapPointingOutsideTheFile();
    void longValueChainLoop();
    void longValueShorterThanItsHeader();
    void damagedRowIsLeftOutAndCounted_data();
    void damagedRowIsLeftOutAndCounted();
    void truncatedCopies_data();
    void truncatedCopies();
    void corruptionSweep_data();
    void corruptionSweep();
    void readOnlyFileAndFolder();
    void fileLockedByAnotherProcess();
    void fileTruncatedWhileOpen();

private:
    // Holds every file the tests produce and is deleted with its contents when the test object
    // goes away. Tests that take permissions away from a folder inside it must give them back, or
    // the removal fails.
    QTemporaryDir m_dir;
};

void TestJetReaderDamage::initTestCase()
{
    // A failure here stops the whole run, since Qt Test executes no test function after a failed
    // initTestCase. The tests can therefore use the folder without looking again.
    QVERIFY(m_dir.isValid());
}

void TestJetReaderDamage::openFails_data()
{
    // Each row pairs a file with a fragment that the error text must contain; the texts shown to
    // the user are Slovak. The files are all made here, before the first row is run.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");

    const QString dir = m_dir.path() + QLatin1Char('/');
    // Despite the variable's name this is jackcess_testV2000.mdb. It has to be larger than 16
    // pages so that the cuts and replacements below, which touch pages 0 to 2, stay well inside
    // it.
    const QByteArray northwind = JetTest::readFile(JetTest::realFile(u"jackcess_testV2000.mdb"_qs));
    QVERIFY(northwind.size() > 16 * 4096);

    QTest::newRow("missing file") << dir + QStringLiteral("missing.mdb") << QStringLiteral("neexistuje");

    QDir(dir).mkdir(QStringLiteral("folder.mdb"));
    QTest::newRow("a folder") << dir + QStringLiteral("folder.mdb") << QStringLiteral("je priečinok");

    JetTest::writeFile(dir + QStringLiteral("empty.mdb"), QByteArray());
    QTest::newRow("empty file") << dir + QStringLiteral("empty.mdb") << QStringLiteral("je prázdny");

    QByteArray noise(64 * 1024, Qt::Uninitialized);
    // The fixed seed gives the same noise in every run, so the outcome of this row cannot change
    // from one run to the next.
    QRandomGenerator random(7);
    for (char& c : noise)
        c = static_cast<char>(random.generate() & 0xFF);
    JetTest::writeFile(dir + QStringLiteral("noise.mdb"), noise);
    QTest::newRow("random bytes") << dir + QStringLiteral("noise.mdb") << QStringLiteral("nie je databáza");

    JetTest::writeFile(dir + QStringLiteral("text.mdb"), QByteArray("Toto nie je databáza.\n").repeated(500));
    QTest::newRow("a text file") << dir + QStringLiteral("text.mdb") << QStringLiteral("nie je databáza");

    JetTest::writeFile(dir + QStringLiteral("header.mdb"), northwind.left(4096));
    QTest::newRow("header page only") << dir + QStringLiteral("header.mdb") << QStringLiteral("je skrátený");

    // Only the byte at 0x14, which selects the format, is changed. Everything else is still a
    // readable database, so the refusal can come from nothing but the version.
    QByteArray version = northwind;
    version[0x14] = 0x10;
    JetTest::writeFile(dir + QStringLiteral("version.mdb"), version);
    QTest::newRow("unknown format version")
        << dir + QStringLiteral("version.mdb") << QStringLiteral("neznámu verziu");

    // Zeroes page 2, the bytes 8192 to 12287, with a block of equal length. The file keeps its
    // size and the other pages their places, so the error is about damage and not about a short
    // file.
    QByteArray catalog = northwind;
    catalog.replace(2 * 4096, 4096, QByteArray(4096, '\0'));
    JetTest::writeFile(dir + QStringLiteral("catalog.mdb"), catalog);
    QTest::newRow("catalog definition zeroed")
        << dir + QStringLiteral("catalog.mdb") << QStringLiteral("je poškodený");

    // An Access 2007 header with nothing usable behind it.
    QByteArray ace = northwind.left(3 * 4096);
    // The name has 15 characters and is followed by a zero byte, 16 in all. The explicit length is
    // needed because QByteArray would otherwise stop at that zero and the replacement would shift
    // the rest of the page by one byte.
    ace.replace(4, 16, QByteArray("Standard ACE DB\0", 16));
    ace[0x14] = 0x02;
    // Blanks pages 1 and 2 but keeps their length, so the header is accepted and the reader gets
    // as far as the empty catalog page.
    ace.replace(4096, 2 * 4096, QByteArray(2 * 4096, '\0'));
    JetTest::writeFile(dir + QStringLiteral("ace.mdb"), ace);
    QTest::newRow("ACE header, empty pages")
        << dir + QStringLiteral("ace.mdb") << QStringLiteral("je poškodený");

    // Jet 3 pages are 2 KiB, so two of them make 4096 bytes, the same size as the header-only Jet
    // 4 file above. The reader has to apply the page size of the right format to see that this one
    // is cut short.
    JetTest::writeFile(dir + QStringLiteral("jet3.mdb"),
                       JetTest::readFile(JetTest::realFile(u"jackcess_testV1997.mdb"_qs)).left(2 * 2048));
    QTest::newRow("Jet 3 file cut after two pages")
        << dir + QStringLiteral("jet3.mdb") << QStringLiteral("je skrátený");

    // A named pipe would block a reader that waits for a writer.
    QVERIFY(::mkfifo(QFile::encodeName(dir + QStringLiteral("pipe.mdb")).constData(), 0600) == 0);
    QTest::newRow("named pipe") << dir + QStringLiteral("pipe.mdb")
                                << QStringLiteral("nie je súbor databázy");

    // Opening fails for another reason than a missing file; this is the path a file without read
    // permission takes, which cannot be produced when the tests run as root.
    QFile::link(dir + QStringLiteral("loop-b.mdb"), dir + QStringLiteral("loop-a.mdb"));
    // The first link was made while its target did not exist yet; this one closes the circle.
    // Resolving either name now goes from a to b and back until the system gives up, for root as
    // well.
    QFile::link(dir + QStringLiteral("loop-a.mdb"), dir + QStringLiteral("loop-b.mdb"));
    QTest::newRow("symbolic link loop")
        << dir + QStringLiteral("loop-a.mdb") << QStringLiteral("sa nedá otvoriť");

    JetTest::writeFile(dir + QStringLiteral("locked.mdb"), northwind);
    // An empty set of permissions removes every access bit. The superuser can read the file
    // anyway, which is why openFails skips this row for root.
    QFile::setPermissions(dir + QStringLiteral("locked.mdb"), QFileDevice::Permissions());
    QTest::newRow("no read permission")
        << dir + QStringLiteral("locked.mdb") << QStringLiteral("prístup zamietnutý");
}

void TestJetReaderDamage::openFails()
{
    QFETCH(QString, path);
    QFETCH(QString, message);
    if (path.endsWith(QLatin1String("locked.mdb")) && ::geteuid() == 0)
        QSKIP("Permissions do not apply to root; the symbolic link loop covers this path.");
    // QFAIL returns from the test at once, so reaching the handler is the only way to pass. An
    // exception of any other type is not caught here and also fails the test.
    try {
        JetFile::open(path);
        QFAIL("opened");
    } catch (const DataError& error) {
        QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        // Holds for every row: the text is a whole sentence ending in a full stop. The path must
        // be named as well, except in the rows that expect the file to be reported as damaged.
        QVERIFY2(error.message().endsWith(QLatin1Char('.')), qPrintable(error.message()));
        if (!message.contains(QStringLiteral("poškodený")))
            QVERIFY2(error.message().contains(path), qPrintable(error.message()));
    }
}

void TestJetReaderDamage::definitionChainLoop_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("table");
    // Needed to turn the number of the definition page into a byte offset: page 10 starts at 40960
    // in the Jet 4 file but at 20480 in the Jet 3 one.
    QTest::addColumn<int>("pageSize");
    // These tables' definitions continue on a second page.
    QTest::newRow("Jet 4") << JetTest::realFile(u"jackcess_test2V2000.mdb"_qs)
                           << QStringLiteral("MSP_PROJECTS") << 4096;
    QTest::newRow("Jet 3") << JetTest::realFile(u"jackcess_test2V1997.mdb"_qs)
                           << QStringLiteral("MSP_PROJECTS") << 2048;
}

void TestJetReaderDamage::definitionChainLoop()
{
    QFETCH(QString, source);
    QFETCH(QString, table);
    QFETCH(int, pageSize);
    std::uint32_t first = 0;
    {
        // The intact file is read only to learn where the definition starts. The inner block
        // closes the reader before the damaged copy is made.
        JetFileReader reader(source);
        first = reader.anyTable(table)->definition().definitionPage;
    }
    QByteArray bytes = JetTest::readFile(source);
    const qsizetype start = static_cast<qsizetype>(first) * pageSize;
    // The four bytes at offset 4 of a definition page name the page it continues on, and zero ends
    // the chain. If this were zero the table would have a single-page definition and the test
    // would no longer cover a chain.
    QVERIFY(getU32(bytes, start + 4) != 0);
    putU32(bytes, start + 4, first); // the first page continues with itself
    const QString path = m_dir.filePath(QStringLiteral("chain-loop.mdb"));
    JetTest::writeFile(path, bytes);

    // Opening must still succeed, because the damage concerns one table's definition. The loop is
    // met only when that table is asked for, so this line stays outside the try block.
    const std::unique_ptr<JetFile> jet = JetFile::open(path);
    try {
        jet->table(table);
        QFAIL("a looping definition was read");
    } catch (const DataError& error) {
        QVERIFY2(error.message().contains(QStringLiteral("slučku")) && error.message().contains(table),
                 qPrintable(error.message()));
    }
}

void TestJetReaderDamage::catalogThatLostARow()
{
    const QString source = JetTest::realFile(u"ucanaccess_pivot.mdb"_qs);
    std::uint32_t locator = 0;
    {
        JetFileReader reader(source);
        JetTableReader* catalog = reader.anyTable(QStringLiteral("MSysObjects"));
        QVERIFY(catalog);
        // Both counts agree before the damage. Hiding one row then leaves the read count exactly
        // one below the stored count, which is the difference the reader has to notice.
        QCOMPARE(catalog->rowCount(), catalog->storedRowCount());
        locator = catalog->rowLocator(catalog->rowCount() - 1);
    }
    QByteArray bytes = JetTest::readFile(source);
    // Mark the last catalog row as deleted behind the catalog's back.
    const qsizetype slot =
        static_cast<qsizetype>(locator >> 8) * 4096 + 12 + 2 + 2 * static_cast<qsizetype>(locator & 0xFF);
    // The row entries are two bytes each and begin 14 bytes into the page, so the entry of row 3
    // is at 12 + 2 + 6 = 20. The old entry is read first and the flag is or-ed in, which keeps the
    // row's offset and changes nothing but its status.
    const std::uint16_t offset =
        JetBytes::u16(reinterpret_cast<const std::uint8_t*>(bytes.constData()) + slot);
    putU16(bytes, slot, offset | JetDataPage::SkippedRowFlag);
    const QString path = m_dir.filePath(QStringLiteral("catalog-row.mdb"));
    JetTest::writeFile(path, bytes);
    try {
        // Unlike a damaged user table, an incomplete catalog has to stop the opening itself. A
        // lost catalog row could mean a whole table missing from the list, with nothing left to
        // point it out later.
        JetFile::open(path);
        QFAIL("a catalog with a missing row was accepted");
    } catch (const DataError& error) {
        QVERIFY2(error.message().contains(QStringLiteral("katalóg")), qPrintable(error.message()));
    }
}

void TestJetReaderDamage::usageMapOfUnknownKind()
{
    JETTEST_REAL_FILE(source, "kbfakt_Northwind.mdb");
    std::uint32_t map = 0;
    {
        JetFileReader reader(source);
        map = reader.anyTable(QStringLiteral("Orders"))->definition().usageMap;
    }
    QByteArray bytes = JetTest::readFile(source);
    // The first byte of the map's row says what kind of map it is; the next test relies on 0
    // meaning an inline map. Only this byte changes, so the row can still be found and it is the
    // kind that is refused.
    bytes[rowOffset(map, bytes)] = 0x07;
    const QString path = m_dir.filePath(QStringLiteral("map-kind.mdb"));
    JetTest::writeFile(path, bytes);

    // Neither opening the file nor fetching the table may fail here. The map is needed only when
    // the rows are counted, and that is where the error must appear.
    const std::unique_ptr<JetFile> jet = JetFile::open(path);
    JetTable* orders = jet->table(QStringLiteral("Orders"));
    QVERIFY(orders);
    QVERIFY_THROWS_EXCEPTION(DataError, orders->rowCount());
    // Counts a second time to get at the text of the exception, which the macro above does not
    // hand out. It must name both the problem and the table.
    try {
        orders->rowCount();
    } catch (const DataError& error) {
        QVERIFY2(error.message().contains(QStringLiteral("neznámy typ")) &&
                     error.message().contains(QLatin1String("Orders")),
                 qPrintable(error.message()));
    }
    // The other tables do not depend on that map.
    QCOMPARE(jet->table(QStringLiteral("Customers"))->rowCount(), std::size_t(91));
}

void TestJetReaderDamage::usageMapPointingOutsideTheFile()
{
    JETTEST_REAL_FILE(source, "kbfakt_Northwind.mdb");
    std::uint32_t map = 0;
    {
        JetFileReader reader(source);
        map = reader.anyTable(QStringLiteral("Customers"))->definition().usageMap;
    }
    QByteArray bytes = JetTest::readFile(source);
    const qsizetype row = rowOffset(map, bytes);
    QCOMPARE(static_cast<int>(bytes[row]), 0); // an inline map: its start page follows
    // The start page follows the kind byte and is far beyond the end of the file. Multiplied by a
    // page size of 4096 it also exceeds 32 bits, so a reader that computed the offset in a
    // narrower type could wrap around to a place inside the file.
    putU32(bytes, row + 1, 0x7FFFFFF0);
    const QString path = m_dir.filePath(QStringLiteral("map-outside.mdb"));
    JetTest::writeFile(path, bytes);

    const std::unique_ptr<JetFile> jet = JetFile::open(path);
    JetTable* customers = jet->table(QStringLiteral("Customers"));
    // Pages outside the file are left out without an exception, so no rows remain. The stored
    // count comes from elsewhere and still says 91; the gap between the two numbers is what makes
    // the loss visible.
    QCOMPARE(customers->rowCount(), std::size_t(0));
    QCOMPARE(customers->storedRowCount(), std::size_t(91));
}

void TestJetReaderDamage::longValueChainLoop()
{
    JETTEST_REAL_FILE(source, "kbfakt_Northwind.mdb");
    QByteArray bytes = JetTest::readFile(source);
    int photo = -1;
    int lastName = -1;
    qsizetype header = 0;
    {
        JetFileReader reader(source);
        JetTableReader* employees = reader.anyTable(QStringLiteral("Employees"));
        photo = employees->columnIndex(QStringLiteral("Photo"));
        lastName = employees->columnIndex(QStringLiteral("LastName"));
        // The reader gives the row's locator and the cracker the place of the column within the
        // row. Both are worked out on the undamaged bytes, so the test knows exactly which bytes
        // to change.
        const std::uint32_t locator = employees->rowLocator(0);
        const JetDataPage::RowBounds bounds = rowIn(bytes, locator >> 8, static_cast<int>(locator & 0xFF));
        JetRowCracker cracker(JetFormat::jet4Format(), employees->definition());
        const auto* page = reinterpret_cast<const std::uint8_t*>(bytes.constData()) + (locator >> 8) * 4096;
        QVERIFY(cracker.open(page + bounds.start, bounds.end - bounds.start));
        JetValueSpan span;
        QVERIFY(cracker.span(photo, span) && !span.null);
        // Adds up three levels: the start of the page in the file, of the row in the page, and of
        // the value in the row. For page 20, a row at 3000 and a value at 50 this gives 81920 +
        // 3000 + 50 = 84970.
        header = static_cast<qsizetype>(locator >> 8) * 4096 + bounds.start + span.start;
    }
    QCOMPARE(static_cast<std::uint8_t>(bytes[header + 3]), std::uint8_t(0x00)); // stored as a chain
    // After the length and kind come four bytes with the locator of the first part. A chained part
    // starts with the locator of the next one, so writing firstPart at its own beginning makes it
    // its own successor.
    const std::uint32_t firstPart = getU32(bytes, header + 4);
    // The first part of the chain continues with itself.
    putU32(bytes, rowOffset(firstPart, bytes), firstPart);
    const QString path = m_dir.filePath(QStringLiteral("long-value-loop.mdb"));
    JetTest::writeFile(path, bytes);

    const std::unique_ptr<JetFile> jet = JetFile::open(path);
    JetTable* employees = jet->table(QStringLiteral("Employees"));
    // The row itself is intact, so its ordinary columns must still be readable. Only asking for
    // the looping column may fail.
    QCOMPARE(employees->value(0, lastName), Value(QStringLiteral("Davolio")));
    try {
        employees->value(0, photo);
        QFAIL("a looping long value was read");
    } catch (const DataError& error) {
        QVERIFY2(error.message().contains(QStringLiteral("slučku")) &&
                     error.message().contains(QLatin1String("Photo")),
                 qPrintable(error.message()));
    }
}

void TestJetReaderDamage::longValueShorterThanItsHeader()
{
    JETTEST_REAL_FILE(source, "kbfakt_Northwind.mdb");
    QByteArray bytes = JetTest::readFile(source);
    int notes = -1;
    qsizetype header = 0;
    {
        JetFileReader reader(source);
        JetTableReader* employees = reader.anyTable(QStringLiteral("Employees"));
        notes = employees->columnIndex(QStringLiteral("Notes"));
        const std::uint32_t locator = employees->rowLocator(1);
        const JetDataPage::RowBounds bounds = rowIn(bytes, locator >> 8, static_cast<int>(locator & 0xFF));
        JetRowCracker cracker(JetFormat::jet4Format(), employees->definition());
        const auto* page = reinterpret_cast<const std::uint8_t*>(bytes.constData()) + (locator >> 8) * 4096;
        QVERIFY(cracker.open(page + bounds.start, bounds.end - bounds.start));
        JetValueSpan span;
        QVERIFY(cracker.span(notes, span) && !span.null);
        header = static_cast<qsizetype>(locator >> 8) * 4096 + bounds.start + span.start;
    }
    const std::uint8_t kind = static_cast<std::uint8_t>(bytes[header + 3]);
    // Both kinds keep the data elsewhere and leave just a header in the row. The test needs that,
    // because the claimed length is to be compared with data stored in another place.
    QVERIFY(kind == 0x40 || kind == 0x00); // stored outside the row
    // The low three bytes hold the length and the top byte the kind, which must survive. A header
    // word of 0x400001F4 (500 bytes) becomes 0x40FFFFF0 and claims 16777200 bytes.
    putU32(bytes, header, (getU32(bytes, header) & 0xFF000000u) | 0x00FFFFF0u);
    const QString path = m_dir.filePath(QStringLiteral("long-value-length.mdb"));
    JetTest::writeFile(path, bytes);

    const std::unique_ptr<JetFile> jet = JetFile::open(path);
    JetTable* employees = jet->table(QStringLiteral("Employees"));
    // The error is limited to the one value whose length lies. The same column in row 0 has its
    // own header and must still give text.
    QVERIFY_THROWS_EXCEPTION(DataError, employees->value(1, notes));
    QVERIFY(std::holds_alternative<QString>(employees->value(0, notes)));
}

void TestJetReaderDamage::damagedRowIsLeftOutAndCounted_data()
{
    // These strings are compared literally in the test below. Any value other than the first two
    // ends up in its final branch, so a new kind of damage needs a branch of its own there.
    QTest::addColumn<QString>("damage");
    // The first reading of the table is its scan, which counts the rows in the same pass, or
    // its count before it.
    QTest::addColumn<bool>("scanFirst");
    for (const bool scanFirst : {false, true}) {
        const QString first =
            scanFirst ? QStringLiteral(", scanned first") : QStringLiteral(", counted first");
        QTest::newRow(qPrintable(QStringLiteral("more variable columns than the row holds") + first))
            << QStringLiteral("variable count") << scanFirst;
        QTest::newRow(qPrintable(QStringLiteral("a variable column ending before it starts") + first))
            << QStringLiteral("falling offset") << scanFirst;
        QTest::newRow(qPrintable(QStringLiteral("the last variable column ending past the row") + first))
            << QStringLiteral("offset past the row") << scanFirst;
    }
}

void TestJetReaderDamage::damagedRowIsLeftOutAndCounted()
{
    QFETCH(QString, damage);
    QFETCH(bool, scanFirst);
    JETTEST_REAL_FILE(source, "kbfakt_Northwind.mdb");
    QByteArray bytes = JetTest::readFile(source);
    std::vector<std::vector<Value>> original;
    std::uint32_t locator = 0;
    {
        JetFileReader reader(source);
        JetTableReader* orders = reader.anyTable(QStringLiteral("Orders"));
        // The rows of the intact file serve as the reference. Row 5 is the one that gets damaged,
        // and it is later taken out of this list to form the expected result.
        original = JetTest::readAll(*orders);
        locator = orders->rowLocator(5);
    }
    const JetDataPage::RowBounds bounds = rowIn(bytes, locator >> 8, static_cast<int>(locator & 0xFF));
    const qsizetype rowStart = static_cast<qsizetype>(locator >> 8) * 4096 + bounds.start;
    const int rowSize = bounds.end - bounds.start;
    // A row begins with its column count in two bytes. The null mask has one bit per column,
    // rounded up to whole bytes: 14 columns need (14 + 7) / 8 = 2 bytes.
    const int columnCount =
        JetBytes::u16(reinterpret_cast<const std::uint8_t*>(bytes.constData()) + rowStart);
    const qsizetype maskSize = (columnCount + 7) / 8;
    // From the end of the row: the null mask, the variable-column count, then the offsets of
    // the variable columns (the i-th two bytes before the count, and one more at their end).
    const qsizetype countAt = rowStart + rowSize - maskSize - 2;
    const int variableCount =
        JetBytes::u16(reinterpret_cast<const std::uint8_t*>(bytes.constData()) + countAt);
    // The falling-offset case uses the entries 1 and 2. With fewer than two variable columns entry
    // 2 would not be an offset at all, and the write would hit other data of the row.
    QVERIFY(variableCount >= 2);
    // The entries run backwards from the count. With the count at 100, entry 0 is at 98 and entry
    // 1 at 96; entry variableCount is the extra one that marks the end of the last column.
    const auto offsetAt = [&](int i) { return countAt - 2 * (i + 1); };
    if (damage == u"variable count") {
        // 65535 columns would need an offset table of over 128 KiB, far more than a page, so the
        // row cannot be valid whatever its other bytes say.
        putU16(bytes, countAt, 0xFFFF);
    } else if (damage == u"falling offset") {
        // Entry 1 is where variable column 1 starts and entry 2 is where it ends. If it starts at
        // 40 the end is set to 39, which would give a length of -1.
        const int second =
            JetBytes::u16(reinterpret_cast<const std::uint8_t*>(bytes.constData()) + offsetAt(1));
        putU16(bytes, offsetAt(2), static_cast<std::uint16_t>(second - 1));
    } else {
        // The smallest possible overrun: the last column ends one byte behind the row. An
        // off-by-one in the reader's bounds check would show here.
        putU16(bytes, offsetAt(variableCount), static_cast<std::uint16_t>(rowSize + 1));
    }
    const QString path = m_dir.filePath(QStringLiteral("damaged-row.mdb"));
    JetTest::writeFile(path, bytes);

    JetFileReader reader(path);
    JetTableReader* orders = reader.anyTable(QStringLiteral("Orders"));
    // The table's own count is not touched by damage inside a row, so it still includes the bad
    // one. The expected list loses that row only after this comparison.
    QCOMPARE(orders->storedRowCount(), original.size());
    original.erase(original.begin() + 5);
    if (scanFirst)
        QVERIFY(JetTest::readAll(*orders) == original);
    // Whichever reading came first, the count, the check and a further scan must agree: one row
    // left out, one reported, and the others unchanged and in their old order.
    QCOMPARE(orders->rowCount(), original.size());
    QCOMPARE(orders->check().damagedRows, 1);
    QVERIFY(orders->check().damaged());
    QVERIFY(JetTest::readAll(*orders) == original);
}

void TestJetReaderDamage::truncatedCopies_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<double>("fraction");
    // Bytes added after the cut has been rounded down to a whole page. A positive number leaves
    // part of a page at the end, a negative one takes bytes off the last whole page.
    QTest::addColumn<int>("extra");
    const QString jet4 = JetTest::realFile(u"jackcess_testV2000.mdb"_qs);
    const QString jet3 = JetTest::realFile(u"jackcess_test2V1997.mdb"_qs);
    QTest::newRow("Jet 4, 10 %") << jet4 << 0.10 << 0;
    QTest::newRow("Jet 4, half, on a page boundary") << jet4 << 0.5 << 0;
    QTest::newRow("Jet 4, half, inside a page") << jet4 << 0.5 << 1234;
    QTest::newRow("Jet 4, one page short") << jet4 << 1.0 << -4096;
    // Many tables, queries and long values, where the licence allows it to be at hand.
    if (const QString northwind = JetTest::realFile(u"kbfakt_Northwind.mdb"_qs); !northwind.isEmpty()) {
        QTest::newRow("Northwind, 10 %") << northwind << 0.10 << 0;
        QTest::newRow("Northwind, half, inside a page") << northwind << 0.5 << 1234;
        QTest::newRow("Northwind, 90 %") << northwind << 0.9 << 77;
    }
    QTest::newRow("Jet 3, half") << jet3 << 0.5 << 0;
    QTest::newRow("Jet 3, one byte short") << jet3 << 1.0 << -1;
}

void TestJetReaderDamage::truncatedCopies()
{
    QFETCH(QString, source);
    QFETCH(double, fraction);
    QFETCH(int, extra);
    const QByteArray bytes = JetTest::readFile(source);
    const int pageSize = bytes[0x14] == 0 ? 2048 : 4096;
    // For a Jet 4 file of 100 pages, one half and 1234 extra give 204800 + 1234 = 206034, which
    // ends inside page 50. The full size with -4096 extra gives 405504, exactly 99 pages.
    const qsizetype cut = static_cast<qsizetype>(bytes.size() * fraction) / pageSize * pageSize + extra;
    const QString path = m_dir.filePath(QStringLiteral("truncated.mdb"));
    JetTest::writeFile(path, bytes.left(cut));

    const ReadOutcome outcome = readEverything(path, true);
    if (outcome.error) {
        QVERIFY2(outcome.message.startsWith(QStringLiteral("Súbor databázy")), qPrintable(outcome.message));
        return;
    }
    // Either the loss is shown, or everything is as in the whole file: never a silently
    // incomplete result.
    if (!outcome.damaged.isEmpty())
        return;
    // Reached only if neither an error nor a damaged table was reported. The cut may then have
    // removed only pages that hold nothing the reader needs, so every value must equal that of the
    // whole file.
    const ReadOutcome whole = readEverything(source, true);
    QVERIFY(whole.values == outcome.values);
}

void TestJetReaderDamage::corruptionSweep_data()
{
    QTest::addColumn<QString>("source");
    // The kind of damage is chosen by the number of the mutation modulo 6, so 150 mutations apply
    // each of the six kinds 25 times.
    QTest::addColumn<int>("mutations");
    QTest::newRow("Jet 3 with memos") << JetTest::realFile(u"jackcess_test2V1997.mdb"_qs) << 150;
    QTest::newRow("Jet 4, indexes and long values")
        << JetTest::realFile(u"jackcess_test2V2000.mdb"_qs) << 150;
    QTest::newRow("Jet 4, a stale count") << JetTest::realFile(u"jackcess_testV2000.mdb"_qs) << 150;
    // Where the licence allows them to be at hand: more rows, pages and queries.
    if (const QString northwind = JetTest::realFile(u"kbfakt_Northwind.mdb"_qs); !northwind.isEmpty())
        QTest::newRow("Jet 4 with memos, OLE and queries") << northwind << 150;
    if (const QString kbfakt = JetTest::realFile(u"kbfakt_kbfakt05.mdb"_qs); !kbfakt.isEmpty())
        QTest::newRow("Jet 4, 880 rows") << kbfakt << 150;
}

void TestJetReaderDamage::corruptionSweep()
{
    QFETCH(QString, source);
    QFETCH(int, mutations);
    const QByteArray original = JetTest::readFile(source);
    const int pageSize = original[0x14] == 0 ? 2048 : 4096;
    // Mutate the pages a reader follows: header, data, table definitions, usage bitmaps, index
    // nodes and leaves (the witnesses of the row counts).
    std::vector<int> targets;
    for (int page = 0; page < static_cast<int>(original.size() / pageSize); ++page) {
        const char type = original[static_cast<qsizetype>(page) * pageSize];
        // Bytes from 0x80 up are negative where char is signed and greater than 5 where it is not;
        // either way they fail this test. Blank pages, whose first byte is 0, are included.
        if (type >= 0x00 && type <= 0x05)
            targets.push_back(page);
    }
    // The comparison below needs a sound baseline. If the unchanged file already showed an error
    // or a loss, fewer rows in a mutant would prove nothing.
    const ReadOutcome whole = readEverything(source);
    QVERIFY(!whole.error && whole.damaged.isEmpty());
    const QString path = m_dir.filePath(QStringLiteral("mutant.mdb"));
    // With a fixed seed the same mutations come up in every run, so the mutation number in a
    // failure report leads back to the same damage. Adding or removing a random call in the loop
    // changes all the mutations after it.
    QRandomGenerator random(20240601);
    int errors = 0;
    int lossShown = 0;
    int clean = 0;
    QStringList silent;
    for (int m = 0; m < mutations; ++m) {
        QByteArray bytes = original;
        const int page = targets[static_cast<std::size_t>(random.bounded(static_cast<int>(targets.size())))];
        const qsizetype base = static_cast<qsizetype>(page) * pageSize;
        switch (m % 6) {
        case 0: // a few random bytes
            // The upper bound is exclusive, so between 1 and 8 bytes are written. The same
            // position may be drawn twice.
            for (int i = random.bounded(1, 9); i > 0; --i)
                bytes[base + random.bounded(pageSize)] = static_cast<char>(random.bounded(256));
            break;
        case 1: // a zeroed page
            // Replaces the page by the same number of bytes. A different length would shift all
            // the pages behind it.
            bytes.replace(base, pageSize, QByteArray(pageSize, '\0'));
            break;
        case 2: { // a page pointer to itself, past the end, or to a row of itself
            const std::uint32_t choices[] = {static_cast<std::uint32_t>(page), 0x00FFFFFFu,
                                             static_cast<std::uint32_t>(page) << 8, 0};
            // The position is a multiple of four within the page, at most 4092 for 4 KiB pages, so
            // the write never runs into the next page. The choice of 0 covers a pointer that leads
            // nowhere.
            putU32(bytes, base + random.bounded(pageSize / 4) * 4, choices[random.bounded(4)]);
            break;
        }
        case 3: // truncation
            // Ignores the page that was picked. The first page always remains and, as the upper
            // bound is exclusive, at least one byte is always lost.
            bytes.truncate(random.bounded(pageSize, static_cast<int>(bytes.size())));
            break;
        case 4: // a row offset entry of a data page that lies
            // Entries 1 to 39 are hit, that is offsets 14 to 90 in a 4 KiB page and 10 to 86 in a
            // 2 KiB one. The page may be of another type; the write is then simply damage of a
            // different sort.
            putU16(bytes, base + (pageSize == 2048 ? 8 : 12) + 2 * random.bounded(1, 40),
                   static_cast<std::uint16_t>(random.bounded(65536)));
            break;
        default: // counts of a table definition that lie
            // The first count can take any 32-bit value, the second 0 to 299. Huge numbers matter
            // here, as a reader that reserved memory or looped by them unchecked would fail or
            // hang.
            putU32(bytes, base + (pageSize == 2048 ? 12 : 16), random.generate());
            putU16(bytes, base + (pageSize == 2048 ? 25 : 45),
                   static_cast<std::uint16_t>(random.bounded(300)));
            break;
        }
        JetTest::writeFile(path, bytes);
        const ReadOutcome outcome = readEverything(path);
        if (outcome.error) {
            ++errors;
            continue;
        }
        if (!outcome.damaged.isEmpty())
            ++lossShown;
        else
            ++clean;
        // A table the check passed has every row it had.
        for (auto it = whole.rowsRead.cbegin(); it != whole.rowsRead.cend(); ++it) {
            // A table that is absent from the outcome yields 0 from value(), so one that vanished
            // from the catalog without an error is caught too. Only fewer rows count as a silent
            // loss; more rows than before are let through.
            if (!outcome.damaged.contains(it.key()) && outcome.rowsRead.value(it.key()) < it.value())
                silent << QStringLiteral("mutation %1 (kind %2, page %3): %4 has %5 of %6 rows")
                              .arg(m)
                              .arg(m % 6)
                              .arg(page)
                              .arg(it.key())
                              .arg(outcome.rowsRead.value(it.key()))
                              .arg(it.value());
        }
    }
    qInfo("%d mutations: %d clear errors, %d with the loss visible, %d read without a loss", mutations,
          errors, lossShown, clean);
    QCOMPARE(errors + lossShown + clean, mutations);
    // If no mutation at all led to an error, the damage would not be reaching the structures the
    // reader follows and the sweep would prove little.
    QVERIFY(errors > 0);
    QVERIFY2(silent.isEmpty(), qPrintable(silent.join(QLatin1Char('\n'))));
    // The damage was done to copies in memory and written to another path, so the source must
    // still be as it was.
    QCOMPARE(JetTest::readFile(source), original);
}

void TestJetReaderDamage::readOnlyFileAndFolder()
{
    const QString folder = m_dir.filePath(QStringLiteral("readonly"));
    QVERIFY(QDir().mkpath(folder));
    const QString source = JetTest::realFile(u"jackcess_testUnicodeCompV2003.mdb"_qs);
    const QString path = JetTest::scratchCopy(source, folder, QStringLiteral("Kontrolnik.mdb"));
    QVERIFY(!path.isEmpty());
    // A modification time in the past, so that any write would show.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Done before the permissions are taken away. The reference values for content and time are
    // read after all this preparation, so whatever differs later was caused by the reading.
    QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addDays(-3), QFileDevice::FileModificationTime));
    file.close();
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // Without write permission on the folder no file can be created beside the database. Root is
    // not held back by this, but the comparisons of content, time and folder listing below would
    // still reveal a write.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QByteArray before = JetTest::readFile(path);
    const QDateTime modified = QFileInfo(path).lastModified();

    const ReadOutcome outcome = readEverything(path);
    QVERIFY2(!outcome.error, qPrintable(outcome.message));
    QVERIFY(outcome.damaged.isEmpty());
    QVERIFY(outcome.rows > 0);

    QCOMPARE(JetTest::readFile(path), before);
    QCOMPARE(QFileInfo(path).lastModified(), modified);
    // Hidden entries are listed too, so a lock or temporary file whose name starts with a dot
    // would also show.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("Kontrolnik.mdb")});
    // Write access is given back so that the temporary folder can delete this one and the file in
    // it.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void TestJetReaderDamage::fileLockedByAnotherProcess()
{
    const QString source = JetTest::realFile(u"jackcess_testUnicodeCompV2003.mdb"_qs);
    const QString path = JetTest::scratchCopy(source, m_dir.path(), QStringLiteral("held.mdb"));
    QProcess holder;
    // flock runs the shell only once it holds the lock, so the word on its output proves that the
    // file is locked. The sleep keeps the lock in place while the file is read.
    holder.start(QStringLiteral("flock"),
                 {QStringLiteral("--exclusive"), path, QStringLiteral("sh"), QStringLiteral("-c"),
                  QStringLiteral("echo locked; exec sleep 60")});
    QVERIFY2(holder.waitForStarted(5000), "flock (util-linux) is needed");
    QVERIFY(holder.waitForReadyRead(5000));
    QCOMPARE(holder.readAllStandardOutput().trimmed(), QByteArray("locked"));

    // Such a lock is advisory: the system does not stop plain reads. The reading would get stuck
    // or fail only if the reader asked for a conflicting lock of its own, which it must not do.
    const ReadOutcome outcome = readEverything(path);
    holder.kill();
    holder.waitForFinished(5000);
    QVERIFY2(!outcome.error, qPrintable(outcome.message));
    QVERIFY(outcome.damaged.isEmpty());
    QVERIFY(outcome.rows > 0);
}

void TestJetReaderDamage::fileTruncatedWhileOpen()
{
    const QString source = JetTest::realFile(u"jackcess_test2V2000.mdb"_qs);
    const QString path = JetTest::scratchCopy(source, m_dir.path(), QStringLiteral("shrinking.mdb"));
    JetFileReader jet(path);
    JetTableReader* table = jet.anyTable(QStringLiteral("MSP_PROJECTS"));
    QVERIFY(table);
    // The rows are counted while the file is still whole. The file is then cut to end right where
    // the page of row 0 begins, so the following scan misses its very first data page.
    QVERIFY(table->rowCount() > 0);
    // Another program cuts the file short, before the table's first data page, while we have it
    // open and its rows counted.
    QVERIFY(QFile::resize(path, static_cast<qint64>(table->rowLocator(0) >> 8) * 4096));
    try {
        JetTest::readAll(*table);
        QFAIL("read past the new end of the file");
    } catch (const DataError& error) {
        // The text must say that the file became shorter, not just that it is damaged. Access
        // through a memory mapping would end in SIGBUS here instead of an exception, so the reads
        // must be able to report a missing page.
        QVERIFY2(error.message().contains(QStringLiteral("skrátil")), qPrintable(error.message()));
    }
}

// Runs with a QCoreApplication, so no display is needed. The class is declared in a source file,
// not a header, and therefore the generated moc code has to be included after it.
QTEST_GUILESS_MAIN(TestJetReaderDamage)
#include "TestJetReaderDamage.moc"
