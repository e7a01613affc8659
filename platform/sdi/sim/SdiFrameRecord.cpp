/*
 * Reads single pixels back out of recorded frames and gives frames a hash and a layout label.
 * pixelAt locates the block of bytes that holds a pixel, checks it against the bytes kept, then
 * decodes it; the word readers and v210Pixel unpack the 10-bit layouts. Nothing here holds state,
 * so results depend on the arguments alone.
 */
#include "platform/sdi/sim/SdiFrameRecord.h"

namespace SdiSim {

namespace {

// Each byte is widened before its shift, because 0x80 or more moved up 24 bits would not fit a
// signed int. Bytes 01 02 03 04 give 0x04030201 whatever the host's byte order.
uint32_t littleEndianWord(uint8_t const* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint32_t bigEndianWord(uint8_t const* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// v210 packs 6 pixels in 4 words: Cb0 Y0 Cr0 | Y1 Cb2 Y2 | Cr2 Y3 Cb4 | Y4 Cr4 Y5, 10 bits each from bit 0.
std::array<uint16_t, 3> v210Pixel(uint8_t const* group, uint32_t index)
{
    // The index must be 0 to 5. Index 3 picks samples 7, 4 and 6, that is Y3, Cb2 and Cr2, and
    // shares the last two with index 2.
    std::array<uint16_t, 12> samples{};
    for (int word = 0; word < 4; ++word) {
        uint32_t const value = littleEndianWord(group + 4 * word);
        for (int i = 0; i < 3; ++i) {
            samples[size_t(word * 3 + i)] = uint16_t(value >> (10 * i) & 0x3FF);
        }
    }
    // Sample positions in the group: Y of pixel n, and Cb, Cr of pixel pair n / 2.
    constexpr std::array<int, 6> lumaAt{1, 3, 5, 7, 9, 11};
    constexpr std::array<int, 3> cbAt{0, 4, 8};
    constexpr std::array<int, 3> crAt{2, 6, 10};
    return {samples[size_t(lumaAt[index])], samples[size_t(cbAt[index / 2])],
            samples[size_t(crAt[index / 2])]};
}

} // namespace

uint64_t frameHash(uint8_t const* bytes, size_t size)
{
    // An empty buffer returns this start value. The products below wrap modulo 2^64.
    uint64_t hash = 14695981039346656037ull;
    for (size_t i = 0; i < size; ++i) {
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    }
    return hash;
}

std::optional<std::array<uint16_t, 3>> pixelAt(FrameRecord const& frame, uint32_t x, uint32_t y)
{
    if (x >= frame.width || y >= frame.height) {
        return std::nullopt;
    }
    size_t offset = size_t(y) * frame.rowBytes;
    size_t need = 0;
    switch (frame.layout) {
    case PixelLayout::V210:
        // Six pixels share 16 bytes: pixel 8 lies in the block at byte 16 of its row, at index 2.
        offset += size_t(x / 6) * 16;
        need = 16;
        break;
    case PixelLayout::Uyvy8:
        offset += size_t(x / 2) * 4;
        need = 4;
        break;
    case PixelLayout::Bgr8:
        offset += size_t(x) * 3;
        need = 3;
        break;
    case PixelLayout::Bgra8:
    case PixelLayout::Dpx10:
    case PixelLayout::R210:
        offset += size_t(x) * 4;
        need = 4;
        break;
    case PixelLayout::Unknown:
        return std::nullopt;
    }
    // The whole block must be present, since v210Pixel reads all four words for any pixel. Frames
    // recorded without their bytes end here too.
    if (offset + need > frame.bytes.size()) {
        return std::nullopt;
    }
    uint8_t const* p = frame.bytes.data() + offset;
    switch (frame.layout) {
    case PixelLayout::V210:
        return v210Pixel(p, x % 6);
    case PixelLayout::Uyvy8:
        // Pixel 5 uses the block at byte 8 of its row and, being odd, the second luma at byte 3.
        return std::array<uint16_t, 3>{p[x % 2 == 0 ? 1 : 3], p[0], p[2]};
    case PixelLayout::Bgr8:
    case PixelLayout::Bgra8:
        return std::array<uint16_t, 3>{p[2], p[1], p[0]};
    case PixelLayout::Dpx10: {
        uint32_t const word = bigEndianWord(p);
        return std::array<uint16_t, 3>{uint16_t(word >> 22 & 0x3FF), uint16_t(word >> 12 & 0x3FF),
                                       uint16_t(word >> 2 & 0x3FF)};
    }
    case PixelLayout::R210: {
        uint32_t const word = bigEndianWord(p);
        return std::array<uint16_t, 3>{uint16_t(word >> 20 & 0x3FF), uint16_t(word >> 10 & 0x3FF),
                                       uint16_t(word & 0x3FF)};
    }
    case PixelLayout::Unknown:
        break;
    }
    return std::nullopt;
}

char const* pixelLayoutName(PixelLayout layout)
{
    switch (layout) {
    case PixelLayout::V210:
        return "v210";
    case PixelLayout::Uyvy8:
        return "uyvy422";
    case PixelLayout::Bgr8:
        return "bgr24";
    case PixelLayout::Bgra8:
        return "bgra";
    case PixelLayout::Dpx10:
        return "dpx10";
    case PixelLayout::R210:
        return "r210";
    case PixelLayout::Unknown:
        break;
    }
    return "unknown";
}

} // namespace SdiSim
