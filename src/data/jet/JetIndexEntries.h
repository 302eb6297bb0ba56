#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

class PageReader;
struct JetFormat;

/// The entries of one of a table's indexes, counted on its leaf pages.
///
/// Jet keeps an entry in each index for every row of the table (an index that leaves out NULL
/// keys has fewer), and removes it when the row is deleted. The row count a table definition
/// stores is not kept as carefully, so the index is the witness worth asking how many rows the
/// table holds.
namespace JetIndexEntries {

/// Goes down from the root along the first entries to the first leaf, then along the leaves.
/// nullopt when the tree is not as Jet writes it (pages of another kind or table, a level whose
/// links loop or do not agree both ways, a node without entries): a damaged index witnesses
/// nothing. Throws DataError only when a page cannot be read at all.
std::optional<std::size_t> count(PageReader& pages, const JetFormat& format, std::uint32_t rootPage,
                                 std::uint32_t tablePage);

} // namespace JetIndexEntries
