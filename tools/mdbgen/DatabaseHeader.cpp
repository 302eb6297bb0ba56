#include "DatabaseHeader.h"

#include "LittleEndian.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace databaseheader {

namespace {

constexpr int ScrambledStart = 0x18;
constexpr int ScrambledLength = 128;
constexpr int PasswordStart = 0x42;
constexpr int PasswordLength = 40;

// RC4 over the header's settings region; its key is fixed for every Jet 4 file.
void rc4(std::uint8_t* data, int length)
{
    static constexpr std::array<std::uint8_t, 4> key{0xC7, 0xDA, 0x39, 0x6B};
    std::array<std::uint8_t, 256> s;
    for (int i = 0; i < 256; ++i)
        s[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    std::uint8_t j = 0;
    for (int i = 0; i < 256; ++i) {
        j = static_cast<std::uint8_t>(j + s[static_cast<std::size_t>(i)] +
                                      key[static_cast<std::size_t>(i) % key.size()]);
        std::swap(s[static_cast<std::size_t>(i)], s[j]);
    }
    std::uint8_t a = 0;
    std::uint8_t b = 0;
    for (int n = 0; n < length; ++n) {
        a = static_cast<std::uint8_t>(a + 1);
        b = static_cast<std::uint8_t>(b + s[a]);
        std::swap(s[a], s[b]);
        data[n] ^= s[static_cast<std::uint8_t>(s[a] + s[b])];
    }
}

} // namespace

Page build(OleDate created)
{
    Page page{};
    std::uint8_t* p = page.data();
    p[1] = 0x01;
    std::memcpy(p + 4, "Standard Jet DB", 15);
    le::put32(p + 0x14, 1); // Jet 4

    static constexpr std::uint8_t leading[] = {0x00, 0x01, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00,
                                               0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,
                                               0x04, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00};
    std::memcpy(p + ScrambledStart, leading, sizeof leading);
    le::put16(p + 0x3C, 1252); // code page
    // 0x3E: the database key stays 0, or readers would decrypt every page.
    // No password: the password area holds exactly the mask derived from the creation date.
    std::uint8_t mask[4];
    le::put32(mask, static_cast<std::uint32_t>(static_cast<std::int32_t>(created.days)));
    for (int i = 0; i < PasswordLength; ++i)
        p[PasswordStart + i] = mask[i % 4];
    le::put16(p + 0x6E, 1033); // sort order "General"
    le::putF64(p + 0x72, created.days);
    rc4(p + ScrambledStart, ScrambledLength);

    static constexpr std::uint8_t trailer[] = {0x54, 0x06, 0x00, 0x00, 0x34, 0x2E, 0x30, 0x00};
    std::memcpy(p + 0x98, trailer, sizeof trailer);
    p[0xE00] = 0x01;
    p[0xE01] = 0x01;
    for (int i = 0xE02; i < jet::PageSize; i += 2)
        p[i + 1] = 0x01;
    return page;
}

} // namespace databaseheader
