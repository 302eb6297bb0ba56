#pragma once

#include "SqlLexer.h"
#include "SqlStatement.h"

#include <QString>
#include <vector>

/// Parses the Jet SQL subset the program issues:
///
///     SELECT [ALL|DISTINCTROW] (* | item, …) FROM name [[AS] alias]
///         [WHERE condition] [ORDER BY column [ASC|DESC], …] [;]
///
/// Items are columns, T.*, Count(column) and Count(*), each with an optional AS alias. Conditions
/// combine comparisons (= <> < > <= >=) of columns and constants, IS [NOT] NULL, [NOT] LIKE, and
/// a bare column (true when not zero) with AND, OR, NOT and parentheses. Constants are numbers,
/// 'text' and "text", #dates#, True, False and Null. Names and keywords ignore letter case;
/// [bracketed names] may hold spaces. Anything else throws DataError ("Syntaktická chyba v SQL
/// dotaze: …") saying where the parser stopped; so does nesting deeper than 200 levels.
class SqlParser
{
public:
    static SqlSelect parse(const QString& sql);

private:
    explicit SqlParser(std::vector<SqlToken> tokens) : m_tokens(std::move(tokens)) {}

    SqlSelect parseSelect();
    SqlSelectItem parseItem();
    SqlColumnRef parseColumnRef();
    QString parseName(const QString& what);
    std::unique_ptr<SqlCondition> parseOr();
    std::unique_ptr<SqlCondition> parseAnd();
    std::unique_ptr<SqlCondition> parseNot();
    std::unique_ptr<SqlCondition> parsePredicate();
    SqlOperand parseOperand();

    const SqlToken& peek(int ahead = 0) const;
    const SqlToken& take();
    bool atKeyword(const char16_t* keyword, int ahead = 0) const;
    bool atSymbol(const char16_t* symbol, int ahead = 0) const;
    bool acceptKeyword(const char16_t* keyword);
    bool acceptSymbol(const char16_t* symbol);
    void expectKeyword(const char16_t* keyword);
    void expectSymbol(const char16_t* symbol);
    [[noreturn]] void fail(const QString& what) const;

    /// Counts one level of parentheses or NOT for as long as it lives.
    class Nesting
    {
    public:
        explicit Nesting(SqlParser& parser);
        ~Nesting();

    private:
        SqlParser& m_parser;
    };
    static constexpr int MaxNesting = 200;

    std::vector<SqlToken> m_tokens;
    std::size_t m_pos = 0;
    int m_depth = 0;
};
