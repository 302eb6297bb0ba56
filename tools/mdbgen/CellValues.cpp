/*
 * Converts dates, date text, decimal text and doubles to the stored date and currency forms. The
 * text parsers check the shape with a pattern first and the value afterwards; parseDateTime ends
 * in toOleDate and currencyFromDouble ends in parseCurrency.
 */
#include "CellValues.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace cellvalues {

OleDate toOleDate(QDate date, QTime time)
{
    const qint64 days = QDate(1899, 12, 30).daysTo(date);
    const double fraction = time.msecsSinceStartOfDay() / 86'400'000.0;
    // Day zero takes the plus branch, so 18:00 on 1899-12-30 is 0.75.
    return OleDate{days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction};
}

std::optional<OleDate> parseDateTime(QStringView text)
{
    static const QRegularExpression pattern(uR"(^(\d{4})-(\d{2})-(\d{2})(?:T(\d{2}):(\d{2}):(\d{2}))?$)"_s);
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.capturedView(1).toInt(), match.capturedView(2).toInt(),
                     match.capturedView(3).toInt());
    if (!date.isValid() || date.year() < 100)
        return std::nullopt;
    QTime time(0, 0);
    if (match.hasCaptured(4)) {
        time = QTime(match.capturedView(4).toInt(), match.capturedView(5).toInt(),
                     match.capturedView(6).toInt());
        // The pattern lets through any two digits, so 24:00:00 gets this far and is refused here.
        if (!time.isValid())
            return std::nullopt;
    }
    return toOleDate(date, time);
}

std::optional<Currency> parseCurrency(QStringView text)
{
    static const QRegularExpression pattern(uR"(^([+-]?)(\d{1,15})(?:\.(\d{1,4}))?$)"_s);
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const bool negative = match.capturedView(1) == u"-";
    // 15 integer digits and 4 decimals fit in 63 bits; only the top of the range needs a check.
    std::uint64_t units = match.capturedView(2).toULongLong() * 10'000;
    // Padding on the right gives the digits their place value: "12.5" has decimals "5", then
    // "5000", and 120000 + 5000 = 125000 units. Without decimals the padding yields "0000".
    QString decimals = match.captured(3);
    decimals = decimals.leftJustified(4, u'0');
    units += decimals.toULongLong();
    // The negative side reaches one unit further, to -2^63.
    const std::uint64_t limit =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
    if (units > limit)
        return std::nullopt;
    return Currency{negative ? static_cast<std::int64_t>(0 - units) : static_cast<std::int64_t>(units)};
}

std::optional<Currency> currencyFromDouble(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    // The shortest decimal text that reads back as the same double is what the JSON spec's author wrote.
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    // The pattern does the rejecting: 0.00001 prints with five decimals and does not match.
    return parseCurrency(text);
}

} // namespace cellvalues
