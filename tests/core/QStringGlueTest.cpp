/*
 * Checks that QString works as a key of boost's unordered map and with the standard streams. The
 * hash is compared with one rebuilt here byte by byte and then used in a real map, while the
 * stream operators and PrintTo run over string streams.
 */
#include "core/QStringGlue.h"

#include <boost/unordered_map.hpp>
#include <gtest/gtest.h>

#include <sstream>

namespace {

// The range hash of boost, over the bytes as signed chars.
std::uint64_t combine(std::uint64_t seed, signed char b)
{
    // Widening through a signed 64-bit type keeps the sign, so the byte 0xc3 adds -61 and not 195.
    // A zero seed leaves only the sum: "a" gives 97 + 2654435769 = 2654435866.
    return seed ^ (static_cast<std::uint64_t>(static_cast<std::int64_t>(b)) + 0x9e3779b9ULL + (seed << 6) +
                   (seed >> 2));
}

TEST(QStringGlueTest, HashFollowsBoostsRangeHashOverUtf8)
{
    EXPECT_EQ(hash_value(QString()), 0u);
    EXPECT_EQ(hash_value(QStringLiteral("")), 0u);
    EXPECT_EQ(hash_value(QStringLiteral("a")), 2654435866u);
    // "é" is two UTF-8 bytes above 0x7f, taken as negative.
    std::uint64_t const expected =
        combine(combine(0, static_cast<signed char>(0xc3)), static_cast<signed char>(0xa9));
    EXPECT_EQ(hash_value(QString::fromUtf8("\xc3\xa9")), expected);

    boost::unordered_map<QString, int> map;
    map[QStringLiteral("clip")] = 1;
    map[QString::fromUtf8("Grüße")] = 2;
    EXPECT_EQ(map.at(QStringLiteral("clip")), 1);
    EXPECT_EQ(map.at(QString::fromUtf8("Grüße")), 2);
}

TEST(QStringGlueTest, StreamsWriteUpToZeroAndReadOneWord)
{
    std::ostringstream out;
    QString withZero = QStringLiteral("before");
    withZero.append(QChar(0)).append(QStringLiteral("after"));
    out << withZero << '|' << QStringLiteral("plain");
    EXPECT_EQ(out.str(), "before|plain");

    std::ostringstream printed;
    PrintTo(QStringLiteral("shown"), &printed);
    EXPECT_EQ(printed.str(), "shown");

    // Leading blanks are skipped, a blank or newline ends a word, and the last word ends with the
    // stream.
    std::istringstream in("  first second\n\xc3\xa9t\xc3\xa9");
    QString word;
    in >> word;
    EXPECT_EQ(word, QStringLiteral("first"));
    in >> word;
    EXPECT_EQ(word, QStringLiteral("second"));
    in >> word;
    EXPECT_EQ(word, QString::fromUtf8("\xc3\xa9t\xc3\xa9"));
}

} // namespace
