#include "ValueFormatter.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

void appendDigits(QString& out, qint64 value, int minWidth)
{
    // Through unsigned arithmetic so that the most negative number has a magnitude too.
    const quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, magnitude);
    (void)ec;
    const int length = int(end - buf);
    // Built whole and appended at once: a sign, leading zeros, the digits.
    char16_t text[48];
    int n = 0;
    if (value < 0)
        text[n++] = u'-';
    for (int pad = std::min(minWidth, 24) - length; pad > 0; --pad)
        text[n++] = u'0';
    for (int i = 0; i < length; ++i)
        text[n++] = char16_t(buf[i]);
    out.append(reinterpret_cast<const QChar*>(text), n);
}

void appendHex(QString& out, const QByteArray& bytes)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    out.reserve(out.size() + bytes.size() * 2);
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out.append(QLatin1Char(digits[b >> 4]));
        out.append(QLatin1Char(digits[b & 0x0F]));
    }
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

void ValueFormatter::appendPattern(QString& out, const std::vector<Token>& pattern, int year, int month,
                                   int day, int weekday, int msecsOfDay) const
{
    const int hour = msecsOfDay / 3600000;
    const int minute = msecsOfDay / 60000 % 60;
    const int second = msecsOfDay / 1000 % 60;
    const int msec = msecsOfDay % 1000;
    const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
    for (const Token& t : pattern) {
        switch (t.kind) {
        case Token::Literal:
            out.append(t.text);
            break;
        case Token::Day:
            appendDigits(out, day, 1);
            break;
        case Token::Day2:
            appendDigits(out, day, 2);
            break;
        case Token::DayName:
            out.append(m_dayNames.at(weekday));
            break;
        case Token::DayLongName:
            out.append(m_dayLongNames.at(weekday));
            break;
        case Token::Month:
            appendDigits(out, month, 1);
            break;
        case Token::Month2:
            appendDigits(out, month, 2);
            break;
        case Token::MonthName:
            out.append(m_monthNames.at(month));
            break;
        case Token::MonthLongName:
            out.append(m_monthLongNames.at(month));
            break;
        case Token::Year2:
            appendDigits(out, std::abs(year) % 100, 2);
            break;
        case Token::Year4:
            appendDigits(out, year, 4);
            break;
        case Token::Hour:
            appendDigits(out, hour, 1);
            break;
        case Token::Hour2:
            appendDigits(out, hour, 2);
            break;
        case Token::Hour12:
            appendDigits(out, hour12, 1);
            break;
        case Token::Hour12_2:
            appendDigits(out, hour12, 2);
            break;
        case Token::Minute:
            appendDigits(out, minute, 1);
            break;
        case Token::Minute2:
            appendDigits(out, minute, 2);
            break;
        case Token::Second:
            appendDigits(out, second, 1);
            break;
        case Token::Second2:
            appendDigits(out, second, 2);
            break;
        case Token::Millisecond:
            appendDigits(out, msec, 1);
            break;
        case Token::Millisecond3:
            appendDigits(out, msec, 3);
            break;
        case Token::AmPmUpper:
            out.append((hour < 12 ? m_am : m_pm).toUpper());
            break;
        case Token::AmPmLower:
            out.append((hour < 12 ? m_am : m_pm).toLower());
            break;
        }
    }
}

void ValueFormatter::appendGeneral(QString& out, double value, int precision) const
{
    if (std::isnan(value)) {
        out.append(u"NAN");
        return;
    }
    if (std::isinf(value)) {
        out.append(value < 0 ? u"-INF" : u"INF");
        return;
    }
    if (value == 0.0) {
        out.append(QLatin1Char('0'));
        return;
    }
    // Correctly rounded to `precision` significant digits: "d.ddddde-XX".
    char buf[64];
    const auto result =
        std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, precision - 1);
    const char* end = result.ptr;
    const char* e = buf;
    while (e < end && *e != 'e')
        ++e;
    int exponent = 0;
    std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), end, exponent);

    char digits[64];
    int count = 0;
    for (const char* p = buf; p < e; ++p) {
        if (*p != '.')
            digits[count++] = *p;
    }
    while (count > 1 && digits[count - 1] == '0')
        --count;

    // Built whole and appended at once: a sign, at most 64 digits and as many zeros before the
    // point as the precision allows, "0", the decimal point (at most 8 characters here) and up to
    // three zeros after it.
    char16_t text[160];
    int n = 0;
    const auto put = [&text, &n](char c) { text[n++] = char16_t(static_cast<unsigned char>(c)); };
    const auto putDigits = [&put](const char* from, int length) {
        for (int i = 0; i < length; ++i)
            put(from[i]);
    };
    const auto flush = [&out, &text, &n] {
        out.append(reinterpret_cast<const QChar*>(text), n);
        n = 0;
    };
    const auto putPoint = [&text, &n, &out, &flush, this] {
        if (m_decimalPoint.size() > 8) {
            // No locale has one this long; the buffer is not sized for it.
            flush();
            out.append(m_decimalPoint);
            return;
        }
        for (const QChar c : m_decimalPoint)
            text[n++] = c.unicode();
    };

    if (value < 0)
        put('-');
    // Fixed notation while the digits before the point fit the precision and the value is at
    // least 0.0001, as the general format of the original platform does.
    const int pointPosition = exponent + 1;
    if (pointPosition > precision || pointPosition < -3) {
        put(digits[0]);
        if (count > 1) {
            putPoint();
            putDigits(digits + 1, count - 1);
        }
        put('E');
        flush();
        appendDigits(out, exponent, 1);
        return;
    }
    if (pointPosition <= 0) {
        put('0');
        putPoint();
        for (int i = pointPosition; i < 0; ++i)
            put('0');
        putDigits(digits, count);
        flush();
        return;
    }
    if (count <= pointPosition) {
        putDigits(digits, count);
        for (int i = count; i < pointPosition; ++i)
            put('0');
        flush();
        return;
    }
    putDigits(digits, pointPosition);
    putPoint();
    putDigits(digits + pointPosition, count - pointPosition);
    flush();
}

void ValueFormatter::appendCurrency(QString& out, Currency value) const
{
    const bool negative = value.scaled < 0;
    const quint64 magnitude = negative ? 0 - quint64(value.scaled) : quint64(value.scaled);
    quint64 fraction = magnitude % 10000;
    char whole[24];
    auto [wholeEnd, ec] = std::to_chars(whole, whole + sizeof whole, magnitude / 10000);
    (void)ec;
    if (negative)
        out.append(QLatin1Char('-'));
    out.append(QLatin1StringView(whole, wholeEnd - whole));
    if (fraction == 0)
        return;
    char frac[4];
    for (int i = 3; i >= 0; --i) {
        frac[i] = char('0' + fraction % 10);
        fraction /= 10;
    }
    int len = 4;
    while (frac[len - 1] == '0')
        --len;
    out.append(m_decimalPoint);
    out.append(QLatin1StringView(frac, len));
}

void ValueFormatter::appendDateTime(QString& out, OleDate value) const
{
    const auto parts = splitDate(value);
    if (!parts) {
        // Not a date any calendar can show (a damaged value): the stored number, not a guess.
        appendGeneral(out, value.days, DoublePrecision);
        return;
    }
    appendPattern(out, m_datePattern, parts->year, parts->month, parts->day, parts->weekday,
                  parts->msecsOfDay);
    // Midnight means "no time": milliseconds alone do not show in the long time format.
    if (parts->msecsOfDay / 1000 != 0) {
        out.append(QLatin1Char(' '));
        appendPattern(out, m_timePattern, parts->year, parts->month, parts->day, parts->weekday,
                      parts->msecsOfDay);
    }
}

void ValueFormatter::appendText(QString& out, const Value& value, const FieldDef& def) const
{
    std::visit(Overloaded{
                   [](std::monostate) {}, // NULL
                   [&](bool b) { out.append(b ? u"True" : u"False"); },
                   [&](qint64 i) { appendDigits(out, i, 1); },
                   [&](double d) {
                       appendGeneral(out, d, isSinglePrecision(def) ? SinglePrecision : DoublePrecision);
                   },
                   [&](Currency c) { appendCurrency(out, c); },
                   [&](OleDate d) { appendDateTime(out, d); },
                   [&](const QString& s) {
                       if (def.jetType == JetType::Numeric) {
                           // An exact decimal kept as text: only the decimal separator is the user's.
                           QString text = s;
                           text.replace(QLatin1Char('.'), m_decimalPoint);
                           out.append(text);
                           return;
                       }
                       out.append(s);
                   },
                   [&](const QByteArray& bytes) { appendHex(out, bytes); },
               },
               value);
}

QString ValueFormatter::text(const Value& value, const FieldDef& def) const
{
    if (const QString* s = std::get_if<QString>(&value); s && def.jetType != JetType::Numeric)
        return *s;
    QString out;
    appendText(out, value, def);
    return out;
}

void ValueFormatter::appendDisplayText(QString& out, const Value& value, const FieldDef& def) const
{
    if (const Currency* c = std::get_if<Currency>(&value)) {
        // The locale's currency format, with the minus sign in front as a Windows user expects it
        // rather than the accounting parentheses some locales define.
        const double amount = double(c->scaled) / 10000.0;
        if (amount < 0)
            out.append(QLatin1Char('-'));
        out.append(m_locale.toCurrencyString(std::fabs(amount)));
        return;
    }
    appendText(out, value, def);
}

QString ValueFormatter::displayText(const Value& value, const FieldDef& def) const
{
    if (std::holds_alternative<Currency>(value)) {
        QString out;
        appendDisplayText(out, value, def);
        return out;
    }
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
