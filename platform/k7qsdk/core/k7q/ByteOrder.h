// Big-endian access to K7Q file bytes, and the 4096-byte block rounding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace k7q {

constexpr uint64_t kBlockAlign = 4096;

constexpr uint64_t pad4k(uint64_t n)
{
    // Adding 4095 and clearing the low 12 bits rounds up: 1 and 4096 both give 4096, 4097 gives
    // 8192 and 0 stays 0.
    return (n + kBlockAlign - 1) & ~(kBlockAlign - 1);
}

inline uint16_t readBe16(const uint8_t* p)
{
    return uint16_t((p[0] << 8) | p[1]);
}
inline uint32_t readBe32(const uint8_t* p)
{
    // Each byte is widened before its shift: a plain uint8_t would become a signed int, and
    // shifting a high bit into its sign is not what is wanted.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
inline uint64_t readBe64(const uint8_t* p)
{
    return (uint64_t(readBe32(p)) << 32) | readBe32(p + 4);
}
inline uint32_t readLe32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline float readBeFloat(const uint8_t* p)
{
    const uint32_t bits = readBe32(p);
    float f;
    // memcpy moves the bit pattern without breaking the aliasing rules, which a pointer cast
    // would. Nothing is converted, so writeBeFloat() followed by readBeFloat() gives back the same
    // bits.
    std::memcpy(&f, &bits, 4);
    return f;
}

inline void writeBe16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}
inline void writeBe32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}
inline void writeBe64(uint8_t* p, uint64_t v)
{
    writeBe32(p, uint32_t(v >> 32));
    writeBe32(p + 4, uint32_t(v));
}
inline void writeLe32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
inline void writeBeFloat(uint8_t* p, float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    writeBe32(p, bits);
}

} // namespace k7q
