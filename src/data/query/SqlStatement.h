#pragma once

#include "Value.h"

#include <QString>
#include <memory>
#include <vector>

/// A column as the SQL text names it: [qualifier.]name.
struct SqlColumnRef
{
    QString qualifier; ///< empty when not qualified
    QString name;
    int position = 0; ///< offset in the SQL text, for messages

    QString text() const { return qualifier.isEmpty() ? name : qualifier + QLatin1Char('.') + name; }
};

/// One operand of a condition: a column or a constant.
struct SqlOperand
{
    bool isColumn = false;
    SqlColumnRef column;
    Value constant; ///< NULL for the keyword Null
};

/// A condition of the WHERE clause as parsed.
struct SqlCondition
{
    enum class Kind { Compare, IsNull, Like, And, Or, Not };
    enum class Op { Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual };

    Kind kind = Kind::Compare;
    Op op = Op::Equal;                                   ///< Compare
    bool negated = false;                                ///< IsNull: IS NOT NULL; Like: NOT LIKE
    SqlOperand left;                                     ///< Compare, IsNull, Like
    SqlOperand right;                                    ///< Compare, Like (the pattern)
    std::vector<std::unique_ptr<SqlCondition>> children; ///< And, Or (two or more), Not (one)
};

/// One item of the select list.
struct SqlSelectItem
{
    enum class Kind { AllColumns, Column, Count, CountRows };
    Kind kind = Kind::Column;
    SqlColumnRef column; ///< Column and Count; AllColumns: the qualifier of "T.*", if any
    QString alias;       ///< empty when none is given
};

struct SqlOrderItem
{
    SqlColumnRef column;
    bool descending = false;
};

/// SELECT items FROM source [WHERE condition] [ORDER BY column [ASC|DESC], …]
struct SqlSelect
{
    std::vector<SqlSelectItem> items;
    QString source;
    int sourcePosition = 0;
    QString sourceAlias; ///< FROM name [AS] alias
    std::unique_ptr<SqlCondition> where;
    std::vector<SqlOrderItem> orderBy;

    bool isAggregate() const
    {
        for (const SqlSelectItem& item : items) {
            if (item.kind == SqlSelectItem::Kind::Count || item.kind == SqlSelectItem::Kind::CountRows)
                return true;
        }
        return false;
    }
};
