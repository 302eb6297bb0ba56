#pragma once

#include "Cell.h"

#include <QDate>
#include <QStringView>
#include <QTime>
#include <optional>

// Conversions from the textual forms a spec uses to the stored forms.
namespace cellvalues {

/// Jet's form of a date and time. Before 1899-12-30 Jet keeps the time of day as a positive
/// fraction below a negative whole day (06:00 on 1899-12-29 is -1.25), not on a straight line.
OleDate toOleDate(QDate date, QTime time = QTime(0, 0));

/// "YYYY-MM-DD" or "YYYY-MM-DDTHH:MM:SS", years 100 to 9999; nullopt when malformed or invalid.
std::optional<OleDate> parseDateTime(QStringView text);

/// A decimal amount with at most four decimal places, such as "-12.3456", within Jet's currency
/// range; nullopt otherwise.
std::optional<Currency> parseCurrency(QStringView text);

/// A number as a currency amount: nullopt when it has more than four decimal places or is out
/// of range.
std::optional<Currency> currencyFromDouble(double value);

} // namespace cellvalues
