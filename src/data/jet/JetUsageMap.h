#pragma once

#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

class PageReader;
struct JetFormat;

/// The pages a table's usage map marks as its own. The map is a row in a data page: type 0 holds
/// a start page and a bitmap; type 1 holds the numbers of bitmap pages (type 0x05), each covering
/// (page size − 4) × 8 consecutive pages from page 0.
struct JetUsageMap
{
    std::vector<std::uint32_t> pages; ///< ascending, all inside the file
    /// Some bitmap pages could not be used, or the map marks pages beyond the end of the file.
    bool incomplete = false;
    /// The pages the map has a bit for, [first, end) each: a page outside them is neither
    /// marked nor known to be unmarked.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> covered;

    bool covers(std::uint32_t page) const;

    /// Reads the map that `pointer` (page << 8 | row) locates. Throws DataError naming the table
    /// when the pointer leads nowhere or the map is of an unknown kind.
    static JetUsageMap read(PageReader& pages, const JetFormat& format, std::uint32_t pointer,
                            const QString& table);
};
