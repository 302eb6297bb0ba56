/*
 * Builds a SqlSelect from the lexer's tokens by recursive descent, with one method per grammar
 * rule and a single position, m_pos, that only moves forward. The parse methods decide by peek()
 * and the at… tests, which consume nothing, and advance through take() and the accept… and expect…
 * helpers. Conditions go down from parseOr through parseAnd and parseNot to parsePredicate, which
 * returns to parseOr for parentheses; that order gives the operators their precedence. Any
 * mismatch ends in fail(), which throws, so no partial statement is returned.
 */
#include "SqlParser.h"

#include "QueryErrors.h"

// The 200th open level passes and the 201st throws. The destructor does not run after that throw,
// so m_depth stays raised; this has no effect, as the parser is local to parse() and ends with it.
SqlParser::Nesting::Nesting(SqlParser& parser) : m_parser(parser)
{
    // Saved queries come from the file: a condition nested without end must not exhaust the stack.
    if (++m_parser.m_depth > MaxNesting)
        m_parser.fail(QStringLiteral("výraz je príliš hlboko vnorený"));
}

SqlParser::Nesting::~Nesting()
{
    --m_parser.m_depth;
}

SqlSelect SqlParser::parse(const QString& sql)
{
    SqlParser parser(SqlLexer::tokenize(sql));
    return parser.parseSelect();
}

// Looking past the end gives the last token, End, so callers can look ahead without checking
// bounds. The token list must not be empty.
const SqlToken& SqlParser::peek(int ahead) const
{
    const std::size_t i = std::min(m_pos + std::size_t(ahead), m_tokens.size() - 1);
    return m_tokens[i];
}

// Stays on End instead of stepping past it. The reference remains valid because m_tokens does not
// change during parsing.
const SqlToken& SqlParser::take()
{
    const SqlToken& token = m_tokens[m_pos];
    if (m_pos + 1 < m_tokens.size())
        ++m_pos;
    return token;
}

// The kind is compared as well as the text, so the bracketed name [FROM] does not pass for the
// keyword. Callers give the keyword in capitals, as the lexer stores it.
bool SqlParser::atKeyword(const char16_t* keyword, int ahead) const
{
    const SqlToken& t = peek(ahead);
    return t.kind == SqlToken::Kind::Keyword && t.text == QStringView(keyword);
}

bool SqlParser::atSymbol(const char16_t* symbol, int ahead) const
{
    const SqlToken& t = peek(ahead);
    return t.kind == SqlToken::Kind::Symbol && t.text == QStringView(symbol);
}

// On false the position is unchanged, so callers can try one alternative after another.
bool SqlParser::acceptKeyword(const char16_t* keyword)
{
    if (!atKeyword(keyword))
        return false;
    take();
    return true;
}

bool SqlParser::acceptSymbol(const char16_t* symbol)
{
    if (!atSymbol(symbol))
        return false;
    take();
    return true;
}

void SqlParser::expectKeyword(const char16_t* keyword)
{
    if (!acceptKeyword(keyword))
        fail(QStringLiteral("očakávalo sa %1").arg(QStringView(keyword)));
}

void SqlParser::expectSymbol(const char16_t* symbol)
{
    if (!acceptSymbol(symbol))
        fail(QStringLiteral("očakávalo sa „%1“").arg(QStringView(symbol)));
}

// Reports the current token, so it has to be called before the unexpected token is taken.
void SqlParser::fail(const QString& what) const
{
    const SqlToken& t = peek();
    QString shown = t.text;
    if (t.kind == SqlToken::Kind::String)
        shown = QLatin1Char('\'') + shown + QLatin1Char('\'');
    else if (t.kind == SqlToken::Kind::Identifier && shown.contains(QLatin1Char(' ')))
        shown = QLatin1Char('[') + shown + QLatin1Char(']');
    throw QueryErrors::syntaxAt(what, shown, t.position);
}

SqlSelect SqlParser::parseSelect()
{
    SqlSelect select;
    expectKeyword(u"SELECT");
    if (!acceptKeyword(u"ALL"))
        acceptKeyword(u"DISTINCTROW"); // a single source has no duplicate rows to drop
    if (atKeyword(u"DISTINCT"))
        fail(QStringLiteral("DISTINCT nie je podporované"));

    do {
        select.items.push_back(parseItem());
    } while (acceptSymbol(u","));

    expectKeyword(u"FROM");
    select.sourcePosition = peek().position;
    select.source = parseName(QStringLiteral("očakával sa názov tabuľky"));
    // After AS a name is required. Without it only an identifier counts as the alias, so WHERE or
    // ORDER, being keywords, is left for the clauses below.
    if (acceptKeyword(u"AS"))
        select.sourceAlias = parseName(QStringLiteral("očakával sa alias tabuľky"));
    else if (peek().kind == SqlToken::Kind::Identifier)
        select.sourceAlias = take().text;

    if (acceptKeyword(u"WHERE"))
        select.where = parseOr();

    if (acceptKeyword(u"ORDER")) {
        expectKeyword(u"BY");
        do {
            SqlOrderItem item;
            item.column = parseColumnRef();
            if (acceptKeyword(u"DESC"))
                item.descending = true;
            else
                acceptKeyword(u"ASC");
            select.orderBy.push_back(std::move(item));
        } while (acceptSymbol(u","));
    }

    // Clauses with no rule here end up at this check: "SELECT a FROM t GROUP BY b" stops at GROUP.
    acceptSymbol(u";");
    if (peek().kind != SqlToken::Kind::End)
        fail(QStringLiteral("očakával sa koniec dotazu"));
    return select;
}

SqlSelectItem SqlParser::parseItem()
{
    SqlSelectItem item;
    if (acceptSymbol(u"*")) {
        item.kind = SqlSelectItem::Kind::AllColumns;
        return item;
    }
    // COUNT is a keyword to the lexer, so a column of that name has to be written [Count].
    if (atKeyword(u"COUNT")) {
        take();
        expectSymbol(u"(");
        if (acceptSymbol(u"*")) {
            item.kind = SqlSelectItem::Kind::CountRows;
        } else {
            item.kind = SqlSelectItem::Kind::Count;
            item.column = parseColumnRef();
        }
        expectSymbol(u")");
    } else if (peek().kind == SqlToken::Kind::Identifier && atSymbol(u".", 1) && atSymbol(u"*", 2)) {
        // T.* and T.name begin alike, hence the look at three tokens before any is taken.
        item.kind = SqlSelectItem::Kind::AllColumns;
        item.column.qualifier = take().text;
        take();
        take();
        return item;
    } else {
        item.kind = SqlSelectItem::Kind::Column;
        item.column = parseColumnRef();
    }
    if (acceptKeyword(u"AS"))
        item.alias = parseName(QStringLiteral("očakával sa alias"));
    return item;
}

QString SqlParser::parseName(const QString& what)
{
    if (peek().kind != SqlToken::Kind::Identifier)
        fail(what);
    return take().text;
}

// Whether the first name is a qualifier shows only at the dot: for T.Name, T is read as the name
// and then moved. The position stays at the start of the whole reference.
SqlColumnRef SqlParser::parseColumnRef()
{
    SqlColumnRef ref;
    ref.position = peek().position;
    ref.name = parseName(QStringLiteral("očakával sa názov stĺpca"));
    if (acceptSymbol(u".")) {
        ref.qualifier = ref.name;
        ref.name = parseName(QStringLiteral("očakával sa názov stĺpca"));
    }
    return ref;
}

// OR binds loosest: "a OR b AND c" becomes Or[a, And[b, c]]. A lone operand is returned without a
// wrapper, so an Or node has at least two children; parseAnd does the same for And.
std::unique_ptr<SqlCondition> SqlParser::parseOr()
{
    auto first = parseAnd();
    if (!atKeyword(u"OR"))
        return first;
    // A chain of ORs is one node, so that a long chain is not a deep tree.
    auto node = std::make_unique<SqlCondition>();
    node->kind = SqlCondition::Kind::Or;
    node->children.push_back(std::move(first));
    while (acceptKeyword(u"OR"))
        node->children.push_back(parseAnd());
    return node;
}

std::unique_ptr<SqlCondition> SqlParser::parseAnd()
{
    auto first = parseNot();
    if (!atKeyword(u"AND"))
        return first;
    auto node = std::make_unique<SqlCondition>();
    node->kind = SqlCondition::Kind::And;
    node->children.push_back(std::move(first));
    while (acceptKeyword(u"AND"))
        node->children.push_back(parseNot());
    return node;
}

// Binds tighter than AND but looser than a comparison, so "NOT a = 1" negates the whole
// comparison. Each repeated NOT recurses and therefore counts as a nesting level.
std::unique_ptr<SqlCondition> SqlParser::parseNot()
{
    if (atKeyword(u"NOT")) {
        const Nesting nesting(*this);
        take();
        auto node = std::make_unique<SqlCondition>();
        node->kind = SqlCondition::Kind::Not;
        node->children.push_back(parseNot());
        return node;
    }
    return parsePredicate();
}

std::unique_ptr<SqlCondition> SqlParser::parsePredicate()
{
    if (atSymbol(u"(")) {
        // Lives until the closing parenthesis is read, so m_depth counts the levels open at the
        // moment. The group itself gets no node.
        const Nesting nesting(*this);
        take();
        auto inner = parseOr();
        expectSymbol(u")");
        return inner;
    }
    auto node = std::make_unique<SqlCondition>();
    node->left = parseOperand();

    static constexpr struct
    {
        const char16_t* symbol;
        SqlCondition::Op op;
    } comparisons[] = {
        {u"=", SqlCondition::Op::Equal},      {u"<>", SqlCondition::Op::NotEqual},
        {u"<", SqlCondition::Op::Less},       {u">", SqlCondition::Op::Greater},
        {u"<=", SqlCondition::Op::LessEqual}, {u">=", SqlCondition::Op::GreaterEqual},
    };
    // Order does not matter here, since the lexer delivers "<=" as one symbol that cannot match
    // "<".
    for (const auto& c : comparisons) {
        if (acceptSymbol(c.symbol)) {
            node->kind = SqlCondition::Kind::Compare;
            node->op = c.op;
            node->right = parseOperand();
            return node;
        }
    }
    if (acceptKeyword(u"IS")) {
        node->kind = SqlCondition::Kind::IsNull;
        node->negated = acceptKeyword(u"NOT");
        expectKeyword(u"NULL");
        return node;
    }
    // NOT is taken only when LIKE follows; otherwise it stays unread and an error will point at
    // it.
    const bool notLike = atKeyword(u"NOT") && atKeyword(u"LIKE", 1);
    if (notLike)
        take();
    if (acceptKeyword(u"LIKE")) {
        node->kind = SqlCondition::Kind::Like;
        node->negated = notLike;
        node->right = parseOperand();
        return node;
    }
    // A bare operand is a truth value: true when it is not zero (a Yes/No column on its own).
    node->kind = SqlCondition::Kind::Compare;
    // "WHERE Active" thus becomes Active <> 0.
    node->op = SqlCondition::Op::NotEqual;
    node->right.constant = qint64(0);
    return node;
}

// The cases that break have consumed nothing, so the fail() at the end points at the unexpected
// token.
SqlOperand SqlParser::parseOperand()
{
    SqlOperand operand;
    const SqlToken& t = peek();
    switch (t.kind) {
    case SqlToken::Kind::Identifier:
        operand.isColumn = true;
        operand.column = parseColumnRef();
        return operand;
    case SqlToken::Kind::Number:
    case SqlToken::Kind::Date:
        operand.constant = take().value;
        return operand;
    case SqlToken::Kind::String:
        operand.constant = take().text;
        return operand;
    case SqlToken::Kind::Keyword:
        if (acceptKeyword(u"TRUE")) {
            operand.constant = true;
            return operand;
        }
        if (acceptKeyword(u"FALSE")) {
            operand.constant = false;
            return operand;
        }
        // The constant is left at its default, which stands for NULL.
        if (acceptKeyword(u"NULL"))
            return operand;
        break;
    case SqlToken::Kind::Symbol:
        // The lexer's integers are not negative, so negating one cannot overflow.
        // -9223372036854775808 comes out as a double, because its digits alone do not fit qint64.
        if ((atSymbol(u"-") || atSymbol(u"+")) && peek(1).kind == SqlToken::Kind::Number) {
            const bool minus = take().text == u"-";
            const Value v = take().value;
            if (const qint64* i = std::get_if<qint64>(&v))
                operand.constant = minus ? -*i : *i;
            else
                operand.constant = minus ? -std::get<double>(v) : std::get<double>(v);
            return operand;
        }
        break;
    case SqlToken::Kind::End:
        break;
    }
    fail(QStringLiteral("očakával sa stĺpec alebo hodnota"));
}
