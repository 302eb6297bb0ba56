#pragma once

#include <cstddef>
#include <cstdint>

/// The RC4 stream cipher, as Jet uses it to mask the header of page 0 and, in an encoded
/// database, every further page (key: the database key XOR the page number).
class JetRc4
{
public:
    JetRc4(const std::uint8_t* key, std::size_t keyLength);
    /// XORs the key stream over the bytes, continuing the stream across calls.
    void apply(std::uint8_t* data, std::size_t length);

    /// Applies a fresh stream of a 4-byte key (little-endian) to the bytes.
    static void apply(std::uint32_t key, std::uint8_t* data, std::size_t length);

private:
    std::uint8_t m_state[256];
    std::uint8_t m_x = 0;
    std::uint8_t m_y = 0;
};
