#pragma once

#include <QString>

#include <cstddef>
#include <string>

// A name of at most 63 bytes of UTF-8 held inline with its terminating zero; never allocates. Class ids and
// display names of effects and the names of look properties are kept in it.
class ShortString
{
public:
    static constexpr std::size_t Capacity = 64;

    ShortString();
    // Each throws std::length_error("ShortString overflow") for a text of 64 bytes or more.
    ShortString(char const* text);
    ShortString(std::string const& text);
    // Stored as UTF-8, so toQString() gives the same text back.
    ShortString(QString const& text);

    // The longest leading part of the text that fits, cut between two characters, for names read from
    // files.
    static ShortString truncated(QString const& text);

    char const* c_str() const { return m_text; }
    std::size_t size() const;
    bool empty() const { return m_text[0] == '\0'; }
    QString toQString() const { return QString::fromUtf8(m_text); }
    std::string toStdString() const { return std::string(m_text); }

    friend bool operator==(ShortString const& a, ShortString const& b);
    friend bool operator!=(ShortString const& a, ShortString const& b) { return !(a == b); }

private:
    void assign(char const* text, std::size_t length);

    char m_text[Capacity];
};
