/*
 * Reads the pages of one file with pread, decodes them and hands them out as shared pointers from
 * a least-recently-used cache. On a miss, page() lets noteMiss() decide whether the cache should
 * grow, then reads a group of pages into the block or a single page; both ways go through
 * readPages(), readExactly() and decode(). m_recent keeps the order of use and m_cached holds
 * iterators into it, so the two must change together. Nothing here locks, so each thread needs a
 * reader of its own, which openAgain() provides.
 */
#include "PageReader.h"

#include "DataError.h"
#include "JetErrors.h"
#include "JetRc4.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("prístup zamietnutý");
    case EIO:
        return QStringLiteral("chyba vstupu/výstupu");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

} // namespace

/// Anonymous memory for the pages of the grown cache. Its pages are touched only as they are
/// filled, and as huge pages where the system allows: mapping memory four kilobytes at a time
/// costs more than reading the page into it.
struct PageReader::Block
{
    // A failed mapping does not throw: memory stays null and noteMiss() tests for that. The
    // madvise() result is ignored because huge pages are only a hint.
    explicit Block(std::size_t bytes) : size(bytes)
    {
        void* mapped = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            return;
        memory = static_cast<std::uint8_t*>(mapped);
#ifdef MADV_HUGEPAGE
        ::madvise(mapped, bytes, MADV_HUGEPAGE);
#endif
    }
    ~Block()
    {
        if (memory)
            ::munmap(memory, size);
    }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    std::size_t size;
    std::uint8_t* memory = nullptr;
};

PageReader::PageReader(const QString& path) : m_path(path)
{
    if (path.isEmpty())
        throw DataError(QStringLiteral("Súbor databázy nie je zadaný."));
    const QByteArray encoded = QFile::encodeName(path);
    // O_NONBLOCK: opening a named pipe must not wait for a writer; it is rejected below.
    m_fd = ::open(encoded.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (m_fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            throw DataError(QStringLiteral("Súbor databázy „%1“ neexistuje.").arg(path));
        throw DataError(
            QStringLiteral("Súbor databázy „%1“ sa nedá otvoriť: %2.").arg(path, systemError(error)));
    }
    struct stat status;
    if (::fstat(m_fd, &status) != 0) {
        // errno is saved before close() can overwrite it. The descriptor has to be closed by hand,
        // since the destructor does not run when a constructor throws.
        const int error = errno;
        ::close(m_fd);
        throw DataError(
            QStringLiteral("Súbor databázy „%1“ sa nedá otvoriť: %2.").arg(path, systemError(error)));
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(m_fd);
        if (S_ISDIR(status.st_mode))
            throw DataError(QStringLiteral("„%1“ je priečinok, nie súbor databázy.").arg(path));
        throw DataError(QStringLiteral("„%1“ nie je súbor databázy.").arg(path));
    }
    // The size is taken once, here; the page count and the read limits follow from it even if the
    // file grows later.
    m_fileSize = static_cast<std::uint64_t>(status.st_size);
    setLayout(m_pageSize, 0);
}

std::optional<PageReader::Stamp> PageReader::stamp() const
{
    struct stat status;
    if (::fstat(m_fd, &status) != 0)
        return std::nullopt;
    Stamp stamp;
    stamp.device = std::uint64_t(status.st_dev);
    stamp.inode = std::uint64_t(status.st_ino);
    stamp.size = std::uint64_t(status.st_size);
    stamp.modified = std::int64_t(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    stamp.changed = std::int64_t(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec;
    return stamp;
}

std::unique_ptr<PageReader> PageReader::openAgain() const
{
    std::unique_ptr<PageReader> again;
    try {
        again = std::make_unique<PageReader>(m_path);
    } catch (const DataError&) {
        return nullptr;
    }
    // The path may lead to another file by now, so the stamps of both open descriptors are
    // compared before the new reader is handed out.
    const std::optional<Stamp> mine = stamp();
    if (!mine || again->stamp() != mine)
        return nullptr;
    again->setLayout(m_pageSize, m_encodingKey);
    return again;
}

// Sums are formed as int and capped, so 200 and 100 reads make 255 rather than wrapping. The other
// reader must have finished reading, as its counters are not guarded.
void PageReader::addReadsOf(const PageReader& other)
{
    m_pagesRead += other.m_pagesRead;
    if (m_readsPerPage.size() < other.m_readsPerPage.size())
        m_readsPerPage.resize(other.m_readsPerPage.size());
    for (std::size_t page = 0; page < other.m_readsPerPage.size(); ++page) {
        std::uint8_t& reads = m_readsPerPage[page];
        reads = std::uint8_t(std::min(255, reads + other.m_readsPerPage[page]));
        m_mostReads = std::max<int>(m_mostReads, reads);
    }
}

PageReader::~PageReader()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// The bytes come as stored: neither decoded nor cached, and independent of the page size.
std::size_t PageReader::readStart(std::uint8_t* dst, std::size_t length)
{
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(length, m_fileSize));
    readExactly(0, dst, wanted);
    return wanted;
}

// The page count is rounded up: 10,000 bytes in pages of 4096 make 3 pages. Cached pages were cut
// and decoded by the old layout, so the cache is emptied.
void PageReader::setLayout(int pageSize, std::uint32_t encodingKey)
{
    m_pageSize = pageSize;
    m_encodingKey = encodingKey;
    const std::uint64_t pages = (m_fileSize + static_cast<std::uint64_t>(pageSize) - 1) / pageSize;
    m_pageCount = static_cast<std::uint32_t>(std::min<std::uint64_t>(pages, UINT32_MAX));
    shrink();
}

// Such readings may overlap, and only the end of the last one shrinks a grown cache. A cache still
// small keeps its pages and its record of dropped ones.
void PageReader::endOutOfOrderReads()
{
    if (m_outOfOrderReads > 0 && --m_outOfOrderReads == 0 && largeCache())
        shrink();
}

// Pages a caller still holds survive this, because each shares ownership of its memory; the reset
// gives up only the reader's share of the block.
void PageReader::shrink()
{
    m_recent.clear();
    m_cached.clear();
    m_capacity = SmallCapacity;
    m_dropped = std::vector<bool>();
    m_readAgain = 0;
    m_block.reset();
    m_blockUsed = 0;
}

PageReader::Page PageReader::page(std::uint32_t number)
{
    if (const auto found = m_cached.find(number); found != m_cached.end()) {
        // splice() moves the entry without invalidating its iterator, so m_cached needs no update.
        m_recent.splice(m_recent.begin(), m_recent, found->second);
        return found->second->second;
    }
    // This must precede noteMiss(), which uses the number as an index into m_dropped.
    if (!contains(number))
        JetErrors::damaged(QStringLiteral("odkaz na stranu %1 za koncom súboru").arg(number));
    noteMiss(number);
    if (m_block)
        if (Page page = readGroup(number))
            return page;

    std::shared_ptr<PageBytes> data;
    // A use count of 1 means only the cache holds the page; a page held elsewhere must not be
    // overwritten, so it is just let go.
    if (m_recent.size() >= m_capacity) {
        // Reuse the memory of the least recently used page when nobody holds it any more.
        if (m_recent.back().second.use_count() == 1)
            data = m_recent.back().second;
        evictOldest();
    }
    if (!data)
        data = newPage();
    readPages(number, 1, data->m_data);
    m_recent.emplace_front(number, std::move(data));
    m_cached.emplace(number, m_recent.begin());
    return m_recent.front().second;
}

PageReader::Page PageReader::readGroup(std::uint32_t number)
{
    // The grown cache fills with the pages around the one asked for, read at once into the
    // block: a read per page would cost more than the copying.
    const std::uint32_t first = number - number % GroupPages;
    const std::uint32_t count = std::min<std::uint32_t>(GroupPages, m_pageCount - first);
    const std::size_t pageBytes = static_cast<std::size_t>(m_pageSize);
    // Block space is handed out once and not returned to this path, so when it runs out page()
    // goes on with single pages, reusing evicted ones.
    if (m_recent.size() + count > m_capacity || (m_blockUsed + count) * pageBytes > m_block->size)
        return nullptr;
    std::uint8_t* memory = m_block->memory + m_blockUsed * pageBytes;
    readPages(first, count, memory);
    m_blockUsed += count;
    // The page asked for goes in last, as the most recently used.
    for (std::uint32_t i = 0; i <= count; ++i) {
        const std::uint32_t at = i < count ? first + i : number;
        if ((i < count && at == number) || m_cached.contains(at))
            continue; // a page already cached keeps its copy; this one stays unused
        auto page = std::make_shared<PageBytes>();
        page->m_size = pageBytes;
        page->m_data = memory + std::size_t(at - first) * pageBytes;
        page->m_block = m_block;
        m_recent.emplace_front(at, std::move(page));
        m_cached.emplace(at, m_recent.begin());
    }
    return m_recent.front().second;
}

void PageReader::noteMiss(std::uint32_t page)
{
    // Pages read again after the cache dropped them: the rows read lie on more pages than the
    // cache holds.
    if (m_outOfOrderReads == 0 || largeCache() || m_dropped.empty() || !m_dropped[page])
        return;
    // Growth waits for the 256th page read again. With pages of 4096 bytes the new capacity is
    // 16,384 pages, or the whole file if that is smaller.
    if (++m_readAgain < m_capacity)
        return;
    const std::size_t pageBytes = static_cast<std::size_t>(m_pageSize);
    const std::size_t large = std::min<std::size_t>(m_pageCount, LargeCacheBytes / pageBytes);
    if (large <= m_capacity)
        return;
    auto block = std::make_shared<Block>(large * pageBytes);
    if (!block->memory)
        return; // no memory to spare: the cache stays as it is
    m_block = std::move(block);
    m_blockUsed = 0;
    m_capacity = large;
    m_dropped = std::vector<bool>();
}

void PageReader::evictOldest()
{
    const std::uint32_t oldest = m_recent.back().first;
    // Drops are recorded only while rows are read out of order and the cache is small, so a plain
    // pass through a table does not count towards growth.
    if (m_outOfOrderReads > 0 && !largeCache()) {
        if (m_dropped.empty())
            m_dropped.resize(m_pageCount);
        m_dropped[oldest] = true;
    }
    m_cached.erase(oldest);
    m_recent.pop_back();
}

std::shared_ptr<PageBytes> PageReader::newPage()
{
    auto page = std::make_shared<PageBytes>();
    page->m_size = static_cast<std::size_t>(m_pageSize);
    if (m_block && (m_blockUsed + 1) * page->m_size <= m_block->size) {
        page->m_data = m_block->memory + m_blockUsed * page->m_size;
        page->m_block = m_block;
        ++m_blockUsed;
    } else {
        // The memory is left uninitialised because readPages() fills the whole page, padding
        // included.
        page->m_own = std::make_unique_for_overwrite<std::uint8_t[]>(page->m_size);
        page->m_data = page->m_own.get();
    }
    return page;
}

void PageReader::readPages(std::uint32_t first, std::uint32_t count, std::uint8_t* dst)
{
    if (count == 0)
        return;
    // Subtracting avoids the overflow that first + count could have: with 100 pages, 3 pages from
    // 98 fail because 3 > 2.
    if (!contains(first) || count > m_pageCount - first)
        JetErrors::damaged(QStringLiteral("odkaz na stranu %1 za koncom súboru").arg(first));
    const std::uint64_t offset = static_cast<std::uint64_t>(first) * m_pageSize;
    const std::size_t length = static_cast<std::size_t>(count) * m_pageSize;
    // For page 2 of a 10,000-byte file with 4096-byte pages, 1808 bytes are read and 2288 are
    // filled with zeros.
    const std::size_t available =
        static_cast<std::size_t>(std::min<std::uint64_t>(length, m_fileSize - offset));
    readExactly(offset, dst, available);
    std::memset(dst + available, 0, length - available);
    for (std::uint32_t i = 0; i < count; ++i)
        decode(first + i, dst + static_cast<std::size_t>(i) * m_pageSize);
    m_pagesRead += count;
    if (m_readsPerPage.size() < m_pageCount)
        m_readsPerPage.resize(m_pageCount);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t& reads = m_readsPerPage[first + i];
        if (reads < 255)
            ++reads;
        m_mostReads = std::max<int>(m_mostReads, reads);
    }
}

void PageReader::resetReadCounts()
{
    m_pagesRead = 0;
    m_readsPerPage.assign(m_readsPerPage.size(), 0);
    m_mostReads = 0;
}

void PageReader::readExactly(std::uint64_t offset, std::uint8_t* dst, std::size_t length)
{
    std::size_t done = 0;
    while (done < length) {
        // pread() may return fewer bytes than asked, so the loop goes on from where it stopped; an
        // interrupted call is simply repeated.
        const ssize_t got = ::pread(m_fd, dst + done, length - done, static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            // A page that cannot be read (a bad sector, a share gone) is lost like a damaged one.
            throw DataError(
                QStringLiteral("Súbor databázy „%1“ sa nedá prečítať: %2.").arg(m_path, systemError(errno)),
                DataError::Kind::Damage);
        }
        if (got == 0)
            throw DataError(QStringLiteral("Súbor databázy „%1“ sa počas čítania skrátil.").arg(m_path),
                            DataError::Kind::Damage);
        done += static_cast<std::size_t>(got);
    }
}

// Decodes in place. The key is combined with the page number, so each page can be decoded alone:
// key 0x1234 gives 0x1237 for page 3. Page 0 is left as stored.
void PageReader::decode(std::uint32_t page, std::uint8_t* data) const
{
    if (m_encodingKey != 0 && page != 0)
        JetRc4::apply(m_encodingKey ^ page, data, static_cast<std::size_t>(m_pageSize));
}
