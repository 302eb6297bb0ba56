/*
 * The two ends of a line protocol between a child process and the test that started it. The child
 * drives the program's windows and prints tab-separated BOX, ROWS, WINDOW and END lines;
 * RunReport::parse turns them back into a report. A box gets the phase passed to the print call
 * that follows it, so each step has to print before the next phase begins. Escaping and unescaping
 * must stay exact opposites, and the phase words must agree on both sides.
 */
#include "ProgramRun.h"

#include "Aplikace.h"
#include "Chranene.h"
#include "DataError.h"
#include "DataSet.h"
#include "THlavni.h"
#include "TZobrazeniDat.h"

#include <QAction>
#include <QLocale>
#include <QTimer>

#include <cstdio>

namespace {

const char* const RunOption = "--program-run";

QByteArray phaseName(RunPhase phase)
{
    switch (phase) {
    case RunPhase::Startup:
        return "startup";
    case RunPhase::Browser:
        return "browser";
    case RunPhase::Details:
        return "details";
    }
    return {};
}

QByteArray escaped(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    // Backslashes go first, or those added for newlines and tabs would be doubled: a tab would
    // become \\t and come back as a backslash and a t.
    bytes.replace('\\', "\\\\");
    bytes.replace('\n', "\\n");
    bytes.replace('\t', "\\t");
    return bytes;
}

// One pass from left to right, so an escaped backslash followed by n gives back a backslash and n,
// not a newline. A lone backslash at the end is kept.
QString unescaped(const QByteArray& bytes)
{
    QByteArray out;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\\' && i + 1 < bytes.size()) {
            const char next = bytes[++i];
            out += next == 'n' ? '\n' : next == 't' ? '\t' : next;
        } else {
            out += bytes[i];
        }
    }
    return QString::fromUtf8(out);
}

/// Prints the boxes recorded since the last call, flushing at once: a crash later must not lose
/// what was already shown.
void printNewBoxes(BoxRecorder& recorder, std::size_t& printed, RunPhase phase)
{
    for (; printed < recorder.boxes.size(); ++printed) {
        const ShownBox& box = recorder.boxes[printed];
        std::printf("BOX\t%s\t%d\t%s\t%s\n", phaseName(phase).constData(), static_cast<int>(box.icon),
                    escaped(box.title).constData(), escaped(box.text).constData());
    }
    std::fflush(stdout);
}

/// The rows every query of the program saw of both tables (-1: the table could not be read), for
/// the parent to tell a loss the user was told of from one that went unnoticed.
void printRowsRead(Database& database)
{
    for (const char* table : {"TerminyMereni", "IniTable"}) {
        // Stays -1 when opening throws, which keeps an unreadable table apart from an empty one,
        // which gives 0.
        int rows = -1;
        try {
            DataSet dataSet;
            dataSet.setConnection(&database);
            dataSet.setCommandText(QStringLiteral("SELECT * FROM ") + QLatin1String(table));
            dataSet.open();
            rows = dataSet.recordCount();
        } catch (const DataError&) {
        }
        std::printf("ROWS\t%s\t%d\n", table, rows);
    }
    std::fflush(stdout);
}

int runProgram(int& argc, char** argv, const QString& folder)
{
    // Has to be set before the application object is made, because Qt picks its platform plugin
    // then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Aplikace app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Slovak, QLocale::Slovakia));
    // Made before the main window, so that a box opened during FormCreate is answered instead of
    // blocking the run.
    BoxRecorder recorder;
    std::size_t printed = 0;

    THlavni hlavni(folder);
    Hlavni = &hlavni;
    SpustChranene([&] { hlavni.FormCreate(); });
    printNewBoxes(recorder, printed, RunPhase::Startup);

    const bool ready = !hlavni.UkonceniPozadovane();
    if (ready) {
        hlavni.show();
        QCoreApplication::processEvents();
        printNewBoxes(recorder, printed, RunPhase::Startup);
        {
            // The browser as the menu opens it, then what a user does first in it.
            TZobrazeniDat okno(hlavni, &hlavni);
            printNewBoxes(recorder, printed, RunPhase::Browser);
            okno.show();
            QCoreApplication::processEvents();
            okno.Akce_NaKonec->trigger();
            okno.Akce_Prepinac->trigger();
            QCoreApplication::processEvents();
            (void)okno.TextVypisuZaznamu();
            okno.close();
            printNewBoxes(recorder, printed, RunPhase::Browser);
        }
        hlavni.Akce_UdajeOZhotoviteliRevizi->trigger();
        printNewBoxes(recorder, printed, RunPhase::Details);
        printRowsRead(hlavni.ADOConnection1);
        for (const QString& window : recorder.otherWindows)
            std::printf("WINDOW\t%s\n", window.toUtf8().constData());
        // A user closing the program.
        QTimer::singleShot(0, &hlavni, [&hlavni] { hlavni.Akce_Konec->trigger(); });
    }
    // The zero-delay timer fires only inside this loop; a quit asked for before exec() would have
    // no effect.
    const int status = app.exec();
    // parse accepts an end only with status 0, so a run that ends with another status looks
    // unfinished to the parent.
    std::printf("END\t%s\t%d\n", ready ? "ready" : "quit", status);
    std::fflush(stdout);
    return status;
}

} // namespace

RunReport RunReport::parse(const QByteArray& output)
{
    RunReport report;
    for (const QByteArray& line : output.split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        // The field count is checked together with the keyword, so foreign output and lines cut
        // short before their last field are skipped. BOX, browser, 2, a title and a text make five
        // fields and give a warning box in the Browser phase.
        if (fields.size() == 5 && fields[0] == "BOX") {
            Entry entry;
            entry.phase = fields[1] == "browser"   ? RunPhase::Browser
                          : fields[1] == "details" ? RunPhase::Details
                                                   : RunPhase::Startup;
            entry.box.icon = static_cast<QMessageBox::Icon>(fields[2].toInt());
            entry.box.title = unescaped(fields[3]);
            entry.box.text = unescaped(fields[4]);
            report.boxes.push_back(entry);
        } else if (fields.size() == 3 && fields[0] == "ROWS") {
            report.rowsRead.insert(QString::fromUtf8(fields[1]), fields[2].toInt());
        } else if (fields.size() == 2 && fields[0] == "WINDOW") {
            report.otherWindows << QString::fromUtf8(fields[1]);
        } else if (fields.size() == 3 && fields[0] == "END" && fields[2] == "0") {
            report.end = QString::fromUtf8(fields[1]);
        }
    }
    return report;
}

std::vector<BoxKind> RunReport::kinds(RunPhase phase) const
{
    std::vector<BoxKind> result;
    for (const Entry& entry : boxes) {
        if (entry.phase == phase)
            result.push_back(kindOf(entry.box));
    }
    return result;
}

int runProgramIfAsked(int& argc, char** argv)
{
    if (argc != 3 || qstrcmp(argv[1], RunOption) != 0)
        return -1;
    return runProgram(argc, argv, QString::fromLocal8Bit(argv[2]));
}

QStringList programRunArguments(const QString& folder)
{
    // A folder given as data is passed on as data/, while data/ stays as it is.
    QString path = folder;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return {QString::fromLatin1(RunOption), path};
}
