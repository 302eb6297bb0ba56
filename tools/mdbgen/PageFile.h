#pragma once

#include "Page.h"

#include <QSaveFile>
#include <QString>
#include <cstdint>

/// The output file as numbered pages. Pages are allocated at the end and may be written in any
/// order; the file appears under its name only on commit(), so a failed run leaves no partial
/// database behind (and an existing file untouched).
class PageFile
{
public:
    /// Throws MdbgenError (Io) when the file cannot be created.
    explicit PageFile(const QString& path);

    /// The number of the next page at the end of the file. Throws MdbgenError when the file
    /// would grow past Jet's 2 GiB limit.
    std::uint32_t allocate();
    std::uint32_t pageCount() const { return pageCount_; }

    /// Throws MdbgenError (Io) on a write failure.
    void write(std::uint32_t page, const Page& data);
    /// Completes the file and moves it into place. Throws MdbgenError (Io) on failure.
    void commit();

private:
    void fail(const QString& what);

    QString path_;
    QSaveFile file_;
    std::uint32_t pageCount_ = 0;
    std::uint32_t writtenEnd_ = 0;
};
