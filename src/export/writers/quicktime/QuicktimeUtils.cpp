/*
 * Turns codec codes into text and digs a codec code out of a raw block of bytes. The scan yields a
 * 32-bit code, fourCCtoStr spells it as a terminated string, and codecNameFromFourCC looks such a
 * string up: 0x61706368 becomes "apch", which gives "Apple ProRes 422 (HQ)". The functions do not
 * call one another, so a caller chains them. They share only constant data, so no order of calls
 * is needed.
 */
#include "export/writers/quicktime/QuicktimeUtils.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace QuicktimeUtils {

namespace {

// One table row; both pointers refer to string literals, so nothing is owned or freed.
struct CodecName
{
    char const* code;
    char const* name;
};

// The trailing space in "rle " and "dvc " is part of the code, and "2Vuy" and "2vuy" are separate
// rows with different names.
constexpr CodecName kCodecNames[] = {
    {"rpza", "Apple Video"},
    {"R10g", "AJA 10-bit log RGB"},
    {"R10k", "AJA 10-bit RGB"},
    {"2Vuy", "AJA 2Vuy"},
    {"rle ", "Animation"},
    {"icod", "Apple Intermediate"},
    {"apcn", "Apple ProRes 422"},
    {"apch", "Apple ProRes 422 (HQ)"},
    {"apcs", "Apple ProRes 422 (LT)"},
    {"apco", "Apple ProRes 422 (Proxy)"},
    {"ap4h", "Apple ProRes 4444"},
    {"AV1x", "Avid 1:1x"},
    {"AVdn", "Avid DNxHD"},
    {"AVdh", "Avid DNxHR"},
    {"AVdv", "Avid DV"},
    {"AVd1", "Avid DV100"},
    {"AVj2", "Avid JPEG 2000"},
    {"AVDJ", "Avid Meridien Compressed"},
    {"AVUI", "Avid Meridien Uncompressed"},
    {"AVmp", "Avid MPEG2 50 mbit"},
    {"AVup", "Avid Packed"},
    {"AVrp", "Avid RGBPacked"},
    {"r210", "Blackmagic RGB 10bit"},
    {"dvcp", "DV - PAL"},
    {"dvc ", "DV/DVCPRO - NTSC"},
    {"dvpp", "DVCPRO - PAL"},
    {"dvh5", "DVCPRO HD 1080i50"},
    {"dvh6", "DVCPRO HD 1080i60"},
    {"dvh2", "DVCPRO HD 1080p25"},
    {"dvh3", "DVCPRO HD 1080p30/24"},
    {"dvhq", "DVCPRO HD 720p50/25"},
    {"dvhp", "DVCPRO HD 720p60/30/24"},
    {"dv5n", "DVCPRO50 - NTSC"},
    {"dv5p", "DVCPRO50 - PAL"},
    {"avc1", "H.264"},
    {"hdv3", "HDV 1080i50"},
    {"hdv2", "HDV 1080i60"},
    {"hdv6", "HDV 1080p24"},
    {"hdv7", "HDV 1080p25"},
    {"hdv8", "HDV 1080p30"},
    {"hdv4", "HDV 720p24"},
    {"hdv5", "HDV 720p25"},
    {"hdv1", "HDV 720p30"},
    {"hdva", "HDV 720p50"},
    {"hdv9", "HDV 720p60"},
    {"mx3n", "MPEG IMX 525/60 (30 Mb/s)"},
    {"mx4n", "MPEG IMX 525/60 (40 Mb/s)"},
    {"mx5n", "MPEG IMX 525/60 (50 Mb/s)"},
    {"mx3p", "MPEG IMX 625/50 (30 Mb/s)"},
    {"mx4p", "MPEG IMX 625/50 (40 Mb/s)"},
    {"mx5p", "MPEG IMX 625/50 (50 Mb/s)"},
    {"mp4v", "MPEG-4 Video"},
    {"jpeg", "Photo - JPEG"},
    {"ZRNC", "OSTREL"},
    {"v210", "Uncompressed 10-bit 4:2:2"},
    {"2vuy", "Uncompressed 8-bit 4:2:2"},
    {"xdvc", "XDCAM EX 1080i50 (35 Mb/s VBR)"},
    {"xdvb", "XDCAM EX 1080i60 (35 Mb/s VBR)"},
    {"xdvd", "XDCAM EX 1080p24 (35 Mb/s VBR)"},
    {"xdve", "XDCAM EX 1080p25 (35 Mb/s VBR)"},
    {"xdvf", "XDCAM EX 1080p30 (35 Mb/s VBR)"},
    {"xdv4", "XDCAM EX 720p24 (35 Mb/s VBR)"},
    {"xdv5", "XDCAM EX 720p25 (35 Mb/s VBR)"},
    {"xdv1", "XDCAM EX 720p30 (35 Mb/s VBR)"},
    {"xdva", "XDCAM EX 720p50 (35 Mb/s VBR)"},
    {"xdv9", "XDCAM EX 720p60 (35 Mb/s VBR)"},
    {"xdv3", "XDCAM HD 1080i50 (35 Mb/s VBR)"},
    {"xdv2", "XDCAM HD 1080i60 (35 Mb/s VBR)"},
    {"xdv6", "XDCAM HD 1080p24 (35 Mb/s VBR)"},
    {"xdv7", "XDCAM HD 1080p25 (35 Mb/s VBR)"},
    {"xdv8", "XDCAM HD 1080p30 (35 Mb/s VBR)"},
    {"xd5c", "XDCAM HD422 1080i50 (50 Mb/s)"},
    {"xd5b", "XDCAM HD422 1080i60 (50 Mb/s)"},
    {"xd5d", "XDCAM HD422 1080p24 (50 Mb/s)"},
    {"xd5e", "XDCAM HD422 1080p25 (50 Mb/s)"},
    {"xd5f", "XDCAM HD422 1080p30 (50 Mb/s)"},
    {"xd54", "XDCAM HD422 720p24 (50 Mb/s)"},
    {"xd55", "XDCAM HD422 720p25 (50 Mb/s)"},
    {"xd51", "XDCAM HD422 720p30 (50 Mb/s)"},
    {"xd5a", "XDCAM HD422 720p50 (50 Mb/s)"},
    {"xd59", "XDCAM HD422 720p60 (50 Mb/s)"},
};

// Gives the same value on any host byte order: 00 00 01 02 is 258. The caller must first check
// that four bytes are there.
std::uint32_t be32(std::uint8_t const* p)
{
    // Widening before the shift keeps a first byte of 0x80 or more out of the sign bit of int.
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

} // namespace

void fourCCtoStr(std::uint32_t code, char* text)
{
    text[0] = char(code >> 24);
    text[1] = char(code >> 16);
    text[2] = char(code >> 8);
    text[3] = char(code);
    text[4] = 0;
}

std::string codecNameFromFourCC(char const* code)
{
    // A string_view cannot be built from null; any other pointer must lead to a zero-terminated
    // string.
    if (!code)
        return {};
    std::string_view const wanted(code);
    for (CodecName const& row : kCodecNames)
        if (wanted == row.code)
            return row.name;
    return {};
}

bool fourCCfromAtomContainer(void const* container, std::int32_t length, std::uint32_t& code)
{
    if (!container || length <= 0)
        return false;
    auto const* bytes = static_cast<std::uint8_t const*>(container);
    // Positions and sizes in 64 bits: an atom size near 4 GiB must not wrap past the end.
    std::int64_t const end = length;
    std::int64_t at = 0;
    // Counts hits of either marker, not distinct ones. Until the second hit the search moves byte
    // by byte; after it, positions are taken as atom starts.
    int markers = 0;
    bool temporalSeen = false;
    // A marker's skip can carry the position past the end; the signed difference then turns
    // negative and ends the loop.
    while (end - at >= 4) {
        std::uint8_t const* p = bytes + at;
        if (std::memcmp(p, "vide", 4) == 0) {
            ++markers;
            at += 16;
        } else if (std::memcmp(p, "sean", 4) == 0) {
            ++markers;
            at += 10;
        } else if (markers < 2) {
            at += 1;
        } else {
            // An atom's size and type take eight bytes, more than the loop condition guarantees.
            if (end - at < 8)
                return false;
            std::int64_t const size = be32(p);
            if (std::memcmp(p + 4, "sptl", 4) == 0) {
                if (end - at < 24)
                    return false;
                // With the atom at 56, the code is read from bytes 76 to 79, so the length must be
                // at least 80. It is stored even when the result is false.
                code = be32(p + 20);
                return temporalSeen;
            }
            if (std::memcmp(p + 4, "tprl", 4) == 0)
                temporalSeen = true;
            // A zero size would leave the position unchanged and the loop would never end.
            if (size == 0)
                return false;
            at = std::min(end, at + size);
        }
    }
    return false;
}

} // namespace QuicktimeUtils
