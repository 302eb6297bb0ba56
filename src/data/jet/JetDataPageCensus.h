#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

class PageReader;
struct JetFormat;

/// The data pages of the whole file that are in use and hold rows, by the table that owns them:
/// read once, when first asked.
///
/// A table's usage map is what lists its pages: when damage clears a bit of it, the rows of that
/// page vanish without any read failing. The page itself still names its table, and the file's
/// map of free pages (page 1) says whether it is in use. Pages that Jet freed keep their owner
/// and their rows until they are reused, so only the free-page map tells a lost page from a freed
/// one.
class JetDataPageCensus
{
public:
    JetDataPageCensus(PageReader& pages, const JetFormat& format);

    /// The pages in use that the table defined at `definitionPage` owns and that hold rows not
    /// marked deleted, ascending. Empty when the free-page map cannot be read: then nothing is
    /// known. Throws DataError when a page cannot be read.
    const std::vector<std::uint32_t>& pagesOf(std::uint32_t definitionPage);

private:
    void take();

    PageReader& m_pages;
    const JetFormat& m_format;
    bool m_taken = false;
    std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> m_byOwner;
};
