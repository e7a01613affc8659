#include "export/writers/quicktime/QuickTimeQuark.h"

#include <algorithm>
#include <cstring>

void QuickTimeQuark::u16(std::uint16_t v)
{
    u8(std::uint8_t(v >> 8));
    u8(std::uint8_t(v));
}

void QuickTimeQuark::u32(std::uint32_t v)
{
    u16(std::uint16_t(v >> 16));
    u16(std::uint16_t(v));
}

void QuickTimeQuark::u64(std::uint64_t v)
{
    u32(std::uint32_t(v >> 32));
    u32(std::uint32_t(v));
}

void QuickTimeQuark::f64(double v)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    u64(bits);
}

void QuickTimeQuark::code(char const* fourCC)
{
    bytes(fourCC, 4);
}

void QuickTimeQuark::bytes(void const* data, std::size_t n)
{
    auto const* p = static_cast<std::uint8_t const*>(data);
    m_bytes.insert(m_bytes.end(), p, p + n);
}

void QuickTimeQuark::pascal(std::string const& text, std::size_t fieldSize)
{
    std::size_t const n = std::min<std::size_t>(text.size(), 254);
    std::size_t const start = m_bytes.size();
    u8(std::uint8_t(n));
    bytes(text.data(), n);
    if (fieldSize > m_bytes.size() - start)
        zero(fieldSize - (m_bytes.size() - start));
}

std::size_t QuickTimeQuark::begin(char const* type)
{
    std::size_t const start = m_bytes.size();
    u32(0);
    code(type);
    return start;
}

void QuickTimeQuark::end(std::size_t start)
{
    std::uint32_t const n = std::uint32_t(m_bytes.size() - start);
    m_bytes[start] = std::uint8_t(n >> 24);
    m_bytes[start + 1] = std::uint8_t(n >> 16);
    m_bytes[start + 2] = std::uint8_t(n >> 8);
    m_bytes[start + 3] = std::uint8_t(n);
}
