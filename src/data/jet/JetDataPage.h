#pragma once

// The row-offset table of a data page: a u16 row count, then one u16 per row whose low 13 bits
// are where the row starts; rows are stored from the end of the page downwards, so a row ends
// where the previous one starts (row 0 at the end of the page).

#include "JetBytes.h"
#include "JetFormat.h"

#include <algorithm>
#include <cstdint>

namespace JetDataPage {

inline constexpr std::uint8_t DataPageType = 0x01;
inline constexpr std::uint16_t OffsetMask = 0x1FFF;
/// Set on rows that Jet deleted or moved elsewhere; readers skip them.
inline constexpr std::uint16_t SkippedRowFlag = 0x4000;

/// Entries of the offset table, limited to what fits in the page.
inline int rowCount(const JetFormat& format, const std::uint8_t* page)
{
    const int stored = JetBytes::u16(page + format.dataRowCountOffset);
    const int fits = (format.pageSize - format.dataRowCountOffset - 2) / 2;
    return std::min(stored, fits);
}

struct RowBounds
{
    int start = 0;
    int end = 0; ///< exclusive
    std::uint16_t flags = 0;
};

/// The bytes of row `row` (which must be below rowCount()). False when the offsets do not
/// describe a non-empty row inside the page's row area.
inline bool rowBounds(const JetFormat& format, const std::uint8_t* page, int row, RowBounds& bounds)
{
    const int rco = format.dataRowCountOffset;
    const int count = rowCount(format, page);
    const std::uint16_t raw = JetBytes::u16(page + rco + 2 + 2 * row);
    bounds.flags = static_cast<std::uint16_t>(raw & ~OffsetMask);
    bounds.start = raw & OffsetMask;
    bounds.end = row == 0 ? format.pageSize : (JetBytes::u16(page + rco + 2 * row) & OffsetMask);
    const int areaStart = rco + 2 + 2 * count;
    return bounds.start >= areaStart && bounds.start < bounds.end && bounds.end <= format.pageSize;
}

} // namespace JetDataPage
