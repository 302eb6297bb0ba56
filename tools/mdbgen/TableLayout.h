#pragma once

#include "ColumnType.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

/// One column as a caller describes it.
struct ColumnSpec
{
    QString name;
    ColumnType type = ColumnType::Text;
    /// Text: the maximum number of characters (1 to 255). Binary: bytes. Ignored otherwise.
    int size = 255;
    /// Memo and OLE: every value in long-value pages, however short (Access does so too), not in
    /// the row.
    bool outOfRow = false;
};

/// A table as a caller describes it; the columns are numbered in this order.
struct TableLayout
{
    QString name;
    std::vector<ColumnSpec> columns;
    /// The row count the table definition records, when it is not to be the rows written: Access
    /// leaves the count behind when rows are added or deleted and the file is not compacted.
    std::optional<std::uint32_t> storedRowCount;
};
