/*
 * Every constructor and truncated() funnel into assign(), which enforces the length limit and
 * zero-fills the rest of the buffer; size and equality then rely on that closing zero.
 */
#include "effects/ShortString.h"

#include <QByteArray>

#include <cstring>
#include <stdexcept>

ShortString::ShortString()
{
    m_text[0] = '\0';
}

ShortString::ShortString(char const* text)
{
    // A null pointer counts as length 0 and gives an empty name.
    assign(text, text ? std::strlen(text) : 0);
}

ShortString::ShortString(std::string const& text)
{
    // Measured up to the first zero byte, so an embedded zero ends the name.
    assign(text.c_str(), std::strlen(text.c_str()));
}

ShortString::ShortString(QString const& text)
{
    QByteArray const bytes = text.toUtf8();
    assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

ShortString ShortString::truncated(QString const& text)
{
    QByteArray bytes = text.toUtf8();
    int cut = static_cast<int>(Capacity) - 1;
    if (bytes.size() > cut) {
        // Back over continuation bytes, so no character is split.
        while (cut > 0 && (static_cast<unsigned char>(bytes.at(cut)) & 0xC0) == 0x80)
            --cut;
        // With 62 ASCII letters and then a two-byte character, byte 63 is a continuation byte, so
        // the cut moves from 63 to 62.
        bytes.truncate(cut);
    }
    ShortString result;
    result.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return result;
}

std::size_t ShortString::size() const
{
    return std::strlen(m_text);
}

void ShortString::assign(char const* text, std::size_t length)
{
    if (length >= Capacity)
        throw std::length_error("ShortString overflow");
    // Skipped for length 0, where the pointer may be null.
    if (length)
        std::memcpy(m_text, text, length);
    std::memset(m_text + length, 0, Capacity - length);
}

bool operator==(ShortString const& a, ShortString const& b)
{
    return std::strcmp(a.m_text, b.m_text) == 0;
}
