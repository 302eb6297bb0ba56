#include "JetDataPageCensus.h"

#include "DataError.h"
#include "JetBytes.h"
#include "JetDataPage.h"
#include "JetFormat.h"
#include "JetUsageMap.h"
#include "PageReader.h"

#include <algorithm>

namespace {

constexpr std::uint32_t FreePageMap = 1 << 8; ///< row 0 of page 1: a set bit is a free page
constexpr std::uint32_t BatchPages = 32;
constexpr std::uint32_t LongValueOwner = 0x4C41564C; ///< "LVAL"

bool holdsRows(const JetFormat& format, const std::uint8_t* page)
{
    const int count = JetDataPage::rowCount(format, page);
    for (int r = 0; r < count; ++r) {
        JetDataPage::RowBounds bounds;
        if (JetDataPage::rowBounds(format, page, r, bounds) && !(bounds.flags & JetDataPage::SkippedRowFlag))
            return true;
    }
    return false;
}

} // namespace

JetDataPageCensus::JetDataPageCensus(PageReader& pages, const JetFormat& format)
    : m_pages(pages), m_format(format)
{}

const std::vector<std::uint32_t>& JetDataPageCensus::pagesOf(std::uint32_t definitionPage)
{
    if (!m_taken) {
        m_taken = true;
        take();
    }
    static const std::vector<std::uint32_t> none;
    const auto found = m_byOwner.find(definitionPage);
    return found == m_byOwner.end() ? none : found->second;
}

void JetDataPageCensus::take()
{
    JetUsageMap freePages;
    try {
        freePages = JetUsageMap::read(m_pages, m_format, FreePageMap, QStringLiteral("MSysObjects"));
    } catch (const DataError&) {
        return; // nothing known
    }
    // The map marks pages past the end of the file as free too, so its `incomplete` says nothing
    // here; a page it has no bit for is not known to be in use.
    const auto inUse = [&](std::uint32_t page) {
        return freePages.covers(page) &&
               !std::binary_search(freePages.pages.begin(), freePages.pages.end(), page);
    };

    const std::size_t pageSize = static_cast<std::size_t>(m_format.pageSize);
    const std::uint32_t count = m_pages.pageCount();
    std::vector<std::uint8_t> batch(BatchPages * pageSize);
    for (std::uint32_t first = 1; first < count; first += BatchPages) {
        const std::uint32_t run = std::min(BatchPages, count - first);
        m_pages.readPages(first, run, batch.data());
        for (std::uint32_t k = 0; k < run; ++k) {
            const std::uint8_t* page = batch.data() + k * pageSize;
            const std::uint32_t owner = JetBytes::u32(page + 4);
            if (page[0] != JetDataPage::DataPageType || owner < 2 || owner == LongValueOwner ||
                !inUse(first + k) || !holdsRows(m_format, page))
                continue;
            m_byOwner[owner].push_back(first + k);
        }
    }
}
