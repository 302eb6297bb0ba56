/*
 * Puts numbers together byte by byte, so the result depends on neither the host's byte order nor
 * the alignment of the pointer. The floating-point readers reinterpret the bits of the integer
 * ones.
 */
#pragma once

// Little-endian readers for bytes taken from a database page. Callers check bounds first.

#include <cstdint>
#include <cstring>

namespace JetBytes {

inline std::uint8_t u8(const std::uint8_t* p)
{
    return *p;
}

inline std::uint16_t u16(const std::uint8_t* p)
{
    // The bytes 34 12 (hex) give 0x1234.
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t u32(const std::uint8_t* p)
{
    // Each byte is widened before its shift; as an int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline std::int16_t i16(const std::uint8_t* p)
{
    return static_cast<std::int16_t>(u16(p));
}

inline std::int32_t i32(const std::uint8_t* p)
{
    return static_cast<std::int32_t>(u32(p));
}

inline std::int64_t i64(const std::uint8_t* p)
{
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return static_cast<std::int64_t>(v);
}

inline float f32(const std::uint8_t* p)
{
    const std::uint32_t bits = u32(p);
    float f;
    // Copying the bits avoids reading an integer through a float pointer, which C++ does not
    // allow.
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

inline double f64(const std::uint8_t* p)
{
    const std::uint64_t bits = static_cast<std::uint64_t>(i64(p));
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

} // namespace JetBytes
