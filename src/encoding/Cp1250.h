#pragma once

// Windows-1250 (Central European) text: the 8-bit texts that cross the print module's interface
// and the delimited export's encoding. Characters the code page lacks become "?".

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <string>

namespace Cp1250 {

/// Unicode of the bytes 0x80-0xFF; 0 marks the five bytes the code page leaves undefined.
inline constexpr std::array<char16_t, 128> High = {
    0x20AC, 0x0000, 0x201A, 0x0000, 0x201E, 0x2026, 0x2020, 0x2021, 0x0000, 0x2030, 0x0160, 0x2039, 0x015A,
    0x0164, 0x017D, 0x0179, 0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0000, 0x2122,
    0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, 0x00B0, 0x00B1, 0x02DB, 0x0142,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, 0x0154,
    0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD,
    0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA,
    0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4,
    0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9};

inline QString decode(const char* bytes, qsizetype length)
{
    QString out(length, Qt::Uninitialized);
    QChar* dst = out.data();
    for (qsizetype i = 0; i < length; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        const char16_t u = b < 0x80 ? char16_t(b) : High[b - 0x80];
        dst[i] = QChar(u ? u : char16_t(0xFFFD));
    }
    return out;
}

inline QString decode(const QByteArray& bytes)
{
    return decode(bytes.constData(), bytes.size());
}

/// Decodes a zero-terminated text; a null pointer is the empty text.
inline QString decode(const char* zeroTerminated)
{
    return zeroTerminated ? decode(zeroTerminated, qsizetype(std::char_traits<char>::length(zeroTerminated)))
                          : QString();
}

/// The byte for one UTF-16 code unit, or '?' when the code page lacks the character.
inline char encodeChar(char16_t u)
{
    if (u < 0x80)
        return char(u);
    struct Reverse
    {
        std::array<unsigned char, 0x2200> bytes{};
        constexpr Reverse()
        {
            for (int i = 0; i < 128; ++i)
                if (High[i] && High[i] < 0x2200)
                    bytes[High[i]] = static_cast<unsigned char>(0x80 + i);
        }
    };
    static constexpr Reverse reverse;
    if (u < 0x2200 && reverse.bytes[u])
        return char(reverse.bytes[u]);
    return '?';
}

/// Appends the Windows-1250 bytes of text; a surrogate pair gives a single "?".
inline void encodeAppend(const QString& text, QByteArray& out)
{
    const qsizetype n = text.size();
    const QChar* src = text.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = src[i].unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(src[i + 1].unicode())) {
            out.append('?');
            ++i;
            continue;
        }
        out.append(encodeChar(u));
    }
}

inline QByteArray encode(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    encodeAppend(text, out);
    return out;
}

} // namespace Cp1250
