// The benchmark program: one measured item per process, so that the peak memory it reports
// belongs to that item alone. Prints "seconds cpu-seconds peak-KiB [note]" on one line.
//
//   kontrolnik_bench startup|open|sorted|walk|program|sort|filter1|filter DB
//   kontrolnik_bench csv|xml|ics|xlsx|pdf|page1 DB OUTPUT
//   kontrolnik_bench browser20 DB
//   kontrolnik_bench steps DB OUTPUT-FOLDER   (one line per step of the real program:
//       "step NAME seconds cpu-seconds stall stall-cpu beats peak-KiB note")
//   kontrolnik_bench run OUTPUT PROGRAM [ARGUMENTS...]   (a peer, measured from outside)
//
// KONTROLNIK_BENCH_TODAY=yyyy-mm-dd pins the program's clock (noon of that day, UTC) for the item.

#include "Aplikace.h"
#include "BenchItems.h"
#include "ChildRun.h"
#include "Clock.h"
#include "ProgramSteps.h"

#include <QCoreApplication>
#include <QLocale>

#include <cstdio>
#include <exception>
#include <memory>

namespace {

// Returns the exit status as well, so that main can end with it directly. 2 marks a call that
// cannot be carried out as written, apart from the 1 of an item that failed.
int usage()
{
    std::fputs("usage: kontrolnik_bench ITEM DATABASE [OUTPUT] | run OUTPUT PROGRAM [ARGUMENTS...]\n",
               stderr);
    return 2;
}

void print(double seconds, double cpuSeconds, qint64 peakKiB, const QString& note)
{
    // The figures 1.5, 1.25 and 20480 with the note "x" give "1.5000 1.2500 20480 x"; an empty
    // note leaves the blank after the peak.
    std::printf("%.4f %.4f %lld %s\n", seconds, cpuSeconds, static_cast<long long>(peakKiB),
                note.toUtf8().constData());
}

} // namespace

// Goes from the cheapest set-up to the fullest: a peer needs no application object, while every
// other item needs the clock pinned first, then the offscreen platform, then the application.
int main(int argc, char* argv[])
{
    if (argc < 3)
        return usage();
    const QString item = QString::fromLocal8Bit(argv[1]);

    // Handled before the clock and the platform variable are touched, so the peer does not inherit
    // the offscreen setting made below.
    if (item == QLatin1String("run")) {
        if (argc < 4)
            return usage();
        QStringList arguments;
        for (int i = 4; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        // "run out.txt prog a b" has argc 6: prog is argv[3], a and b are the arguments, and
        // out.txt goes last in this call although it comes first on the command line.
        const ChildRun run =
            ChildRun::run(QString::fromLocal8Bit(argv[3]), arguments, QString::fromLocal8Bit(argv[2]));
        print(run.seconds, run.cpuSeconds, run.peakKiB, QStringLiteral("exit=%1").arg(run.exitStatus));
        // Any failure of the peer becomes 1, so a peer ending with 3 gives 1 here and "exit=3" in
        // the note.
        return run.exitStatus == 0 ? 0 : 1;
    }

    // Declared ahead of the application and outside the block that fills it, so the pin lasts
    // until main ends and outlives the application object.
    std::unique_ptr<PinnedClock> pinned;
    if (const QByteArray today = qgetenv("KONTROLNIK_BENCH_TODAY"); !today.isEmpty()) {
        const QDate date = QDate::fromString(QString::fromLatin1(today), Qt::ISODate);
        if (!date.isValid()) {
            std::fputs("kontrolnik_bench: KONTROLNIK_BENCH_TODAY is not a date yyyy-mm-dd\n", stderr);
            return 2;
        }
        pinned = std::make_unique<PinnedClock>(QDateTime(date, QTime(12, 0), Qt::UTC));
    }

    // Must come before the application object, because Qt chooses its platform plugin while that
    // is constructed. It replaces a value set by the caller.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Aplikace app(argc, argv);
    const QString database = QString::fromLocal8Bit(argv[2]);
    // Empty stands for a missing argument: an item that writes a file then matches no branch below
    // and ends in usage().
    const QString output = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    const QString programFolder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    try {
        if (item == QLatin1String("steps") && !output.isEmpty()) {
            // run() returns all steps at once, so when a step throws, no step line is printed,
            // only the error.
            for (const StepFigure& step : ProgramSteps::run(database, output))
                std::printf("step %s %.4f %.4f %.4f %.4f %lld %lld %s\n", step.name.toUtf8().constData(),
                            step.seconds, step.cpuSeconds, step.stall, step.stallCpu,
                            static_cast<long long>(step.beats), static_cast<long long>(step.peakKiB),
                            step.note.toUtf8().constData());
            return 0;
        }
        BenchFigure figure;
        if (item == QLatin1String("startup"))
            figure = BenchItems::startUp(database);
        else if (item == QLatin1String("open"))
            figure = BenchItems::dataSetOpen(database);
        else if (item == QLatin1String("sorted"))
            figure = BenchItems::sortedDataSetOpen(database);
        else if (item == QLatin1String("walk"))
            figure = BenchItems::walk(database);
        else if (item == QLatin1String("csv") && !output.isEmpty())
            figure = BenchItems::delimitedExport(database, output);
        else if (item == QLatin1String("xml") && !output.isEmpty())
            figure = BenchItems::xmlExport(database, output);
        else if (item == QLatin1String("ics") && !output.isEmpty())
            figure = BenchItems::calendarExport(database, output);
        else if (item == QLatin1String("xlsx") && !output.isEmpty())
            figure = BenchItems::spreadsheetExport(database, output);
        else if (item == QLatin1String("sort"))
            figure = BenchItems::sortByText(database);
        else if (item == QLatin1String("filter1"))
            figure = BenchItems::filter(database, true);
        else if (item == QLatin1String("filter"))
            figure = BenchItems::filter(database, false);
        else if (item == QLatin1String("pdf") && !output.isEmpty())
            figure = BenchItems::reportPdf(database, programFolder, output);
        else if (item == QLatin1String("page1") && !output.isEmpty())
            figure = BenchItems::reportFirstPage(database, programFolder, output);
        else if (item == QLatin1String("program"))
            figure = BenchItems::programWithBrowser(database);
        else if (item == QLatin1String("browser20"))
            figure = BenchItems::browserRepeated(database, 20);
        else
            return usage();
        print(figure.seconds, figure.cpuSeconds, figure.peakKiB, figure.note);
    } catch (const std::exception& e) {
        // Errors go to stderr, which leaves stdout to the figures for whoever parses them.
        std::fprintf(stderr, "kontrolnik_bench %s: %s\n", argv[1], e.what());
        return 1;
    }
    return 0;
}
