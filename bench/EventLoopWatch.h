#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

/// Measures how long the GUI thread's event loop goes without turning: a precise timer beats
/// every few milliseconds, and the longest gap between two beats (or between a mark and the next
/// beat) is the longest time the windows could neither paint nor take input. Each gap is measured
/// as wall time and as the GUI thread's own processor time, which on a shared machine shows the
/// program's stall apart from the turns other processes take on the cores.
class EventLoopWatch : public QObject
{
public:
    static constexpr int BeatMs = 5;

    explicit EventLoopWatch(QObject* parent = nullptr);

    /// Starts a new span: the longest gap so far is forgotten, and the current gap counts from now.
    void mark();
    /// Ends the span: the gap still open counts too.
    void close();

    double longestSeconds() const { return m_longest; }
    double longestCpuSeconds() const { return m_longestCpu; }
    /// Beats in the span: how often the event loop turned.
    qint64 beats() const { return m_beats; }

private:
    void beat();
    void noteGap();

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastNs = 0;
    double m_lastCpu = 0;
    double m_longest = 0;
    double m_longestCpu = 0;
    qint64 m_beats = 0;
};
