#pragma once

#include <QElapsedTimer>

#include <ctime>

/// Wall and processor time from start() on: on a shared machine the processor time shows the
/// work itself when other processes take turns on the cores.
class Stopwatch
{
public:
    void start()
    {
        m_wall.start();
        m_cpuStart = cpuNow();
    }
    double seconds() const { return double(m_wall.nsecsElapsed()) / 1e9; }
    double cpuSeconds() const { return cpuNow() - m_cpuStart; }

private:
    static double cpuNow()
    {
        timespec now = {};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
    }

    QElapsedTimer m_wall;
    double m_cpuStart = 0;
};
