#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <array>
#include <cstdint>
#include <vector>

/// Compresses the content streams of a report's pages into the zlib format that the /FlateDecode
/// filter reads, at a fraction of what a general compressor costs at its fastest.
///
/// Page contents are a few operators repeated around short texts, and one page is much like the
/// next. So each stream is one block whose Huffman codes were built from the symbols of the
/// streams before it (rebuilt after the first few streams, then every RebuildInterval streams):
/// no stream spends time on codes of its own. Matches are found greedily through one hash table
/// without chains. The output depends only on the streams given, in their order: the same report
/// is compressed to the same bytes.
class ContentDeflater
{
public:
    ContentDeflater();

    /// The data as a zlib stream; empty when memory runs out.
    QByteArray compress(QByteArrayView data);

    static constexpr int RebuildInterval = 32;

private:
    static constexpr int LiteralLengthSymbols = 286;
    static constexpr int DistanceSymbols = 30;
    static constexpr int HashBits = 14;

    struct Code
    {
        std::uint32_t bits = 0; ///< in the order they are written, first bit lowest
        std::uint32_t length = 0;
    };

    /// New codes from the symbols counted since the last ones.
    void rebuild();

    std::array<std::uint32_t, LiteralLengthSymbols> m_literalCounts{};
    std::array<std::uint32_t, DistanceSymbols> m_distanceCounts{};
    std::array<Code, LiteralLengthSymbols> m_literalCodes{};
    std::array<Code, DistanceSymbols> m_distanceCodes{};
    /// Per match length (3 to 258) its symbol's code with the extra bits after it.
    std::array<Code, 259> m_lengthCodes{};
    std::vector<Code> m_header;         ///< the block's header: its type and the codes it uses
    std::vector<std::uint32_t> m_table; ///< per hash, the last position seen, offset by m_base
    std::uint32_t m_base = 1;
    int m_streams = 0;
};
