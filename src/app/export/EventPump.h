#pragma once

#include <QElapsedTimer>

/// Lets waiting window-system events run during a long loop (repaints, timers), keeping user
/// input out so that no command can run in the middle of it. Processing the event queue costs
/// several microseconds, more than writing a record, so after the first call it runs only when
/// Interval has passed; the clock itself is read only every few calls.
class EventPump
{
public:
    static constexpr qint64 IntervalMs = 25;
    static constexpr unsigned ClockEvery = 16;

    /// clockEvery: how many steps pass before the clock is read again; 1 for steps that each
    /// take long (a batch of records) rather than a few microseconds.
    explicit EventPump(unsigned clockEvery = ClockEvery) : m_clockEvery(clockEvery) {}

    /// Called once per step of the loop.
    void step();

private:
    QElapsedTimer m_sinceLastRun;
    unsigned m_clockEvery;
    unsigned m_steps = 0;
};
