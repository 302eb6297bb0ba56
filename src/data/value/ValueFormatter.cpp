#include "ValueFormatter.h"

#include "TextBuffer.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

/// "00" to "99": the two digits of every number below 100.
constexpr auto DigitPairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[std::size_t(2 * i)] = char('0' + i / 10);
        pairs[std::size_t(2 * i + 1)] = char('0' + i % 10);
    }
    return pairs;
}();

/// Writes the decimal digits of value so that they end just before end; returns their start.
template <class Char> Char* digitsBefore(Char* end, quint64 value)
{
    while (value >= 100) {
        const std::size_t pair = std::size_t(value % 100) * 2;
        value /= 100;
        *--end = Char(DigitPairs[pair + 1]);
        *--end = Char(DigitPairs[pair]);
    }
    if (value >= 10) {
        *--end = Char(DigitPairs[std::size_t(value) * 2 + 1]);
        *--end = Char(DigitPairs[std::size_t(value) * 2]);
    } else {
        *--end = Char('0' + int(value));
    }
    return end;
}

/// The most characters putNumber() writes: a sign and 24 digits.
constexpr int NumberChars = 25;

/// Writes value in decimal at `at`: a minus sign, leading zeros up to minWidth digits (at most 24),
/// the digits. Returns the end.
char16_t* putNumber(char16_t* at, qint64 value, int minWidth)
{
    // Through unsigned arithmetic so that the most negative number has a magnitude too.
    const quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
    if (value < 0)
        *at++ = u'-';
    if (magnitude < 100 && minWidth <= 2) {
        // The parts of a date and a time, mostly.
        if (magnitude >= 10 || minWidth == 2) {
            *at++ = char16_t(DigitPairs[std::size_t(magnitude) * 2]);
            *at++ = char16_t(DigitPairs[std::size_t(magnitude) * 2 + 1]);
        } else {
            *at++ = char16_t(u'0' + magnitude);
        }
        return at;
    }
    int length = 1;
    for (quint64 rest = magnitude; rest >= 10; rest /= 10)
        ++length;
    for (int pad = std::min(minWidth, 24) - length; pad > 0; --pad)
        *at++ = u'0';
    digitsBefore(at + length, magnitude);
    return at + length;
}

/// Copies text to `at`; returns the end.
char16_t* put(char16_t* at, QStringView text)
{
    // Mostly a decimal point or a piece of a date pattern: copied here rather than by a call.
    const qsizetype n = text.size();
    const char16_t* from = text.utf16();
    if (n > 16) {
        std::memcpy(at, from, std::size_t(n) * sizeof(char16_t));
        return at + n;
    }
    for (qsizetype i = 0; i < n; ++i)
        at[i] = from[i];
    return at + n;
}

/// Powers of ten that a double holds exactly.
constexpr double ExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

/// value (positive and finite) rounded to `precision` significant digits, as a whole number of
/// exactly that many digits and the decimal exponent of its first digit, where a short exact test
/// proves the rounding; false where it cannot, and the general conversion is needed: for values
/// far from 1, those whose rounding carries into one more digit, and those that lie too near the
/// middle between two roundings to tell.
///
/// value times a power of ten 10^k (exact) is rounded to the whole number m; when the exact
/// product lies within less than a half of m, m × 10^-k is nearer to value than any other number
/// of that many significant digits, which is the correctly rounded result.
bool roundProved(double value, int precision, quint64& digits, int& exponent)
{
    // value lies in [2^binary, 2^(binary + 1)) (a subnormal value is far out of range below).
    const int binary = int((std::bit_cast<quint64>(value) >> 52) & 0x7FF) - 1023;
    // floor(binary × log10(2)): the decimal exponent of value, or one less.
    const int decimal = (binary * 1233) >> 12;
    const double lowest = ExactPowersOfTen[precision - 1];
    const double limit = ExactPowersOfTen[precision];
    for (int k = precision - 1 - decimal, attempt = 0; attempt < 2; ++attempt, --k) {
        if (k < 0 || k > 22)
            return false;
        const double scale = ExactPowersOfTen[k];
        const double product = value * scale;
        if (product >= limit)
            continue; // one digit too many: the decimal exponent is one more
        // Rounded to a whole number (to even between two) by the addition's own rounding, below
        // 2^52; from there on every double is whole.
        constexpr double Whole = 0x1p52;
        const double rounded = product < Whole ? (product + Whole) - Whole : product;
        if (rounded < lowest || rounded >= limit)
            return false;
        // The product's rounding error, exactly; then the distance of the exact product from the
        // whole number, all but exactly (product - rounded is exact, both being that close).
        const double error = std::fma(value, scale, -product);
        const double residual = (product - rounded) + error;
        if (!(std::fabs(residual) < 0.5 - 0x1p-20))
            return false;
        // Just below a power of ten the exact value has a finer rounding than the power has.
        if (rounded == lowest && residual < 0)
            return false;
        digits = quint64(rounded);
        exponent = precision - 1 - k;
        return true;
    }
    return false;
}

bool isSinglePrecision(const FieldDef& def)
{
    return def.jetType == JetType::Single;
}

constexpr qint64 MsecsPerDay = 86400000;
// 1899-12-30 counted from 1970-01-01.
constexpr qint64 OleEpochUnixDays = -25569;

/// Days since 1970-01-01 to a proleptic Gregorian date (H. Hinnant's civil_from_days).
void civilFromDays(qint64 z, int& year, int& month, int& day)
{
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = int(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

} // namespace

std::optional<ValueFormatter::DateParts> ValueFormatter::splitDate(OleDate date)
{
    // Far beyond the stored range of 100-01-01 to 9999-12-31, yet every such day has a calendar date.
    constexpr double Limit = 1.0e8;
    if (!std::isfinite(date.days) || std::fabs(date.days) > Limit)
        return std::nullopt;
    // Stored days before the epoch are a negative whole day with a positive time of day.
    const double whole = std::trunc(date.days);
    qint64 days = qint64(whole);
    qint64 msecs = std::llround(std::fabs(date.days - whole) * double(MsecsPerDay));
    if (msecs >= MsecsPerDay) {
        msecs -= MsecsPerDay;
        ++days;
    }
    DateParts parts;
    parts.daysSinceEpoch = days;
    parts.msecsOfDay = int(msecs);
    const qint64 unixDays = days + OleEpochUnixDays;
    civilFromDays(unixDays, parts.year, parts.month, parts.day);
    // 1970-01-01 was a Thursday.
    parts.weekday = int(((unixDays % 7) + 7 + 3) % 7) + 1;
    return parts;
}

ValueFormatter::ValueFormatter(const QLocale& locale)
    : m_locale(locale), m_decimalPoint(locale.decimalPoint())
{
    m_datePattern = parsePattern(locale.dateFormat(QLocale::ShortFormat), false);
    m_timePattern = parsePattern(locale.timeFormat(QLocale::LongFormat), true);
    m_dayNames.append(QString());
    m_dayLongNames.append(QString());
    for (int d = 1; d <= 7; ++d) {
        m_dayNames.append(locale.dayName(d, QLocale::ShortFormat));
        m_dayLongNames.append(locale.dayName(d, QLocale::LongFormat));
    }
    m_monthNames.append(QString());
    m_monthLongNames.append(QString());
    for (int m = 1; m <= 12; ++m) {
        m_monthNames.append(locale.monthName(m, QLocale::ShortFormat));
        m_monthLongNames.append(locale.monthName(m, QLocale::LongFormat));
    }
    m_am = locale.amText();
    m_pm = locale.pmText();
    m_amUpper = m_am.toUpper();
    m_pmUpper = m_pm.toUpper();
    m_amLower = m_am.toLower();
    m_pmLower = m_pm.toLower();
    m_dateTimeLength = patternLength(m_datePattern) + 1 + patternLength(m_timePattern);
    // A sign, 17 digits and up to 4 zeros or an exponent's "E-324", the decimal point.
    m_generalLength = 28 + int(m_decimalPoint.size());
    // A sign, 15 digits, the decimal point and 4 digits.
    m_currencyLength = 20 + int(m_decimalPoint.size());
}

std::vector<ValueFormatter::Token> ValueFormatter::parsePattern(const QString& pattern, bool dropTimeZone)
{
    std::vector<Token> tokens;
    auto literal = [&tokens](QStringView text) {
        if (text.isEmpty())
            return;
        if (tokens.empty() || tokens.back().kind != Token::Literal)
            tokens.push_back({Token::Literal, QString()});
        tokens.back().text.append(text);
    };
    auto field = [&tokens](Token::Kind kind) { tokens.push_back({kind, QString()}); };

    const qsizetype n = pattern.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\'')) {
            // Quoted text; two quotes stand for one.
            qsizetype j = i + 1;
            if (j < n && pattern.at(j) == QLatin1Char('\'')) {
                literal(u"'");
                i = j + 1;
                continue;
            }
            QString text;
            while (j < n) {
                if (pattern.at(j) == QLatin1Char('\'')) {
                    if (j + 1 < n && pattern.at(j + 1) == QLatin1Char('\'')) {
                        text.append(QLatin1Char('\''));
                        j += 2;
                        continue;
                    }
                    break;
                }
                text.append(pattern.at(j++));
            }
            literal(text);
            i = j + 1;
            continue;
        }
        qsizetype run = 1;
        while (i + run < n && pattern.at(i + run) == c)
            ++run;
        const char letter = c.toLatin1();
        switch (letter) {
        case 'd':
            field(run == 1   ? Token::Day
                  : run == 2 ? Token::Day2
                  : run == 3 ? Token::DayName
                             : Token::DayLongName);
            break;
        case 'M':
            field(run == 1   ? Token::Month
                  : run == 2 ? Token::Month2
                  : run == 3 ? Token::MonthName
                             : Token::MonthLongName);
            break;
        case 'y':
            if (run >= 4)
                field(Token::Year4);
            else if (run >= 2)
                field(Token::Year2);
            else
                literal(u"y");
            break;
        case 'H':
            field(run == 1 ? Token::Hour : Token::Hour2);
            break;
        case 'h':
            field(run == 1 ? Token::Hour12 : Token::Hour12_2);
            break;
        case 'm':
            field(run == 1 ? Token::Minute : Token::Minute2);
            break;
        case 's':
            field(run == 1 ? Token::Second : Token::Second2);
            break;
        case 'z':
            field(run >= 3 ? Token::Millisecond3 : Token::Millisecond);
            break;
        case 'A':
        case 'a':
            // "AP"/"ap" as well as a lone "A"/"a".
            if (i + run < n &&
                (pattern.at(i + run) == QLatin1Char('P') || pattern.at(i + run) == QLatin1Char('p')))
                ++run;
            field(letter == 'A' ? Token::AmPmUpper : Token::AmPmLower);
            break;
        case 't':
            if (!dropTimeZone)
                literal(QStringView(pattern).mid(i, run));
            break;
        default:
            literal(QStringView(pattern).mid(i, run));
        }
        i += run;
    }

    if (dropTimeZone) {
        // The zone was removed from between fields: trim the white space it leaves at the ends.
        while (!tokens.empty() && tokens.back().kind == Token::Literal) {
            QString& text = tokens.back().text;
            while (!text.isEmpty() && text.back().isSpace())
                text.chop(1);
            if (!text.isEmpty())
                break;
            tokens.pop_back();
        }
        while (!tokens.empty() && tokens.front().kind == Token::Literal) {
            QString& text = tokens.front().text;
            qsizetype k = 0;
            while (k < text.size() && text.at(k).isSpace())
                ++k;
            text.remove(0, k);
            if (!text.isEmpty())
                break;
            tokens.erase(tokens.begin());
        }
    }
    // Without an AM/PM marker, h is the hour of the 24-hour day (as Qt reads the pattern).
    bool ampm = false;
    for (const Token& t : tokens)
        ampm = ampm || t.kind == Token::AmPmUpper || t.kind == Token::AmPmLower;
    if (!ampm) {
        for (Token& t : tokens) {
            if (t.kind == Token::Hour12)
                t.kind = Token::Hour;
            else if (t.kind == Token::Hour12_2)
                t.kind = Token::Hour2;
        }
    }
    return tokens;
}

int ValueFormatter::patternLength(const std::vector<Token>& pattern) const
{
    const auto longest = [](const QStringList& names) {
        qsizetype most = 0;
        for (const QString& name : names)
            most = std::max(most, name.size());
        return int(most);
    };
    int length = 0;
    for (const Token& t : pattern) {
        switch (t.kind) {
        case Token::Literal:
            length += int(t.text.size());
            break;
        case Token::DayName:
            length += longest(m_dayNames);
            break;
        case Token::DayLongName:
            length += longest(m_dayLongNames);
            break;
        case Token::MonthName:
            length += longest(m_monthNames);
            break;
        case Token::MonthLongName:
            length += longest(m_monthLongNames);
            break;
        case Token::AmPmUpper:
        case Token::AmPmLower:
            length += int(std::max({m_amUpper.size(), m_pmUpper.size(), m_amLower.size(), m_pmLower.size()}));
            break;
        default: // a number: a year of splitDate()'s range has a sign and six digits
            length += 7;
        }
    }
    return length;
}

char16_t* ValueFormatter::putPattern(char16_t* at, const std::vector<Token>& pattern,
                                     const DateParts& date) const
{
    const int msecsOfDay = date.msecsOfDay;
    const int hour = msecsOfDay / 3600000;
    const int minute = msecsOfDay / 60000 % 60;
    const int second = msecsOfDay / 1000 % 60;
    const int msec = msecsOfDay % 1000;
    const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
    for (const Token& t : pattern) {
        switch (t.kind) {
        case Token::Literal:
            at = put(at, t.text);
            break;
        case Token::Day:
            at = putNumber(at, date.day, 1);
            break;
        case Token::Day2:
            at = putNumber(at, date.day, 2);
            break;
        case Token::DayName:
            at = put(at, m_dayNames.at(date.weekday));
            break;
        case Token::DayLongName:
            at = put(at, m_dayLongNames.at(date.weekday));
            break;
        case Token::Month:
            at = putNumber(at, date.month, 1);
            break;
        case Token::Month2:
            at = putNumber(at, date.month, 2);
            break;
        case Token::MonthName:
            at = put(at, m_monthNames.at(date.month));
            break;
        case Token::MonthLongName:
            at = put(at, m_monthLongNames.at(date.month));
            break;
        case Token::Year2:
            at = putNumber(at, std::abs(date.year) % 100, 2);
            break;
        case Token::Year4:
            at = putNumber(at, date.year, 4);
            break;
        case Token::Hour:
            at = putNumber(at, hour, 1);
            break;
        case Token::Hour2:
            at = putNumber(at, hour, 2);
            break;
        case Token::Hour12:
            at = putNumber(at, hour12, 1);
            break;
        case Token::Hour12_2:
            at = putNumber(at, hour12, 2);
            break;
        case Token::Minute:
            at = putNumber(at, minute, 1);
            break;
        case Token::Minute2:
            at = putNumber(at, minute, 2);
            break;
        case Token::Second:
            at = putNumber(at, second, 1);
            break;
        case Token::Second2:
            at = putNumber(at, second, 2);
            break;
        case Token::Millisecond:
            at = putNumber(at, msec, 1);
            break;
        case Token::Millisecond3:
            at = putNumber(at, msec, 3);
            break;
        case Token::AmPmUpper:
            at = put(at, hour < 12 ? m_amUpper : m_pmUpper);
            break;
        case Token::AmPmLower:
            at = put(at, hour < 12 ? m_amLower : m_pmLower);
            break;
        }
    }
    return at;
}

char16_t* ValueFormatter::putGeneral(char16_t* at, double value, int precision) const
{
    if (std::isnan(value))
        return put(at, u"NAN");
    if (std::isinf(value))
        return put(at, value < 0 ? u"-INF" : u"INF");
    if (value == 0.0) {
        *at++ = u'0';
        return at;
    }
    // Correctly rounded to `precision` significant digits: the digits and the exponent of the first.
    char digits[64];
    int count = 0;
    int exponent = 0;
    quint64 whole = 0;
    if (roundProved(std::fabs(value), precision, whole, exponent)) {
        // The trailing zeros dropped before the digits are written: a typed decimal has many.
        count = precision;
        for (; count > 4 && whole % 10000 == 0; count -= 4)
            whole /= 10000;
        for (; count > 1 && whole % 10 == 0; --count)
            whole /= 10;
        digitsBefore(digits + count, whole);
    } else {
        // "d.ddddde-XX"
        char buf[64];
        const auto result = std::to_chars(buf, buf + sizeof buf, std::fabs(value),
                                          std::chars_format::scientific, precision - 1);
        const char* end = result.ptr;
        const char* e = buf;
        while (e < end && *e != 'e')
            ++e;
        std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), end, exponent);
        for (const char* p = buf; p < e; ++p) {
            if (*p != '.')
                digits[count++] = *p;
        }
    }
    while (count > 1 && digits[count - 1] == '0')
        --count;

    const auto putDigits = [&at](const char* from, int length) {
        for (int i = 0; i < length; ++i)
            *at++ = char16_t(static_cast<unsigned char>(from[i]));
    };
    if (value < 0)
        *at++ = u'-';
    // Fixed notation while the digits before the point fit the precision and the value is at
    // least 0.0001, as the general format of the original platform does.
    const int pointPosition = exponent + 1;
    if (pointPosition > precision || pointPosition < -3) {
        putDigits(digits, 1);
        if (count > 1) {
            at = put(at, m_decimalPoint);
            putDigits(digits + 1, count - 1);
        }
        *at++ = u'E';
        return putNumber(at, exponent, 1);
    }
    if (pointPosition <= 0) {
        *at++ = u'0';
        at = put(at, m_decimalPoint);
        for (int i = pointPosition; i < 0; ++i)
            *at++ = u'0';
        putDigits(digits, count);
        return at;
    }
    if (count <= pointPosition) {
        putDigits(digits, count);
        for (int i = count; i < pointPosition; ++i)
            *at++ = u'0';
        return at;
    }
    putDigits(digits, pointPosition);
    at = put(at, m_decimalPoint);
    putDigits(digits + pointPosition, count - pointPosition);
    return at;
}

char16_t* ValueFormatter::putCurrency(char16_t* at, Currency value) const
{
    const bool negative = value.scaled < 0;
    const quint64 magnitude = negative ? 0 - quint64(value.scaled) : quint64(value.scaled);
    quint64 fraction = magnitude % 10000;
    if (negative)
        *at++ = u'-';
    char16_t whole[20];
    at = put(at, QStringView(digitsBefore(whole + 20, magnitude / 10000), whole + 20));
    if (fraction == 0)
        return at;
    at = put(at, m_decimalPoint);
    char16_t frac[4];
    for (int i = 3; i >= 0; --i) {
        frac[i] = char16_t(u'0' + fraction % 10);
        fraction /= 10;
    }
    int len = 4;
    while (frac[len - 1] == u'0')
        --len;
    return put(at, QStringView(frac, len));
}

char16_t* ValueFormatter::putDateTime(char16_t* at, OleDate value) const
{
    const auto parts = splitDate(value);
    if (!parts) {
        // Not a date any calendar can show (a damaged value): the stored number, not a guess.
        return putGeneral(at, value.days, DoublePrecision);
    }
    at = putPattern(at, m_datePattern, *parts);
    // Midnight means "no time": milliseconds alone do not show in the long time format.
    if (parts->msecsOfDay / 1000 != 0) {
        *at++ = u' ';
        at = putPattern(at, m_timePattern, *parts);
    }
    return at;
}

qsizetype ValueFormatter::textLength(const Value& value, const FieldDef& def) const
{
    return std::visit(
        Overloaded{
            [](std::monostate) -> qsizetype { return 0; },
            [](bool) -> qsizetype { return 5; },
            [](qint64) -> qsizetype { return NumberChars; },
            [this](double) -> qsizetype { return m_generalLength; },
            [this](Currency) -> qsizetype { return m_currencyLength; },
            [this](OleDate) -> qsizetype { return std::max(m_dateTimeLength, m_generalLength); },
            [&](const QString& s) -> qsizetype {
                return def.jetType == JetType::Numeric
                           ? s.size() * std::max<qsizetype>(1, m_decimalPoint.size())
                           : s.size();
            },
            [](const QByteArray& bytes) -> qsizetype { return 2 * bytes.size(); },
        },
        value);
}

char16_t* ValueFormatter::putText(char16_t* at, const Value& value, const FieldDef& def) const
{
    return std::visit(
        Overloaded{
            [at](std::monostate) { return at; }, // NULL
            [at](bool b) { return b ? put(at, QStringView(u"True", 4)) : put(at, QStringView(u"False", 5)); },
            [at](qint64 i) { return putNumber(at, i, 1); },
            [&](double d) {
                return putGeneral(at, d, isSinglePrecision(def) ? SinglePrecision : DoublePrecision);
            },
            [&](Currency c) { return putCurrency(at, c); },
            [&](OleDate d) { return putDateTime(at, d); },
            [&](const QString& s) {
                if (def.jetType != JetType::Numeric)
                    return put(at, s);
                // An exact decimal kept as text: only the decimal separator is the user's.
                char16_t* to = at;
                for (const QChar c : s)
                    to = c == QLatin1Char('.') ? put(to, m_decimalPoint) : (*to = c.unicode(), to + 1);
                return to;
            },
            [at](const QByteArray& bytes) {
                static constexpr char16_t Hex[] = u"0123456789ABCDEF";
                char16_t* to = at;
                for (const char c : bytes) {
                    const auto b = static_cast<unsigned char>(c);
                    *to++ = Hex[b >> 4];
                    *to++ = Hex[b & 0x0F];
                }
                return to;
            },
        },
        value);
}

template <class Put> void ValueFormatter::appendBuilt(QString& out, qsizetype length, Put&& putIt) const
{
    // Built whole and appended at once: on the stack, unless a long text needs more.
    constexpr qsizetype Room = 160;
    char16_t room[Room];
    std::unique_ptr<char16_t[]> large;
    char16_t* const text =
        length <= Room ? room
                       : (large = std::make_unique_for_overwrite<char16_t[]>(std::size_t(length))).get();
    out.append(reinterpret_cast<const QChar*>(text), putIt(text) - text);
}

void ValueFormatter::appendGeneral(QString& out, double value, int precision) const
{
    appendBuilt(out, m_generalLength, [&](char16_t* at) { return putGeneral(at, value, precision); });
}

void ValueFormatter::appendCurrency(QString& out, Currency value) const
{
    appendBuilt(out, m_currencyLength, [&](char16_t* at) { return putCurrency(at, value); });
}

void ValueFormatter::appendDateTime(QString& out, OleDate value) const
{
    appendBuilt(out, std::max(m_dateTimeLength, m_generalLength),
                [&](char16_t* at) { return putDateTime(at, value); });
}

void ValueFormatter::appendText(QString& out, const Value& value, const FieldDef& def) const
{
    if (const QString* s = std::get_if<QString>(&value); s && def.jetType != JetType::Numeric) {
        out.append(*s);
        return;
    }
    appendBuilt(out, textLength(value, def), [&](char16_t* at) { return putText(at, value, def); });
}

void ValueFormatter::appendText(TextBuffer& out, const Value& value, const FieldDef& def) const
{
    out.commit(putText(out.reserve(textLength(value, def)), value, def));
}

void ValueFormatter::appendBoolean(TextBuffer& out, bool value) const
{
    out.append(value ? QStringView(u"True", 4) : QStringView(u"False", 5));
}

void ValueFormatter::appendNumber(TextBuffer& out, qint64 value) const
{
    out.commit(putNumber(out.reserve(NumberChars), value, 1));
}

void ValueFormatter::appendGeneral(TextBuffer& out, double value, const FieldDef& def) const
{
    out.commit(putGeneral(out.reserve(m_generalLength), value,
                          isSinglePrecision(def) ? SinglePrecision : DoublePrecision));
}

void ValueFormatter::appendCurrency(TextBuffer& out, Currency value) const
{
    out.commit(putCurrency(out.reserve(m_currencyLength), value));
}

void ValueFormatter::appendDateTime(TextBuffer& out, OleDate value) const
{
    out.commit(putDateTime(out.reserve(std::max(m_dateTimeLength, m_generalLength)), value));
}

QString ValueFormatter::text(const Value& value, const FieldDef& def) const
{
    if (const QString* s = std::get_if<QString>(&value); s && def.jetType != JetType::Numeric)
        return *s;
    QString out;
    appendText(out, value, def);
    return out;
}

QString ValueFormatter::currencyDisplayText(Currency value) const
{
    // The locale's currency format, with the minus sign in front as a Windows user expects it
    // rather than the accounting parentheses some locales define.
    const double amount = double(value.scaled) / 10000.0;
    const QString text = m_locale.toCurrencyString(std::fabs(amount));
    return amount < 0 ? QLatin1Char('-') + text : text;
}

void ValueFormatter::appendDisplayText(QString& out, const Value& value, const FieldDef& def) const
{
    if (const Currency* c = std::get_if<Currency>(&value)) {
        out.append(currencyDisplayText(*c));
        return;
    }
    appendText(out, value, def);
}

void ValueFormatter::appendDisplayText(TextBuffer& out, const Value& value, const FieldDef& def) const
{
    if (const Currency* c = std::get_if<Currency>(&value)) {
        out.append(currencyDisplayText(*c));
        return;
    }
    appendText(out, value, def);
}

QString ValueFormatter::displayText(const Value& value, const FieldDef& def) const
{
    if (const Currency* c = std::get_if<Currency>(&value))
        return currencyDisplayText(*c);
    return text(value, def);
}

namespace {

void addCharacters(QString& set, QStringView text)
{
    for (const QChar c : text) {
        if (!set.contains(c))
            set.append(c);
    }
}

} // namespace

void ValueFormatter::addPatternCharacters(QString& out, const std::vector<Token>& pattern) const
{
    for (const Token& t : pattern) {
        switch (t.kind) {
        case Token::Literal:
            addCharacters(out, t.text);
            break;
        case Token::DayName:
        case Token::DayLongName:
        case Token::MonthName:
        case Token::MonthLongName:
            for (const QStringList* names :
                 {&m_dayNames, &m_dayLongNames, &m_monthNames, &m_monthLongNames}) {
                for (const QString& name : *names)
                    addCharacters(out, name);
            }
            break;
        case Token::AmPmUpper:
        case Token::AmPmLower:
            for (const QString& text : {m_am, m_pm}) {
                addCharacters(out, text.toUpper());
                addCharacters(out, text.toLower());
            }
            break;
        default: // numbers: digits, and a minus sign before a year before year 1
            addCharacters(out, u"0123456789-");
        }
    }
}

QString ValueFormatter::displayCharacters(const FieldDef& def) const
{
    // appendGeneral(): digits, sign, decimal point, exponent, NAN, INF.
    const auto general = [this](QString& out) {
        addCharacters(out, u"0123456789-E");
        addCharacters(out, m_decimalPoint);
        addCharacters(out, u"NAIF");
    };
    QString out;
    switch (def.jetType) {
    case JetType::Boolean:
        addCharacters(out, u"TrueFalse");
        break;
    case JetType::Byte:
    case JetType::Integer:
    case JetType::Long:
        addCharacters(out, u"0123456789-");
        break;
    case JetType::Single:
    case JetType::Double:
        general(out);
        break;
    case JetType::Currency:
        // A minus sign, then the locale's currency text of the magnitude: its digits, group
        // and decimal separators, symbol and spacing all show in these amounts.
        addCharacters(out, u"0123456789-");
        for (const double amount : {0.0, 0.5, 1234567.89, 9876543210.12})
            addCharacters(out, m_locale.toCurrencyString(amount));
        break;
    case JetType::DateTime:
        addPatternCharacters(out, m_datePattern);
        addCharacters(out, u" ");
        addPatternCharacters(out, m_timePattern);
        general(out); // a value no calendar can show
        break;
    default:
        break;
    }
    return out;
}
