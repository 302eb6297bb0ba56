#include "BenchItems.h"

#include "Clock.h"
#include "DataSet.h"
#include "Database.h"
#include "Export1.h"
#include "Prehledy.h"
#include "ProcessMemory.h"
#include "Stopwatch.h"
#include "THlavni.h"
#include "TiskovyModul.h"
#include "Tp07.h"
#include "Tp07DataSetAdapter.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <stdexcept>

namespace {

constexpr char BrowserQuery[] = "SELECT * FROM TerminyMereni";
constexpr char AllAppliancesQuery[] = "SELECT * FROM TerminyMereni ORDER BY Budova, Mistnost, Spotrebic_id";

QString folderOf(const QString& database)
{
    return QFileInfo(database).absolutePath() + QLatin1Char('/');
}

/// A connection and an open data set over it, as the browser has them.
struct OpenDataSet
{
    Database database;
    DataSet dataSet;

    OpenDataSet(const QString& path, const char* sql)
    {
        database.open(path);
        dataSet.setConnection(&database);
        dataSet.setCommandText(QString::fromUtf8(sql));
        dataSet.open();
    }
};

/// Makes a window the program's main window for as long as it lives, as the program's entry does.
struct MainWindowSet
{
    explicit MainWindowSet(THlavni& hlavni) { Hlavni = &hlavni; }
    ~MainWindowSet() { Hlavni = nullptr; }
    MainWindowSet(const MainWindowSet&) = delete;
    MainWindowSet& operator=(const MainWindowSet&) = delete;
};

BenchFigure finish(const Stopwatch& timer, QString note = {})
{
    BenchFigure figure;
    figure.seconds = timer.seconds();
    figure.cpuSeconds = timer.cpuSeconds();
    figure.peakKiB = ProcessMemory::peakResidentKiB();
    figure.note = std::move(note);
    return figure;
}

QString reportParameters()
{
    return ParametrySestavy(QStringLiteral("15.12.2026"), QStringLiteral("Bench"), QStringLiteral("Bench"));
}

/// Runs `work` once the main window's event loop is turning and a modal data browser is open:
/// triggers the browser's action and lets `whileOpen` see the browser before it is closed.
void withBrowserOpen(THlavni& hlavni, const std::function<void(QDialog&)>& whileOpen)
{
    QTimer::singleShot(0, [&] {
        auto* browser = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!browser)
            throw std::runtime_error("the data browser did not open");
        QApplication::processEvents();
        whileOpen(*browser);
        browser->reject();
    });
    hlavni.findChild<QAction*>(QStringLiteral("Akce_ZobrazeniDat"))->trigger();
}

} // namespace

BenchFigure BenchItems::startUp(const QString& database)
{
    THlavni hlavni(folderOf(database));
    const MainWindowSet mainWindow(hlavni);
    Stopwatch timer;
    timer.start();
    hlavni.FormCreate();
    if (hlavni.UkonceniPozadovane())
        throw std::runtime_error("start-up failed");
    return finish(timer);
}

namespace {

/// The query's data set opened with its first record current, as the window that shows it needs.
BenchFigure openWithFirstRecord(const QString& database, const char* query)
{
    Stopwatch timer;
    timer.start();
    OpenDataSet open(database, query);
    open.dataSet.text(0);
    return finish(timer, QStringLiteral("%1 records").arg(open.dataSet.recordCount()));
}

} // namespace

BenchFigure BenchItems::dataSetOpen(const QString& database)
{
    return openWithFirstRecord(database, BrowserQuery);
}

BenchFigure BenchItems::sortedDataSetOpen(const QString& database)
{
    return openWithFirstRecord(database, AllAppliancesQuery);
}

BenchFigure BenchItems::walk(const QString& database)
{
    OpenDataSet open(database, BrowserQuery);
    DataSet& dataSet = open.dataSet;
    Stopwatch timer;
    timer.start();
    qint64 characters = 0;
    const int fields = dataSet.fieldCount();
    for (dataSet.first(); !dataSet.eof(); dataSet.next()) {
        for (int f = 0; f < fields; ++f)
            characters += dataSet.displayText(f).size();
    }
    return finish(timer, QStringLiteral("%1 characters").arg(characters));
}

BenchFigure BenchItems::delimitedExport(const QString& database, const QString& output)
{
    OpenDataSet open(database, BrowserQuery);
    Stopwatch timer;
    timer.start();
    ExportDoCSV(open.dataSet, true, false, '|', output);
    return finish(timer);
}

BenchFigure BenchItems::xmlExport(const QString& database, const QString& output)
{
    OpenDataSet open(database, BrowserQuery);
    Stopwatch timer;
    timer.start();
    ExportDoXML(open.dataSet, output, QStringLiteral("data"), nullptr);
    return finish(timer);
}

BenchFigure BenchItems::sortByText(const QString& database)
{
    OpenDataSet open(database, BrowserQuery);
    DataSet& dataSet = open.dataSet;
    const int field = dataSet.fieldIndex(QStringLiteral("Nazev"));
    if (field < 0)
        throw std::runtime_error("the table has no column Nazev");
    Stopwatch timer;
    timer.start();
    dataSet.setSort(field);
    dataSet.first();
    const QString first = dataSet.displayText(field);
    return finish(
        timer,
        QStringLiteral("first=%1").arg(first.simplified().replace(QLatin1Char(' '), QLatin1Char('_'))));
}

BenchFigure BenchItems::filter(const QString& database, bool firstMatch)
{
    OpenDataSet open(database, BrowserQuery);
    DataSet& dataSet = open.dataSet;
    // The browser's step between two turns of its event loop.
    constexpr int StepMs = 25;
    Stopwatch timer;
    timer.start();
    dataSet.setFilter(QStringLiteral("vrtacka"));
    double longestStep = 0;
    double before = timer.seconds();
    bool complete = !dataSet.filtering();
    while (!complete && !(firstMatch && dataSet.recordCount() > 0)) {
        complete = dataSet.searchFilter(StepMs);
        const double now = timer.seconds();
        longestStep = std::max(longestStep, now - before);
        before = now;
    }
    if (dataSet.recordCount() > 0)
        dataSet.displayText(0);
    return finish(timer, QStringLiteral("matches=%1 longest_step=%2ms")
                             .arg(dataSet.recordCount())
                             .arg(longestStep * 1000, 0, 'f', 1));
}

BenchFigure BenchItems::calendarExport(const QString& database, const QString& output)
{
    OpenDataSet open(database, BrowserQuery);
    Stopwatch timer;
    timer.start();
    ExportDoICS(open.dataSet, output, Clock::currentDateTimeUtc(), QStringLiteral("bench"));
    return finish(timer);
}

BenchFigure BenchItems::spreadsheetExport(const QString& database, const QString& output)
{
    OpenDataSet open(database, BrowserQuery);
    Stopwatch timer;
    timer.start();
    ExportDoXLSX(open.dataSet, output);
    return finish(timer);
}

namespace {

/// The print module's call on the data set: the whole report as PDF, or its first page as the
/// preview lays it out and paints it. `open`, where given, opens the data set once the module is
/// loaded, while the module readies the report, as the program's overview reports do.
void callModule(DataSet& dataSet, const QString& programFolder, const QString& output, bool firstPage,
                const std::function<void(const std::function<void()>&)>& open = {})
{
    Tp07DataSetAdapter data(dataSet);
    const TiskovyModul module(programFolder + QStringLiteral("TP07_SLOV.so"));
    const QByteArray templatePath = (programFolder + QStringLiteral("Ses_SK/Sestava01.fr3")).toUtf8();
    const QByteArray title = QStringLiteral("Celkový prehľad spotrebičov").toUtf8();
    const QByteArray parameters = reportParameters().toUtf8();
    const QByteArray path = output.toUtf8();
    if (open) {
        const auto prepare = module.entry<Tp07PripravSestavu>("PripravSestavu");
        open([&] {
            if (prepare)
                prepare(templatePath.constData(), parameters.constData());
        });
    }
    char error[1000] = {};
    int result;
    if (firstPage) {
        const auto render = module.entry<Tp07StranaDoObrazku>("StranaDoObrazku");
        if (!render)
            throw std::runtime_error("the print module has no StranaDoObrazku");
        result = render(templatePath.constData(), title.constData(), parameters.constData(), 2, &data, 1, 800,
                        path.constData(), error, sizeof error);
    } else {
        const auto render = module.entry<Tp07SestavaDoPdf>("SestavaDoPdf");
        if (!render)
            throw std::runtime_error("the print module has no SestavaDoPdf");
        result = render(templatePath.constData(), title.constData(), parameters.constData(), 2, &data,
                        path.constData(), error, sizeof error);
    }
    if (result != Tp07Result::Ok)
        throw std::runtime_error(std::string("the print module failed: ") + error);
}

/// What the running program has done before the user asks for a report: the connection is
/// open, the appliances counted (the overview) and text drawn (the main window).
void asAfterStartUp(Database& database, const QString& path)
{
    database.open(path);
    DataSet count;
    count.setConnection(&database);
    count.setCommandText(QStringLiteral("SELECT Count(Id) as Celkem FROM TerminyMereni"));
    count.open();
    QImage image(200, 50, QImage::Format_RGB32);
    QPainter painter(&image);
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    painter.setFont(font);
    painter.drawText(image.rect(), QStringLiteral("Celkový prehľad"));
}

} // namespace

BenchFigure BenchItems::reportPdf(const QString& database, const QString& programFolder,
                                  const QString& output)
{
    // The report's data set on a connection of its own, as the program opens it.
    Database connection;
    asAfterStartUp(connection, database);
    DataSet dataSet;
    dataSet.setConnection(&connection);
    dataSet.setCommandText(QString::fromUtf8(AllAppliancesQuery));
    dataSet.openAside();
    dataSet.readingConnection()->resetPageReads();
    Stopwatch timer;
    timer.start();
    callModule(dataSet, programFolder, output, false);
    BenchFigure figure = finish(timer);
    const PageReads reads = dataSet.readingConnection()->pageReads();
    figure.note = QStringLiteral("pages read %1, one page at most %2 times").arg(reads.pages).arg(reads.most);
    return figure;
}

BenchFigure BenchItems::reportFirstPage(const QString& database, const QString& programFolder,
                                        const QString& output)
{
    Database connection;
    asAfterStartUp(connection, database);
    // From the click: the module loaded, the report's data set sorted aside as the program opens it
    // while the module readies the report, then the first page.
    Stopwatch timer;
    timer.start();
    DataSet dataSet;
    dataSet.setConnection(&connection);
    dataSet.setCommandText(QString::fromUtf8(AllAppliancesQuery));
    callModule(dataSet, programFolder, output, true,
               [&](const std::function<void()>& meanwhile) { dataSet.openAside(meanwhile); });
    return finish(timer);
}

namespace {

/// The main window's start-up, as the program runs it, and the window shown.
void startShown(THlavni& hlavni)
{
    hlavni.FormCreate();
    if (hlavni.UkonceniPozadovane())
        throw std::runtime_error("start-up failed");
    hlavni.show();
    QApplication::processEvents();
}

} // namespace

BenchFigure BenchItems::programWithBrowser(const QString& database)
{
    Stopwatch timer;
    timer.start();
    THlavni hlavni(folderOf(database));
    const MainWindowSet mainWindow(hlavni);
    startShown(hlavni);
    BenchFigure figure;
    withBrowserOpen(hlavni, [&](QDialog& browser) {
        browser.grab();
        figure = finish(timer);
    });
    return figure;
}

BenchFigure BenchItems::browserRepeated(const QString& database, int times)
{
    THlavni hlavni(folderOf(database));
    const MainWindowSet mainWindow(hlavni);
    startShown(hlavni);
    Stopwatch timer;
    timer.start();
    qint64 afterFirst = 0;
    const qint64 before = ProcessMemory::residentKiB();
    for (int i = 0; i < times; ++i) {
        withBrowserOpen(hlavni, [](QDialog& browser) { browser.grab(); });
        QApplication::processEvents();
        if (i == 0)
            afterFirst = ProcessMemory::residentKiB();
    }
    const qint64 afterLast = ProcessMemory::residentKiB();
    return finish(timer, QStringLiteral("rss_before=%1 rss_after_first=%2 rss_after_last=%3 growth=%4%")
                             .arg(before)
                             .arg(afterFirst)
                             .arg(afterLast)
                             .arg(QString::number(100.0 * double(afterLast - afterFirst) / double(afterFirst),
                                                  'f', 1)));
}
