/*
 * Builds map rows in which one bit stands for one page, with the type in byte 0. An inline row
 * holds its start page in bytes 1 to 4 and the bitmap from byte 5. A reference row holds page
 * pointers from byte 1, and its bitmaps go to the file as pages of their own.
 */
#include "UsageMap.h"

#include "LittleEndian.h"
#include "Page.h"
#include "PageFile.h"

#include <algorithm>
#include <map>

namespace usagemap {

namespace {

constexpr int BitmapPageHeader = 4;
// Row 0 of page 1 shares the page with a second 69-byte row; what is left bounds its bitmap.
constexpr int MaxGlobalInlineBitmap = (4096 - 14 - 2 * 2 - RowSize - 5) / 4 * 4;

// Bits run from the lowest of each byte: bit 10 sets 0x04 in byte 1. The caller keeps the bit
// inside the bitmap.
void setBit(std::uint8_t* bitmap, std::uint32_t bit)
{
    bitmap[bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8));
}

Page bitmapPage()
{
    Page page{};
    page[0] = 0x05;
    page[1] = 0x01;
    return page;
}

} // namespace

std::vector<std::uint8_t> empty()
{
    return std::vector<std::uint8_t>(RowSize, 0);
}

std::vector<std::uint8_t> listing(const std::vector<std::uint32_t>& pages, PageFile& file)
{
    std::vector<std::uint8_t> row(RowSize, 0);
    if (pages.empty())
        return row;
    // The start is rounded down to a multiple of 8. For a first page of 1003 it is 1000, so pages
    // up to 1511 fit inline and 1512 needs a reference map.
    const std::uint32_t start = pages.front() & ~7u;
    if (pages.back() - start < static_cast<std::uint32_t>(InlinePages)) {
        le::put32(&row[1], start);
        for (const std::uint32_t p : pages)
            setBit(&row[5], p - start);
        return row;
    }

    row[0] = 0x01;
    std::map<std::uint32_t, Page> bitmaps;
    for (const std::uint32_t p : pages) {
        auto [it, inserted] = bitmaps.try_emplace(p / PagesPerBitmapPage);
        // The header is set only when the slot is new; doing it again would wipe bits already set.
        // Page 40000 lands in slot 1, bit 7264.
        if (inserted)
            it->second = bitmapPage();
        setBit(it->second.data() + BitmapPageHeader, p % PagesPerBitmapPage);
    }
    for (auto& [slot, bitmap] : bitmaps) {
        // Slots stay below 17 because files stop at 2 GiB.
        const std::uint32_t page = file.allocate();
        file.write(page, bitmap);
        // Slots without listed pages keep a zero pointer.
        le::put32(&row[1 + 4 * slot], page);
    }
    return row;
}

std::vector<std::uint8_t> globalFreeMap(PageFile& file)
{
    const std::uint32_t count = file.pageCount();
    const std::uint32_t bytesNeeded = (count + 7) / 8;
    if (bytesNeeded <= static_cast<std::uint32_t>(MaxGlobalInlineBitmap)) {
        // Jet keeps 64 bitmap bytes and lengthens the row in steps of four as the file grows.
        const std::uint32_t bytes = std::max<std::uint32_t>(InlinePages / 8, (bytesNeeded + 3) / 4 * 4);
        std::vector<std::uint8_t> row(5 + bytes, 0);
        for (std::uint32_t p = count; p < bytes * 8; ++p)
            setBit(&row[5], p);
        return row;
    }

    // The bitmap pages are pages of the file too: allocate until they cover themselves.
    std::uint32_t bitmapCount = (count + PagesPerBitmapPage - 1) / PagesPerBitmapPage;
    // With 65472 pages two bitmaps are exactly full, and their own pages spill over, so the count
    // becomes 3.
    while ((count + bitmapCount + PagesPerBitmapPage - 1) / PagesPerBitmapPage > bitmapCount)
        ++bitmapCount;
    std::vector<std::uint32_t> numbers;
    for (std::uint32_t i = 0; i < bitmapCount; ++i)
        numbers.push_back(file.allocate());
    // Read after the allocations, so the bitmap pages count as in use.
    const std::uint32_t total = file.pageCount();

    std::vector<std::uint8_t> row(RowSize, 0);
    row[0] = 0x01;
    for (std::uint32_t slot = 0; slot < bitmapCount; ++slot) {
        Page bitmap = bitmapPage();
        const std::uint32_t first = slot * PagesPerBitmapPage;
        // Slots wholly below the end of the file skip this loop and keep an all-zero bitmap.
        for (std::uint32_t p = std::max(first, total); p < first + PagesPerBitmapPage; ++p)
            setBit(bitmap.data() + BitmapPageHeader, p - first);
        file.write(numbers[slot], bitmap);
        le::put32(&row[1 + 4 * slot], numbers[slot]);
    }
    return row;
}

} // namespace usagemap
