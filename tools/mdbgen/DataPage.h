#pragma once

#include "Page.h"

#include <cstdint>
#include <span>

/// A data page being filled: table rows, long values or usage-map rows. Rows are stacked from the
/// end of the page towards the header, so each row ends where the previous one starts.
class DataPage
{
public:
    /// Long-value pages carry "LVAL" where table pages carry their table's definition page.
    static constexpr std::uint32_t LongValueOwner = 0x4C41564C;
    static constexpr int HeaderSize = 14;
    static constexpr int MaxRows = 255;
    /// The largest row a fresh page takes (4096 less the header and one row offset).
    static constexpr int MaxRowSize = jet::PageSize - HeaderSize - 2;

    DataPage(std::uint32_t number, std::uint32_t owner);

    std::uint32_t number() const { return number_; }
    int rowCount() const { return rows_; }
    /// Bytes left for rows, each row also taking two bytes in the offset table.
    int freeSpace() const { return top_ - (HeaderSize + 2 * rows_); }
    bool fits(int rowSize) const { return rows_ < MaxRows && rowSize + 2 <= freeSpace(); }
    /// Adds a row that fits(); returns its row number on the page.
    int addRow(std::span<const std::uint8_t> row);
    /// The page as it goes to disk.
    const Page& bytes();

private:
    std::uint32_t number_;
    Page page_{};
    int top_ = jet::PageSize;
    int rows_ = 0;
};
