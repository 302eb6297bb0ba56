#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

/// Has the system start writing a file to the disk while it is still being written. Left alone,
/// the kernel keeps a large export's bytes in memory until the commit's fsync, which then waits
/// for all of them at once (a second or more for an export of a million records); started as
/// the bytes come, the disk works while the export goes on and the fsync waits for the tail
/// only. A thread of its own asks for it, so the writer never waits for the disk here. Linux
/// only, a hint: what the file holds and when it is safe on the disk do not change.
class WriteBehind
{
public:
    /// Watches the regular file open at fd until destroyed; fd stays open until then.
    explicit WriteBehind(int fd);
    ~WriteBehind();
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

private:
    void run();

    const int m_fd;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};
