/*
 * Turns a table's usage map, a bitmap with one bit a page, into an ascending list of the page
 * numbers it marks. The map is a row on a data page and takes one of two forms: a bitmap inside
 * the row itself, or references to whole pages of bitmap. Trouble with the map's row is reported
 * through JetErrors, while marked pages or bitmaps that cannot be reached only set incomplete. The
 * ranges read are kept as well, so covers() can tell an unmarked page from one the map says
 * nothing about.
 */
#include "JetUsageMap.h"

#include "JetBytes.h"
#include "JetDataPage.h"
#include "JetErrors.h"
#include "JetFormat.h"
#include "PageReader.h"

namespace {

constexpr std::uint8_t BitmapPageType = 0x05;
constexpr int BitmapPageHeader = 4;

/// Adds the pages the bitmap marks; false when it marks pages beyond the end of the file, which
/// a truncated copy lost.
bool addMarkedPages(const std::uint8_t* bitmap, std::size_t bytes, std::uint64_t firstPage,
                    std::uint32_t pageCount, std::vector<std::uint32_t>& pages)
{
    bool complete = true;
    for (std::size_t i = 0; i < bytes; ++i) {
        const std::uint8_t bits = bitmap[i];
        if (bits == 0)
            continue;
        for (int bit = 0; bit < 8; ++bit) {
            if (!(bits & (1 << bit)))
                continue;
            // Bit 3 of byte 2 with firstPage 100 is page 100 + 16 + 3 = 119. The sum is 64-bit, so
            // a large firstPage cannot wrap round to a page inside the file.
            const std::uint64_t page = firstPage + i * 8 + static_cast<std::uint64_t>(bit);
            if (page < pageCount)
                pages.push_back(static_cast<std::uint32_t>(page));
            else
                complete = false;
        }
    }
    return complete;
}

} // namespace

JetUsageMap JetUsageMap::read(PageReader& pages, const JetFormat& format, std::uint32_t pointer,
                              const QString& table)
{
    // A pointer of 0x1203 means row 3 of page 0x12.
    const std::uint32_t holder = pointer >> 8;
    const int rowNumber = static_cast<int>(pointer & 0xFF);
    if (!pages.contains(holder))
        JetErrors::damagedTable(table, QStringLiteral("mapa strán tabuľky je za koncom súboru"));
    const PageReader::Page page = pages.page(holder);
    const std::uint8_t* data = page->data();
    JetDataPage::RowBounds bounds;
    if (data[0] != JetDataPage::DataPageType || rowNumber >= JetDataPage::rowCount(format, data) ||
        !JetDataPage::rowBounds(format, data, rowNumber, bounds))
        JetErrors::damagedTable(table, QStringLiteral("mapa strán tabuľky sa nedá nájsť"));
    const std::uint8_t* map = data + bounds.start;
    const std::size_t size = static_cast<std::size_t>(bounds.end - bounds.start);

    JetUsageMap result;
    if (map[0] == 0) {
        // The type byte and the four bytes of the first page number come before the bitmap.
        if (size < 5)
            JetErrors::damagedTable(table, QStringLiteral("mapa strán tabuľky je neúplná"));
        const std::uint64_t first = JetBytes::u32(map + 1);
        result.incomplete = !addMarkedPages(map + 5, size - 5, first, pages.pageCount(), result.pages);
        result.covered.emplace_back(first, first + (size - 5) * 8);
        return result;
    }
    if (map[0] != 1)
        JetErrors::damagedTable(table, QStringLiteral("mapa strán tabuľky má neznámy typ %1").arg(map[0]));

    const std::size_t bitmapBytes = static_cast<std::size_t>(format.pageSize - BitmapPageHeader);
    // With 4096-byte pages, 4092 bytes of bitmap cover 32736 pages.
    const std::uint64_t pagesPerBitmap = bitmapBytes * 8;
    const std::size_t references = (size - 1) / 4;
    for (std::size_t k = 0; k < references; ++k) {
        const std::uint32_t bitmapPage = JetBytes::u32(map + 1 + 4 * k);
        // An unused reference still takes its place: the range of a bitmap follows from its
        // position k, not from how many were read before it.
        if (bitmapPage == 0)
            continue;
        if (!pages.contains(bitmapPage)) {
            result.incomplete = true;
            continue;
        }
        const PageReader::Page bitmap = pages.page(bitmapPage);
        // Any other page's bytes would be read as a bitmap of random pages.
        if ((*bitmap)[0] != BitmapPageType) {
            result.incomplete = true;
            continue;
        }
        if (!addMarkedPages(bitmap->data() + BitmapPageHeader, bitmapBytes, k * pagesPerBitmap,
                            pages.pageCount(), result.pages))
            result.incomplete = true;
        result.covered.emplace_back(k * pagesPerBitmap, (k + 1) * pagesPerBitmap);
    }
    return result;
}

bool JetUsageMap::covers(std::uint32_t page) const
{
    // Ranges are half-open, so an empty one matches no page.
    for (const auto& [first, end] : covered) {
        if (page >= first && page < end)
            return true;
    }
    return false;
}
