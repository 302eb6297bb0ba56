#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

/// A file in the system's temporary folder for what does not fit in memory: no other process can
/// open it (it has no name in the folder, or loses it at once), and it is gone when closed or when
/// the program ends in any way. Written and read at positions, from any thread at once.
class SpillFile
{
public:
    /// Throws std::system_error when no such file can be made.
    SpillFile();
    ~SpillFile();
    SpillFile(const SpillFile&) = delete;
    SpillFile& operator=(const SpillFile&) = delete;

    /// Writes the bytes after everything written so far; returns where they start. Throws
    /// std::system_error when they cannot be written whole (the disk full).
    std::uint64_t append(const char* data, std::size_t size);
    /// Reads `size` bytes written at `at`. Throws std::system_error when they cannot be read whole.
    void read(std::uint64_t at, char* to, std::size_t size) const;

private:
    int m_fd = -1;
    std::atomic<std::uint64_t> m_end = 0;
};
