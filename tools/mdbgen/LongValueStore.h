#pragma once

#include "DataPage.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class PageFile;

/// The long-value (LVAL) pages of one Memo or OLE column. Values that fit one row share pages;
/// longer ones are chained over pages of their own, each row starting with the pointer to the
/// next.
class LongValueStore
{
public:
    /// The largest value kept in one long-value row.
    static constexpr int MaxSingleRow = 4076;
    /// The data in one row of a chain (after its 4-byte pointer to the next row).
    static constexpr int ChainChunk = 4072;

    explicit LongValueStore(PageFile& file) : file_(file) {}

    /// Stores a value of at most MaxSingleRow bytes in one row; returns its row pointer.
    std::uint32_t storeRow(std::span<const std::uint8_t> value);
    /// Stores a value over as many rows as it needs; returns the pointer to the first.
    std::uint32_t storeChain(std::span<const std::uint8_t> value);
    /// Writes the page still being filled.
    void flush();
    /// Every page this column's values occupy, ascending.
    const std::vector<std::uint32_t>& pages() const { return pages_; }

private:
    std::uint32_t newPage();

    PageFile& file_;
    std::optional<DataPage> current_;
    std::vector<std::uint32_t> pages_;
};
