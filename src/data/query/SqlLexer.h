#pragma once

#include "Value.h"

#include <QString>
#include <vector>

/// One token of a Jet SQL text.
struct SqlToken
{
    enum class Kind {
        End,
        Identifier, ///< a plain word that is not a keyword, or a [bracketed name]
        Keyword,    ///< text holds the keyword in capitals
        Number,
        String,
        Date,
        Symbol, ///< text holds the operator or punctuation: , ( ) . * ; = <> < > <= >= -
    };
    Kind kind = Kind::End;
    QString
        text; ///< the identifier as written (without brackets), the keyword, the symbol, the string's value
    Value value;      ///< Number (qint64 or double), Date (OleDate)
    int position = 0; ///< offset of the token in the SQL text
};

/// Splits a Jet SQL text into tokens. Throws DataError ("Syntaktická chyba v SQL dotaze: …") on
/// text that is not made of Jet SQL tokens (an unclosed string, bracket or date, a stray
/// character, a date literal that is not a date).
class SqlLexer
{
public:
    static std::vector<SqlToken> tokenize(const QString& sql);

    /// Parses the inside of a Jet date literal: yyyy-mm-dd or m/d/yyyy (also yyyy/m/d), each
    /// optionally followed by a time h:mm[:ss] [AM|PM], or a time alone. Empty when it is not one.
    static std::optional<OleDate> parseDate(QStringView text);
};
