/*
 * Turns SQL text into a flat list of tokens in one pass from left to right, picking the kind of
 * token by the character it starts with. Number and date literals become values here, so the
 * parser receives ready constants. A literal between # marks goes through parseDate, which reports
 * bad text by an empty result; tokenize turns that into an exception carrying the position.
 */
#include "SqlLexer.h"

#include "QueryErrors.h"
#include "ValueText.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>
#include <array>

namespace {

// Entries must be in capitals, as isKeyword compares exactly with an uppercased word. Words the
// parser has no rule for matter too: were JOIN missing here, "FROM t JOIN" would read it as the
// alias of t.
constexpr std::array Keywords = {
    u"SELECT", u"FROM", u"WHERE",    u"ORDER",       u"BY",    u"ASC",    u"DESC",  u"AND",
    u"OR",     u"NOT",  u"IS",       u"NULL",        u"LIKE",  u"AS",     u"TRUE",  u"FALSE",
    u"COUNT",  u"ALL",  u"DISTINCT", u"DISTINCTROW", u"GROUP", u"HAVING", u"UNION", u"JOIN",
};

bool isKeyword(const QString& upper)
{
    for (const auto* k : Keywords) {
        if (upper == QStringView(k))
            return true;
    }
    return false;
}

bool isWordStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// ASCII digits only, unlike isWordChar, which also accepts the digits of other scripts.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

/// A two-digit year as Jet reads it: 00-29 this century, 30-99 the last one.
int fullYear(const QString& digits)
{
    const int y = digits.toInt();
    if (digits.size() > 2)
        return y;
    return y < 30 ? 2000 + y : 1900 + y;
}

} // namespace

std::optional<OleDate> SqlLexer::parseDate(QStringView text)
{
    // Groups 1-3 hold a year-first date, 4-6 a month-first one, 7-10 the time. A date must be
    // followed by white space or the end, so "1/2/2024x" does not match.
    static const QRegularExpression pattern(
        QStringLiteral(
            R"(^\s*(?:(?:(\d{4})[-/](\d{1,2})[-/](\d{1,2})|(\d{1,2})/(\d{1,2})/(\d{4}|\d{2}))(?:\s+|$))?)"
            R"((?:(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?\s*(AM|PM)?)?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;

    const bool hasDate = m.hasCaptured(1) || m.hasCaptured(4);
    const bool hasTime = m.hasCaptured(7);
    // Both halves of the pattern are optional, so blank text matches it and has to be turned away
    // here.
    if (!hasDate && !hasTime)
        return std::nullopt;

    // Day zero of OLE dates, kept when the literal has a time alone.
    QDate date(1899, 12, 30);
    if (m.hasCaptured(1))
        date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    else if (m.hasCaptured(4))
        date = QDate(fullYear(m.captured(6)), m.captured(4).toInt(), m.captured(5).toInt());
    // The pattern checks only the digit counts; 2/30/2024 matches it and fails here as an invalid
    // QDate.
    if (!date.isValid() || date.year() < 100 || date.year() > 9999)
        return std::nullopt;

    QTime time(0, 0);
    if (hasTime) {
        int hour = m.captured(7).toInt();
        const int minute = m.captured(8).toInt();
        const int second = m.hasCaptured(9) ? m.captured(9).toInt() : 0;
        // With AM or PM the hour must be 1-12: 12 AM gives 12 % 12 + 0 = 0, and 12 PM gives 0 + 12
        // = 12. Without them QTime checks the 24-hour range.
        if (m.hasCaptured(10)) {
            if (hour < 1 || hour > 12)
                return std::nullopt;
            const bool pm = m.captured(10).compare(u"PM", Qt::CaseInsensitive) == 0;
            hour = hour % 12 + (pm ? 12 : 0);
        }
        time = QTime(hour, minute, second);
        if (!time.isValid())
            return std::nullopt;
    }
    // UTC has no daylight-saving gaps, so each valid date and time exists as written.
    return dateTimeToOleDate(QDateTime(date, time, Qt::UTC));
}

// Each pass of the loop reads one token at i and must leave i just behind it. The list always ends
// with an End token, so it is never empty, and the parser's peek() relies on that.
std::vector<SqlToken> SqlLexer::tokenize(const QString& sql)
{
    std::vector<SqlToken> tokens;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto fail = [&sql](const QString& what, qsizetype at) {
        return QueryErrors::syntaxAt(what, sql.mid(at, 20), int(at));
    };

    while (i < n) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        SqlToken token;
        token.position = int(i);

        if (c == QLatin1Char('[')) {
            // The first ] closes the name. The text inside is not checked against the keywords, so
            // [Order] is an identifier.
            const qsizetype close = sql.indexOf(QLatin1Char(']'), i + 1);
            if (close < 0)
                throw fail(QStringLiteral("neuzavretá hranatá zátvorka"), i);
            if (close == i + 1)
                throw fail(QStringLiteral("prázdny názov v hranatých zátvorkách"), i);
            token.kind = SqlToken::Kind::Identifier;
            token.text = sql.mid(i + 1, close - i - 1);
            i = close + 1;
        } else if (isWordStart(c)) {
            qsizetype j = i + 1;
            while (j < n && isWordChar(sql.at(j)))
                ++j;
            token.text = sql.mid(i, j - i);
            const QString upper = token.text.toUpper();
            if (isKeyword(upper)) {
                token.kind = SqlToken::Kind::Keyword;
                token.text = upper;
            } else {
                token.kind = SqlToken::Kind::Identifier;
            }
            i = j;
        } else if (isDigit(c) || (c == QLatin1Char('.') && i + 1 < n && isDigit(sql.at(i + 1)))) {
            // A sign is not part of the number: "-5" gives the symbol - and the number 5, which
            // the parser joins.
            qsizetype j = i;
            bool integral = true;
            while (j < n && isDigit(sql.at(j)))
                ++j;
            if (j < n && sql.at(j) == QLatin1Char('.')) {
                integral = false;
                ++j;
                while (j < n && isDigit(sql.at(j)))
                    ++j;
            }
            // The exponent is looked at through k, and j moves only once a digit is found. In
            // "1e+" j stays at the e, which the check below then rejects.
            if (j < n && (sql.at(j) == QLatin1Char('e') || sql.at(j) == QLatin1Char('E'))) {
                qsizetype k = j + 1;
                if (k < n && (sql.at(k) == QLatin1Char('+') || sql.at(k) == QLatin1Char('-')))
                    ++k;
                if (k < n && isDigit(sql.at(k))) {
                    integral = false;
                    while (k < n && isDigit(sql.at(k)))
                        ++k;
                    j = k;
                }
            }
            if (j < n && isWordChar(sql.at(j)))
                throw fail(QStringLiteral("neplatné číslo"), i);
            token.kind = SqlToken::Kind::Number;
            token.text = sql.mid(i, j - i);
            bool ok = false;
            // Whole numbers too large for qint64 leave ok false and are read as double below:
            // 9223372036854775807 stays an integer, 9223372036854775808 does not.
            if (integral) {
                const qint64 v = token.text.toLongLong(&ok);
                if (ok)
                    token.value = v;
            }
            if (!ok) {
                const double v = token.text.toDouble(&ok);
                if (!ok)
                    throw fail(QStringLiteral("neplatné číslo"), i);
                token.value = v;
            }
            i = j;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A doubled quote inside stands for one.
            qsizetype j = i + 1;
            QString text;
            bool closed = false;
            while (j < n) {
                if (sql.at(j) == c) {
                    // 'it''s' yields it's. Only the quote that opened the string is special, so
                    // "it's" needs no doubling.
                    if (j + 1 < n && sql.at(j + 1) == c) {
                        text.append(c);
                        j += 2;
                        continue;
                    }
                    closed = true;
                    break;
                }
                text.append(sql.at(j++));
            }
            if (!closed)
                throw fail(QStringLiteral("neuzavretý textový reťazec"), i);
            token.kind = SqlToken::Kind::String;
            token.text = text;
            i = j + 1;
        } else if (c == QLatin1Char('#')) {
            const qsizetype close = sql.indexOf(QLatin1Char('#'), i + 1);
            if (close < 0)
                throw fail(QStringLiteral("neuzavretý dátum"), i);
            const auto date = parseDate(QStringView(sql).mid(i + 1, close - i - 1));
            if (!date)
                throw fail(QStringLiteral("neplatný dátum"), i);
            token.kind = SqlToken::Kind::Date;
            token.text = sql.mid(i, close - i + 1);
            token.value = *date;
            i = close + 1;
        } else {
            // Tried before the single characters, or "<=" would split into < and =.
            static const QString twoCharSymbols[] = {QStringLiteral("<>"), QStringLiteral("<="),
                                                     QStringLiteral(">=")};
            token.kind = SqlToken::Kind::Symbol;
            for (const QString& s : twoCharSymbols) {
                if (QStringView(sql).mid(i, 2) == s)
                    token.text = s;
            }
            if (token.text.isEmpty()) {
                if (!QStringView(u",().*;=<>-+").contains(c))
                    throw fail(QStringLiteral("neočakávaný znak"), i);
                token.text = c;
            }
            i += token.text.size();
        }
        tokens.push_back(std::move(token));
    }
    // Kind stays End by default; its position is the length of the text, which is where errors
    // about a query cut short point.
    SqlToken end;
    end.position = int(n);
    tokens.push_back(std::move(end));
    return tokens;
}
