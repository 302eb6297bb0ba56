#pragma once

#include <QString>

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

/// The bytes of one page as PageReader hands them out.
class PageBytes
{
public:
    const std::uint8_t* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    const std::uint8_t* begin() const { return m_data; }
    const std::uint8_t* end() const { return m_data + m_size; }
    std::uint8_t operator[](std::size_t at) const { return m_data[at]; }

private:
    friend class PageReader;
    std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    std::unique_ptr<std::uint8_t[]> m_own;
    std::shared_ptr<void> m_block; ///< the large cache's memory, kept while the page is held
};

/// Reads the pages of a database file through its own read-only file descriptor, with a cache of
/// recently used pages.
///
/// The file is read with pread and never memory-mapped: another program truncating or replacing
/// the file while it is open must give a read error, not a crash. Nothing is ever written.
///
/// Reading a table in storage order needs each page once, and the cache stays small. Reading
/// rows in another order (a sorted query's rows, one after another) comes back to the same pages
/// again and again: while such reading goes on, once the cache has had to read again many pages
/// it had dropped, it grows to hold up to LargeCacheBytes of pages, in one block of memory.
class PageReader
{
public:
    using Page = std::shared_ptr<const PageBytes>;

    /// Opens the file for reading. Throws DataError when it is missing, not a regular file or
    /// cannot be opened.
    explicit PageReader(const QString& path);
    ~PageReader();
    PageReader(const PageReader&) = delete;
    PageReader& operator=(const PageReader&) = delete;

    const QString& path() const { return m_path; }
    std::uint64_t fileSize() const { return m_fileSize; }

    /// What tells the open file from another one, or from itself once written to: its device and
    /// inode, size, and times of change as the system has them now. Empty when they cannot be had.
    struct Stamp
    {
        std::uint64_t device = 0, inode = 0, size = 0;
        std::int64_t modified = 0, changed = 0; ///< nanoseconds
        bool operator==(const Stamp&) const = default;
    };
    std::optional<Stamp> stamp() const;
    /// The same file opened again, with this reader's layout, for reading on another thread;
    /// null when it cannot be opened or is no longer the file this reader has open as it is.
    std::unique_ptr<PageReader> openAgain() const;
    /// Counts the pages `other` (this file opened again) has read as read by this reader.
    void addReadsOf(const PageReader& other);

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

    /// Pages read from the file (not from the cache) since the reader was made or the counts were
    /// reset: in all, and the most any one page was read (counted up to 255).
    std::uint64_t pagesRead() const { return m_pagesRead; }
    int mostReadsOfOnePage() const { return m_mostReads; }
    void resetReadCounts();

    /// Rows are read out of storage order until the matching endOutOfOrderReads(): the cache may
    /// grow. When the last such reading ends, the cache is emptied and shrinks to its usual size;
    /// its memory goes back to the system once no page of it is held any more.
    void beginOutOfOrderReads() { ++m_outOfOrderReads; }
    void endOutOfOrderReads();
    /// Whether the cache has grown beyond its usual size.
    bool largeCache() const { return m_capacity > SmallCapacity; }

    static constexpr std::size_t SmallCapacity = 256;
    static constexpr std::size_t LargeCacheBytes = std::size_t(64) << 20;

private:
    struct Block;

    void shrink();
    void readExactly(std::uint64_t offset, std::uint8_t* dst, std::size_t length);
    void decode(std::uint32_t page, std::uint8_t* data) const;
    /// Counts a page read again after the cache dropped it, and grows the cache when that pays.
    void noteMiss(std::uint32_t page);
    void evictOldest();
    /// Reads the group of pages around number into the block and caches them; null when the block
    /// or the cache has no room for the group.
    Page readGroup(std::uint32_t number);
    static constexpr std::uint32_t GroupPages = 8;
    std::shared_ptr<PageBytes> newPage();

    QString m_path;
    int m_fd = -1;
    std::uint64_t m_fileSize = 0;
    int m_pageSize = 4096;
    std::uint32_t m_pageCount = 0;
    std::uint32_t m_encodingKey = 0;

    std::list<std::pair<std::uint32_t, std::shared_ptr<PageBytes>>> m_recent; ///< most recently used first
    std::unordered_map<std::uint32_t, decltype(m_recent)::iterator> m_cached;
    std::size_t m_capacity = SmallCapacity;
    std::vector<bool> m_dropped; ///< per page: the cache held it once and dropped it
    std::size_t m_readAgain = 0; ///< pages read again after being dropped, while the cache is small
    int m_outOfOrderReads = 0;
    std::shared_ptr<Block> m_block; ///< memory of the grown cache's pages
    std::size_t m_blockUsed = 0;    ///< its pages handed out
    std::uint64_t m_pagesRead = 0;
    std::vector<std::uint8_t> m_readsPerPage;
    int m_mostReads = 0;
};
