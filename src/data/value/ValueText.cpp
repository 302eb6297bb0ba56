#include "ValueText.h"

#include "ValueFormatter.h"

#include <cmath>
#include <memory>

namespace {

constexpr qint64 OleEpochJulianDay = 2415019; // 1899-12-30
constexpr double MsecsPerDay = 86400000.0;

/// The formatter of the last locale asked for; rebuilt only when the locale changes.
const ValueFormatter& formatterFor(const QLocale& locale)
{
    thread_local std::unique_ptr<ValueFormatter> cached;
    if (!cached || cached->locale() != locale)
        cached = std::make_unique<ValueFormatter>(locale);
    return *cached;
}

} // namespace

QString fieldValueText(const Value& value, const FieldDef& def, const QLocale& locale)
{
    if (isNull(value))
        return QString();
    return formatterFor(locale).text(value, def);
}

QString fieldDisplayText(const Value& value, const FieldDef& def, const QLocale& locale)
{
    if (isNull(value))
        return QString();
    return formatterFor(locale).displayText(value, def);
}

QDateTime oleDateToDateTime(OleDate date)
{
    const auto parts = ValueFormatter::splitDate(date);
    if (!parts)
        return QDateTime();
    // A stored date is a wall-clock time without a zone; UTC carries it without daylight-saving
    // gaps or shifts.
    return QDateTime(QDate::fromJulianDay(OleEpochJulianDay + parts->daysSinceEpoch),
                     QTime::fromMSecsSinceStartOfDay(parts->msecsOfDay), Qt::UTC);
}

OleDate dateTimeToOleDate(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        return OleDate{std::nan("")};
    const double days = double(dateTime.date().toJulianDay() - OleEpochJulianDay);
    const double fraction = double(dateTime.time().msecsSinceStartOfDay()) / MsecsPerDay;
    // Before the epoch the day is negative and the time of day still counts forward.
    return OleDate{days < 0 ? days - fraction : days + fraction};
}

double oleDateLinear(OleDate date)
{
    if (date.days >= 0.0 || !std::isfinite(date.days))
        return date.days;
    const double whole = std::trunc(date.days);
    return whole + (whole - date.days);
}
