#pragma once

#include <QByteArray>
#include <QString>
#include <variant>

/// A Jet Currency value: the amount times 10,000.
struct Currency
{
    qint64 scaled = 0;
    friend bool operator==(Currency, Currency) = default;
};

/// A Jet Date/Time value as stored: days since 1899-12-30 00:00, the fraction is the time of day.
/// Days before that epoch are a negative whole day with a positive fraction (-1.25 is
/// 1899-12-29 06:00), as Access writes them.
struct OleDate
{
    double days = 0.0;
    friend bool operator==(OleDate, OleDate) = default;
};

/// One value of a field. std::monostate is NULL. Whole numbers (Byte, Integer, Long) are qint64;
/// Single and Double are double (the field definition tells which); Yes/No is bool; Text and
/// Memo are QString; Binary and OLE are QByteArray; a replication id is its text in braces.
using Value = std::variant<std::monostate, bool, qint64, double, Currency, OleDate, QString, QByteArray>;

/// One callable per alternative for std::visit over a Value: the overload taken is the one whose
/// parameter type is the alternative's, so a new or reordered alternative cannot land on the
/// wrong handler, and one left unhandled does not compile.
template <typename... Handlers> struct Overloaded : Handlers...
{
    using Handlers::operator()...;
};
template <typename... Handlers> Overloaded(Handlers...) -> Overloaded<Handlers...>;

inline bool isNull(const Value& v)
{
    return std::holds_alternative<std::monostate>(v);
}
