/*
 * Stores blocks of bytes in a temporary file without a name, which goes away once its descriptor
 * is closed. append() returns the offset of a block, which the caller keeps, with the size, to
 * read() it back. Both pass explicit offsets, so they share no file position.
 */
#include "SpillFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <stdlib.h>
#include <system_error>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const char* what, int error = errno)
{
    throw std::system_error(error, std::generic_category(), what);
}

} // namespace

SpillFile::SpillFile()
{
    const QByteArray folder = QFile::encodeName(QDir::tempPath());
    // A file without a name where the file system has them; else one named and removed at once.
    m_fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        QByteArray name = folder + "/kontrolnik-XXXXXX";
        m_fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (m_fd < 0)
            fail("no temporary file");
        ::unlink(name.constData());
    }
}

SpillFile::~SpillFile()
{
    ::close(m_fd);
}

std::uint64_t SpillFile::append(const char* data, std::size_t size)
{
    // Claims the range in one atomic step, so appends running at once never overlap: from an end
    // of 100, sizes 50 and 30 may get 100 and 150.
    const std::uint64_t at = m_end.fetch_add(size, std::memory_order_relaxed);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(m_fd, data + done, size - done, off_t(at + done));
        if (n < 0 && errno == EINTR)
            continue;
        // Writing zero bytes sets no errno, so it is reported as a full disk.
        if (n <= 0)
            fail("temporary file not written", n < 0 ? errno : ENOSPC);
        done += std::size_t(n);
    }
    return at;
}

void SpillFile::read(std::uint64_t at, char* to, std::size_t size) const
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(m_fd, to + done, size - done, off_t(at + done));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the file ends before the requested range does.
        if (n <= 0)
            fail("temporary file not read", n < 0 ? errno : EIO);
        done += std::size_t(n);
    }
}
