#pragma once

#include <QString>

#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

/// Reads the pages of a database file through its own read-only file descriptor, with a small
/// cache of recently used pages.
///
/// The file is read with pread and never memory-mapped: another program truncating or replacing
/// the file while it is open must give a read error, not a crash. Nothing is ever written.
class PageReader
{
public:
    using Page = std::shared_ptr<const std::vector<std::uint8_t>>;

    /// Opens the file for reading. Throws DataError when it is missing, not a regular file or
    /// cannot be opened.
    explicit PageReader(const QString& path);
    ~PageReader();
    PageReader(const PageReader&) = delete;
    PageReader& operator=(const PageReader&) = delete;

    const QString& path() const { return m_path; }
    std::uint64_t fileSize() const { return m_fileSize; }

    /// Reads up to length bytes from the start of the file; returns how many were read.
    std::size_t readStart(std::uint8_t* dst, std::size_t length);

    /// Sets the page size and the key of an encoded database (0: pages are stored plainly).
    void setLayout(int pageSize, std::uint32_t encodingKey);
    int pageSize() const { return m_pageSize; }
    /// Pages in the file; a short last page counts and reads as if padded with zeros.
    std::uint32_t pageCount() const { return m_pageCount; }
    bool contains(std::uint32_t page) const { return page < m_pageCount; }

    /// One page, from the cache when it is there. The page stays valid as long as the caller
    /// holds it. Throws DataError when the page is beyond the file or cannot be read.
    Page page(std::uint32_t number);
    /// Reads count consecutive pages into dst (count × pageSize bytes), bypassing the cache.
    void readPages(std::uint32_t first, std::uint32_t count, std::uint8_t* dst);

private:
    void readExactly(std::uint64_t offset, std::uint8_t* dst, std::size_t length);
    void decode(std::uint32_t page, std::uint8_t* data) const;

    QString m_path;
    int m_fd = -1;
    std::uint64_t m_fileSize = 0;
    int m_pageSize = 4096;
    std::uint32_t m_pageCount = 0;
    std::uint32_t m_encodingKey = 0;

    std::list<std::pair<std::uint32_t, Page>> m_recent; ///< most recently used first
    std::unordered_map<std::uint32_t, decltype(m_recent)::iterator> m_cached;
    static constexpr std::size_t CacheCapacity = 256;
};
