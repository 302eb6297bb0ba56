/*
 * Turns the attribute rows of a saved query into one SELECT statement. build() sorts the rows,
 * collects each clause in a single pass, and then writes the clauses in SQL order. fromClause()
 * makes its own passes over the same sorted rows, because joins can be folded together only once
 * the input tables are known. Expressions are copied as stored; only table names, aliases and
 * column aliases go through identifier().
 */
#include "JetQuerySql.h"

#include <QStringList>

#include <algorithm>

namespace {

// Values of JetQueryRow::attribute. Rows with another value are passed over.
enum Attribute {
    Predicate = 3,
    InputTable = 5,
    OutputColumn = 6,
    Join = 7,
    Where = 8,
    GroupBy = 9,
    Having = 10,
    OrderBy = 11,
};

// Bits of the Predicate row's flag, which can be combined: 50 is 2 + 16 + 32 and gives DISTINCT
// TOP n PERCENT.
enum PredicateFlag {
    AllColumns = 0x01,
    Distinct = 0x02,
    DistinctRow = 0x08,
    Top = 0x10,
    Percent = 0x20,
};

bool isKeyword(const QString& word)
{
    static const QStringList keywords = {
        QStringLiteral("ALL"),         QStringLiteral("AND"),      QStringLiteral("AS"),
        QStringLiteral("ASC"),         QStringLiteral("BETWEEN"),  QStringLiteral("BY"),
        QStringLiteral("DESC"),        QStringLiteral("DISTINCT"), QStringLiteral("FROM"),
        QStringLiteral("GROUP"),       QStringLiteral("HAVING"),   QStringLiteral("IN"),
        QStringLiteral("INNER"),       QStringLiteral("IS"),       QStringLiteral("JOIN"),
        QStringLiteral("LEFT"),        QStringLiteral("LIKE"),     QStringLiteral("NOT"),
        QStringLiteral("NULL"),        QStringLiteral("ON"),       QStringLiteral("OR"),
        QStringLiteral("ORDER"),       QStringLiteral("RIGHT"),    QStringLiteral("SELECT"),
        QStringLiteral("TABLE"),       QStringLiteral("TOP"),      QStringLiteral("UNION"),
        QStringLiteral("WHERE"),       QStringLiteral("TRUE"),     QStringLiteral("FALSE"),
        QStringLiteral("DISTINCTROW"),
    };
    return keywords.contains(word, Qt::CaseInsensitive);
}

// A piece of the FROM clause under construction: at first a single table, later a whole join tree.
// When joined is set, the text needs parentheses before it can become an operand of another join.
struct FromItem
{
    QStringList names; ///< table names and aliases this item brings into the query
    QString text;
    bool joined = false;
};

QString joinKeyword(int flag)
{
    // A flag other than 2 or 3 falls back to an inner join.
    switch (flag) {
    case 2:
        return QStringLiteral("LEFT JOIN");
    case 3:
        return QStringLiteral("RIGHT JOIN");
    default:
        return QStringLiteral("INNER JOIN");
    }
}

int findItem(const std::vector<FromItem>& items, const QString& name)
{
    for (std::size_t i = 0; i < items.size(); ++i) {
        // A join may refer to a table by its name or its alias, in any letter case. The first
        // matching item wins.
        if (items[i].names.contains(name, Qt::CaseInsensitive))
            return static_cast<int>(i);
    }
    return -1;
}

QString fromClause(const std::vector<JetQueryRow>& rows)
{
    std::vector<FromItem> items;
    for (const JetQueryRow& row : rows) {
        if (row.attribute != InputTable || row.name1.isEmpty())
            continue;
        FromItem item;
        item.names << row.name1;
        item.text = JetQuerySql::identifier(row.name1);
        if (!row.name2.isEmpty()) {
            item.names << row.name2;
            item.text += QStringLiteral(" AS ") + JetQuerySql::identifier(row.name2);
        }
        items.push_back(item);
    }
    // Each join replaces its two operands with one combined item. With A, B and C, joining A to B
    // and then B to C gives "(A INNER JOIN B ON ...) INNER JOIN C ON ...".
    for (const JetQueryRow& row : rows) {
        if (row.attribute != Join)
            continue;
        const int left = findItem(items, row.name1);
        const int right = findItem(items, row.name2);
        // A join whose tables are not both among the inputs is left out.
        if (left < 0 || right < 0)
            continue;
        // Both names already sit in one item, as when two tables are joined on two columns: the
        // second row only adds its condition, giving "A INNER JOIN B ON x AND y". Its flag is not
        // looked at.
        if (left == right) {
            items[static_cast<std::size_t>(left)].text += QStringLiteral(" AND ") + row.expression;
            continue;
        }
        const FromItem& a = items[static_cast<std::size_t>(left)];
        const FromItem& b = items[static_cast<std::size_t>(right)];
        FromItem joined;
        // The combined names let a later join find this item through any table inside it.
        joined.names = a.names + b.names;
        joined.text = (a.joined ? QLatin1Char('(') + a.text + QLatin1Char(')') : a.text) + QLatin1Char(' ') +
                      joinKeyword(row.flag) + QLatin1Char(' ') +
                      (b.joined ? QLatin1Char('(') + b.text + QLatin1Char(')') : b.text) +
                      QStringLiteral(" ON ") + row.expression;
        joined.joined = true;
        // The higher index goes first so that the lower one stays valid. The references a and b
        // dangle from here on, which is why the joined item is complete by now. For 0 and 2, item
        // 2 is erased, then item 0, and the result is inserted at 0.
        items.erase(items.begin() + std::max(left, right));
        items.erase(items.begin() + std::min(left, right));
        items.insert(items.begin() + std::min(left, right), joined);
    }
    QStringList texts;
    for (const FromItem& item : items)
        texts << item.text;
    // Items that no join connected are listed side by side with commas.
    return texts.join(QStringLiteral(", "));
}

} // namespace

namespace JetQuerySql {

QString identifier(const QString& name)
{
    // An empty name, a leading digit or a keyword forces brackets: 2003 becomes [2003] and Order
    // becomes [Order].
    bool plain = !name.isEmpty() && !name.front().isDigit() && !isKeyword(name);
    for (const QChar c : name) {
        // Letters are judged by Unicode, so accented names stay plain, while a space or hyphen
        // brings brackets.
        if (!c.isLetterOrNumber() && c != QLatin1Char('_')) {
            plain = false;
            break;
        }
    }
    return plain ? name : QLatin1Char('[') + name + QLatin1Char(']');
}

QString build(std::vector<JetQueryRow> rows)
{
    // The sort must be stable: rows with equal keys, including empty ones, keep the order they
    // came in, which decides the order of columns and joins. Mixing attributes does no harm, as
    // each clause is collected separately.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const JetQueryRow& a, const JetQueryRow& b) { return a.order < b.order; });

    int flags = 0;
    QString topCount;
    QStringList columns;
    QString where;
    QString having;
    QStringList groupBy;
    QStringList orderBy;
    for (const JetQueryRow& row : rows) {
        switch (row.attribute) {
        case Predicate:
            // If there are several Predicate rows, the last one sets both the flags and the count.
            flags = row.flag;
            topCount = row.name1;
            break;
        case OutputColumn:
            // A row without an expression adds no column, since it would leave a stray comma.
            if (!row.expression.isEmpty())
                columns << (row.name1.isEmpty()
                                ? row.expression
                                : row.expression + QStringLiteral(" AS ") + identifier(row.name1));
            break;
        case Where:
            where = row.expression;
            break;
        case GroupBy:
            groupBy << row.expression;
            break;
        case Having:
            having = row.expression;
            break;
        case OrderBy:
            orderBy << (row.name1.compare(QLatin1String("D"), Qt::CaseInsensitive) == 0
                            ? row.expression + QStringLiteral(" DESC")
                            : row.expression);
            break;
        default:
            break;
        }
    }
    // The star goes before any named columns, and also stands in when there are none, so the
    // select list is not empty.
    if ((flags & AllColumns) || columns.isEmpty())
        columns.prepend(QStringLiteral("*"));

    QString sql = QStringLiteral("SELECT ");
    // DISTINCT takes precedence when both bits are set.
    if (flags & Distinct)
        sql += QStringLiteral("DISTINCT ");
    else if (flags & DistinctRow)
        sql += QStringLiteral("DISTINCTROW ");
    // TOP without a count would not be valid SQL, so it is dropped. A count of 10 with Percent
    // gives "TOP 10 PERCENT ".
    if ((flags & Top) && !topCount.isEmpty())
        sql += QStringLiteral("TOP ") + topCount +
               ((flags & Percent) ? QStringLiteral(" PERCENT ") : QStringLiteral(" "));
    sql += columns.join(QStringLiteral(", "));
    sql += QStringLiteral(" FROM ") + fromClause(rows);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    if (!groupBy.isEmpty())
        sql += QStringLiteral(" GROUP BY ") + groupBy.join(QStringLiteral(", "));
    if (!having.isEmpty())
        sql += QStringLiteral(" HAVING ") + having;
    if (!orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + orderBy.join(QStringLiteral(", "));
    return sql;
}

} // namespace JetQuerySql
