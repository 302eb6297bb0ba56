#include "JetTextDecoder.h"

#include "TextBuffer.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

const char* iconvName(std::uint16_t codePage, bool& singleByte)
{
    singleByte = true;
    switch (codePage) {
    case 874:
        return "CP874";
    case 1250:
        return "CP1250";
    case 1251:
        return "CP1251";
    case 1253:
        return "CP1253";
    case 1254:
        return "CP1254";
    case 1255:
        return "CP1255";
    case 1256:
        return "CP1256";
    case 1257:
        return "CP1257";
    case 1258:
        return "CP1258";
    case 932:
        singleByte = false;
        return "CP932";
    case 936:
        singleByte = false;
        return "CP936";
    case 949:
        singleByte = false;
        return "CP949";
    case 950:
        singleByte = false;
        return "CP950";
    default:
        return "CP1252";
    }
}

constexpr char16_t Replacement = 0xFFFD;

/// Widens the one-byte characters from data[i] up to the next zero byte (or the end of the
/// `length` bytes) to `text`, moving both on. Sixteen (then eight) at a time where as many bytes
/// are left: the characters written beyond the run are overwritten next, and stay within the
/// room for `length` characters, since the two bytes of the marker give none. The last few as the
/// eight bytes that end the text, where the run holds them all, written again over the
/// characters before them.
void widenRun(const std::uint8_t* data, std::size_t length, std::size_t& i, char16_t*& text)
{
#if defined(__SSE2__)
    const std::size_t start = i;
    const __m128i zero = _mm_setzero_si128();
    while (length - i >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(text), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(text + 8), _mm_unpackhi_epi8(bytes, zero));
        const int zeros = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zero));
        const int run = zeros ? std::countr_zero(unsigned(zeros)) : 16;
        text += run;
        i += std::size_t(run);
        if (zeros)
            return;
    }
    if (length - i >= 8) {
        const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(data + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(text), _mm_unpacklo_epi8(bytes, zero));
        const int zeros = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zero)) & 0xFF;
        const int run = zeros ? std::countr_zero(unsigned(zeros)) : 8;
        text += run;
        i += std::size_t(run);
        if (zeros)
            return;
    }
    if (i < length && length - start >= 8) {
        const std::size_t from = length - 8;
        const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(data + from));
        if ((_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zero)) & 0xFF) == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(text - (i - from)), _mm_unpacklo_epi8(bytes, zero));
            text += length - i;
            i = length;
            return;
        }
    }
#endif
    for (; i < length && data[i] != 0; ++i)
        *text++ = data[i];
}

} // namespace

JetTextDecoder::JetTextDecoder(bool jet3, std::uint16_t codePage) : m_jet3(jet3)
{
    if (!jet3)
        return;
    bool singleByte = true;
    const char* name = iconvName(codePage, singleByte);
    if (!singleByte) {
        iconv_t cd = iconv_open("UTF-16LE", name);
        if (cd != reinterpret_cast<iconv_t>(-1)) {
            m_multiByte = cd;
            m_singleByte = false;
            return;
        }
        name = "CP1252";
    }
    // Byte values a code page leaves undefined keep their Latin-1 meaning, as Windows does.
    for (int i = 0; i < 256; ++i)
        m_table[i] = static_cast<char16_t>(i);
    iconv_t cd = iconv_open("UTF-16LE", name);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return;
    for (int i = 0x80; i < 256; ++i) {
        char in = static_cast<char>(i);
        char out[4] = {};
        char* inPtr = &in;
        char* outPtr = out;
        std::size_t inLeft = 1;
        std::size_t outLeft = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1) && outLeft == 2)
            m_table[i] = static_cast<char16_t>(static_cast<std::uint8_t>(out[0]) |
                                               (static_cast<std::uint8_t>(out[1]) << 8));
    }
    iconv_close(cd);
}

JetTextDecoder::~JetTextDecoder()
{
    if (m_multiByte)
        iconv_close(static_cast<iconv_t>(m_multiByte));
}

QString JetTextDecoder::decode(const std::uint8_t* data, std::size_t length) const
{
    return m_jet3 ? decodeEightBit(data, length) : decodeUnicode(data, length);
}

QString JetTextDecoder::decodeUnicode(const std::uint8_t* data, std::size_t length)
{
    QString text;
    decodeUnicode(data, length, text);
    return text;
}

void JetTextDecoder::decode(const std::uint8_t* data, std::size_t length, QString& out) const
{
    if (m_jet3)
        out = decodeEightBit(data, length);
    else
        decodeUnicode(data, length, out);
}

void JetTextDecoder::decode(const std::uint8_t* data, std::size_t length, TextBuffer& out) const
{
    if (!m_jet3) {
        out.commit(putUnicode(data, length, out.reserve(qsizetype(length))));
    } else if (m_singleByte) {
        char16_t* text = out.reserve(qsizetype(length));
        for (std::size_t i = 0; i < length; ++i)
            text[i] = m_table[data[i]];
        out.commit(text + length);
    } else {
        out.append(decodeEightBit(data, length));
    }
}

std::size_t JetTextDecoder::lengthBound(const std::uint8_t* data, std::size_t length) const
{
    // A code page gives no more characters than bytes; Jet 4 text has two bytes a character, or
    // in the compressed form, after its marker, at least one.
    if (m_jet3)
        return length;
    if (length >= 2 && data[0] == 0xFF && data[1] == 0xFE)
        return length - 2;
    return length / 2;
}

void JetTextDecoder::decodeUnicode(const std::uint8_t* data, std::size_t length, QString& out)
{
    // No more characters than bytes.
    out.resize(static_cast<qsizetype>(length));
    char16_t* text = reinterpret_cast<char16_t*>(out.data());
    out.truncate(putUnicode(data, length, text) - text);
}

char16_t* JetTextDecoder::putUnicode(const std::uint8_t* data, std::size_t length, char16_t* text)
{
    // The marker alone is an empty compressed text (as libmdb and Access read it). Characters
    // outside the BMP stay as their surrogate pairs.
    if (length >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
        bool compressed = true;
        std::size_t i = 2;
        while (i < length) {
            if (data[i] == 0) {
                compressed = !compressed;
                ++i;
            } else if (compressed) {
                // The run of one-byte characters up to the next switch.
                widenRun(data, length, i, text);
            } else if (length - i >= 2) {
                *text++ = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
                i += 2;
            } else {
                break;
            }
        }
        return text;
    }
    const std::size_t chars = length / 2;
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    // Stored little-endian, as the characters are held here.
    std::memcpy(text, data, chars * 2);
#else
    for (std::size_t i = 0; i < chars; ++i)
        text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
#endif
    return text + chars;
}

QString JetTextDecoder::decodeEightBit(const std::uint8_t* data, std::size_t length) const
{
    if (m_singleByte) {
        QString text(static_cast<qsizetype>(length), Qt::Uninitialized);
        char16_t* out = reinterpret_cast<char16_t*>(text.data());
        for (std::size_t i = 0; i < length; ++i)
            out[i] = m_table[data[i]];
        return text;
    }
    iconv_t cd = static_cast<iconv_t>(m_multiByte);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::vector<char> out(length * 2 + 2);
    char* inPtr = const_cast<char*>(reinterpret_cast<const char*>(data));
    std::size_t inLeft = length;
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    QString text;
    while (inLeft > 0) {
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1))
            break;
        if (errno == E2BIG || outLeft < 2)
            break;
        // An invalid or cut-off sequence: show a replacement character and go on.
        ++inPtr;
        --inLeft;
        std::memcpy(outPtr, &Replacement, 2);
        outPtr += 2;
        outLeft -= 2;
    }
    const std::size_t bytes = out.size() - outLeft;
    text.resize(static_cast<qsizetype>(bytes / 2));
    std::memcpy(text.data(), out.data(), bytes / 2 * 2);
    return text;
}
