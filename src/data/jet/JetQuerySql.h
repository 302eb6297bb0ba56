#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

/// One row of the system table MSysQueries, which stores a saved query as rows by attribute.
struct JetQueryRow
{
    int attribute = 0;
    QByteArray order; ///< sort key of the rows of one attribute (often empty)
    QString name1;
    QString name2;
    QString expression;
    int flag = 0;
};

/// Rebuilds the SQL text of a saved select query from its MSysQueries rows: attribute 3 the
/// predicate flags (1 all columns, 2 DISTINCT, 8 DISTINCTROW, 16 TOP with name1, 32 PERCENT),
/// 5 the input tables (name1 AS name2), 6 the output columns (expression AS name1), 7 the joins
/// (name1 and name2 joined ON expression; flag 1 inner, 2 left, 3 right), 8 WHERE, 9 GROUP BY,
/// 10 HAVING, 11 ORDER BY (name1 "D" for descending).
namespace JetQuerySql {

QString build(std::vector<JetQueryRow> rows);
/// The name as it stands in SQL, in brackets when it is not a plain identifier.
QString identifier(const QString& name);

} // namespace JetQuerySql
