/*
 * Each timer beat closes the gap since the last reading and opens the next, and the largest gap is
 * kept.
 */
#include "EventLoopWatch.h"

#include <ctime>

namespace {

double threadCpuNow()
{
    timespec now = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

} // namespace

EventLoopWatch::EventLoopWatch(QObject* parent) : QObject(parent)
{
    m_clock.start();
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(BeatMs);
    connect(&m_timer, &QTimer::timeout, this, &EventLoopWatch::beat);
    m_timer.start();
    // Comes after m_clock.start(), because mark() reads that clock.
    mark();
}

void EventLoopWatch::mark()
{
    m_lastNs = m_clock.nsecsElapsed();
    m_lastCpu = threadCpuNow();
    m_longest = 0;
    m_longestCpu = 0;
    m_beats = 0;
}

void EventLoopWatch::close()
{
    noteGap();
}

void EventLoopWatch::beat()
{
    noteGap();
    ++m_beats;
}

void EventLoopWatch::noteGap()
{
    const qint64 now = m_clock.nsecsElapsed();
    const double cpu = threadCpuNow();
    // The two maxima may come from different gaps: 40 ms wall with 2 ms CPU, then 10 ms with 9 ms,
    // leaves 40 and 9.
    m_longest = std::max(m_longest, double(now - m_lastNs) / 1e9);
    m_longestCpu = std::max(m_longestCpu, cpu - m_lastCpu);
    m_lastNs = now;
    m_lastCpu = cpu;
}
