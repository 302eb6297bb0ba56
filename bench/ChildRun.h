#pragma once

#include <QString>
#include <QStringList>

/// One run of another program with its standard output sent to a file: how long it took and the
/// largest resident set it had, as the kernel counted them.
struct ChildRun
{
    double seconds = 0;
    double cpuSeconds = 0; ///< user and system time
    qint64 peakKiB = 0;
    int exitStatus = -1; ///< the exit code, or -1 when it did not exit normally

    /// Starts program with arguments, its standard output going to outputPath, and waits for it.
    static ChildRun run(const QString& program, const QStringList& arguments, const QString& outputPath);
};
