#pragma once

#include <QString>
#include <vector>

/// One step of the program as a user meets it.
struct StepFigure
{
    QString name;
    double seconds = 0;    ///< from the user's click (or the program's start) to the result on screen
    double cpuSeconds = 0; ///< processor time of the whole process in that span
    double stall = 0;      ///< the longest time the event loop did not turn, wall time
    double stallCpu = 0;   ///< the same gap in the GUI thread's own processor time
    qint64 beats = 0;      ///< how often the event loop turned during the step
    qint64 peakKiB = 0;    ///< the largest resident set during the step
    QString note;
};

/// Runs the real program offscreen on `database` (a Kontrolnik.mdb whose folder is the program
/// folder) and goes through its steps as a user would, each started by the action a user
/// triggers and each ending when its result is on screen or on disk:
///
///   startup   the program started until the main window shows its figures
///   browser   "Pohľad na dáta" until the browser is painted
///   search    in the browser's search, a value only the last record has, until it is found
///   csv, xml  the browser's export, from accepting the save dialog until the file is written
///   preview   report 01 until its preview has painted the first page
///   pdf       the preview's "save as PDF", from accepting the dialog until the file is written
///
/// Output files go to outputFolder. Throws std::runtime_error when a step does not come about.
namespace ProgramSteps {
std::vector<StepFigure> run(const QString& database, const QString& outputFolder);
}
