// The overview on a damaged file: it counts the rows that can be read, says with the damage
// warning that its figures may be incomplete, and a table it cannot read at all costs only the
// figures read from that table. Expected figures are worked out here row by row through the
// browser's data set, independently of the overview's count queries.

#include "RobustTestSupport.h"

#include "Aplikace.h"
#include "Chranene.h"
#include "Clock.h"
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
const QDate Today(2024, 1, 31);

/// The figures the overview should show for what can be read of the appliances, counted row by
/// row as the data browser reads them.
struct Expected
{
    int total = 0;
    int overdue = 0;
    int withinMonth = 0;
    int failing = 0;
};

Expected countReadableRows(const QString& path)
{
    Database database;
    database.open(path);
    DataSet dataSet;
    dataSet.setConnection(&database);
    dataSet.setCommandText(QStringLiteral("SELECT * FROM TerminyMereni"));
    dataSet.open();
    const int due = dataSet.fieldIndex(QStringLiteral("TerminPristiRev"));
    const int evaluation = dataSet.fieldIndex(QStringLiteral("CelkoveHodnoceni"));
    Expected expected;
    expected.total = dataSet.recordCount();
    for (int row = 0; row < dataSet.recordCount(); ++row) {
        const Value date = dataSet.valueAt(row, due);
        if (const auto* when = std::get_if<OleDate>(&date)) {
            // Days since 30 December 1899; the demo's dates all lie after it.
            const QDate epoch(1899, 12, 30);
            expected.overdue += when->days < epoch.daysTo(Today);
            expected.withinMonth += when->days < epoch.daysTo(Today.addMonths(1));
        }
        const Value passes = dataSet.valueAt(row, evaluation);
        if (const auto* ok = std::get_if<bool>(&passes))
            expected.failing += !*ok;
    }
    return expected;
}

} // namespace

class TestOverviewDamage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void figuresOfWhatCanBeRead_data();
    void figuresOfWhatCanBeRead();
    void shownAfterTheWarning();

private:
    /// A program folder with the demo database cut short before page.
    QString writeCut(const QString& name, std::uint32_t page) const;
    std::uint32_t settingsDefinition() const;
    /// A page amid the appliances' data pages, before the settings' definition: a copy cut short
    /// there loses the settings table and the rest of the appliances.
    std::uint32_t cutPage() const;

    QTemporaryDir m_dir;
    QByteArray m_original;
    FileLayout m_layout;
};

void TestOverviewDamage::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Slovak, QLocale::Slovakia));
    QCoreApplication::setApplicationName(QStringLiteral("Omnira - kontrolník"));
    QVERIFY(m_dir.isValid());
    const QString demo = m_dir.filePath(QStringLiteral("demo.mdb"));
    const QString error = writeDemo(demo, DemoRows, 7);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    m_original = readWholeFile(demo);
    m_layout = FileLayout::of(demo);
    QVERIFY(m_layout.dataPages.size() >= 3);
}

std::uint32_t TestOverviewDamage::settingsDefinition() const
{
    for (const std::uint32_t page : m_layout.tableDefinitions) {
        if (page != m_layout.appliancesDefinition)
            return page;
    }
    return 0;
}

std::uint32_t TestOverviewDamage::cutPage() const
{
    const std::uint32_t page = m_layout.dataPages[m_layout.dataPages.size() / 2];
    return page < settingsDefinition() ? page : 0;
}

QString TestOverviewDamage::writeCut(const QString& name, std::uint32_t page) const
{
    const QString folder = m_dir.filePath(name) + QLatin1Char('/');
    if (page == 0 || !QDir().mkpath(folder) ||
        !writeWholeFile(folder + QStringLiteral("Kontrolnik.mdb"),
                        m_original.left(static_cast<qsizetype>(page) * PageSize)))
        return {};
    return folder;
}

void TestOverviewDamage::figuresOfWhatCanBeRead_data()
{
    QTest::addColumn<bool>("cut"); // cut short at the settings' definition, or only that page zeroed
    QTest::addColumn<bool>("appliancesDamaged");

    QTest::newRow("settings unreadable, appliances whole") << false << false;
    QTest::newRow("settings unreadable, appliances partly read") << true << true;
}

// The issue this guards: the settings could not be read, the overview stopped at its first
// figure, and showed 0 appliances, 0 overdue while the browser read hundreds.
void TestOverviewDamage::figuresOfWhatCanBeRead()
{
    QFETCH(bool, cut);
    QFETCH(bool, appliancesDamaged);
    const std::uint32_t settings = settingsDefinition();
    QVERIFY(settings > 0);
    QString folder;
    if (!cut) {
        QByteArray bytes = m_original;
        bytes.replace(static_cast<qsizetype>(settings) * PageSize, PageSize, QByteArray(PageSize, '\0'));
        folder = m_dir.filePath(QStringLiteral("zeroed/"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(writeWholeFile(folder + QStringLiteral("Kontrolnik.mdb"), bytes));
    } else {
        folder = writeCut(QStringLiteral("cut"), cutPage());
    }
    QVERIFY(!folder.isEmpty());
    const QString path = folder + QStringLiteral("Kontrolnik.mdb");
    const Expected expected = countReadableRows(path);
    QVERIFY(expected.total > 0);
    QCOMPARE(expected.total < DemoRows, appliancesDamaged);

    Database database;
    database.open(path);
    DataSet scratch;
    scratch.setConnection(&database);
    PocitadloPrehledu pocitadlo(scratch);

    const QString warning = pocitadlo.Poskodenie();
    if (appliancesDamaged) {
        QVERIFY2(warning.startsWith(QStringLiteral("Súbor databázy je poškodený: z tabuľky „TerminyMereni“")),
                 qPrintable(warning));
        QVERIFY(warning.endsWith(QStringLiteral("\n\n") + PocitadloPrehledu::PoznamkaKPoskodeniu()));
    } else {
        // The settings table cannot be read at all: that is left to the overview's error.
        QCOMPARE(warning, QString());
    }

    const UdajePrehledu udaje = pocitadlo.Spocitaj(Today);
    QCOMPARE(udaje.celkem, std::optional<int>(expected.total));
    QCOMPARE(udaje.poTermine, std::optional<int>(expected.overdue));
    QCOMPARE(udaje.doMesiaca, std::optional<int>(expected.withinMonth));
    QCOMPARE(udaje.nevyhovujuce, std::optional<int>(expected.failing));
    QVERIFY(expected.overdue > 0 && expected.failing > 0);
    // The settings' figures could not be read; today and the counts after them still were.
    QVERIFY(!udaje.majitel && !udaje.datumExportu && !udaje.zhotovitel);
    QCOMPARE(udaje.dnes, std::optional<QDate>(Today));
    QVERIFY(udaje.poPoctoch);
    QVERIFY(udaje.neuplne);
    QVERIFY2(udaje.chyba.contains(QStringLiteral("IniTable")), qPrintable(udaje.chyba));
    QVERIFY(!scratch.isOpen());
}

// The real start-up on the cut copy: the damage warning with the overview's note, then the
// settings' error; the window shows the counts the browser agrees with.
void TestOverviewDamage::shownAfterTheWarning()
{
    const QString folder = writeCut(QStringLiteral("startup"), cutPage());
    QVERIFY(!folder.isEmpty());
    const Expected expected = countReadableRows(folder + QStringLiteral("Kontrolnik.mdb"));
    const PinnedClock pinned(QDateTime(Today, QTime(12, 0)));

    THlavni hlavni(folder);
    {
        BoxRecorder recorder;
        SpustChranene([&] { hlavni.FormCreate(); });
        QCOMPARE(recorder.kinds(), (std::vector<BoxKind>{BoxKind::Damage, BoxKind::ErrorReport}));
        QVERIFY(recorder.boxes[0].text.endsWith(PocitadloPrehledu::PoznamkaKPoskodeniu()));
    }
    QVERIFY(!hlavni.UkonceniPozadovane());
    QCOMPARE(hlavni.La_Spotreb_Celkem->text(), QString::number(expected.total));
    QCOMPARE(hlavni.La_SpotrebPropad->text(), QString::number(expected.overdue));
    QCOMPARE(hlavni.La_SpotrebPropadMes->text(), QString::number(expected.withinMonth));
    QCOMPARE(hlavni.La_Nevyhovujici->text(), QString::number(expected.failing));
    QCOMPARE(hlavni.La_Datum->text(), QStringLiteral("31.1.2024"));
    QCOMPARE(hlavni.La_Majitel->text(), QString());
    QVERIFY(!hlavni.Im_Vystraha1->isHidden());

    BoxRecorder recorder;
    TZobrazeniDat okno(hlavni, &hlavni);
    QCOMPARE(okno.ADODataSet1->recordCount(), expected.total);
}

int main(int argc, char** argv)
{
    Aplikace app(argc, argv);
    TestOverviewDamage test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestOverviewDamage.moc"
