#pragma once

#include <QByteArray>
#include <QString>

/// Writes the database a JSON spec describes:
///
///   {"created": "2024-01-01T00:00:00",          (optional: the database's creation date)
///    "tables": [{"name": "T",
///                "columns": [{"name": "Id", "type": "autonumber"},
///                            {"name": "Nazev", "type": "text", "size": 100}, ...],
///                "rows": [[1, "Vŕtačka"], [2, null], ...]}],
///    "queries": [{"name": "Q", "sql": "SELECT * FROM T"}]}
///
/// Types: byte, integer, long, autonumber, currency, single, double, datetime, text, memo,
/// boolean. Values: numbers for the numeric types (currency also as a decimal string such as
/// "12.3456"), "YYYY-MM-DD" or "YYYY-MM-DDTHH:MM:SS" for datetime, strings for text and memo
/// (a long one also as {"repeat": "text", "times": N}, the text N times over), true/false for
/// boolean, null for NULL (not for boolean).
namespace jsonspec {

/// Throws MdbgenError naming what is wrong (`source` names the JSON spec in messages); then no
/// file is written.
void write(const QByteArray& json, const QString& source, const QString& outputPath);

} // namespace jsonspec
