#pragma once

#include "JetFile.h"

#include <QString>

#include <cstdint>
#include <vector>

class JetTextDecoder;
class PageReader;
struct JetFormat;

/// Where a column's value lies in a row, beyond what JetColumn says.
struct JetColumnLayout
{
    int fixedOrdinal = -1; ///< place among the fixed columns in column order; -1 for variable ones
    int fixedWidth = 0;    ///< bytes a value in the fixed area takes
};

/// One of a table's real indexes: where its tree of index pages starts.
struct JetRealIndex
{
    static constexpr std::uint8_t IgnoresNulls = 0x02; ///< rows with a NULL key have no entry

    std::uint32_t rootPage = 0;
    std::uint8_t flags = 0;
};

/// A table definition (TDEF) as read from its chain of pages.
struct JetTableDef
{
    QString name;
    std::uint32_t definitionPage = 0;
    std::uint32_t storedRowCount = 0;
    int variableColumnCount = 0;
    std::uint32_t usageMap = 0;     ///< row pointer (page << 8 | row) of the owned-pages map
    std::vector<JetColumn> columns; ///< in column order
    std::vector<JetColumnLayout> layout;
    /// The real indexes; empty when the table has none or their part of the definition cannot
    /// be read (the rows do not depend on it).
    std::vector<JetRealIndex> indexes;

    /// Reads the definition starting at `page`. Throws DataError naming the table when the page is
    /// not a table definition, its chain of pages is broken or loops, or its counts are impossible.
    static JetTableDef read(PageReader& pages, const JetFormat& format, const JetTextDecoder& text,
                            std::uint32_t page, const QString& name);

    /// Bytes a stored value of a fixed-size type takes (0 for the variable-size types).
    static int naturalWidth(int type);
};
