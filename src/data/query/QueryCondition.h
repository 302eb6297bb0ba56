#pragma once

#include "SqlStatement.h"
#include "Value.h"

#include <QCollator>
#include <QRegularExpression>
#include <functional>
#include <memory>
#include <span>
#include <vector>

/// A WHERE condition compiled for one source: columns bound to slots of the value rows the
/// engine scans, operand types checked once, Jet's rules for each comparison chosen up front.
///
/// Jet's semantics: a comparison with NULL is neither true nor false (so NOT does not make it
/// match); text equality ignores letter case, text order is the locale's collation; Yes/No
/// is -1 (True) or 0 (False) among numbers; dates compare by time, also before 1899-12-30;
/// a date literal is the start of its day.
class QueryCondition
{
public:
    /// What a column reference resolves to: its slot in the value rows and its Jet type code.
    struct Binding
    {
        int slot = -1;
        int jetType = 0;
    };
    /// Resolves a column reference or throws DataError naming it.
    using Resolver = std::function<Binding(const SqlColumnRef&)>;

    /// Throws DataError ("Nezhoda typov údajov vo výraze kritérií.") when operands of
    /// incompatible types are compared, and whatever the resolver throws.
    QueryCondition(const SqlCondition& condition, const Resolver& resolve);
    ~QueryCondition();

    bool matches(std::span<const Value> row) const;

    /// Operand types as far as comparisons are concerned.
    enum class TypeGroup { Null, Number, Date, Text, Binary };
    static TypeGroup groupOfJetType(int jetType);
    static TypeGroup groupOfValue(const Value& value);

    /// Three-way comparison of two non-NULL values of compatible groups (Number with Number
    /// or Date, Date with Date, Text with Text, Binary with Binary).
    static int compareNumbers(const Value& a, const Value& b);
    static int compareDates(const Value& a, const Value& b);

private:
    enum class Truth { False, True, Unknown };

    struct Operand
    {
        int slot = -1; ///< -1: the constant
        Value constant;
        TypeGroup group = TypeGroup::Null;
        int jetType = 0;
        const Value& value(std::span<const Value> row) const { return slot < 0 ? constant : row[slot]; }
    };

    struct Node
    {
        SqlCondition::Kind kind = SqlCondition::Kind::Compare;
        SqlCondition::Op op = SqlCondition::Op::Equal;
        bool negated = false;
        TypeGroup group = TypeGroup::Null; ///< Compare: how the two operands compare
        Operand left;
        Operand right;
        QRegularExpression pattern; ///< Like with a constant pattern
        std::vector<Node> children;
    };

    Node compile(const SqlCondition& condition, const Resolver& resolve);
    Operand compileOperand(const SqlOperand& operand, const Resolver& resolve);
    Truth evaluate(const Node& node, std::span<const Value> row) const;
    Truth compare(const Node& node, const Value& a, const Value& b) const;
    Truth like(const Node& node, const Value& a, const Value& b) const;

    Node m_root;
    QCollator m_collator;
};
