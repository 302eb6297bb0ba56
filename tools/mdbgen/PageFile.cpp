/*
 * Hands out page numbers in sequence and writes each page at its number times the page size. Until
 * commit() the data sits in a QSaveFile, so an exception on the way leaves the target as it was.
 */
#include "PageFile.h"

#include "MdbgenError.h"

#include <QDir>
#include <algorithm>

using namespace Qt::StringLiterals;

PageFile::PageFile(const QString& path) : path_(path), file_(path)
{
    if (!file_.open(QIODevice::WriteOnly))
        fail(u"cannot create"_s);
}

std::uint32_t PageFile::allocate()
{
    // The highest number handed out is 524,287.
    if (pageCount_ >= jet::MaxPages) {
        throw MdbgenError(u"the database would grow past 2 GiB, the largest file Jet can open"_s);
    }
    return pageCount_++;
}

void PageFile::write(std::uint32_t page, const Page& data)
{
    const qint64 offset = static_cast<qint64>(page) * jet::PageSize;
    if (file_.pos() != offset && !file_.seek(offset))
        fail(u"cannot write to"_s);
    if (file_.write(reinterpret_cast<const char*>(data.data()), jet::PageSize) != jet::PageSize)
        fail(u"cannot write to"_s);
    writtenEnd_ = std::max(writtenEnd_, page + 1);
}

void PageFile::commit()
{
    // A page allocated but never written still has to exist: readers expect whole pages.
    if (writtenEnd_ < pageCount_) {
        // One zero byte at the very end extends the file: with 10 pages allocated and 8 written,
        // it lands at offset 40959.
        const qint64 size = static_cast<qint64>(pageCount_) * jet::PageSize;
        const char zero = 0;
        if (!file_.seek(size - 1) || file_.write(&zero, 1) != 1)
            fail(u"cannot write to"_s);
    }
    if (!file_.commit())
        fail(u"cannot save"_s);
}

void PageFile::fail(const QString& what)
{
    // Throws in every case, so callers need no return after it.
    throw MdbgenError(u"%1 %2: %3"_s.arg(what, QDir::toNativeSeparators(path_), file_.errorString()),
                      MdbgenError::Kind::Io);
}
