#pragma once

#include <QString>
#include <optional>
#include <vector>

/// A saved select query as Access stores it: not as SQL text but as rows of MSysQueries, one
/// per part of the statement, all with the query's catalog id in ObjectId:
///
///   Attribute  Part                  Name1            Name2   Expression   Flag
///   0          start                 -                -       -            0 (select query)
///   255        end                   -                -       -            -
///   3          select options        TOP count        -       -            1 *, 2 DISTINCT,
///                                                                          8 DISTINCTROW, 16 TOP,
///                                                                          32 PERCENT
///   5          each table            table name       alias   -            -
///   6          each output column    alias            -       expression   0
///   8          WHERE                 -                -       condition    -
///   9          each GROUP BY term    -                -       expression   -
///   10         HAVING                -                -       condition    -
///   11         each ORDER BY term    "D" if DESC      -       expression   -
///
/// Order (binary, 4 bytes big-endian) numbers the rows of one attribute from 1. Rows are
/// stored in the order above (start, end, options, tables, columns, conditions, sorting).
/// "SELECT *" sets flag 1 on the options row and writes no column rows; expressions and
/// conditions are kept as written.
class QueryDefinition
{
public:
    struct Row
    {
        int attribute = 0;
        int order = 1;
        QString name1;
        QString name2;
        QString expression;
        std::optional<int> flag;
    };

    /// Parses a SELECT statement: [DISTINCT | DISTINCTROW | TOP n [PERCENT]] columns FROM
    /// tables (comma-separated, with optional aliases) [WHERE] [GROUP BY] [HAVING] [ORDER BY].
    /// Throws MdbgenError for anything else (joins, unions, other statements).
    explicit QueryDefinition(const QString& sql);

    const std::vector<Row>& rows() const { return rows_; }

private:
    std::vector<Row> rows_;
};
