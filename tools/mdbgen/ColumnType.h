#pragma once

#include <QString>
#include <QStringView>
#include <optional>

/// The kinds of column the writer stores. Binary and Ole exist for the system tables only; a
/// spec cannot name them.
enum class ColumnType {
    Boolean,
    Byte,
    Integer,
    Long,
    AutoNumber,
    Currency,
    Single,
    Double,
    DateTime,
    Text,
    Memo,
    Binary,
    Ole,
};

namespace columntype {

/// The type a spec names ("byte", "text", ...); nullopt for a name it does not know.
std::optional<ColumnType> fromName(QStringView name);
QString name(ColumnType type);
/// The type code in a table definition.
int jetCode(ColumnType type);
/// Bytes taken in the fixed area of a row; 0 for variable-length columns and Yes/No.
int fixedSize(ColumnType type);
bool isVariable(ColumnType type);
/// Memo and OLE: a 12-byte header in the row, the value possibly on long-value pages.
bool isLongValue(ColumnType type);

} // namespace columntype
