#pragma once

#include <QByteArray>
#include <QByteArrayView>

struct libdeflate_compressor;

/// Compresses PDF streams into the zlib format that the /FlateDecode filter reads.
///
/// libdeflate, for the streams other than page contents (forms, fonts and their maps); page
/// contents go through ContentDeflater.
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
