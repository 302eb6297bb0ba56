/*
 * Wraps one libdeflate compressor, allocated once for the level and reused by each compress call,
 * which sizes a buffer for the worst case, fills it and trims it to the bytes written.
 */
#include "StreamCompressor.h"

#include <libdeflate.h>

#include <new>

StreamCompressor::StreamCompressor(int level) : m_compressor(libdeflate_alloc_compressor(level)) {}

StreamCompressor::~StreamCompressor()
{
    libdeflate_free_compressor(m_compressor);
}

QByteArray StreamCompressor::compress(QByteArrayView data) const
{
    // The allocation in the constructor yields null when memory runs out or libdeflate does not
    // support the level.
    if (!m_compressor)
        return QByteArray();
    QByteArray out;
    try {
        out.resize(qsizetype(libdeflate_zlib_compress_bound(m_compressor, std::size_t(data.size()))));
    } catch (const std::bad_alloc&) {
        return QByteArray();
    }
    // Into a buffer of the bound's size the compression cannot run out of room.
    const std::size_t written = libdeflate_zlib_compress(m_compressor, data.data(), std::size_t(data.size()),
                                                         out.data(), std::size_t(out.size()));
    out.resize(qsizetype(written));
    return out;
}
