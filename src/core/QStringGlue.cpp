/*
 * Ties QString to hashing and to standard streams; output goes through the local 8-bit encoding,
 * whereas input is decoded as UTF-8.
 */
#include "core/QStringGlue.h"

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

std::size_t hash_value(QString const& text)
{
    QByteArray const utf8 = text.toUtf8();
    std::uint64_t seed = 0;
    for (char const c : utf8) {
        // Sign-extended whether or not plain char is signed: byte 0xC3 enters as -61, with all
        // upper bits set.
        auto const b = static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<signed char>(c)));
        seed ^= b + 2654435769ULL + (seed << 6) + (seed >> 2);
    }
    return static_cast<std::size_t>(seed);
}

std::ostream& operator<<(std::ostream& stream, QString const& text)
{
    return stream << text.toLocal8Bit().constData();
}

void PrintTo(QString const& text, std::ostream* stream)
{
    *stream << text;
}

std::istream& operator>>(std::istream& stream, QString& text)
{
    std::string word;
    stream >> word;
    text = QString::fromUtf8(word.data(), static_cast<int>(word.size()));
    return stream;
}
