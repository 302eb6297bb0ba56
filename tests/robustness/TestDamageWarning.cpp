// Rows that a damaged file lost without any read failing: the database layer finds them from what
// the pages show, and the program tells the user at start-up and when the data browser opens,
// before it shows what could be read. A stored row count that Access left behind is no damage: such
// a file opens without a word.

#include "RobustTestSupport.h"

#include "Aplikace.h"
#include "Chranene.h"
#include "DataError.h"
#include "DataSet.h"
#include "Database.h"
#include "JetFileReader.h"
#include "JetTableReader.h"
#include "PocitadloPrehledu.h"
#include "THlavni.h"
#include "TZobrazeniDat.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int DemoRows = 90;
constexpr int PageSize = 4096;
constexpr int DefinitionRowCount = 16;
constexpr int PageOwner = 4;
constexpr int PageRowCount = 12;

enum class Harm {
    None,
    ZeroedDataPage,
    DataPageOfAnotherOwner,
    TruncatedBeforeLastDataPage,
    BrokenRow,
    StoredCountTooHigh,
    StoredCountTooLow,
    ZeroedSettingsPage,
    UsageMapListsItsHolder,
    PageLeftOutOfTheMap,
    PageCountsFewerRows,
    PageLeftOutStaleCountTooLow,
};

/// What a harm should do to the check of the table it hits.
struct Expected
{
    QString table = QStringLiteral("TerminyMereni");
    qint64 stored = DemoRows;
    qint64 read = DemoRows;
    qint64 damagedRows = 0;
    qint64 lostPages = 0;
    bool pagesMissing = false;
    bool damaged = true;
};

qsizetype at(std::uint32_t page, int offset)
{
    return static_cast<qsizetype>(page) * PageSize + offset;
}

int rowsOnPage(const QByteArray& bytes, std::uint32_t page)
{
    return u16At(bytes, at(page, PageRowCount));
}

QString texts(const BoxRecorder& recorder)
{
    QStringList shown;
    for (const ShownBox& box : recorder.boxes)
        shown << box.text;
    return shown.join(u'\n');
}

/// Clears the page's bit in the inline usage map of TerminyMereni: the page is in use, names the
/// table as its owner, and the map no longer lists it.
bool leaveOutOfTheMap(QByteArray& bytes, std::uint32_t map, std::uint32_t page)
{
    int start = 0;
    int end = 0;
    if (!rowSpan(bytes, map >> 8, static_cast<int>(map & 0xFF), start, end) ||
        bytes[at(map >> 8, start)] != 0)
        return false;
    const std::uint32_t first = u32At(bytes, at(map >> 8, start + 1));
    const qsizetype byte = at(map >> 8, start + 5) + (page - first) / 8;
    const char bit = static_cast<char>(1 << ((page - first) % 8));
    if (page < first || byte >= at(map >> 8, end) || !(bytes[byte] & bit))
        return false;
    bytes[byte] = static_cast<char>(bytes[byte] & ~bit);
    return true;
}

QString records(qint64 count)
{
    return QString::number(count) + (count == 1   ? QStringLiteral(" záznam")
                                     : count <= 4 ? QStringLiteral(" záznamy")
                                                  : QStringLiteral(" záznamov"));
}

QString lostRowsWarning(const QString& table, qint64 stored, qint64 read)
{
    return QStringLiteral("Súbor databázy je poškodený: z tabuľky „%1“ sa nepodarilo prečítať %2. Počet "
                          "záznamov podľa tabuľky: %3, prečítaných: %4. Zobrazené údaje nie sú úplné.")
        .arg(table, records(stored - read))
        .arg(stored)
        .arg(read);
}

} // namespace

Q_DECLARE_METATYPE(Harm)
Q_DECLARE_METATYPE(TableCheck)

class TestDamageWarning : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void warningText_data();
    void warningText();
    void tableCheck_data();
    void tableCheck();
    void staleCountIsNoDamage_data();
    void staleCountIsNoDamage();
    void lostPageOfAStaleFileWarns_data();
    void lostPageOfAStaleFileWarns();
    void realFilesAreNotDamaged();
    void startupWarnsBeforeTheOverview();
    void bothTablesInOneWarning();
    void unreadableTableIsLeftToTheErrorReport();
    void browserWarnsWhenItOpens();

private:
    /// The demo database with one harm done, and what the harm should do to the counts.
    QByteArray harmed(Harm harm, Expected& expected) const;
    QString writeProgramFolder(const QString& name, const QByteArray& bytes) const;

    QTemporaryDir m_dir;
    QByteArray m_original;
    FileLayout m_layout;
};

void TestDamageWarning::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Slovak, QLocale::Slovakia));
    QCoreApplication::setApplicationName(QStringLiteral("Omnira - kontrolník"));
    QVERIFY(m_dir.isValid());
    const QString demo = m_dir.filePath(QStringLiteral("demo.mdb"));
    const QString error = writeDemo(demo, DemoRows, 11);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    m_original = readWholeFile(demo);
    m_layout = FileLayout::of(demo);
    QCOMPARE(m_layout.pageSize, PageSize);
    QVERIFY(m_layout.dataPages.size() >= 3);
    QVERIFY(!m_layout.settingsPages.empty());
}

QByteArray TestDamageWarning::harmed(Harm harm, Expected& expected) const
{
    QByteArray bytes = m_original;
    const std::uint32_t middle = m_layout.dataPages[m_layout.dataPages.size() / 2];
    const std::uint32_t last = m_layout.dataPages.back();
    switch (harm) {
    case Harm::None:
        expected.damaged = false;
        break;
    case Harm::ZeroedDataPage:
        expected.read -= rowsOnPage(bytes, middle);
        expected.lostPages = 1;
        bytes.replace(at(middle, 0), PageSize, QByteArray(PageSize, '\0'));
        break;
    case Harm::DataPageOfAnotherOwner:
        expected.read -= rowsOnPage(bytes, middle);
        expected.lostPages = 1;
        putU32(bytes, at(middle, PageOwner), m_layout.settingsPages.front());
        break;
    case Harm::TruncatedBeforeLastDataPage:
        // Nothing the program reads lies after the last data page in mdbgen's files but the
        // long values, which the check does not need.
        for (const std::uint32_t page : m_layout.dataPages)
            if (page >= last)
                expected.read -= rowsOnPage(bytes, page);
        expected.pagesMissing = true;
        bytes.truncate(at(last, 0));
        break;
    case Harm::BrokenRow: {
        int start = 0;
        int end = 0;
        if (!rowSpan(bytes, middle, 1, start, end))
            return {};
        // A row claiming more columns than the table has.
        putU16(bytes, at(middle, start), 0xFFFF);
        expected.read -= 1;
        expected.damagedRows = 1;
        break;
    }
    case Harm::StoredCountTooHigh:
        putU32(bytes, at(m_layout.appliancesDefinition, DefinitionRowCount), DemoRows + 25);
        expected.stored = DemoRows + 25;
        expected.damaged = false;
        break;
    case Harm::StoredCountTooLow:
        putU32(bytes, at(m_layout.appliancesDefinition, DefinitionRowCount), DemoRows - 1);
        expected.stored = DemoRows - 1;
        expected.damaged = false;
        break;
    case Harm::ZeroedSettingsPage: {
        const std::uint32_t page = m_layout.settingsPages.front();
        expected.table = QStringLiteral("IniTable");
        expected.stored = 0;
        for (const std::uint32_t p : m_layout.settingsPages)
            expected.stored += rowsOnPage(bytes, p);
        expected.read = expected.stored - rowsOnPage(bytes, page);
        expected.lostPages = 1;
        bytes.replace(at(page, 0), PageSize, QByteArray(PageSize, '\0'));
        break;
    }
    case Harm::UsageMapListsItsHolder: {
        // A map of the kind that lists bitmap pages, whose only bitmap page is the page holding
        // the map itself: not a bitmap, so the pages it should list are unknown.
        const std::uint32_t holder = m_layout.appliancesMap >> 8;
        int start = 0;
        int end = 0;
        if (!rowSpan(bytes, holder, static_cast<int>(m_layout.appliancesMap & 0xFF), start, end) ||
            end - start < 5)
            return {};
        bytes[at(holder, start)] = 1;
        for (int offset = start + 1; offset + 4 <= end; offset += 4)
            putU32(bytes, at(holder, offset), 0);
        putU32(bytes, at(holder, start + 1), holder);
        expected.read = 0;
        expected.pagesMissing = true;
        // Every data page is in use by the table and listed nowhere.
        expected.lostPages = static_cast<qint64>(m_layout.dataPages.size());
        break;
    }
    case Harm::PageLeftOutOfTheMap:
        // Found only because the stored count disagrees with the rows read, and then the page
        // itself says it is in use by the table.
        if (!leaveOutOfTheMap(bytes, m_layout.appliancesMap, middle))
            return {};
        expected.read -= rowsOnPage(bytes, middle);
        expected.lostPages = 1;
        break;
    case Harm::PageCountsFewerRows:
        // The last two rows of the page fall out of its offset table; their bytes stay in use.
        putU16(bytes, at(middle, PageRowCount), static_cast<std::uint16_t>(rowsOnPage(bytes, middle) - 2));
        expected.read -= 2;
        expected.lostPages = 1;
        break;
    case Harm::PageLeftOutStaleCountTooLow:
        if (!leaveOutOfTheMap(bytes, m_layout.appliancesMap, middle))
            return {};
        putU32(bytes, at(m_layout.appliancesDefinition, DefinitionRowCount), DemoRows - 3);
        expected.stored = DemoRows - 3;
        expected.read -= rowsOnPage(bytes, middle);
        expected.lostPages = 1;
        break;
    }
    return bytes;
}

QString TestDamageWarning::writeProgramFolder(const QString& name, const QByteArray& bytes) const
{
    const QString folder = m_dir.filePath(name) + QLatin1Char('/');
    if (!QDir().mkpath(folder) || !writeWholeFile(folder + QStringLiteral("Kontrolnik.mdb"), bytes))
        return {};
    return folder;
}

void TestDamageWarning::warningText_data()
{
    QTest::addColumn<TableCheck>("check");
    QTest::addColumn<QString>("expected");

    // stored, read, damaged rows, lost pages, pages missing, index entries
    const auto check = [](qint64 stored, qint64 read, qint64 damaged, qint64 lostPages, bool missing,
                          qint64 index) {
        TableCheck c;
        c.table = QStringLiteral("TerminyMereni");
        c.storedRows = stored;
        c.readRows = read;
        c.damagedRows = damaged;
        c.lostPages = lostPages;
        c.pagesMissing = missing;
        c.indexEntries = index;
        return c;
    };
    QTest::newRow("complete") << check(40, 40, 0, 0, false, -1) << QString();
    // Counts that Access left behind, as in real files: 41 stored of 39, 14 of 17.
    QTest::newRow("stale count above the rows") << check(41, 39, 0, 0, false, -1) << QString();
    QTest::newRow("stale count below the rows") << check(14, 17, 0, 0, false, -1) << QString();
    QTest::newRow("stale count, the index agrees") << check(41, 39, 0, 0, false, 39) << QString();
    QTest::newRow("index without NULL keys") << check(40, 40, 0, 0, false, 31) << QString();
    QTest::newRow("one row lost") << check(40, 39, 0, 1, false, -1)
                                  << lostRowsWarning(u"TerminyMereni"_qs, 40, 39);
    QTest::newRow("25 of 40 lost") << check(40, 15, 0, 2, false, -1)
                                   << lostRowsWarning(u"TerminyMereni"_qs, 40, 15);
    QTest::newRow("everything lost") << check(40, 0, 0, 0, true, -1)
                                     << lostRowsWarning(u"TerminyMereni"_qs, 40, 0);
    // The index counts the rows where the stored count is stale: it alone is the witness here.
    QTest::newRow("index has more entries than rows read")
        << check(14, 15, 0, 0, false, 17) << lostRowsWarning(u"TerminyMereni"_qs, 17, 15);
    QTest::newRow("lost page, stale count, the index counts")
        << check(41, 30, 0, 1, false, 39) << lostRowsWarning(u"TerminyMereni"_qs, 39, 30);
    // A broken row found counts even where the stored count happens to match what was read.
    QTest::newRow("damaged rows, counts agree")
        << check(40, 40, 2, 0, false, -1)
        << QStringLiteral(
               "Súbor databázy je poškodený: z tabuľky „TerminyMereni“ sa nepodarilo prečítať 2 "
               "záznamy. Počet záznamov podľa tabuľky: 40, prečítaných: 40. Zobrazené údaje nie sú "
               "úplné.");
    // Pages lost, and no count tells how many rows were on them.
    QTest::newRow("lost page, more read than recorded")
        << check(40, 41, 0, 1, false, -1)
        << QStringLiteral("Súbor databázy je poškodený: tabuľku „TerminyMereni“ sa nepodarilo prečítať "
                          "spoľahlivo. Počet záznamov podľa tabuľky: 40, prečítaných: 41. Zobrazené údaje "
                          "nemusia byť úplné ani správne.");
    QTest::newRow("pages missing, counts agree")
        << check(40, 40, 0, 0, true, -1)
        << QStringLiteral("Súbor databázy je poškodený: tabuľku „TerminyMereni“ sa nepodarilo prečítať "
                          "spoľahlivo. Počet záznamov podľa tabuľky: 40, prečítaných: 40. Zobrazené údaje "
                          "nemusia byť úplné ani správne.");
}

void TestDamageWarning::warningText()
{
    QFETCH(TableCheck, check);
    QFETCH(QString, expected);
    QCOMPARE(check.damaged(), !expected.isEmpty());
    QCOMPARE(check.message(), expected);
}

void TestDamageWarning::tableCheck_data()
{
    QTest::addColumn<Harm>("harm");
    QTest::newRow("undamaged") << Harm::None;
    QTest::newRow("zeroed data page") << Harm::ZeroedDataPage;
    QTest::newRow("data page of another owner") << Harm::DataPageOfAnotherOwner;
    QTest::newRow("truncated before the last data page") << Harm::TruncatedBeforeLastDataPage;
    QTest::newRow("row with too many columns") << Harm::BrokenRow;
    QTest::newRow("stored count too high") << Harm::StoredCountTooHigh;
    QTest::newRow("stored count too low") << Harm::StoredCountTooLow;
    QTest::newRow("zeroed page of the settings") << Harm::ZeroedSettingsPage;
    QTest::newRow("usage map lists its own page") << Harm::UsageMapListsItsHolder;
    QTest::newRow("page left out of the usage map") << Harm::PageLeftOutOfTheMap;
    QTest::newRow("page counts two rows fewer") << Harm::PageCountsFewerRows;
    QTest::newRow("page left out, stale count too low") << Harm::PageLeftOutStaleCountTooLow;
}

void TestDamageWarning::tableCheck()
{
    QFETCH(Harm, harm);
    Expected expected;
    const QByteArray bytes = harmed(harm, expected);
    QVERIFY(!bytes.isEmpty());
    const QString path = m_dir.filePath(QStringLiteral("check.mdb"));
    QVERIFY(writeWholeFile(path, bytes));
    const Fingerprint before = Fingerprint::of(path);

    Database database;
    database.open(path);
    const TableCheck check = database.checkTable(expected.table);
    QCOMPARE(check.table, expected.table);
    QCOMPARE(check.storedRows, expected.stored);
    QCOMPARE(check.readRows, expected.read);
    QCOMPARE(check.damagedRows, expected.damagedRows);
    QCOMPARE(check.lostPages, expected.lostPages);
    QCOMPARE(check.pagesMissing, expected.pagesMissing);
    QCOMPARE(check.indexEntries, qint64(-1)); // mdbgen writes no indexes
    QCOMPARE(check.damaged(), expected.damaged);
    QCOMPARE(check.message().isEmpty(), !expected.damaged);
    // The rows that could be read are what every query sees.
    DataSet dataSet;
    dataSet.setConnection(&database);
    dataSet.setCommandText(QStringLiteral("SELECT * FROM ") + expected.table);
    dataSet.open();
    QCOMPARE(dataSet.recordCount(), static_cast<int>(expected.read));
    dataSet.close();
    database.close();
    QCOMPARE(Fingerprint::of(path), before);
}

// mdbgen's files with the stored counts of both tables and of the catalog left behind, above and
// below the rows written, as Access leaves them: the program starts and browses without a word.
void TestDamageWarning::staleCountIsNoDamage_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::newRow("counts above the rows") << u"robust_stale_high"_qs;
    QTest::newRow("counts below the rows") << u"robust_stale_low"_qs;
}

void TestDamageWarning::staleCountIsNoDamage()
{
    QFETCH(QString, fixture);
    const QString folder =
        writeProgramFolder(fixture, readWholeFile(u"" KONTROLNIK_FIXTURE_DIR "/"_qs + fixture + u".mdb"_qs));
    QVERIFY(!folder.isEmpty());
    const QString path = folder + u"Kontrolnik.mdb"_qs;
    try {
        // The fixture is what it claims: every stored count disagrees with the rows.
        JetFileReader reader(path);
        for (const QString& table : {u"MSysObjects"_qs, u"TerminyMereni"_qs, u"IniTable"_qs}) {
            JetTableReader* stale = reader.anyTable(table);
            QVERIFY(stale);
            QVERIFY2(stale->storedRowCount() != stale->rowCount(), qPrintable(table));
        }
    } catch (const DataError& error) {
        QFAIL(qPrintable(error.message()));
    }

    THlavni hlavni(folder);
    {
        BoxRecorder recorder;
        hlavni.FormCreate();
        QVERIFY2(recorder.boxes.empty(), qPrintable(texts(recorder)));
    }
    QVERIFY(!hlavni.UkonceniPozadovane());
    QCOMPARE(hlavni.La_Spotreb_Celkem->text(), u"40"_qs);
    BoxRecorder recorder;
    {
        TZobrazeniDat okno(hlavni, &hlavni);
        QCOMPARE(okno.ADODataSet1->recordCount(), 40);
    }
    QVERIFY2(recorder.boxes.empty(), qPrintable(texts(recorder)));
    hlavni.ADOConnection1.close();
}

// The same files with a page of TerminyMereni lost: the stale count does not hide the loss.
void TestDamageWarning::lostPageOfAStaleFileWarns_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("zeroed"); // otherwise left out of the usage map
    for (const QString& fixture : {u"robust_stale_high"_qs, u"robust_stale_low"_qs}) {
        QTest::addRow("%s, zeroed page", qPrintable(fixture)) << fixture << true;
        QTest::addRow("%s, page left out of the map", qPrintable(fixture)) << fixture << false;
    }
}

void TestDamageWarning::lostPageOfAStaleFileWarns()
{
    QFETCH(QString, fixture);
    QFETCH(bool, zeroed);
    const QString source = u"" KONTROLNIK_FIXTURE_DIR "/"_qs + fixture + u".mdb"_qs;
    const FileLayout layout = FileLayout::of(source);
    QVERIFY(layout.dataPages.size() >= 3);
    QByteArray bytes = readWholeFile(source);
    const std::uint32_t page = layout.dataPages[1];
    const qint64 read = 40 - rowsOnPage(bytes, page);
    if (zeroed)
        bytes.replace(at(page, 0), PageSize, QByteArray(PageSize, '\0'));
    else
        QVERIFY(leaveOutOfTheMap(bytes, layout.appliancesMap, page));
    const QString folder = writeProgramFolder(fixture + u"-lost"_qs, bytes);
    QVERIFY(!folder.isEmpty());

    BoxRecorder recorder;
    THlavni hlavni(folder);
    hlavni.FormCreate();
    QVERIFY(!hlavni.UkonceniPozadovane());
    QCOMPARE(recorder.kinds(), (std::vector<BoxKind>{BoxKind::Damage}));
    QCOMPARE(recorder.boxes[0].text, lostRowsWarning(u"TerminyMereni"_qs, layout.storedAppliances, read) +
                                         u"\n\n"_qs + PocitadloPrehledu::PoznamkaKPoskodeniu());
    QCOMPARE(hlavni.La_Spotreb_Celkem->text(), QString::number(read));
    hlavni.ADOConnection1.close();
}

// Files that Access and other programs wrote: a warning on a sound file would teach the user to
// ignore it. Several carry stored counts left behind. Saved queries the engine cannot run are no
// damage and are left out. Every file is tried, and every one that fails is named.
void TestDamageWarning::realFilesAreNotDamaged()
{
    QMap<QString, QString> files;
    for (const char* dir :
         {KONTROLNIK_SHARED_DIR "/real-mdb", KONTROLNIK_SOURCE_DIR "/tests/fixtures/real-mdb"}) {
        for (const QFileInfo& file : QDir(QString::fromUtf8(dir)).entryInfoList({u"*.mdb"_qs}, QDir::Files))
            files.insert(file.fileName(), file.filePath());
    }
    QVERIFY(files.size() >= 20);
    int checked = 0;
    QStringList failures;
    for (const QString& file : files) {
        const QString name = QFileInfo(file).fileName();
        try {
            Database database;
            database.open(file);
            for (const QString& table : database.tableNames()) {
                try {
                    const TableCheck check = database.checkTable(table);
                    ++checked;
                    if (check.damaged())
                        failures << name + u": "_qs + check.message();
                } catch (const DataError& error) {
                    if (!error.message().startsWith(u"Uložený dotaz"_qs))
                        failures << name + u": "_qs + error.message();
                }
            }
        } catch (const DataError& error) {
            failures << name + u": "_qs + error.message();
        }
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
    QVERIFY(checked >= 40);
}

void TestDamageWarning::startupWarnsBeforeTheOverview()
{
    Expected expected;
    const QString folder = writeProgramFolder(u"startup"_qs, harmed(Harm::ZeroedDataPage, expected));
    QVERIFY(!folder.isEmpty());
    const Fingerprint before = Fingerprint::of(folder + u"Kontrolnik.mdb"_qs);

    QString totalWhenWarned;
    THlavni hlavni(folder);
    {
        BoxRecorder recorder;
        recorder.onBox = [&] { totalWhenWarned = hlavni.La_Spotreb_Celkem->text(); };
        hlavni.FormCreate();
        QCOMPARE(recorder.boxes.size(), std::size_t(1));
        QCOMPARE(recorder.boxes[0].icon, QMessageBox::Warning);
        QCOMPARE(recorder.boxes[0].title, u"Upozornenie"_qs);
        QCOMPARE(recorder.boxes[0].text,
                 lostRowsWarning(u"TerminyMereni"_qs, expected.stored, expected.read) + u"\n\n"_qs +
                     PocitadloPrehledu::PoznamkaKPoskodeniu());
    }
    // Shown before the overview was filled in, which then counts what could be read.
    QVERIFY(!totalWhenWarned.isEmpty());
    QVERIFY(totalWhenWarned != QString::number(expected.read));
    QVERIFY(!hlavni.UkonceniPozadovane());
    QCOMPARE(hlavni.La_Spotreb_Celkem->text(), QString::number(expected.read));
    hlavni.ADOConnection1.close();
    QCOMPARE(Fingerprint::of(folder + u"Kontrolnik.mdb"_qs), before);
}

void TestDamageWarning::bothTablesInOneWarning()
{
    Expected appliances;
    Expected settings;
    QByteArray bytes = harmed(Harm::ZeroedDataPage, appliances);
    const QByteArray settingsHarmed = harmed(Harm::ZeroedSettingsPage, settings);
    const std::uint32_t page = m_layout.settingsPages.front();
    bytes.replace(at(page, 0), PageSize, settingsHarmed.mid(at(page, 0), PageSize));
    const QString folder = writeProgramFolder(u"both"_qs, bytes);
    QVERIFY(!folder.isEmpty());

    BoxRecorder recorder;
    THlavni hlavni(folder);
    hlavni.FormCreate();
    QVERIFY(!hlavni.UkonceniPozadovane());
    QCOMPARE(recorder.boxes.size(), std::size_t(1));
    QCOMPARE(recorder.boxes[0].text,
             lostRowsWarning(u"TerminyMereni"_qs, appliances.stored, appliances.read) + u"\n\n"_qs +
                 lostRowsWarning(u"IniTable"_qs, settings.stored, settings.read) + u"\n\n"_qs +
                 PocitadloPrehledu::PoznamkaKPoskodeniu());
}

// When the table's pages cannot be read at all there is nothing to show as if complete: the
// overview's first query fails and the generic error report says why, with no warning before it.
void TestDamageWarning::unreadableTableIsLeftToTheErrorReport()
{
    QByteArray bytes = m_original;
    putU32(bytes, at(m_layout.appliancesDefinition, 55), 0x00FFFF00); // the usage map, far past the end
    const QString folder = writeProgramFolder(u"unreadable"_qs, bytes);
    QVERIFY(!folder.isEmpty());

    BoxRecorder recorder;
    THlavni hlavni(folder);
    SpustChranene([&] { hlavni.FormCreate(); });
    QCOMPARE(recorder.kinds(), (std::vector<BoxKind>{BoxKind::ErrorReport}));
    QVERIFY2(recorder.boxes[0].text.contains(u"TerminyMereni"_qs), qPrintable(recorder.boxes[0].text));
    QVERIFY(!hlavni.UkonceniPozadovane());
}

void TestDamageWarning::browserWarnsWhenItOpens()
{
    Expected expected;
    const QString folder = writeProgramFolder(u"browser"_qs, harmed(Harm::BrokenRow, expected));
    QVERIFY(!folder.isEmpty());
    const Fingerprint before = Fingerprint::of(folder + u"Kontrolnik.mdb"_qs);

    THlavni hlavni(folder);
    {
        BoxRecorder quiet;
        hlavni.FormCreate();
        QCOMPARE(quiet.kinds(), (std::vector<BoxKind>{BoxKind::Damage}));
    }
    // The warning comes while the window is being made: after its data set was opened, before
    // it is shown.
    BoxRecorder recorder;
    bool visibleWhenWarned = true;
    int recordsWhenWarned = -1;
    recorder.onBox = [&] {
        if (auto* opening = hlavni.findChild<TZobrazeniDat*>()) {
            visibleWhenWarned = opening->isVisible();
            recordsWhenWarned = opening->ADODataSet1->recordCount();
        }
    };
    {
        TZobrazeniDat okno(hlavni, &hlavni);
        QCOMPARE(recorder.boxes.size(), std::size_t(1));
        QCOMPARE(recorder.boxes[0].text,
                 lostRowsWarning(u"TerminyMereni"_qs, expected.stored, expected.read));
        QVERIFY(!visibleWhenWarned);
        QCOMPARE(recordsWhenWarned, static_cast<int>(expected.read));
    }
    hlavni.ADOConnection1.close();
    QCOMPARE(Fingerprint::of(folder + u"Kontrolnik.mdb"_qs), before);
}

int main(int argc, char** argv)
{
    Aplikace app(argc, argv);
    TestDamageWarning test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestDamageWarning.moc"
