#pragma once

#include <QDate>
#include <QDateTime>
#include <memory>

/// Where every part of the program takes the current time from: the system's clocks, unless a
/// test or a benchmark has installed another clock (FixedClock, PinnedClock).
///
/// Two times are read from it: the date and time of day (due dates, "today" on the overview, the
/// print date and the creation date of a PDF), and a steady count of milliseconds that never goes
/// back, for deciding how long a piece of work has taken (when a progress box shows, how long a
/// background step runs). A replacement clock moves both only when told, so what depends on them
/// becomes a count of steps.
class Clock
{
public:
    virtual ~Clock() = default;

    static QDateTime currentDateTimeUtc();
    /// In the local time zone.
    static QDateTime currentDateTime();
    static QDate currentDate();
    /// Milliseconds of a clock that never goes back, from an arbitrary start.
    static qint64 steadyMSecs();

    /// Makes clock the current one for the whole process; nullptr restores the system's clocks.
    /// Returns the clock installed before (nullptr for the system's).
    static std::unique_ptr<Clock> install(std::unique_ptr<Clock> clock);

protected:
    virtual QDateTime utcNow() const = 0;
    virtual qint64 steadyNow() const = 0;
};

/// A clock that stands still until it is set or advanced; both of its times move together.
class FixedClock : public Clock
{
public:
    explicit FixedClock(const QDateTime& now);

    void set(const QDateTime& now);
    void advance(qint64 msecs);

protected:
    QDateTime utcNow() const override;
    qint64 steadyNow() const override { return m_steady; }

private:
    qint64 m_utc;
    qint64 m_steady = 0;
};

/// Installs a FixedClock for its lifetime and restores the clock before it afterwards.
class PinnedClock
{
public:
    explicit PinnedClock(const QDateTime& now);
    ~PinnedClock();
    PinnedClock(const PinnedClock&) = delete;
    PinnedClock& operator=(const PinnedClock&) = delete;

    void set(const QDateTime& now) { m_clock->set(now); }
    void advance(qint64 msecs) { m_clock->advance(msecs); }

private:
    FixedClock* m_clock;
    std::unique_ptr<Clock> m_previous;
};
