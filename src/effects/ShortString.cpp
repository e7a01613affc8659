#include "effects/ShortString.h"

#include <cstring>
#include <stdexcept>

namespace {

// A QString as one byte per UTF-16 unit, a unit above 255 giving a zero byte.
std::string latin1Bytes(QString const& text)
{
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (QChar c : text)
        bytes.push_back(c.unicode() > 255 ? '\0' : static_cast<char>(c.unicode()));
    return bytes;
}

} // namespace

ShortString::ShortString()
{
    m_text[0] = '\0';
}

ShortString::ShortString(char const* text)
{
    assign(text, text ? std::strlen(text) : 0);
}

ShortString::ShortString(std::string const& text)
{
    assign(text.c_str(), std::strlen(text.c_str()));
}

ShortString::ShortString(QString const& text)
{
    std::string const bytes = latin1Bytes(text);
    assign(bytes.c_str(), bytes.size());
}

ShortString ShortString::truncated(QString const& text)
{
    return ShortString(text.left(static_cast<int>(Capacity) - 1));
}

std::size_t ShortString::size() const
{
    return std::strlen(m_text);
}

void ShortString::assign(char const* text, std::size_t length)
{
    if (length >= Capacity)
        throw std::length_error("ShortString overflow");
    if (length)
        std::memcpy(m_text, text, length);
    // Everything after the text is zero, so a unit above 255 ends the stored name.
    std::memset(m_text + length, 0, Capacity - length);
}

bool operator==(ShortString const& a, ShortString const& b)
{
    return std::strcmp(a.m_text, b.m_text) == 0;
}
