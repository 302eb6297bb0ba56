#pragma once

#include "Cell.h"
#include "LongValueStore.h"
#include "MdbgenError.h"

#include <cstdint>
#include <span>
#include <vector>

class PageFile;
class TableDefinition;

/// Turns the values of one row into a Jet 4 row:
///   u16 column count | fixed area | variable data | u16 end of data |
///   u16 offset per variable column, last slot first | u16 variable column count | null mask
/// (the last three parts only when the table has variable columns). A set null-mask bit means
/// "not NULL"; for Yes/No columns the bit is the value. Memo and OLE values larger than fits the
/// row go to the column's long-value pages.
class RowEncoder
{
public:
    /// A value that its column cannot hold.
    class ColumnError : public MdbgenError
    {
    public:
        ColumnError(const QString& column, const QString& problem) : MdbgenError(problem), column_(column) {}
        const QString& column() const { return column_; }

    private:
        QString column_;
    };

    /// Jet's limit on the size of a row.
    static constexpr int MaxRowSize = 4060;
    /// Memo and OLE values up to this many bytes stay in the row when the row has room.
    static constexpr int MaxInlineLongValue = 64;
    /// Long values are measured in 24 bits.
    static constexpr int MaxLongValue = (1 << 24) - 1;

    RowEncoder(const TableDefinition& definition, PageFile& file);

    /// The row for these values (one per column), valid until the next call. Throws ColumnError
    /// for a value its column cannot hold, MdbgenError for a row that cannot be stored.
    std::span<const std::uint8_t> encode(std::span<const Cell> cells);

    /// Writes the long-value pages still being filled.
    void flush();
    /// The long-value stores, one per Memo or OLE column in column order.
    const std::vector<LongValueStore>& longValueStores() const { return stores_; }

private:
    struct Variable
    {
        bool present = false;
        bool longValue = false;
        bool inlined = false;
        std::size_t offset = 0; ///< in payload_
        std::size_t size = 0;
        int store = -1; ///< index into stores_ for long values
    };

    void encodeFixed(int column, const Cell& cell);
    void encodeVariable(int column, const Cell& cell);
    std::size_t rowSize() const;

    const TableDefinition& definition_;
    std::vector<LongValueStore> stores_;
    std::vector<int> storeOfColumn_;
    std::vector<std::uint8_t> row_;
    std::vector<std::uint8_t> mask_;
    std::vector<std::uint8_t> payload_;
    std::vector<Variable> variables_;
};
