// Our CRC-32 against zlib's, over lengths around every step of the folding and start values other than 0.
#include "k7q/Crc32.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>
#include <zlib.h>

namespace {

uint32_t zlibCrc(uint32_t crc, const uint8_t* data, size_t n)
{
    return uint32_t(crc32(crc, data, uInt(n)));
}

TEST(Crc32Test, EveryLengthAndOffsetGivesZlibsValue)
{
    std::mt19937 rng(7);
    std::vector<uint8_t> bytes((1 << 20) + 300);
    for (uint8_t& b : bytes)
        b = uint8_t(rng());
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 300; ++n)
        lengths.push_back(n);
    for (size_t n : {1023u, 1024u, 4097u, 65536u + 17u, (1u << 20) + 13u})
        lengths.push_back(n);
    for (size_t offset : {0u, 1u, 7u, 15u}) {
        for (size_t n : lengths) {
            for (uint32_t start : {0u, 0xFFFFFFFFu, 0x1234ABCDu}) {
                const uint8_t* p = bytes.data() + offset;
                ASSERT_EQ(k7q::crc32Update(start, p, n), zlibCrc(start, p, n))
                    << "length " << n << " offset " << offset << " start " << start;
            }
        }
    }
}

TEST(Crc32Test, PatternsThatStressTheReductionGiveZlibsValue)
{
    // All zeros, all ones and one bit set at every place of a 128-byte block.
    for (uint8_t fill : {uint8_t(0), uint8_t(0xFF)}) {
        const std::vector<uint8_t> bytes(4096 + 48, fill);
        EXPECT_EQ(k7q::crc32Update(0, bytes.data(), bytes.size()), zlibCrc(0, bytes.data(), bytes.size()));
    }
    for (size_t bit = 0; bit < 128 * 8; ++bit) {
        std::vector<uint8_t> bytes(128, 0);
        bytes[bit / 8] = uint8_t(1u << (bit % 8));
        ASSERT_EQ(k7q::crc32Update(0, bytes.data(), bytes.size()), zlibCrc(0, bytes.data(), bytes.size()))
            << "bit " << bit;
    }
}

} // namespace
