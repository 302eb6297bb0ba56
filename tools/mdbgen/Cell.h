#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <variant>

/// A currency amount in ten-thousandths, as Jet stores it.
struct Currency
{
    std::int64_t units = 0;
};

/// A date and time as Jet stores it: days since 1899-12-30, the time of day as the fraction.
struct OleDate
{
    double days = 0;
};

/// One value of a row. std::monostate is NULL. Which alternative a column takes:
/// Boolean bool; Byte, Integer, Long, AutoNumber std::int64_t; Currency Currency;
/// Single, Double double (or std::int64_t); DateTime OleDate; Text, Memo QString;
/// Binary, Ole QByteArray.
using Cell = std::variant<std::monostate, bool, std::int64_t, double, Currency, OleDate, QString, QByteArray>;
