#pragma once

// One run of the real program on a database, in a child process: the test executable runs
// itself with --program-run FOLDER, goes through the program's start-up as main() does
// (offscreen, every message box answering itself), and when the program is ready opens the data
// browser and the maker's details as a user would. It prints what it showed, so that the parent
// can judge the run even when the child crashed or hung half-way.

#include "RobustTestSupport.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <vector>

/// Where a message was shown.
enum class RunPhase { Startup, Browser, Details };

struct RunReport
{
    struct Entry
    {
        RunPhase phase = RunPhase::Startup;
        ShownBox box;
    };
    std::vector<Entry> boxes;
    /// "ready" (the main window was shown) or "quit" (a fatal start-up warning ended it); empty
    /// when the run did not get to its end.
    QString end;
    /// Windows other than message boxes that opened (the maker's details), by class.
    QStringList otherWindows;
    /// Rows of each table that queries saw once the program was ready (-1: none could be read);
    /// empty when it did not get that far.
    QMap<QString, int> rowsRead;

    static RunReport parse(const QByteArray& output);
    std::vector<BoxKind> kinds(RunPhase phase) const;
};

/// The child's side: handles --program-run FOLDER. Returns -1 when the arguments ask for
/// something else, the exit status of the run otherwise.
int runProgramIfAsked(int& argc, char** argv);

/// The arguments that make the test executable run the program on folder's Kontrolnik.mdb.
QStringList programRunArguments(const QString& folder);
