// Rows that a damaged file lost without any read failing: the database layer finds them by
// comparing what it read with what the table's definition records, and the program tells the
// user at start-up and when the data browser opens, before it shows what could be read.

#include "RobustTestSupport.h"

#include "Aplikace.h"
#include "Chranene.h"
#include "DataError.h"
#include "DataSet.h"
#include "Database.h"
#include "PocitadloPrehledu.h"
#include "THlavni.h"
#include "TZobrazeniDat.h"

#include <QDir>
#include <QLabel>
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
};

/// What a harm should do to the counts of the table it hits.
struct Expected
{
    QString table = QStringLiteral("TerminyMereni");
    qint64 stored = DemoRows;
    qint64 read = DemoRows;
    qint64 damagedRows = 0;
    bool pagesMissing = false;
};

qsizetype at(std::uint32_t page, int offset)
{
    return static_cast<qsizetype>(page) * PageSize + offset;
}

int rowsOnPage(const QByteArray& bytes, std::uint32_t page)
{
    return u16At(bytes, at(page, PageRowCount));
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
        break;
    case Harm::ZeroedDataPage:
        expected.read -= rowsOnPage(bytes, middle);
        bytes.replace(at(middle, 0), PageSize, QByteArray(PageSize, '\0'));
        break;
    case Harm::DataPageOfAnotherOwner:
        expected.read -= rowsOnPage(bytes, middle);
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
        break;
    case Harm::StoredCountTooLow:
        putU32(bytes, at(m_layout.appliancesDefinition, DefinitionRowCount), DemoRows - 1);
        expected.stored = DemoRows - 1;
        break;
    case Harm::ZeroedSettingsPage: {
        const std::uint32_t page = m_layout.settingsPages.front();
        expected.table = QStringLiteral("IniTable");
        expected.stored = 0;
        for (const std::uint32_t p : m_layout.settingsPages)
            expected.stored += rowsOnPage(bytes, p);
        expected.read = expected.stored - rowsOnPage(bytes, page);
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
        break;
    }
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

    const auto check = [](qint64 stored, qint64 read, qint64 damaged, bool missing) {
        TableCheck c;
        c.table = QStringLiteral("TerminyMereni");
        c.storedRows = stored;
        c.readRows = read;
        c.damagedRows = damaged;
        c.pagesMissing = missing;
        return c;
    };
    QTest::newRow("complete") << check(40, 40, 0, false) << QString();
    QTest::newRow("one row lost") << check(40, 39, 0, false) << lostRowsWarning(u"TerminyMereni"_qs, 40, 39);
    QTest::newRow("three rows lost") << check(40, 37, 0, false)
                                     << lostRowsWarning(u"TerminyMereni"_qs, 40, 37);
    QTest::newRow("25 of 40 lost") << check(40, 15, 0, false) << lostRowsWarning(u"TerminyMereni"_qs, 40, 15);
    QTest::newRow("everything lost") << check(40, 0, 0, true) << lostRowsWarning(u"TerminyMereni"_qs, 40, 0);
    // A broken row found counts even where the stored count happens to match what was read.
    QTest::newRow("damaged rows, counts agree")
        << check(40, 40, 2, false)
        << QStringLiteral(
               "Súbor databázy je poškodený: z tabuľky „TerminyMereni“ sa nepodarilo prečítať 2 "
               "záznamy. Počet záznamov podľa tabuľky: 40, prečítaných: 40. Zobrazené údaje nie sú "
               "úplné.");
    QTest::newRow("more read than recorded")
        << check(40, 41, 0, false)
        << QStringLiteral("Súbor databázy je poškodený: tabuľku „TerminyMereni“ sa nepodarilo prečítať "
                          "spoľahlivo. Počet záznamov podľa tabuľky: 40, prečítaných: 41. Zobrazené údaje "
                          "nemusia byť úplné ani správne.");
    QTest::newRow("pages missing, counts agree")
        << check(40, 40, 0, true)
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
    QCOMPARE(check.pagesMissing, expected.pagesMissing);
    QCOMPARE(check.damaged(), harm != Harm::None);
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

// Files that Access and other programs wrote: a warning on a sound file would teach the user to
// ignore it. Saved queries the engine cannot run are no damage and are left out.
void TestDamageWarning::realFilesAreNotDamaged()
{
    const QDir folder(QStringLiteral(KONTROLNIK_SHARED_DIR "/real-mdb"));
    const QStringList files = folder.entryList({QStringLiteral("*.mdb")}, QDir::Files, QDir::Name);
    QVERIFY2(files.size() >= 20, qPrintable(folder.path()));
    int checked = 0;
    QStringList damaged;
    for (const QString& file : files) {
        Database database;
        database.open(folder.filePath(file));
        for (const QString& table : database.tableNames()) {
            try {
                const TableCheck check = database.checkTable(table);
                ++checked;
                if (check.damaged())
                    damaged << file + u": "_qs + check.message();
            } catch (const DataError& error) {
                QVERIFY2(error.message().startsWith(u"Uložený dotaz"_qs),
                         qPrintable(file + u": "_qs + error.message()));
            }
        }
    }
    QVERIFY2(damaged.isEmpty(), qPrintable(damaged.join(u'\n')));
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
