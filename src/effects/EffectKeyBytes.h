#pragma once

#include <QByteArray>

#include <bit>
#include <cstdint>

// Values as they enter cache keys: 32-bit words least significant byte first, whatever the host order.
namespace EffectKeyBytes {

inline void appendWord(QByteArray& key, std::uint32_t word)
{
    for (int shift = 0; shift < 32; shift += 8)
        key.append(static_cast<char>((word >> shift) & 0xFF));
}

inline void appendFloat(QByteArray& key, float value)
{
    appendWord(key, std::bit_cast<std::uint32_t>(value));
}

inline void appendInt(QByteArray& key, std::int32_t value)
{
    appendWord(key, static_cast<std::uint32_t>(value));
}

} // namespace EffectKeyBytes
