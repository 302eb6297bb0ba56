#include "DelimitedWriter.h"

#include "DataSetWalk.h"
#include "OutputBuffer.h"

#include <Cp1250.h>

#include <QIODevice>
#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

/// Appends text as Windows-1250 bytes. In a value (clean == true) the separator becomes "_" and
/// LF and CR are dropped; the bytes are compared after encoding, so a separator that is itself
/// the "?" of a missing character replaces that too.
void appendEncoded(OutputBuffer& out, QStringView text, bool clean, char separator)
{
    const qsizetype n = text.size();
    char* dst = out.reserve(n);
    const char16_t* src = text.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = src[i];
        if (u < 0x80 && u != char16_t(static_cast<unsigned char>(separator)) && u != u'\n' && u != u'\r') {
            *dst++ = char(u);
            continue;
        }
        char b;
        if (u < 0x80) {
            b = char(u);
        } else if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(src[i + 1])) {
            b = '?';
            ++i;
        } else {
            b = Cp1250::encodeChar(u);
        }
        if (clean) {
            if (b == separator)
                b = '_';
            else if (b == '\n' || b == '\r')
                continue;
        }
        *dst++ = b;
    }
    out.commit(dst);
}

/// The bytes appendEncoded writes in a value for the characters below U+0180 (ASCII, Latin-1 and
/// the Latin Extended-A letters of Central European texts): the byte, or -1 for none.
class ValueBytes
{
public:
    static constexpr char16_t Limit = 0x180;

    explicit ValueBytes(char separator) : m_separator(separator)
    {
        for (char16_t u = 0; u < Limit; ++u) {
            const char b = Cp1250::encodeChar(u);
            m_bytes[u] = b == separator             ? qint16('_')
                         : (b == '\n' || b == '\r') ? qint16(-1)
                                                    : qint16(static_cast<unsigned char>(b));
        }
    }

    /// Writes the bytes appendEncoded(out, text, true, separator) appends at dst, which has room
    /// for a byte a character; returns their end.
    char* put(char* dst, QStringView text) const
    {
        const qsizetype n = text.size();
        const char16_t* const src = text.utf16();
        char* const start = dst;
        qsizetype i = 0;
#if defined(__SSE2__)
        while (n - i >= Chunk) {
            if (chunk(src + i, dst)) {
                i += Chunk;
                continue;
            }
            for (const qsizetype end = i + Chunk; i < end;)
                i = put(src, n, i, dst);
        }
        // The last characters as the last whole chunk, written again over the ones before them
        // where the bytes are still in step with the characters.
        if (i < n && n >= Chunk && dst - start == i) {
            char* end = start + n - Chunk;
            if (chunk(src + n - Chunk, end))
                return end;
        }
        if (n - i >= Chunk / 2 && chunk<Chunk / 2>(src + i, dst))
            i += Chunk / 2;
#endif
        while (i < n)
            i = put(src, n, i, dst);
        return dst;
    }

private:
#if defined(__SSE2__)
    static constexpr qsizetype Chunk = 8;

    /// Encodes `Width` characters (Chunk or half as many) to `dst` and moves it past their bytes:
    /// those that are ASCII written as they are at once, the others by the table. False, with
    /// nothing written, where a character drops out (a line break) or lies beyond the table.
    template <qsizetype Width = Chunk> bool chunk(const char16_t* src, char*& dst) const
    {
        static_assert(Width == Chunk || Width == Chunk / 2);
        constexpr int Lanes = Width == Chunk ? 0xFFFF : 0xFF;
        const __m128i chars = Width == Chunk ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(src))
                                             : _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src));
        const __m128i breaks = _mm_or_si128(_mm_cmpeq_epi16(chars, _mm_set1_epi16(u'\n')),
                                            _mm_cmpeq_epi16(chars, _mm_set1_epi16(u'\r')));
        if ((_mm_movemask_epi8(breaks) & Lanes) != 0)
            return false;
        const __m128i ascii =
            _mm_cmpeq_epi16(_mm_and_si128(chars, _mm_set1_epi16(short(0xFF80))), _mm_setzero_si128());
        const __m128i separator =
            _mm_cmpeq_epi16(chars, _mm_set1_epi16(short(static_cast<unsigned char>(m_separator))));
        int other = ~_mm_movemask_epi8(_mm_andnot_si128(separator, ascii)) & Lanes;
        if (other != 0) {
            for (int m = other; m != 0; m &= m - 1) {
                const char16_t u = src[std::countr_zero(unsigned(m)) / 2];
                if (u >= Limit || m_bytes[u] < 0)
                    return false;
                m &= m - 1; // both bytes of a character are set
            }
        }
        const __m128i bytes = _mm_packus_epi16(chars, chars);
        if constexpr (Width == Chunk) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), bytes);
        } else {
            const int four = _mm_cvtsi128_si32(bytes);
            std::memcpy(dst, &four, 4);
        }
        for (; other != 0; other &= other - 1) {
            const int k = std::countr_zero(unsigned(other)) / 2;
            dst[k] = char(m_bytes[src[k]]);
            other &= other - 1;
        }
        dst += Width;
        return true;
    }
#endif

    /// Writes the bytes of the character at src[i] (of n) to dst; returns where the next starts.
    qsizetype put(const char16_t* src, qsizetype n, qsizetype i, char*& dst) const
    {
        const char16_t u = src[i];
        if (u < Limit) {
            const qint16 b = m_bytes[u];
            *dst = char(b);
            dst += b >= 0 ? 1 : 0;
            return i + 1;
        }
        return putRare(src, n, i, dst);
    }
    /// put() for a character beyond the table, as appendEncoded writes it.
    Q_NEVER_INLINE qsizetype putRare(const char16_t* src, qsizetype n, qsizetype i, char*& dst) const
    {
        const char16_t u = src[i];
        char b;
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(src[i + 1])) {
            b = '?';
            ++i;
        } else {
            b = Cp1250::encodeChar(u);
        }
        // No character from U+0180 on is a line break's byte.
        *dst++ = b == m_separator ? '_' : b;
        return i + 1;
    }

    std::array<qint16, Limit> m_bytes{};
    char m_separator;
};

} // namespace

DelimitedWriter::DelimitedWriter(DataSet& dataSet, bool header, bool trailingSeparator, char separator)
    : m_dataSet(dataSet), m_header(header), m_trailingSeparator(trailingSeparator), m_separator(separator)
{}

bool DelimitedWriter::write(QIODevice& device)
{
    m_error.clear();
    DataSetWalk walk(m_dataSet);

    const int fieldCount = m_dataSet.fieldCount();
    OutputBuffer out(device);
    const auto endLine = [&] {
        if (m_trailingSeparator)
            out.append(m_separator);
        out.append("\r\n");
    };

    if (m_header) {
        for (int f = 0; f < fieldCount; ++f) {
            if (f > 0)
                out.append(m_separator);
            appendEncoded(out, m_dataSet.fieldDef(f).name, false, m_separator);
        }
        endLine();
    }

    const ValueBytes valueBytes(m_separator);
    // The device's error ends the walk: no record after it is read.
    const bool complete = walk.readAll(
        [&](std::span<const QStringView> texts) {
            // Room for the whole line at once: at most a byte a character, the separators, CR LF.
            qsizetype length = fieldCount + 2;
            for (const QStringView text : texts)
                length += text.size();
            char* dst = out.reserve(length);
            for (int f = 0; f < fieldCount; ++f) {
                if (f > 0)
                    *dst++ = m_separator;
                dst = valueBytes.put(dst, texts[std::size_t(f)]);
            }
            if (m_trailingSeparator)
                *dst++ = m_separator;
            *dst++ = '\r';
            *dst++ = '\n';
            out.commit(dst);
            return DataSetWalk::afterRecord(out);
        },
        m_betweenBatches);
    if (!complete) {
        m_error = out.errorString();
        return false;
    }
    if (!out.flush()) {
        m_error = out.errorString();
        return false;
    }
    walk.restore();
    return true;
}
