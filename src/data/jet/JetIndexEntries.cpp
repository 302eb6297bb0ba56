#include "JetIndexEntries.h"

#include "JetBytes.h"
#include "JetFormat.h"
#include "PageReader.h"

#include <bit>
#include <unordered_set>

namespace {

constexpr std::uint8_t NodePageType = 0x03;
constexpr std::uint8_t LeafPageType = 0x04;
constexpr int OwnerOffset = 4;
constexpr int MaxDepth = 16;

std::uint32_t bigEndian32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

/// Bytes of the page's entry area covered by the mask: a set bit beyond it is not Jet's.
int maskedBits(const JetFormat& format)
{
    return format.pageSize - format.indexEntriesStart + 1;
}

/// Where the first entry of the page ends (the first set bit of the mask), or -1.
int firstEntryEnd(const JetFormat& format, const std::uint8_t* page)
{
    const int bits = maskedBits(format);
    for (int bit = 0; bit < bits; bit += 8) {
        const std::uint8_t byte = page[format.indexMaskStart + bit / 8];
        if (byte != 0)
            return format.indexEntriesStart + bit + std::countr_zero(byte);
    }
    return -1;
}

/// Entries of a leaf page: each set bit ends one. -1 when a bit lies beyond the page.
int leafEntries(const JetFormat& format, const std::uint8_t* page)
{
    const int bits = maskedBits(format);
    const int maskBytes = format.indexEntriesStart - format.indexMaskStart;
    int entries = 0;
    for (int i = 0; i < maskBytes; ++i) {
        const std::uint8_t byte = page[format.indexMaskStart + i];
        if (byte == 0)
            continue;
        if (i * 8 + 8 > bits && (byte >> std::max(0, bits - i * 8)) != 0)
            return -1;
        entries += std::popcount(byte);
    }
    return entries;
}

} // namespace

namespace JetIndexEntries {

std::optional<std::size_t> count(PageReader& pages, const JetFormat& format, std::uint32_t rootPage,
                                 std::uint32_t tablePage)
{
    const auto pageOf = [&](std::uint32_t number, std::uint8_t type) -> PageReader::Page {
        if (number == 0 || !pages.contains(number))
            return nullptr;
        PageReader::Page page = pages.page(number);
        if ((*page)[0] != type || JetBytes::u32(page->data() + OwnerOffset) != tablePage)
            return nullptr;
        return page;
    };

    std::uint32_t number = rootPage;
    PageReader::Page page;
    for (int depth = 0;; ++depth) {
        if (depth > MaxDepth || number == 0 || !pages.contains(number))
            return std::nullopt;
        page = pages.page(number);
        const std::uint8_t type = (*page)[0];
        if (JetBytes::u32(page->data() + OwnerOffset) != tablePage)
            return std::nullopt;
        if (type == LeafPageType)
            break;
        if (type != NodePageType)
            return std::nullopt;
        // A node's entry ends with the page of the level below, most significant byte first.
        const int end = firstEntryEnd(format, page->data());
        if (end < format.indexEntriesStart + 4 || end > format.pageSize)
            return std::nullopt;
        number = bigEndian32(page->data() + end - 4);
    }

    // The first leaf has nothing before it; every later one links back to the one before.
    if (JetBytes::u32(page->data() + format.indexPrevPageOffset) != 0)
        return std::nullopt;
    std::unordered_set<std::uint32_t> seen;
    std::size_t entries = 0;
    while (true) {
        if (!seen.insert(number).second)
            return std::nullopt;
        const int onPage = leafEntries(format, page->data());
        if (onPage < 0)
            return std::nullopt;
        entries += static_cast<std::size_t>(onPage);
        const std::uint32_t next = JetBytes::u32(page->data() + format.indexNextPageOffset);
        if (next == 0)
            return entries;
        page = pageOf(next, LeafPageType);
        if (!page || JetBytes::u32(page->data() + format.indexPrevPageOffset) != number)
            return std::nullopt;
        number = next;
    }
}

} // namespace JetIndexEntries
