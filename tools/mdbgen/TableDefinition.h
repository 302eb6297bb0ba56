#pragma once

#include "Page.h"
#include "TableLayout.h"

#include <cstdint>
#include <vector>

/// Where a table's rows and long values are accounted for: row pointers to usage-map rows.
struct TableMaps
{
    std::uint32_t ownedPages = 0;
    std::uint32_t freePages = 0;
    /// One pair per long-value column, in column order.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> longValueColumns;
};

/// A table's column layout in Jet 4 rows and the table-definition (TDEF) pages describing it.
class TableDefinition
{
public:
    struct Column
    {
        ColumnSpec spec;
        int number = 0;
        int fixedOffset = 0; ///< in the fixed area (fixed-length columns other than Yes/No)
        int varIndex = 0;    ///< slot in the row's variable-column table (variable columns)
        bool compressible = false;
    };

    /// Throws MdbgenError naming the table or column when the JSON spec is not a valid table.
    /// System tables keep text uncompressed, as Jet's own do.
    TableDefinition(const TableLayout& spec, bool system);

    const QString& name() const { return name_; }
    bool isSystem() const { return system_; }
    const std::vector<Column>& columns() const { return columns_; }
    int columnCount() const { return static_cast<int>(columns_.size()); }
    int fixedAreaSize() const { return fixedAreaSize_; }
    /// Indices into columns() of the variable-length columns, in slot order.
    const std::vector<int>& variableColumns() const { return variableColumns_; }
    /// Indices into columns() of the Memo and OLE columns.
    const std::vector<int>& longValueColumns() const { return longValueColumns_; }
    int nullMaskSize() const { return (columnCount() + 7) / 8; }
    int autoNumberColumn() const { return autoNumberColumn_; }

    /// How many pages the definition takes (more than one for very wide tables).
    int pageCount() const;
    /// The definition pages, to be written at `pages` (pageCount() of them, chained in order).
    std::vector<Page> pages(const std::vector<std::uint32_t>& pages, std::uint32_t rowCount,
                            std::uint32_t lastAutoNumber, const TableMaps& maps) const;

private:
    std::vector<std::uint8_t> stream(std::uint32_t rowCount, std::uint32_t lastAutoNumber,
                                     const TableMaps& maps) const;

    QString name_;
    bool system_;
    std::vector<Column> columns_;
    std::vector<int> variableColumns_;
    std::vector<int> longValueColumns_;
    int fixedAreaSize_ = 0;
    int autoNumberColumn_ = -1;
};
