#pragma once

#include <QString>
#include <cstddef>
#include <iosfwd>

// Lets QString key boost's hashed containers: boost's range hash over the UTF-8 bytes.
std::size_t hash_value(QString const& text);

// The text in the local 8-bit encoding, up to its first zero byte.
std::ostream& operator<<(std::ostream& stream, QString const& text);
// For GoogleTest's messages.
void PrintTo(QString const& text, std::ostream* stream);
// One whitespace-delimited word, decoded as UTF-8.
std::istream& operator>>(std::istream& stream, QString& text);
