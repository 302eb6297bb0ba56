#pragma once

#include <QByteArray>
#include <QString>

/// Writes the database a JSON spec describes:
///
///   {"created": "2024-01-01T00:00:00",          (optional: the database's creation date)
///    "tables": [{"name": "T",
///                "columns": [{"name": "Id", "type": "autonumber"},
///                            {"name": "Nazev", "type": "text", "size": 100}, ...],
///                "rows": [[1, "Vŕtačka"], [2, null], ...],
///                "storedRowCount": 17}],                (optional, see below)
///    "queries": [{"name": "Q", "sql": "SELECT * FROM T"}],
///    "catalogStoredRowCount": 41}                      (optional, see below)
///
/// A memo column may say "outOfRow": true: every value goes to long-value pages, however short.
/// "storedRowCount" and "catalogStoredRowCount" make the table's or the catalog's (MSysObjects)
/// definition record that row count instead of the rows written: a stale count, as Access
/// leaves it when rows were added or deleted and the file was not compacted.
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
