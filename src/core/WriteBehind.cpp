#include "WriteBehind.h"

#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>

namespace {

/// How often the file's length is looked at.
constexpr auto Interval = std::chrono::milliseconds(20);
/// Less than this many new bytes wait for the next look.
constexpr off_t SmallestRange = off_t(4) << 20;

} // namespace

WriteBehind::WriteBehind(int fd) : m_fd(fd)
{
    try {
        m_thread = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        // No thread to be had: the commit's fsync writes it all, as it would without this.
    }
}

WriteBehind::~WriteBehind()
{
    if (!m_thread.joinable())
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void WriteBehind::run()
{
    off_t started = 0;
    std::unique_lock lock(m_mutex);
    while (!m_wake.wait_for(lock, Interval, [this] { return m_stop; })) {
        lock.unlock();
        struct stat info;
        if (::fstat(m_fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size - started >= SmallestRange) {
            // Only starts the writing: waits neither for it nor for pages being written already.
            if (::sync_file_range(m_fd, started, info.st_size - started, SYNC_FILE_RANGE_WRITE) != 0) {
                lock.lock();
                return; // not on this file system: the commit's fsync does it all
            }
            started = info.st_size;
        }
        lock.lock();
    }
}
