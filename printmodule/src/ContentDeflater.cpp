#include "ContentDeflater.h"

#include <QtEndian>
#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

// The format is DEFLATE (RFC 1951) in a zlib wrapper (RFC 1950).

namespace {

constexpr int EndOfBlock = 256;
constexpr int MaxCodeLength = 15;
constexpr int MaxCodeLengthCodeLength = 7;
constexpr int MinMatch = 4; // what the hash covers
constexpr int MaxMatch = 258;
constexpr std::uint32_t Window = 32768;

constexpr std::uint16_t LengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                          31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t LengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                          2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint16_t DistanceBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                            33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                            1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::uint8_t DistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                            6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which the header gives the lengths of the code-length code.
constexpr std::uint8_t CodeLengthOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                              11, 4,  12, 3, 13, 2, 14, 1, 15};

/// Per distance the symbol: distances to 256 directly, longer ones by 128s.
struct DistanceSymbolTable
{
    std::uint8_t near[256];
    std::uint8_t far[256];

    constexpr DistanceSymbolTable() : near(), far()
    {
        for (int symbol = 0; symbol < 30; ++symbol) {
            const int first = DistanceBase[symbol];
            const int count = 1 << DistanceExtra[symbol];
            for (int distance = first; distance < first + count; ++distance) {
                if (distance <= 256)
                    near[distance - 1] = std::uint8_t(symbol);
                else
                    far[(distance - 1) >> 7] = std::uint8_t(symbol);
            }
        }
    }
};
constexpr DistanceSymbolTable DistanceSymbols;

int distanceSymbol(std::uint32_t distance)
{
    return distance <= 256 ? DistanceSymbols.near[distance - 1] : DistanceSymbols.far[(distance - 1) >> 7];
}

/// Per match length (3 to 258) its symbol, less the symbols before the first length's.
struct LengthSymbolTable
{
    std::uint8_t symbols[MaxMatch + 1];

    constexpr LengthSymbolTable() : symbols()
    {
        for (int length = 3; length <= MaxMatch; ++length) {
            int symbol = 28;
            while (LengthBase[symbol] > length)
                --symbol;
            symbols[length] = std::uint8_t(symbol);
        }
    }
};
constexpr LengthSymbolTable LengthSymbols;

int lengthSymbol(int length)
{
    return LengthSymbols.symbols[length];
}

/// Code lengths of a Huffman code for the counts, none longer than maxLength, complete (every
/// prefix used). Symbols counted 0 get none (0).
void huffmanLengths(const std::uint32_t* counts, int symbols, int maxLength, std::uint8_t* lengths)
{
    std::vector<std::pair<std::uint32_t, int>> used; // count, symbol; the least counted first
    for (int symbol = 0; symbol < symbols; ++symbol) {
        lengths[symbol] = 0;
        if (counts[symbol] > 0)
            used.emplace_back(counts[symbol], symbol);
    }
    const int n = int(used.size());
    if (n == 0)
        return;
    if (n == 1) {
        lengths[used[0].second] = 1;
        return;
    }
    std::sort(used.begin(), used.end());

    // The minimum-redundancy lengths calculated in place (Moffat and Katajainen): first the
    // parents of the internal nodes, then their depths, then the leaves' depths.
    std::vector<std::uint32_t> a(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        a[std::size_t(i)] = used[std::size_t(i)].first;
    a[0] += a[1];
    int root = 0;
    int leaf = 2;
    for (int next = 1; next < n - 1; ++next) {
        if (leaf >= n || a[std::size_t(root)] < a[std::size_t(leaf)]) {
            a[std::size_t(next)] = a[std::size_t(root)];
            a[std::size_t(root++)] = std::uint32_t(next);
        } else {
            a[std::size_t(next)] = a[std::size_t(leaf++)];
        }
        if (leaf >= n || (root < next && a[std::size_t(root)] < a[std::size_t(leaf)])) {
            a[std::size_t(next)] += a[std::size_t(root)];
            a[std::size_t(root++)] = std::uint32_t(next);
        } else {
            a[std::size_t(next)] += a[std::size_t(leaf++)];
        }
    }
    a[std::size_t(n - 2)] = 0;
    for (int next = n - 3; next >= 0; --next)
        a[std::size_t(next)] = a[a[std::size_t(next)]] + 1;
    int available = 1;
    int usedNodes = 0;
    std::uint32_t depth = 0;
    root = n - 2;
    int next = n - 1;
    while (available > 0) {
        while (root >= 0 && a[std::size_t(root)] == depth) {
            ++usedNodes;
            --root;
        }
        while (available > usedNodes) {
            a[std::size_t(next--)] = depth;
            --available;
        }
        available = 2 * usedNodes;
        ++depth;
        usedNodes = 0;
    }

    // Lengths over the limit become the limit; then codes move down the tree until the code is
    // complete again, each step one code longer at the limit fewer.
    std::vector<int> perLength(std::size_t(maxLength) + 1, 0);
    for (int i = 0; i < n; ++i)
        ++perLength[std::size_t(std::min<std::uint32_t>(a[std::size_t(i)], std::uint32_t(maxLength)))];
    std::uint64_t total = 0;
    for (int length = 1; length <= maxLength; ++length)
        total += std::uint64_t(perLength[std::size_t(length)]) << (maxLength - length);
    while (total > (std::uint64_t(1) << maxLength)) {
        --perLength[std::size_t(maxLength)];
        for (int length = maxLength - 1; length > 0; --length) {
            if (perLength[std::size_t(length)] > 0) {
                --perLength[std::size_t(length)];
                perLength[std::size_t(length) + 1] += 2;
                break;
            }
        }
        --total;
    }
    // The most counted symbols take the shortest codes.
    int at = n - 1;
    for (int length = 1; length <= maxLength; ++length) {
        for (int k = 0; k < perLength[std::size_t(length)]; ++k)
            lengths[used[std::size_t(at--)].second] = std::uint8_t(length);
    }
}

std::uint32_t reversed(std::uint32_t code, int length)
{
    std::uint32_t out = 0;
    for (int i = 0; i < length; ++i) {
        out = (out << 1) | (code & 1);
        code >>= 1;
    }
    return out;
}

/// The canonical codes of the lengths, bits in the order written.
template <typename Code> void canonicalCodes(const std::uint8_t* lengths, int symbols, Code* codes)
{
    int perLength[MaxCodeLength + 1] = {};
    for (int symbol = 0; symbol < symbols; ++symbol)
        ++perLength[lengths[symbol]];
    perLength[0] = 0;
    std::uint32_t next[MaxCodeLength + 2] = {};
    std::uint32_t code = 0;
    for (int length = 1; length <= MaxCodeLength; ++length) {
        code = (code + std::uint32_t(perLength[length - 1])) << 1;
        next[length] = code;
    }
    for (int symbol = 0; symbol < symbols; ++symbol) {
        const int length = lengths[symbol];
        codes[symbol].length = std::uint32_t(length);
        codes[symbol].bits = length > 0 ? reversed(next[length]++, length) : 0;
    }
}

/// Writes bits first bit lowest, whole 32-bit words while it can.
class BitWriter
{
public:
    explicit BitWriter(char* out) : m_out(out) {}

    void put(std::uint32_t bits, std::uint32_t length)
    {
        m_bits |= std::uint64_t(bits) << m_count;
        m_count += length;
        if (m_count >= 32) {
            qToLittleEndian(std::uint32_t(m_bits), m_out);
            m_out += 4;
            m_bits >>= 32;
            m_count -= 32;
        }
    }
    /// Writes what is left, the last byte filled up with zero bits; returns the end.
    char* finish()
    {
        while (m_count > 0) {
            *m_out++ = char(m_bits & 0xff);
            m_bits >>= 8;
            m_count = m_count > 8 ? m_count - 8 : 0;
        }
        return m_out;
    }

private:
    char* m_out;
    std::uint64_t m_bits = 0;
    std::uint32_t m_count = 0;
};

std::uint32_t load32(const unsigned char* at)
{
    std::uint32_t value;
    std::memcpy(&value, at, 4);
    return value;
}

std::uint64_t load64(const unsigned char* at)
{
    std::uint64_t value;
    std::memcpy(&value, at, 8);
    return value;
}

/// How far from and at match the same bytes, up to limit.
int matchLength(const unsigned char* from, const unsigned char* at, int limit)
{
    int length = MinMatch;
    while (length + 8 <= limit) {
        const std::uint64_t difference = load64(from + length) ^ load64(at + length);
        if (difference != 0)
            return length + (Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? __builtin_ctzll(difference)
                                                             : __builtin_clzll(difference)) /
                                8;
        length += 8;
    }
    while (length < limit && from[length] == at[length])
        ++length;
    return length;
}

} // namespace

ContentDeflater::ContentDeflater() : m_table(std::size_t(1) << HashBits, 0)
{
    // Before any stream is seen: text and operators most likely, every symbol possible.
    m_literalCounts.fill(1);
    for (int c = 0x20; c < 0x7f; ++c)
        m_literalCounts[std::size_t(c)] = 16;
    m_literalCounts['\n'] = 16;
    for (int symbol = EndOfBlock + 1; symbol < LiteralLengthSymbols; ++symbol)
        m_literalCounts[std::size_t(symbol)] = 4;
    m_distanceCounts.fill(1);
    rebuild();
}

void ContentDeflater::rebuild()
{
    // Every symbol keeps a code, for the streams that show what the ones before did not.
    for (std::uint32_t& count : m_literalCounts)
        ++count;
    for (std::uint32_t& count : m_distanceCounts)
        ++count;
    std::uint8_t lengths[LiteralLengthSymbols + DistanceSymbols];
    huffmanLengths(m_literalCounts.data(), LiteralLengthSymbols, MaxCodeLength, lengths);
    huffmanLengths(m_distanceCounts.data(), DistanceSymbols, MaxCodeLength, lengths + LiteralLengthSymbols);
    canonicalCodes(lengths, LiteralLengthSymbols, m_literalCodes.data());
    canonicalCodes(lengths + LiteralLengthSymbols, DistanceSymbols, m_distanceCodes.data());
    for (int length = 3; length <= MaxMatch; ++length) {
        const int symbol = lengthSymbol(length);
        const Code& code = m_literalCodes[std::size_t(EndOfBlock + 1 + symbol)];
        m_lengthCodes[std::size_t(length)] = {code.bits |
                                                  (std::uint32_t(length - LengthBase[symbol]) << code.length),
                                              code.length + LengthExtra[symbol]};
    }
    m_literalCounts.fill(0);
    m_distanceCounts.fill(0);

    // The lengths of both codes as one sequence, runs of a length after its first shortened to
    // repeats (symbol 16, three to six at a time); no length is 0.
    struct Item
    {
        int symbol;
        int extra;
    };
    std::vector<Item> items;
    constexpr int All = LiteralLengthSymbols + DistanceSymbols;
    for (int at = 0; at < All;) {
        int run = 1;
        while (at + run < All && lengths[at + run] == lengths[at])
            ++run;
        items.push_back({lengths[at], 0});
        int left = run - 1;
        while (left >= 3) {
            const int repeat = std::min(left, 6);
            items.push_back({16, repeat - 3});
            left -= repeat;
        }
        for (; left > 0; --left)
            items.push_back({lengths[at], 0});
        at += run;
    }
    std::uint32_t itemCounts[19] = {};
    for (const Item& item : items)
        ++itemCounts[item.symbol];
    // A code of one symbol would be incomplete, which decoders refuse for this code.
    if (std::count_if(std::begin(itemCounts), std::end(itemCounts), [](std::uint32_t c) { return c > 0; }) <
        2)
        ++itemCounts[items.front().symbol == 0 ? 1 : 0];
    std::uint8_t itemLengths[19];
    huffmanLengths(itemCounts, 19, MaxCodeLengthCodeLength, itemLengths);
    Code itemCodes[19];
    canonicalCodes(itemLengths, 19, itemCodes);
    int given = 19;
    while (given > 4 && itemLengths[CodeLengthOrder[given - 1]] == 0)
        --given;

    m_header.clear();
    m_header.push_back({1, 1}); // the last block
    m_header.push_back({2, 2}); // with codes of its own
    m_header.push_back({LiteralLengthSymbols - 257, 5});
    m_header.push_back({DistanceSymbols - 1, 5});
    m_header.push_back({std::uint32_t(given - 4), 4});
    for (int i = 0; i < given; ++i)
        m_header.push_back({itemLengths[CodeLengthOrder[i]], 3});
    for (const Item& item : items) {
        m_header.push_back(itemCodes[item.symbol]);
        if (item.symbol == 16)
            m_header.push_back({std::uint32_t(item.extra), 2});
    }
}

QByteArray ContentDeflater::compress(QByteArrayView data)
{
    if (m_streams > 0 && (m_streams % RebuildInterval == 0 ||
                          (m_streams < RebuildInterval && (m_streams & (m_streams - 1)) == 0)))
        rebuild();
    ++m_streams;

    const auto* in = reinterpret_cast<const unsigned char*>(data.data());
    const std::size_t size = std::size_t(data.size());
    QByteArray out;
    try {
        // No symbol takes more than 15 bits a byte; the header less than 400 bytes.
        out.resize(qsizetype(2 * size + 512));
    } catch (const std::bad_alloc&) {
        return QByteArray();
    }
    char* const start = out.data();
    start[0] = 0x78; // deflate, a window of 32 KiB
    start[1] = 0x01; // the fastest level; the check bits
    BitWriter writer(start + 2);
    for (const Code& code : m_header)
        writer.put(code.bits, code.length);

    // Positions are kept in the table offset by m_base, which moves past every stream: what a
    // stream before left there is below it and found as nothing.
    if (std::uint64_t(m_base) + size + 2 > 0xffffffffull) {
        std::fill(m_table.begin(), m_table.end(), 0);
        m_base = 1;
    }
    std::uint32_t* const table = m_table.data();
    std::size_t at = 0;
    while (at + MinMatch <= size) {
        const std::uint32_t sequence = load32(in + at);
        const std::uint32_t hash = (sequence * 0x9e3779b1u) >> (32 - HashBits);
        const std::uint32_t seen = table[hash];
        table[hash] = m_base + std::uint32_t(at);
        if (seen >= m_base) {
            const std::size_t from = seen - m_base;
            const auto distance = std::uint32_t(at - from);
            if (distance <= Window && load32(in + from) == sequence) {
                const int length =
                    matchLength(in + from, in + at, int(std::min<std::size_t>(MaxMatch, size - at)));
                const Code& lengthCode = m_lengthCodes[std::size_t(length)];
                writer.put(lengthCode.bits, lengthCode.length);
                ++m_literalCounts[std::size_t(EndOfBlock + 1 + lengthSymbol(length))];
                const int symbol = distanceSymbol(distance);
                const Code& distanceCode = m_distanceCodes[std::size_t(symbol)];
                writer.put(distanceCode.bits | ((distance - DistanceBase[symbol]) << distanceCode.length),
                           distanceCode.length + DistanceExtra[symbol]);
                ++m_distanceCounts[std::size_t(symbol)];
                at += std::size_t(length);
                continue;
            }
        }
        const Code& literal = m_literalCodes[in[at]];
        writer.put(literal.bits, literal.length);
        ++m_literalCounts[in[at]];
        ++at;
    }
    for (; at < size; ++at) {
        const Code& literal = m_literalCodes[in[at]];
        writer.put(literal.bits, literal.length);
        ++m_literalCounts[in[at]];
    }
    writer.put(m_literalCodes[EndOfBlock].bits, m_literalCodes[EndOfBlock].length);
    ++m_literalCounts[EndOfBlock];
    m_base += std::uint32_t(size) + 1;

    char* end = writer.finish();
    qToBigEndian(std::uint32_t(libdeflate_adler32(1, in, size)), end);
    out.resize(qsizetype(end + 4 - start));
    return out;
}
