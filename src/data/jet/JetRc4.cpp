/*
 * Implements RC4 as a key-scheduled permutation and a running key stream. Since the stream is
 * XORed over the data, the same call masks and unmasks, given a fresh object with the same key.
 */
#include "JetRc4.h"

#include <utility>

// The key must have at least one byte, because its length is used as a divisor.
JetRc4::JetRc4(const std::uint8_t* key, std::size_t keyLength)
{
    for (int i = 0; i < 256; ++i)
        m_state[i] = static_cast<std::uint8_t>(i);
    std::uint8_t j = 0;
    for (int i = 0; i < 256; ++i) {
        // The cast wraps the sum modulo 256, keeping j a valid index.
        j = static_cast<std::uint8_t>(j + m_state[i] + key[static_cast<std::size_t>(i) % keyLength]);
        std::swap(m_state[i], m_state[j]);
    }
}

void JetRc4::apply(std::uint8_t* data, std::size_t length)
{
    std::uint8_t x = m_x;
    std::uint8_t y = m_y;
    for (std::size_t i = 0; i < length; ++i) {
        x = static_cast<std::uint8_t>(x + 1);
        y = static_cast<std::uint8_t>(y + m_state[x]);
        std::swap(m_state[x], m_state[y]);
        data[i] ^= m_state[static_cast<std::uint8_t>(m_state[x] + m_state[y])];
    }
    // Saving both indexes lets the next call go on where this one stopped.
    m_x = x;
    m_y = y;
}

void JetRc4::apply(std::uint32_t key, std::uint8_t* data, std::size_t length)
{
    // Lowest byte first, whatever the machine's byte order: 0x01020304 gives 04 03 02 01.
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(key >> 8),
                                   static_cast<std::uint8_t>(key >> 16),
                                   static_cast<std::uint8_t>(key >> 24)};
    JetRc4 rc4(bytes, sizeof bytes);
    rc4.apply(data, length);
}
