#pragma once

#include <QByteArray>
#include <QByteArrayView>

struct libdeflate_compressor;

/// Compresses PDF streams into the zlib format that the /FlateDecode filter reads.
///
/// libdeflate at its fastest level compresses a report's page contents about twice as fast as
/// zlib at its own fastest, and a little smaller; one compressor serves every page.
class StreamCompressor
{
public:
    explicit StreamCompressor(int level);
    ~StreamCompressor();
    StreamCompressor(const StreamCompressor&) = delete;
    StreamCompressor& operator=(const StreamCompressor&) = delete;

    /// The compressed data; empty when memory runs out.
    QByteArray compress(QByteArrayView data) const;

private:
    libdeflate_compressor* m_compressor;
};
