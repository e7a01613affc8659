#pragma once
// What a simulated card keeps of every frame it was given.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace SdiSim {

enum class PixelLayout
{
    Unknown,
    V210,  // 4:2:2 10-bit, 48-pixel groups of 128 bytes, little-endian words
    Uyvy8, // 4:2:2 8-bit, U Y V Y
    Bgr8,  // B, G, R bytes
    Bgra8, // B, G, R, A bytes
    Dpx10, // big-endian word: R bits 22-31, G 12-21, B 2-11
    R210   // big-endian word: R bits 20-29, G 10-19, B 0-9
};

// HDR static metadata as the card read it; luminances in cd/m².
struct HdrRecord
{
    int64_t eotf = 0;
    uint32_t colorspace = 0; // four-character code; 0 where the card has none
    double redX = 0, redY = 0, greenX = 0, greenY = 0, blueX = 0, blueY = 0;
    double whiteX = 0, whiteY = 0;
    double maxMasteringLuminance = 0;
    double minMasteringLuminance = 0;
    double maxContentLightLevel = 0;
    double maxFrameAverageLightLevel = 0;
};

struct FrameRecord
{
    uint64_t sequence = 0;      // per card, from 1
    std::string card;           // the card's serial
    std::string call;           // the call that handed the frame over
    std::vector<uint8_t> bytes; // empty when the simulation keeps hashes only
    uint64_t hash = 0;          // FNV-1a of all bytes
    size_t size = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t rowBytes = 0;
    std::string format;     // "10BIT_DPX", "v210", ...
    uint32_t pixelCode = 0; // the frame-buffer format or four-character pixel format
    PixelLayout layout = PixelLayout::Unknown;
    int channel = 0;
    std::optional<std::string> timecode; // "hh:mm:ss:ff" (";" before the frames when drop-frame)
    uint32_t flags = 0;
    std::optional<HdrRecord> hdr;
};

uint64_t frameHash(uint8_t const* bytes, size_t size);

// The pixel at (x, y) of a frame whose bytes were kept: Y, Cb, Cr for the 4:2:2 layouts (Cb and Cr of the
// pixel pair), R, G, B for the others, each at the layout's own bit depth. None outside the frame or the
// bytes.
std::optional<std::array<uint16_t, 3>> pixelAt(FrameRecord const& frame, uint32_t x, uint32_t y);

char const* pixelLayoutName(PixelLayout layout);

} // namespace SdiSim
