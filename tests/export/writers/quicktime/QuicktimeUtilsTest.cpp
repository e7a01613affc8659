/*
 * Checks the lookup of codec names and the scan that finds a codec code inside a block of atoms.
 * The helpers build such blocks byte by byte: atom writes a header and payload, marker a bare
 * name, spatial an atom with a code in it, and join puts them in order. The table then varies
 * order, sizes and length, down to blocks that are cut short.
 */
#include "export/writers/quicktime/QuicktimeUtils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// A size other than 0 replaces the true one in the header, which lets a case claim more bytes than
// it has. As 0 means the true size here, the case with a size of 0 spells out its bytes.
std::vector<std::uint8_t> atom(char const* type, std::vector<std::uint8_t> payload, std::uint32_t size = 0)
{
    std::uint32_t const n = size ? size : std::uint32_t(8 + payload.size());
    std::vector<std::uint8_t> out = {std::uint8_t(n >> 24), std::uint8_t(n >> 16), std::uint8_t(n >> 8),
                                     std::uint8_t(n)};
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(type[i]));
    for (std::uint8_t b : payload)
        out.push_back(b);
    return out;
}

std::vector<std::uint8_t> join(std::vector<std::vector<std::uint8_t>> const& parts)
{
    std::vector<std::uint8_t> out;
    for (auto const& p : parts)
        for (std::uint8_t b : p)
            out.push_back(b);
    return out;
}

std::vector<std::uint8_t> marker(char const* name, std::size_t length)
{
    std::vector<std::uint8_t> out(length, 0);
    std::memcpy(out.data(), name, 4);
    return out;
}

// The code lies 12 bytes into the payload and so 20 bytes from the start of the 32-byte atom.
std::vector<std::uint8_t> spatial(char const* code)
{
    std::vector<std::uint8_t> payload(16 + 8, 0);
    std::memcpy(payload.data() + 12, code, 4);
    return atom("sptl", payload);
}

} // namespace

TEST(QuicktimeUtils, CodesTurnIntoTextAndNames)
{
    char text[5];
    QuicktimeUtils::fourCCtoStr(0x61706368, text);
    EXPECT_STREQ(text, "apch");
    EXPECT_EQ(QuicktimeUtils::codecNameFromFourCC(text), "Apple ProRes 422 (HQ)");
    struct Case
    {
        char const* code;
        char const* name;
    };
    // Names are found by exact match: case counts, the trailing space of "rle " belongs to the
    // code, and "apchx" is not cut down to "apch".
    for (Case const& c : {Case{"APCH", ""}, Case{"2Vuy", "AJA 2Vuy"}, Case{"2vuy", "Uncompressed 8-bit 4:2:2"},
                          Case{"rle ", "Animation"}, Case{"rle", ""}, Case{"dvc ", "DV/DVCPRO - NTSC"},
                          Case{"xd59", "XDCAM HD422 720p60 (50 Mb/s)"}, Case{"apchx", ""}, Case{"", ""}})
        EXPECT_EQ(QuicktimeUtils::codecNameFromFourCC(c.code), c.name) << c.code;
    EXPECT_EQ(QuicktimeUtils::codecNameFromFourCC(nullptr), "");
}

TEST(QuicktimeUtils, ContainerScanFindsTheSpatialCode)
{
    struct Case
    {
        char const* what;
        std::vector<std::uint8_t> bytes;
        bool result;
        std::uint32_t code;
    };
    auto const tprl = atom("tprl", std::vector<std::uint8_t>(8, 0));
    auto const vide = marker("vide", 16), sean = marker("sean", 10);
    std::vector<Case> const cases = {
        {"temporal then spatial", join({vide, sean, tprl, spatial("apcn")}), true, 0x6170636E},
        {"spatial first", join({vide, sean, spatial("apcn"), tprl}), false, 0x6170636E},
        {"one marker only", join({sean, tprl, spatial("apcn")}), false, 0},
        {"no spatial atom", join({vide, sean, tprl}), false, 0},
        {"spatial atom cut short", [&] {
             auto b = join({vide, sean, tprl, spatial("apcn")});
             // Of the atom's 32 bytes 20 remain, so the data ends just where the code would start,
             // though the header still says 32.
             b.erase(b.end() - 12, b.end());
             return b;
         }(), false, 0},
        {"size 0 ends the walk", join({vide, sean, {0, 0, 0, 0, 't', 'p', 'r', 'l'}, spatial("apcn")}), false, 0},
        {"a size near 4 GiB stops at the end", join({vide, sean, atom("tprl", {0, 0, 0, 0}, 0xFFFFFFF8u),
                                                     spatial("apcn")}),
         false, 0},
    };
    for (Case const& c : cases) {
        // Starts at 0 so that a refused block can be seen to give no code. The case with the
        // spatial atom first is different: it returns false and yet fills in the code.
        std::uint32_t code = 0;
        EXPECT_EQ(QuicktimeUtils::fourCCfromAtomContainer(c.bytes.data(), std::int32_t(c.bytes.size()), code),
                  c.result)
            << c.what;
        EXPECT_EQ(code, c.code) << c.what;
    }
    // The block of the first case succeeds at its full length, so here the length alone makes the
    // scan refuse it.
    std::uint32_t code = 0;
    EXPECT_FALSE(QuicktimeUtils::fourCCfromAtomContainer(nullptr, 100, code));
    EXPECT_FALSE(QuicktimeUtils::fourCCfromAtomContainer(cases[0].bytes.data(), 0, code));
    EXPECT_FALSE(QuicktimeUtils::fourCCfromAtomContainer(cases[0].bytes.data(), -4, code));
}
