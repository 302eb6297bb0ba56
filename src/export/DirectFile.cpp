/*
 * Collects written bytes in 2 MiB blocks and hands them to a thread that writes them to the
 * descriptor. writeData() fills m_current and submit() queues it; run() writes the queue in order
 * and returns each block to m_free for takeFree(), so a slow disk holds the caller back once the
 * blocks are used up. m_mutex guards what both sides share, and m_changed wakes whichever side
 * waits. finish() queues the last entry and waits for m_done; without it, the destructor drops
 * what is still queued.
 */
#include "DirectFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <unistd.h>

namespace {

/// What direct writes need of memory, lengths and file positions on the file systems in use.
constexpr qsizetype Alignment = 4096;
/// Blocks in all: one being filled while the others are written or wait for it.
constexpr int Blocks = 3;

bool setDirect(int descriptor, bool direct)
{
    // F_SETFL replaces the whole set of status flags, so the current ones are read first and only
    // O_DIRECT changes.
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags < 0)
        return false;
    return ::fcntl(descriptor, F_SETFL, direct ? flags | O_DIRECT : flags & ~O_DIRECT) == 0;
}

} // namespace

void DirectFile::Free::operator()(char* block) const
{
    std::free(block);
}

DirectFile::DirectFile(int descriptor) : m_descriptor(descriptor)
{
    static_assert(BlockSize % Alignment == 0);
    for (int i = 0; i < Blocks; ++i)
        m_free.emplace_back(static_cast<char*>(std::aligned_alloc(Alignment, BlockSize)));
    for (const Block& block : m_free) {
        if (!block)
            throw std::bad_alloc();
    }
    // Where the file system has no direct writes, the flag is refused and the blocks go through
    // the page cache.
    m_direct = setDirect(m_descriptor, true);
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    // Started last, because run() uses the free list and m_direct set up above.
    m_thread = std::thread([this] { run(); });
}

DirectFile::~DirectFile()
{
    {
        // run() looks at m_stop before the queue, so it ends after the block in hand.
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

int DirectFile::error() const
{
    const std::lock_guard lock(m_mutex);
    return m_error;
}

bool DirectFile::writesDirectly() const
{
    const std::lock_guard lock(m_mutex);
    return m_direct;
}

qint64 DirectFile::writeData(const char* data, qint64 length)
{
    // A failed block is reported by a later call: success here means copied, not yet written.
    if (const int failure = error(); m_finished || failure != 0) {
        setErrorString(m_finished ? QStringLiteral("súbor je už zapísaný") : qt_error_string(failure));
        return -1;
    }
    qint64 left = length;
    while (left > 0) {
        if (!m_current) {
            m_current = takeFree();
            m_used = 0;
            if (!m_current) {
                setErrorString(qt_error_string(error()));
                return -1;
            }
        }
        // With 152 bytes of room and 1000 left, 152 complete this block and 848 go into the next.
        const qsizetype n = std::min<qsizetype>(BlockSize - m_used, left);
        std::memcpy(m_current.get() + m_used, data, std::size_t(n));
        m_used += n;
        data += n;
        left -= n;
        if (m_used == BlockSize)
            submit(std::move(m_current), m_used, false);
    }
    return length;
}

bool DirectFile::finish()
{
    if (!m_finished) {
        m_finished = true;
        // With no block in hand (nothing written, or an exact multiple of BlockSize) an empty
        // entry is still queued, since only one marked last makes run() set m_done.
        const qsizetype used = m_current ? m_used : 0;
        submit(std::move(m_current), used, true);
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_done; });
    }
    const std::lock_guard lock(m_mutex);
    if (m_error != 0) {
        setErrorString(qt_error_string(m_error));
        return false;
    }
    return true;
}

DirectFile::Block DirectFile::takeFree()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_free.empty() || m_error != 0; });
    if (m_error != 0)
        return nullptr;
    Block block = std::move(m_free.back());
    m_free.pop_back();
    return block;
}

void DirectFile::submit(Block block, qsizetype size, bool last)
{
    {
        const std::lock_guard lock(m_mutex);
        m_queue.push_back({std::move(block), size, last});
    }
    m_changed.notify_all();
}

void DirectFile::run()
{
    for (;;) {
        Filled filled;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            if (m_stop)
                return;
            filled = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // After a failure the remaining entries pass through unwritten, but the last still sets
        // m_done, so finish() does not wait for ever.
        if (error() == 0 && filled.size > 0) {
            // A short last block: its whole pages directly, the rest through the page cache.
            const qsizetype whole = filled.size / Alignment * Alignment;
            // 10000 bytes split into 8192 written directly and 1808 after O_DIRECT is cleared; a
            // full block has no rest.
            if (writeAll(filled.block.get(), whole) && whole < filled.size) {
                if (m_direct && setDirect(m_descriptor, false)) {
                    const std::lock_guard lock(m_mutex);
                    m_direct = false;
                }
                writeAll(filled.block.get() + whole, filled.size - whole);
            }
        }
        {
            const std::lock_guard lock(m_mutex);
            // The empty last entry has no block, and takeFree() must not find a null in m_free.
            if (filled.block)
                m_free.push_back(std::move(filled.block));
            if (filled.last)
                m_done = true;
        }
        m_changed.notify_all();
        if (filled.last)
            return;
    }
}

bool DirectFile::writeAll(const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t written = ::write(m_descriptor, data, std::size_t(size));
        if (written > 0) {
            data += written;
            size -= written;
            continue;
        }
        // A write of zero bytes sets no errno; counting it as EIO keeps the loop from spinning.
        const int code = written < 0 ? errno : EIO;
        if (code == EINTR)
            continue;
        if (code == EINVAL && m_direct && setDirect(m_descriptor, false)) {
            // The file system took the flag but not the write: through the page cache from here on.
            const std::lock_guard lock(m_mutex);
            m_direct = false;
            continue;
        }
        const std::lock_guard lock(m_mutex);
        m_error = code;
        return false;
    }
    return true;
}
