#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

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

    static QString decodeUnicode(const std::uint8_t* data, std::size_t length);

private:
    QString decodeEightBit(const std::uint8_t* data, std::size_t length) const;

    bool m_jet3;
    bool m_singleByte = true;
    char16_t m_table[256] = {};
    void* m_multiByte = nullptr; ///< iconv descriptor for the East Asian code pages
};
