// libFuzzer target: the bytes of a database file taken through what start-up and the data
// browser do with it (DatabaseWalk). Any crash, hang or sanitizer report is a finding.

#include "DatabaseWalk.h"

#include <QCoreApplication>
#include <QLocale>
#include <QString>

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    QLocale::setDefault(QLocale(QLocale::Slovak, QLocale::Slovakia));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The reader takes a path: give it one to an anonymous in-memory file.
    const int fd = memfd_create("kontrolnik-fuzz", MFD_CLOEXEC);
    if (fd < 0)
        return 0;
    std::size_t written = 0;
    while (written < size) {
        const ssize_t n = write(fd, data + written, size - written);
        if (n <= 0)
            break;
        written += std::size_t(n);
    }
    walkDatabase(QStringLiteral("/proc/self/fd/%1").arg(fd));
    close(fd);
    return 0;
}
