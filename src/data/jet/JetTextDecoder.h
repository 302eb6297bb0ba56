#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

class TextBuffer;

/// Turns stored text into a QString: Jet 4 text is UCS-2, optionally in the compressed form
/// (FF FE, then one byte a character, a zero byte switching to and from two-byte characters);
/// Jet 3 text is 8-bit in the code page that page 0 names (as libmdb reads it; mdb-reader assumes
/// Windows-1252 for every file).
class JetTextDecoder
{
public:
    JetTextDecoder(bool jet3, std::uint16_t codePage);
    ~JetTextDecoder();
    JetTextDecoder(const JetTextDecoder&) = delete;
    JetTextDecoder& operator=(const JetTextDecoder&) = delete;

    QString decode(const std::uint8_t* data, std::size_t length) const;
    /// The same into `out`, whose memory is reused when it is large enough.
    void decode(const std::uint8_t* data, std::size_t length, QString& out) const;
    /// The same at the end of `out`.
    void decode(const std::uint8_t* data, std::size_t length, TextBuffer& out) const;

    /// The most characters that `length` stored bytes decode to, without decoding them.
    std::size_t lengthBound(const std::uint8_t* data, std::size_t length) const;

    static QString decodeUnicode(const std::uint8_t* data, std::size_t length);
    static void decodeUnicode(const std::uint8_t* data, std::size_t length, QString& out);

private:
    /// Jet 4 text to `out`, which has room for `length` characters; returns the end.
    static char16_t* putUnicode(const std::uint8_t* data, std::size_t length, char16_t* out);
    QString decodeEightBit(const std::uint8_t* data, std::size_t length) const;

    bool m_jet3;
    bool m_singleByte = true;
    char16_t m_table[256] = {};
    void* m_multiByte = nullptr; ///< iconv descriptor for the East Asian code pages
};
