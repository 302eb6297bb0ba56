/*
 * Compiles a parsed WHERE condition into a tree of nodes and tests value rows against it. The
 * constructor does the compiling: it binds columns to slots, sorts operands into type groups,
 * picks how each comparison is made and builds the expressions of constant LIKE patterns, so type
 * mismatches surface before a row is read. matches() then walks the tree in three-valued logic,
 * with compare() and like() deciding the leaves, and accepts a row only when the root is True. The
 * tree and the collator stay unchanged after construction.
 */
#include "QueryCondition.h"

#include "FieldType.h"
#include "QueryErrors.h"
#include "ValueText.h"

#include <cmath>

namespace {

/// Jet's LIKE as ADO's Jet provider reads it (ANSI-92): % any run of characters, _ one
/// character, [abc], [a-z] and [!abc] (or [^abc]) one of a set; letter case ignored.
QRegularExpression likeExpression(const QString& pattern)
{
    // The anchors make the pattern cover the whole text; without them LIKE 'a' would match any
    // text containing an a. For example a%_ becomes \A(?:a.*.)\z.
    QString rx = QStringLiteral("\\A(?:");
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('%')) {
            rx += QStringLiteral(".*");
        } else if (c == QLatin1Char('_')) {
            rx += QLatin1Char('.');
        } else if (c == QLatin1Char('[')) {
            const qsizetype close = pattern.indexOf(QLatin1Char(']'), i + 1);
            if (close < 0)
                throw QueryErrors::syntax(QStringLiteral("neplatný vzor LIKE „%1“.").arg(pattern));
            QString set = pattern.mid(i + 1, close - i - 1);
            QString cls = QStringLiteral("[");
            qsizetype k = 0;
            if (!set.isEmpty() && (set.at(0) == QLatin1Char('!') || set.at(0) == QLatin1Char('^'))) {
                cls += QLatin1Char('^');
                k = 1;
            }
            if (k >= set.size()) {
                // "[]" and "[!]" stand for themselves.
                rx += QRegularExpression::escape(pattern.mid(i, close - i + 1));
                i = close;
                continue;
            }
            for (; k < set.size(); ++k) {
                const QChar s = set.at(k);
                // A hyphen inside the set stays bare and forms a range, as in [a-z]; first or last
                // in the brackets it is escaped and stands for itself, so [-a] becomes [\-a].
                if (s == QLatin1Char('-') && k > 0 && k + 1 < set.size())
                    cls += QLatin1Char('-');
                else
                    cls += QRegularExpression::escape(QString(s));
            }
            cls += QLatin1Char(']');
            rx += cls;
            i = close;
        } else {
            rx += QRegularExpression::escape(QString(c));
        }
    }
    rx += QStringLiteral(")\\z");
    QRegularExpression expression(rx, QRegularExpression::CaseInsensitiveOption |
                                          QRegularExpression::DotMatchesEverythingOption |
                                          QRegularExpression::UseUnicodePropertiesOption);
    // A range that runs backwards, such as [z-a], passes the loop above and is caught here.
    if (!expression.isValid())
        throw QueryErrors::syntax(QStringLiteral("neplatný vzor LIKE „%1“.").arg(pattern));
    return expression;
}

bool isIntegral(const Value& v)
{
    return std::holds_alternative<bool>(v) || std::holds_alternative<qint64>(v);
}

/// Jet's True is -1.
qint64 integralOf(const Value& v)
{
    if (const bool* b = std::get_if<bool>(&v))
        return *b ? -1 : 0;
    return std::get<qint64>(v);
}

double doubleOf(const Value& v)
{
    // Yes becomes -1.0 and a Currency with scaled 12345 becomes 1.2345. Text that is no number
    // gives 0.0, just like NULL and binary data.
    return std::visit(Overloaded{
                          [](std::monostate) { return 0.0; },
                          [&](bool) { return double(integralOf(v)); },
                          [&](qint64) { return double(integralOf(v)); },
                          [](double d) { return d; },
                          [](Currency c) { return double(c.scaled) / 10000.0; },
                          [](OleDate d) { return oleDateLinear(d); },
                          [](const QString& s) { return s.toDouble(); }, // an exact decimal kept as text
                          [](const QByteArray&) { return 0.0; },
                      },
                      v);
}

template <typename T> int threeWay(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

int orderOf(SqlCondition::Op op, int cmp)
{
    // Despite the name this returns 1 or 0: whether cmp satisfies the operator. Only the sign of
    // cmp counts, since text comparisons may return any magnitude.
    switch (op) {
    case SqlCondition::Op::Equal:
        return cmp == 0;
    case SqlCondition::Op::NotEqual:
        return cmp != 0;
    case SqlCondition::Op::Less:
        return cmp < 0;
    case SqlCondition::Op::Greater:
        return cmp > 0;
    case SqlCondition::Op::LessEqual:
        return cmp <= 0;
    case SqlCondition::Op::GreaterEqual:
        return cmp >= 0;
    }
    return false;
}

} // namespace

QueryCondition::TypeGroup QueryCondition::groupOfJetType(int jetType)
{
    // Numeric belongs to Number though its values may arrive as text, and Guid belongs to Text, so
    // it compares with string literals. Types not listed fall to Binary.
    switch (jetType) {
    case JetType::Boolean:
    case JetType::Byte:
    case JetType::Integer:
    case JetType::Long:
    case JetType::Currency:
    case JetType::Single:
    case JetType::Double:
    case JetType::Numeric:
        return TypeGroup::Number;
    case JetType::DateTime:
        return TypeGroup::Date;
    case JetType::Text:
    case JetType::Memo:
    case JetType::Guid:
        return TypeGroup::Text;
    default:
        return TypeGroup::Binary;
    }
}

QueryCondition::TypeGroup QueryCondition::groupOfValue(const Value& value)
{
    // Text is Text here even when it spells a number, so a string constant against a Number column
    // is a type mismatch in compile().
    return std::visit(Overloaded{
                          [](std::monostate) { return TypeGroup::Null; },
                          [](bool) { return TypeGroup::Number; },
                          [](qint64) { return TypeGroup::Number; },
                          [](double) { return TypeGroup::Number; },
                          [](Currency) { return TypeGroup::Number; },
                          [](OleDate) { return TypeGroup::Date; },
                          [](const QString&) { return TypeGroup::Text; },
                          [](const QByteArray&) { return TypeGroup::Binary; },
                      },
                      value);
}

int QueryCondition::compareNumbers(const Value& a, const Value& b)
{
    // Whole numbers are compared as integers, because a double cannot tell all neighbours apart
    // above 2^53.
    if (isIntegral(a) && isIntegral(b))
        return threeWay(integralOf(a), integralOf(b));
    const Currency* ca = std::get_if<Currency>(&a);
    const Currency* cb = std::get_if<Currency>(&b);
    // At least one side is Currency here. 1.5 against 2 compares 15000 with 20000; 128 bits are
    // needed because a large qint64 times 10000 overflows 64.
    if ((ca || isIntegral(a)) && (cb || isIntegral(b))) {
        // Exact: both as ten-thousandths.
        const __int128 x = ca ? __int128(ca->scaled) : __int128(integralOf(a)) * 10000;
        const __int128 y = cb ? __int128(cb->scaled) : __int128(integralOf(b)) * 10000;
        return threeWay(x, y);
    }
    return threeWay(doubleOf(a), doubleOf(b));
}

// An OLE date before 1899-12-30 carries its time of day as a fraction counted forward from
// midnight, so raw values do not sort by time: -1.25 is 6:00 on 1899-12-29, later than -1.0.
// doubleOf() therefore puts dates through oleDateLinear() first.
int QueryCondition::compareDates(const Value& a, const Value& b)
{
    // A date against a number compares the number as a stored date.
    return threeWay(doubleOf(a), doubleOf(b));
}

QueryCondition::QueryCondition(const SqlCondition& condition, const Resolver& resolve)
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    m_root = compile(condition, resolve);
}

QueryCondition::~QueryCondition() = default;

QueryCondition::Operand QueryCondition::compileOperand(const SqlOperand& operand, const Resolver& resolve)
{
    Operand compiled;
    // A constant keeps slot -1, which is what value() tests, so a resolver has to return slots of
    // 0 or more. Rows passed to matches() must reach the highest slot bound here.
    if (operand.isColumn) {
        const Binding binding = resolve(operand.column);
        compiled.slot = binding.slot;
        compiled.jetType = binding.jetType;
        compiled.group = groupOfJetType(binding.jetType);
    } else {
        compiled.constant = operand.constant;
        compiled.group = groupOfValue(operand.constant);
    }
    return compiled;
}

QueryCondition::Node QueryCondition::compile(const SqlCondition& condition, const Resolver& resolve)
{
    Node node;
    node.kind = condition.kind;
    node.op = condition.op;
    node.negated = condition.negated;
    switch (condition.kind) {
    case SqlCondition::Kind::And:
    case SqlCondition::Kind::Or:
    case SqlCondition::Kind::Not:
        for (const auto& child : condition.children)
            node.children.push_back(compile(*child, resolve));
        break;
    case SqlCondition::Kind::IsNull:
        node.left = compileOperand(condition.left, resolve);
        break;
    case SqlCondition::Kind::Compare: {
        node.left = compileOperand(condition.left, resolve);
        node.right = compileOperand(condition.right, resolve);
        const TypeGroup a = node.left.group;
        const TypeGroup b = node.right.group;
        // NULL is checked first, so that a comparison with a NULL constant compiles against any
        // column type and is Unknown for each row instead of a type mismatch. Date with Number is
        // compared as dates; other mixes, such as Text with Number, throw.
        if (a == TypeGroup::Null || b == TypeGroup::Null)
            node.group = TypeGroup::Null;
        else if (a == b)
            node.group = a;
        else if ((a == TypeGroup::Date && b == TypeGroup::Number) ||
                 (a == TypeGroup::Number && b == TypeGroup::Date))
            node.group = TypeGroup::Date;
        else
            throw QueryErrors::typeMismatch();
        break;
    }
    case SqlCondition::Kind::Like:
        node.left = compileOperand(condition.left, resolve);
        node.right = compileOperand(condition.right, resolve);
        // The left side may be of any type, since like() turns it into text; only the pattern must
        // be text or NULL.
        if (node.right.group != TypeGroup::Text && node.right.group != TypeGroup::Null)
            throw QueryErrors::typeMismatch();
        // A constant pattern is built once here. One from a column can differ by row and is built
        // in like(), and a NULL constant needs none because like() returns first.
        if (node.right.slot < 0 && node.right.group == TypeGroup::Text)
            node.pattern = likeExpression(std::get<QString>(node.right.constant));
        break;
    }
    return node;
}

bool QueryCondition::matches(std::span<const Value> row) const
{
    return evaluate(m_root, row) == Truth::True;
}

QueryCondition::Truth QueryCondition::evaluate(const Node& node, std::span<const Value> row) const
{
    switch (node.kind) {
    case SqlCondition::Kind::Compare:
        return compare(node, node.left.value(row), node.right.value(row));
    case SqlCondition::Kind::IsNull:
        return isNull(node.left.value(row)) != node.negated ? Truth::True : Truth::False;
    case SqlCondition::Kind::Like:
        return like(node, node.left.value(row), node.right.value(row));
    case SqlCondition::Kind::And: {
        Truth result = Truth::True;
        for (const Node& child : node.children) {
            const Truth t = evaluate(child, row);
            if (t == Truth::False)
                return Truth::False;
            // Unknown must not end the loop, because a later False still decides: True, Unknown,
            // False gives False.
            if (t == Truth::Unknown)
                result = Truth::Unknown;
        }
        return result;
    }
    case SqlCondition::Kind::Or: {
        Truth result = Truth::False;
        for (const Node& child : node.children) {
            const Truth t = evaluate(child, row);
            if (t == Truth::True)
                return Truth::True;
            if (t == Truth::Unknown)
                result = Truth::Unknown;
        }
        return result;
    }
    case SqlCondition::Kind::Not: {
        const Truth t = evaluate(node.children.front(), row);
        return t == Truth::Unknown ? t : (t == Truth::True ? Truth::False : Truth::True);
    }
    }
    return Truth::Unknown;
}

QueryCondition::Truth QueryCondition::compare(const Node& node, const Value& a, const Value& b) const
{
    // This has to come before the dispatch: doubleOf() turns NULL into 0.0, so NULL = 0 would
    // otherwise match.
    if (isNull(a) || isNull(b))
        return Truth::Unknown;
    int cmp = 0;
    switch (node.group) {
    case TypeGroup::Null:
        return Truth::Unknown;
    case TypeGroup::Number:
        cmp = compareNumbers(a, b);
        break;
    case TypeGroup::Date:
        cmp = compareDates(a, b);
        break;
    case TypeGroup::Text: {
        // The file may hold a value of another kind than its column says (damage): no match.
        const QString* x = std::get_if<QString>(&a);
        const QString* y = std::get_if<QString>(&b);
        if (!x || !y)
            return Truth::Unknown;
        // Equality goes by the characters with case ignored, while <, >, <= and >= go by the
        // locale's collation, so a tie there is the collator's and need not be equality.
        if (node.op == SqlCondition::Op::Equal || node.op == SqlCondition::Op::NotEqual)
            cmp = x->compare(*y, Qt::CaseInsensitive);
        else
            cmp = m_collator.compare(*x, *y);
        break;
    }
    case TypeGroup::Binary: {
        const QByteArray* x = std::get_if<QByteArray>(&a);
        const QByteArray* y = std::get_if<QByteArray>(&b);
        if (!x || !y)
            return Truth::Unknown;
        cmp = threeWay(*x, *y);
        break;
    }
    }
    return orderOf(node.op, cmp) ? Truth::True : Truth::False;
}

QueryCondition::Truth QueryCondition::like(const Node& node, const Value& a, const Value& b) const
{
    if (isNull(a) || isNull(b))
        return Truth::Unknown;
    // Declared out here because text may point to it until the match is done.
    QString converted;
    const QString* text = std::get_if<QString>(&a);
    if (!text) {
        FieldDef def;
        def.jetType = node.left.jetType;
        converted = fieldValueText(a, def);
        text = &converted;
    }
    const QString* pattern = std::get_if<QString>(&b);
    if (!pattern)
        return Truth::Unknown;
    // A pattern from a column is translated for each row, so a malformed one throws from matches()
    // in the middle of a scan.
    const bool matched = node.right.slot < 0 ? node.pattern.match(*text).hasMatch()
                                             : likeExpression(*pattern).match(*text).hasMatch();
    // Negation applies only to a decided match; with NULL, NOT LIKE is Unknown as well.
    return matched != node.negated ? Truth::True : Truth::False;
}
