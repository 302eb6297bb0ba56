#pragma once

#include <cstdint>
#include <vector>

class PageFile;

/// Usage maps: rows listing pages, either inline (type 0: a start page and a bitmap over the
/// 512 pages from it) or by reference (type 1: pointers to bitmap pages, the k-th covering
/// pages k*32736 to k*32736+32735 of the file).
namespace usagemap {

/// Pages one bitmap page of a reference map covers.
inline constexpr std::uint32_t PagesPerBitmapPage = (4096 - 4) * 8;
/// A map row is 69 bytes, as Jet writes them: 64 bitmap bytes inline, or 17 page pointers.
inline constexpr int RowSize = 69;
inline constexpr int InlinePages = (RowSize - 5) * 8;
inline constexpr int MaxBitmapPages = (RowSize - 1) / 4;

/// A map with no pages.
std::vector<std::uint8_t> empty();

/// A map listing exactly `pages` (ascending, no duplicates): inline when they all fall within
/// one 512-page window, else by reference, writing the bitmap pages it needs to `file`.
std::vector<std::uint8_t> listing(const std::vector<std::uint32_t>& pages, PageFile& file);

/// Row 0 of page 1, the file's free-page map: a set bit marks a page that is free (every page
/// at or past the end of the file). Call last: a large file needs bitmap pages, which it
/// allocates and writes itself, so the map covers them too.
std::vector<std::uint8_t> globalFreeMap(PageFile& file);

} // namespace usagemap
