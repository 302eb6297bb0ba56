/*
 * Breaks a SELECT statement into the rows that describe a saved query in MSysQueries. Statement
 * first marks which characters stand at top level, and its searches and splits then work on
 * positions in that text. The constructor locates the clauses, reads the select options, columns
 * and tables, and appends rows to rows_ in a fixed order. Anything it cannot represent raises
 * MdbgenError, so no half-read query object comes into being. Expressions are kept as text, not
 * parsed.
 */
#include "QueryDefinition.h"

#include "MdbgenError.h"

#include <QList>
#include <QStringList>
#include <array>

using namespace Qt::StringLiterals;

namespace {

// Attributes and flags of MSysQueries rows.
constexpr int StartAttribute = 0;
constexpr int OptionsAttribute = 3;
constexpr int TableAttribute = 5;
constexpr int ColumnAttribute = 6;
constexpr int WhereAttribute = 8;
constexpr int GroupByAttribute = 9;
constexpr int HavingAttribute = 10;
constexpr int OrderByAttribute = 11;
constexpr int EndAttribute = 255;

// These are ORed into the options row: TOP 5 PERCENT * gives 0x10 | 0x20 | 0x01 = 0x31.
constexpr int SelectStar = 0x01;
constexpr int Distinct = 0x02;
constexpr int DistinctRow = 0x08;
constexpr int Top = 0x10;
constexpr int Percent = 0x20;

/// The statement with, for each character, whether it stands outside quotes, brackets, date
/// literals and parentheses, where keywords and separators count.
class Statement
{
public:
    // One pass, with closing holding the character that ends the current quoted or bracketed
    // stretch, and depth counting open parentheses. Delimiters themselves are not marked either.
    // In "a, f(b, c)" only "a, f" is top level, so the second comma separates nothing.
    explicit Statement(const QString& text) : text_(text), topLevel_(text.size(), false)
    {
        QChar closing;
        int depth = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (!closing.isNull()) {
                if (c == closing) {
                    // A doubled quote stands for itself inside a quoted string.
                    if ((c == u'\'' || c == u'"') && i + 1 < text.size() && text[i + 1] == c)
                        ++i;
                    else
                        closing = QChar();
                }
                continue;
            }
            if (c == u'\'' || c == u'"' || c == u'#') {
                closing = c;
            } else if (c == u'[') {
                closing = u']';
            } else if (c == u'(') {
                ++depth;
            } else if (c == u')') {
                // Tested at each step because ")(" would otherwise end with a depth of zero and
                // pass.
                if (--depth < 0)
                    throw MdbgenError(u"unbalanced parentheses"_s);
            } else if (depth == 0) {
                topLevel_[i] = true;
            }
        }
        if (!closing.isNull() || depth != 0)
            throw MdbgenError(u"unbalanced quotes, brackets or parentheses"_s);
    }

    const QString& text() const { return text_; }

    /// Where the keyword (one or two words, such as "ORDER BY") starts at top level in
    /// [from, to), or -1; end receives where it ends.
    qsizetype find(QStringView keyword, qsizetype from, qsizetype to, qsizetype* end = nullptr) const
    {
        const auto words = keyword.split(u' ');
        // A match must be a whole word, so FROM is not found in "FROMAGE" or "x_from". Only its
        // first character is tested for top level. Two-word keywords accept any run of whitespace
        // between the words, but need at least one.
        for (qsizetype i = from; i < to; ++i) {
            if (!topLevel_[i] || (i > 0 && isWordChar(text_[i - 1])))
                continue;
            qsizetype pos = i;
            bool matched = true;
            for (qsizetype w = 0; w < words.size() && matched; ++w) {
                if (w > 0) {
                    const qsizetype gap = pos;
                    while (pos < to && text_[pos].isSpace())
                        ++pos;
                    matched = pos > gap;
                }
                const QStringView word = words[w];
                matched = matched && pos + word.size() <= to &&
                          QStringView(text_).mid(pos, word.size()).compare(word, Qt::CaseInsensitive) == 0;
                pos += word.size();
                matched = matched && (pos >= to || !isWordChar(text_[pos]));
            }
            if (matched) {
                if (end)
                    *end = pos;
                return i;
            }
        }
        return -1;
    }

    /// The comma-separated items of [from, to), trimmed.
    QStringList split(qsizetype from, qsizetype to) const
    {
        QStringList items;
        qsizetype start = from;
        // Runs one step past the last character to emit the final item. Empty items are kept, so
        // "a,,b" gives three and an empty range gives one; callers reject them.
        for (qsizetype i = from; i <= to; ++i) {
            if (i == to || (topLevel_[i] && text_[i] == u',')) {
                items.append(text_.mid(start, i - start).trimmed());
                start = i + 1;
            }
        }
        return items;
    }

private:
    static bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

    QString text_;
    std::vector<bool> topLevel_;
};

QString unbracketed(QString name)
{
    name = name.trimmed();
    if (name.startsWith(u'[') && name.endsWith(u']'))
        name = name.mid(1, name.size() - 2);
    return name;
}

/// Splits "expression AS alias" at its last top-level AS.
std::pair<QString, QString> withAlias(const QString& item)
{
    // The item is scanned anew so that positions count from its own start. "a+b AS [Total]" has AS
    // at 4 and yields "a+b" and "Total"; an AS inside parentheses is passed over.
    const Statement s(item);
    qsizetype at = -1;
    qsizetype end = 0;
    for (qsizetype from = 0;;) {
        qsizetype e = 0;
        const qsizetype found = s.find(u"AS", from, item.size(), &e);
        if (found < 0)
            break;
        at = found;
        end = e;
        from = found + 1;
    }
    // An AS at position 0 has no expression before it, so the item is kept whole without an alias.
    if (at <= 0)
        return {item.trimmed(), {}};
    return {item.left(at).trimmed(), unbracketed(item.mid(end))};
}

} // namespace

QueryDefinition::QueryDefinition(const QString& sql)
{
    QString text = sql.trimmed();
    while (text.endsWith(u';'))
        text = text.chopped(1).trimmed();
    const Statement s(text);
    const qsizetype length = text.size();

    qsizetype cursor = 0;
    // SELECT must be the very first word; cursor then stands just after it, at 6.
    if (s.find(u"SELECT", 0, length, &cursor) != 0)
        throw MdbgenError(u"only SELECT queries can be saved"_s);
    // Only top-level words count, so a column written [Into] or a UNION within parentheses does
    // not trip this.
    for (const QStringView unsupported : {u"UNION", u"INTO", u"JOIN", u"TRANSFORM", u"PIVOT"}) {
        if (s.find(unsupported, 0, length) >= 0)
            throw MdbgenError(u"%1 is not supported in saved queries"_s.arg(unsupported.toString()));
    }

    // The clauses in the order SQL requires them; each at most once.
    static constexpr std::array<QStringView, 5> clauseNames{u"FROM", u"WHERE", u"GROUP BY", u"HAVING",
                                                            u"ORDER BY"};
    // Positions in text: body follows the keyword, end is exclusive, and a keyword of -1 means the
    // clause is absent.
    struct Clause
    {
        qsizetype keyword = -1;
        qsizetype body = -1;
        qsizetype end = -1;
    };
    std::array<Clause, 5> clauses;
    qsizetype previous = cursor;
    int previousClause = -1;
    for (std::size_t k = 0; k < clauseNames.size(); ++k) {
        qsizetype bodyStart = 0;
        // Searches from cursor, not from previous, so that a misplaced clause is still found and
        // reported. With ORDER BY ahead of WHERE, ORDER BY is looked up last, lies before previous
        // and is refused.
        const qsizetype at = s.find(clauseNames[k], cursor, length, &bodyStart);
        if (at < 0)
            continue;
        if (s.find(clauseNames[k], bodyStart, length) >= 0)
            throw MdbgenError(u"%1 appears twice"_s.arg(clauseNames[k].toString()));
        if (at < previous)
            throw MdbgenError(u"%1 stands out of order"_s.arg(clauseNames[k].toString()));
        // A clause runs to the end of the text until a later one cuts it short. In "SELECT a FROM
        // T WHERE b=1", FROM starts at 9 with end 25, which becomes 16 once WHERE is found.
        if (previousClause >= 0)
            clauses[static_cast<std::size_t>(previousClause)].end = at;
        clauses[k] = {at, bodyStart, length};
        previous = bodyStart;
        previousClause = static_cast<int>(k);
    }
    if (clauses[0].keyword < 0)
        throw MdbgenError(u"the statement has no FROM clause"_s);

    // Select options, then the output columns.
    qsizetype columnsStart = cursor;
    qsizetype columnsEnd = clauses[0].keyword;
    int options = 0;
    QString topCount;
    qsizetype after = 0;
    // The word may also turn up further along the column list, so it counts as an option only if
    // nothing but whitespace lies between SELECT and it.
    if (s.find(u"DISTINCTROW", columnsStart, columnsEnd, &after) >= 0 &&
        text.mid(columnsStart, after - columnsStart).trimmed().compare(u"DISTINCTROW", Qt::CaseInsensitive) ==
            0) {
        options |= DistinctRow;
        columnsStart = after;
    } else if (s.find(u"DISTINCT", columnsStart, columnsEnd, &after) >= 0 &&
               text.mid(columnsStart, after - columnsStart)
                       .trimmed()
                       .compare(u"DISTINCT", Qt::CaseInsensitive) == 0) {
        options |= Distinct;
        columnsStart = after;
    } else if (s.find(u"TOP", columnsStart, columnsEnd, &after) >= 0 &&
               text.mid(columnsStart, after - columnsStart).trimmed().compare(u"TOP", Qt::CaseInsensitive) ==
                   0) {
        options |= Top;
        qsizetype pos = after;
        while (pos < columnsEnd && text[pos].isSpace())
            ++pos;
        const qsizetype digits = pos;
        while (pos < columnsEnd && text[pos].isDigit())
            ++pos;
        topCount = text.mid(digits, pos - digits);
        if (topCount.isEmpty())
            throw MdbgenError(u"TOP needs a number"_s);
        // The column list now starts after the count, or after PERCENT if that follows directly.
        columnsStart = pos;
        if (s.find(u"PERCENT", columnsStart, columnsEnd, &after) >= 0 &&
            text.mid(columnsStart, after - columnsStart).trimmed().compare(u"PERCENT", Qt::CaseInsensitive) ==
                0) {
            options |= Percent;
            columnsStart = after;
        }
    }

    std::vector<Row> columns;
    for (const QString& item : s.split(columnsStart, columnsEnd)) {
        if (item.isEmpty())
            throw MdbgenError(u"the list of columns has an empty entry"_s);
        // A bare star becomes a flag and takes no row or number: "a, *, b" numbers a and b as 1
        // and 2. "T.*" is stored as an ordinary column.
        if (item == u"*") {
            options |= SelectStar;
            continue;
        }
        const auto [expression, alias] = withAlias(item);
        columns.push_back({ColumnAttribute, static_cast<int>(columns.size()) + 1, alias, {}, expression, 0});
    }

    std::vector<Row> tables;
    for (const QString& item : s.split(clauses[0].body, clauses[0].end)) {
        if (item.isEmpty())
            throw MdbgenError(u"the list of tables has an empty entry"_s);
        if (item.startsWith(u'('))
            throw MdbgenError(u"subqueries in FROM are not supported"_s);
        QString name;
        QString rest;
        // A bracketed name may hold spaces, so it ends at the bracket: "[Order Items] AS o" gives
        // the name "Order Items" and the alias "o".
        if (item.startsWith(u'[')) {
            const qsizetype close = item.indexOf(u']');
            name = item.mid(1, close - 1);
            rest = item.mid(close + 1).trimmed();
        } else {
            const qsizetype space = item.indexOf(u' ');
            name = space < 0 ? item : item.left(space);
            rest = space < 0 ? QString() : item.mid(space + 1).trimmed();
        }
        // AS is optional. The space in the pattern keeps an alias such as "Assets" intact.
        if (rest.startsWith(u"AS ", Qt::CaseInsensitive))
            rest = rest.mid(3).trimmed();
        if (!rest.isEmpty() && rest.contains(u' ') && !rest.startsWith(u'['))
            throw MdbgenError(u"cannot read the table \"%1\" in FROM"_s.arg(item));
        tables.push_back(
            {TableAttribute, static_cast<int>(tables.size()) + 1, name, unbracketed(rest), {}, {}});
    }

    rows_.push_back({StartAttribute, 1, {}, {}, {}, 0});
    rows_.push_back({EndAttribute, 1, {}, {}, {}, {}});
    rows_.push_back({OptionsAttribute, 1, topCount, {}, {}, options});
    // Tables go ahead of the columns, although the columns were read first.
    rows_.insert(rows_.end(), tables.begin(), tables.end());
    rows_.insert(rows_.end(), columns.begin(), columns.end());

    const auto body = [&](std::size_t k) {
        return text.mid(clauses[k].body, clauses[k].end - clauses[k].body).trimmed();
    };
    if (clauses[1].keyword >= 0)
        rows_.push_back({WhereAttribute, 1, {}, {}, body(1), {}});
    if (clauses[2].keyword >= 0) {
        int order = 0;
        for (const QString& item : s.split(clauses[2].body, clauses[2].end))
            rows_.push_back({GroupByAttribute, ++order, {}, {}, item, {}});
    }
    if (clauses[3].keyword >= 0)
        rows_.push_back({HavingAttribute, 1, {}, {}, body(3), {}});
    if (clauses[4].keyword >= 0) {
        int order = 0;
        for (QString item : s.split(clauses[4].body, clauses[4].end)) {
            if (item.isEmpty())
                throw MdbgenError(u"ORDER BY has an empty entry"_s);
            QString direction;
            const Statement term(item);
            qsizetype end = 0;
            // The direction counts only as the last word with something before it, so a column
            // named Desc can be sorted on. "Price DESC" becomes "Price" with "D"; ASC is stored as
            // empty, the same as no direction.
            for (const QStringView word : {u"DESC", u"ASC"}) {
                const qsizetype at = term.find(word, 0, item.size(), &end);
                if (at > 0 && end == item.size()) {
                    direction = word == u"DESC" ? u"D"_s : QString();
                    item = item.left(at).trimmed();
                    break;
                }
            }
            rows_.push_back({OrderByAttribute, ++order, direction, {}, item, {}});
        }
    }
    for (const Row& row : rows_) {
        if (row.attribute == GroupByAttribute && row.expression.isEmpty())
            throw MdbgenError(u"GROUP BY has an empty entry"_s);
    }
}
