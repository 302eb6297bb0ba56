/*
 * Checks the yearly plan window from four sides: how the twelve months are cut up, how high the
 * bars are, which records a bar opens and what the printed page holds. The expected counts don't
 * come from the program: initTestCase loads the JSON fixture, and expected() sorts its rows into
 * periods on its own. The tests that need the window go through naPlane, which pins the clock,
 * starts the main window on a copy of the database and runs the test's lambda while the modal plan
 * is open. Results are copied into locals inside the lambda and mostly compared after it, when the
 * plan has already closed.
 */
#include "AppTestSupport.h"
#include "Clock.h"
#include "PlanGraf.h"
#include "TPlanRevizi.h"
#include "TZobrazeniDat.h"

#include <QAbstractBarSeries>
#include <QAction>
#include <QBarSet>
#include <QChart>
#include <QCheckBox>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QTimer>
#include <map>

using namespace Qt::StringLiterals;

// The year's plan from the menu of the main window: its bars against the due dates of the test
// database counted here from its JSON description, the browser a bar opens (by mouse and by keyboard)
// against the bar, and the page it prints.
class TestPlanRevizi : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other slots, so m_rows and m_columns are filled by the
    // time expected() reads them.
    void initTestCase();
    void periods_data();
    void periods();
    void barsAgainstDueDates_data();
    void barsAgainstDueDates();
    void barOpensItsAppliances_data();
    void barOpensItsAppliances();
    void keyboard();
    void pdfPage();

private:
    /// Opens the plan from the main window's menu and runs action on it before closing it.
    bool naPlane(const QDate& dnes, const std::function<void(TPlanRevizi&)>& action);
    /// The appliances due per period (0 overdue, 1 to 12 the months) and building, from the fixture's JSON.
    std::map<QString, std::vector<int>> expected(const QDate& dnes, bool podlaBudov) const;

    // The rows are plain arrays of values without names; a value is found by the position its
    // column has in m_columns.
    QJsonArray m_rows;
    QStringList m_columns;
};

namespace {

// The last day of a 31-day month in a leap year: the period of January shrinks to this single day,
// and the next one has to reach 29 February.
const QDate Dnes(2024, 1, 31);

/// Where a bar is on the screen: the middle of its part of the stack.
QPoint stredBaru(TPlanRevizi& plan, int obdobie, int skupina)
{
    // The bars are stacked, so the middle of a part is the sum of the parts below it plus half its
    // own count: over a part of 2, a part of 3 has its middle at 2 + 1.5 = 3.5. The x value is the
    // index of the period.
    QChart* chart = plan.Graf_Plan->chart();
    auto* series = static_cast<QAbstractBarSeries*>(chart->series().constFirst());
    double pod = 0;
    for (int s = 0; s < skupina; ++s)
        pod += plan.plan().pocet(obdobie, s);
    const QPointF hodnota(obdobie, pod + plan.plan().pocet(obdobie, skupina) / 2.0);
    const QPointF vGrafe = chart->mapToPosition(hodnota, series);
    // From the chart to the scene and on to the view: the result is in coordinates of the view's
    // viewport, so the click has to be sent to the viewport as well.
    return plan.Graf_Plan->mapFromScene(chart->mapToScene(vGrafe));
}

/// What the browser opened by an action shows.
struct Prehliadac
{
    QString titulok;
    QString pocitadlo;
    // Stays -1 when no browser was seen, which tells that case from a browser with 0 records.
    int zaznamov = -1;
};

// Runs action, which has to open the browser modally and return once it is closed. The timer ticks
// inside the browser's own event loop, copies what it shows and closes it, which lets action
// return. If action opens nothing, the defaults come back.
Prehliadac otvorenyPrehliadac(const std::function<void()>& action)
{
    Prehliadac videne;
    // Waits for the browser itself: it reads its records aside before it shows, and the window
    // that opened it stays the active modal one until then.
    QTimer cakanie;
    cakanie.setInterval(5);
    QObject::connect(&cakanie, &QTimer::timeout, [&] {
        auto* okno = qobject_cast<TZobrazeniDat*>(QApplication::activeModalWidget());
        if (!okno || !okno->isVisible())
            return;
        // Stopped before closing, so that no later tick reads the browser a second time.
        cakanie.stop();
        videne.titulok = okno->windowTitle();
        videne.pocitadlo = okno->La_Pocitadlo->text();
        videne.zaznamov = okno->ADODataSet1->recordCount();
        okno->close();
    });
    cakanie.start();
    action();
    return videne;
}

} // namespace

void TestPlanRevizi::initTestCase()
{
    initAppTest();
    // The same name, features_terminy, is given to ProgramFolder in naPlane: the counts from this
    // JSON hold only for that database.
    QFile fixture(QStringLiteral(KONTROLNIK_SOURCE_DIR "/tests/fixtures/features_terminy.json"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    const QJsonObject table = QJsonDocument::fromJson(fixture.readAll())[u"tables"_s][0].toObject();
    for (const QJsonValue& column : table[u"columns"_s].toArray())
        m_columns << column[u"name"_s].toString();
    m_rows = table[u"rows"_s].toArray();
}

// Counts the rows by group; a vector has 13 places indexed by period. Unsplit, there is one group
// under an empty key.
std::map<QString, std::vector<int>> TestPlanRevizi::expected(const QDate& dnes, bool podlaBudov) const
{
    std::map<QString, std::vector<int>> pocty;
    const int termin = int(m_columns.indexOf(u"TerminPristiRev"_s));
    const int budova = int(m_columns.indexOf(u"Budova"_s));
    for (const QJsonValue& value : m_rows) {
        const QJsonArray row = value.toArray();
        // An appliance without a due date belongs to no bar.
        if (row[termin].isNull())
            continue;
        // The time of day is dropped, so a date late in its last day still falls in that day's
        // month.
        const QDate den = QDateTime::fromString(row[termin].toString(), Qt::ISODate).date();
        int obdobie = 0;
        if (den >= dnes) {
            // From 31.1.2024, a date of 31.1. gives 0 + 1 - 1 + 1 = 1, 29.2. gives 2, and 31.12.
            // gives 12. 1.1.2025 gives 12 + 1 - 1 + 1 = 13 and is left out. Earlier dates keep
            // period 0.
            obdobie = (den.year() - dnes.year()) * 12 + den.month() - dnes.month() + 1;
            if (obdobie > 12)
                continue;
        }
        QString skupina;
        if (podlaBudov) {
            const QString b = row[budova].toString();
            // Upper case joins buildings written as "a" and "A" into one group; rows with no
            // building get a group of their own.
            skupina = (b.isEmpty() ? u"Bez budovy"_s : b).toUpper();
        }
        // The entry is made only here, after the rows without a bar are skipped, so a building
        // with nothing to count does not appear in the map. The resize zeroes a new vector and
        // leaves an existing one alone.
        auto& stlpce = pocty[skupina];
        stlpce.resize(13);
        ++stlpce[std::size_t(obdobie)];
    }
    return pocty;
}

// Returns true only if the plan was really seen and the driver did not time out. A failed check
// inside action leaves just the lambda, so callers wrap this call in QVERIFY and compare the
// copied values afterwards.
bool TestPlanRevizi::naPlane(const QDate& dnes, const std::function<void(TPlanRevizi&)>& action)
{
    ProgramFolder folder("features_terminy");
    // Pinned before the main window is made and held until the function returns, so the window and
    // the plan work with the same day.
    const PinnedClock clock(QDateTime(dnes, QTime(12, 0)));
    THlavni hlavni(folder.path());
    hlavni.FormCreate();
    bool videl = false;
    ModalDriver driver([&](QWidget* w) {
        if (auto* plan = qobject_cast<TPlanRevizi*>(w)) {
            videl = true;
            action(*plan);
        }
        // trigger() below does not return while the modal window is open; closing it here ends the
        // wait, also for a window that is not the plan.
        w->close();
    });
    hlavni.Akce_PlanRevizi->trigger();
    return videl && !driver.timedOut();
}

void TestPlanRevizi::periods_data()
{
    QTest::addColumn<QDate>("dnes");
    QTest::addColumn<QDate>("februarOd");
    QTest::addColumn<QDate>("koniec");
    QTest::newRow("31 January of a leap year")
        << QDate(2024, 1, 31) << QDate(2024, 2, 1) << QDate(2025, 1, 1);
    QTest::newRow("29 February") << QDate(2024, 2, 29) << QDate(2024, 2, 29) << QDate(2025, 2, 1);
    // Starting in December, the twelve months end with November 2024, so the exclusive end is 1
    // December.
    QTest::newRow("1 December") << QDate(2023, 12, 1) << QDate(2024, 2, 1) << QDate(2024, 12, 1);
}

// The current month from today, then whole months; the last ends with the twelfth month.
void TestPlanRevizi::periods()
{
    QFETCH(QDate, dnes);
    QFETCH(QDate, februarOd);
    QFETCH(QDate, koniec);
    const auto obdobia = PlanRevizi::obdobiaOd(dnes);
    QCOMPARE(int(obdobia.size()), PlanRevizi::PocetObdobi);
    // Overdue has no beginning. Its end and the start of the next period are both today, and ends
    // are exclusive, so an appliance due today is not overdue.
    QVERIFY(!obdobia[0].od.isValid());
    QCOMPARE(obdobia[0].doDna, dnes);
    QCOMPARE(obdobia[1].od, dnes);
    // Starts at 2 because period 1 begins today, which may be in the middle of a month. The later
    // ones must join without a gap and begin on the first, even when counted from the 31st.
    for (std::size_t i = 2; i < obdobia.size(); ++i) {
        QCOMPARE(obdobia[i].od, obdobia[i - 1].doDna);
        QCOMPARE(obdobia[i].od.day(), 1);
    }
    QCOMPARE(obdobia.back().doDna, koniec);
    // February is looked up by name because its place differs: it is period 2 from 31 January, 1
    // from 29 February and 3 from 1 December.
    const auto februar = std::find_if(obdobia.begin(), obdobia.end(),
                                      [](const auto& o) { return o.nazov == u"február 2024"_s; });
    QVERIFY(februar != obdobia.end());
    QCOMPARE(februar->od, februarOd);
    QCOMPARE(februar->doDna, QDate(2024, 3, 1));
}

void TestPlanRevizi::barsAgainstDueDates_data()
{
    QTest::addColumn<QDate>("dnes");
    QTest::addColumn<bool>("podlaBudov");
    QTest::newRow("31 January of a leap year") << QDate(2024, 1, 31) << false;
    QTest::newRow("by building") << QDate(2024, 1, 31) << true;
    QTest::newRow("29 February") << QDate(2024, 2, 29) << false;
    // The twelve months cross into the next year: February 2024 is (2024 - 2023) * 12 + 2 - 3 + 1
    // = 12, the last bar.
    QTest::newRow("a year before") << QDate(2023, 3, 31) << true;
}

void TestPlanRevizi::barsAgainstDueDates()
{
    QFETCH(QDate, dnes);
    QFETCH(bool, podlaBudov);
    std::map<QString, std::vector<int>> videne;
    QStringList popisy;
    QVERIFY(naPlane(dnes, [&](TPlanRevizi& plan) {
        if (podlaBudov)
            plan.Ch_PodlaBudov->click();
        auto* series = static_cast<QAbstractBarSeries*>(plan.Graf_Plan->chart()->series().constFirst());
        for (QBarSet* sada : series->barSets()) {
            // Unsplit, the overdue bar is a set of its own: both sets make one row of bars.
            auto& stlpce = videne[podlaBudov ? sada->label().toUpper() : QString()];
            stlpce.resize(13);
            // Added rather than assigned, so that the overdue set and the set of the months end up
            // in one vector, as in expected().
            for (int i = 0; i < sada->count(); ++i)
                stlpce[std::size_t(i)] += int(sada->at(i));
        }
    }));
    const auto ocakavane = expected(dnes, podlaBudov);
    // Equal sizes rule out a group that only the chart has; the loop then finds a missing one by
    // name before at() would throw on it.
    QCOMPARE(videne.size(), ocakavane.size());
    for (const auto& [skupina, stlpce] : ocakavane) {
        QVERIFY2(videne.count(skupina), qPrintable(skupina));
        QCOMPARE(videne.at(skupina), stlpce);
    }
}

void TestPlanRevizi::barOpensItsAppliances_data()
{
    QTest::addColumn<bool>("podlaBudov");
    QTest::addColumn<int>("obdobie");
    QTest::addColumn<QString>("budova");
    QTest::addColumn<QString>("titulok");
    // The browser's title names the bar: the overdue one and the rest of the current month carry
    // today's date, whole months only their name, and a split bar also its building.
    QTest::newRow("overdue") << false << 0 << QString()
                             << u"Celkové hodnotenie – Po termíne (pred 31.1.2024)"_s;
    QTest::newRow("rest of January, due today included")
        << false << 1 << QString() << u"Celkové hodnotenie – Termín január 2024 (od 31.1.2024)"_s;
    QTest::newRow("February to the leap day")
        << false << 2 << QString() << u"Celkové hodnotenie – Termín február 2024"_s;
    QTest::newRow("last month, late in its last day")
        << false << 12 << QString() << u"Celkové hodnotenie – Termín december 2024"_s;
    QTest::newRow("February, building B")
        << true << 2 << u"B"_s << u"Celkové hodnotenie – Termín február 2024, budova B"_s;
    QTest::newRow("January, building A in either case")
        << true << 1 << u"a"_s << u"Celkové hodnotenie – Termín január 2024 (od 31.1.2024), budova A"_s;
    QTest::newRow("February, no building")
        << true << 2 << u"Bez budovy"_s << u"Celkové hodnotenie – Termín február 2024, bez budovy"_s;
}

// A click on a bar opens the browser on exactly the appliances the bar counts.
void TestPlanRevizi::barOpensItsAppliances()
{
    QFETCH(bool, podlaBudov);
    QFETCH(int, obdobie);
    QFETCH(QString, budova);
    QFETCH(QString, titulok);
    Prehliadac videne;
    int stlpec = -1;
    QVERIFY(naPlane(Dnes, [&](TPlanRevizi& plan) {
        if (podlaBudov)
            plan.Ch_PodlaBudov->click();
        // Without a matching name the first group is used. The comparison ignores case, so "a"
        // finds building A.
        int skupina = 0;
        for (std::size_t s = 0; s < plan.plan().skupiny().size(); ++s) {
            if (plan.plan().skupiny()[s].nazov.compare(budova, Qt::CaseInsensitive) == 0)
                skupina = int(s);
        }
        stlpec = plan.plan().pocet(obdobie, skupina);
        const QPoint kde = stredBaru(plan, obdobie, skupina);
        videne = otvorenyPrehliadac(
            [&] { QTest::mouseClick(plan.Graf_Plan->viewport(), Qt::LeftButton, {}, kde); });
    }));
    const auto ocakavane = expected(Dnes, podlaBudov);
    const QString kluc = podlaBudov ? budova.toUpper() : QString();
    QCOMPARE(stlpec, ocakavane.at(kluc)[std::size_t(obdobie)]);
    // An empty part has no area to click and would compare equal to an empty browser, so the
    // chosen bars must count something.
    QVERIFY(stlpec > 0);
    QCOMPARE(videne.titulok, titulok);
    QCOMPARE(videne.zaznamov, stlpec);
    QCOMPARE(videne.pocitadlo, u"Záznam: 1 z %1"_s.arg(stlpec));
}

// The arrow keys choose a bar, Enter opens it; the chosen bar is named under the chart.
void TestPlanRevizi::keyboard()
{
    Prehliadac videne;
    QString popis;
    QVERIFY(naPlane(Dnes, [&](TPlanRevizi& plan) {
        // The plan opens with the focus on the chart, so the arrows work without a click first.
        QCOMPARE(plan.focusWidget(), plan.Graf_Plan);
        QTest::keyClick(plan.Graf_Plan, Qt::Key_Right);
        QTest::keyClick(plan.Graf_Plan, Qt::Key_Right);
        QTest::keyClick(plan.Graf_Plan, Qt::Key_Left);
        popis = plan.La_Vyber->text();
        videne = otvorenyPrehliadac([&] { QTest::keyClick(plan.Graf_Plan, Qt::Key_Return); });
    }));
    // Slovak has different forms for 1 and for 2 to 4; the 3 here and the 1 below cover both.
    QCOMPARE(popis, u"Termín február 2024: 3 spotrebiče"_s);
    QCOMPARE(videne.titulok, u"Celkové hodnotenie – Termín február 2024"_s);
    QCOMPARE(videne.pocitadlo, u"Záznam: 1 z 3"_s);

    // Split by building, Up and Down move through the buildings of the bar (A, B, Budova Č, C,
    // without a building), staying within them.
    QVERIFY(naPlane(Dnes, [&](TPlanRevizi& plan) {
        plan.Ch_PodlaBudov->click();
        plan.Graf_Plan->setFocus();
        QTest::keyClick(plan.Graf_Plan, Qt::Key_Right);
        // Five buildings are at most four steps apart, so six presses run past the end and must
        // stop at the last one. Three steps down from there give B; had the selection wrapped
        // around, they would end at C.
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(plan.Graf_Plan, Qt::Key_Up);
        popis = plan.La_Vyber->text();
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(plan.Graf_Plan, Qt::Key_Down);
        videne = otvorenyPrehliadac([&] { QTest::keyClick(plan.Graf_Plan, Qt::Key_Space); });
    }));
    QCOMPARE(popis, u"Termín február 2024, bez budovy: 1 spotrebič"_s);
    QCOMPARE(videne.titulok, u"Celkové hodnotenie – Termín február 2024, budova B"_s);
    QCOMPARE(videne.pocitadlo, u"Záznam: 1 z 2"_s);
}

// The printed page: title, owner and date, and the chart drawn on it.
void TestPlanRevizi::pdfPage()
{
    QTemporaryDir folder;
    const QString pdf = folder.filePath(u"plan.pdf"_s);
    QString chyba;
    bool ulozene = false;
    // The saving has its own flag, so a failure is reported below with the reason from chyba and
    // not as a plan that never opened.
    QVERIFY(naPlane(Dnes, [&](TPlanRevizi& plan) { ulozene = plan.UlozPdf(pdf, &chyba); }));
    QVERIFY2(ulozene, qPrintable(chyba));

    QProcess text;
    text.start(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
    // Also false when pdftotext cannot be started, so the tool has to be installed.
    QVERIFY(text.waitForFinished(30000));
    const QString obsah = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(obsah.contains(u"Plán revízií – Nemocnica s poliklinikou Žilina"_s), qPrintable(obsah));
    QVERIFY(obsah.contains(u"Vytlačené 31.1.2024"_s));
    QVERIFY(obsah.contains(u"termíne"_s));
    QVERIFY(obsah.contains(u"dec"_s));

    // With -singlefile the image is named strana.png, without a page number. The low resolution
    // keeps the pixel loop short.
    QCOMPARE(QProcess::execute(u"pdftoppm"_s, {u"-png"_s, u"-r"_s, u"30"_s, u"-singlefile"_s, pdf,
                                               folder.filePath(u"strana"_s)}),
             0);
    const QImage strana(folder.filePath(u"strana.png"_s));
    // An image that failed to load is 0 by 0 and fails here too.
    QVERIFY(strana.width() > strana.height()); // landscape
    // The red overdue bar and the blue months are painted.
    int cervene = 0, modre = 0;
    for (int y = 0; y < strana.height(); ++y) {
        for (int x = 0; x < strana.width(); ++x) {
            const QColor c = strana.pixelColor(x, y);
            // The limits leave room for shades and smoothed edges: (200, 40, 40) counts as red and
            // (30, 100, 200) as blue, while white counts as neither because its green and red are
            // 255.
            cervene += c.red() > 150 && c.green() < 90 && c.blue() < 90 ? 1 : 0;
            modre += c.blue() > 140 && c.red() < 90 ? 1 : 0;
        }
    }
    QVERIFY2(cervene > 10 && modre > 50, qPrintable(u"%1 %2"_s.arg(cervene).arg(modre)));
}

QTEST_MAIN(TestPlanRevizi)
#include "TestPlanRevizi.moc"
