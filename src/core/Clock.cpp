#include "Clock.h"

#include <chrono>

namespace {

// A plain object at namespace scope: an inline or template static would get GNU unique binding,
// and the print module, which links this file too, could then never be unloaded.
std::unique_ptr<Clock> installed;

} // namespace

QDateTime Clock::currentDateTimeUtc()
{
    return installed ? installed->utcNow() : QDateTime::currentDateTimeUtc();
}

QDateTime Clock::currentDateTime()
{
    return installed ? installed->utcNow().toLocalTime() : QDateTime::currentDateTime();
}

QDate Clock::currentDate()
{
    return currentDateTime().date();
}

qint64 Clock::steadyMSecs()
{
    if (installed)
        return installed->steadyNow();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::unique_ptr<Clock> Clock::install(std::unique_ptr<Clock> clock)
{
    std::swap(installed, clock);
    return clock;
}

FixedClock::FixedClock(const QDateTime& now) : m_utc(now.toMSecsSinceEpoch()) {}

void FixedClock::set(const QDateTime& now)
{
    m_utc = now.toMSecsSinceEpoch();
}

void FixedClock::advance(qint64 msecs)
{
    m_utc += msecs;
    m_steady += msecs;
}

QDateTime FixedClock::utcNow() const
{
    return QDateTime::fromMSecsSinceEpoch(m_utc, Qt::UTC);
}

PinnedClock::PinnedClock(const QDateTime& now)
{
    auto clock = std::make_unique<FixedClock>(now);
    m_clock = clock.get();
    m_previous = Clock::install(std::move(clock));
}

PinnedClock::~PinnedClock()
{
    Clock::install(std::move(m_previous));
}
