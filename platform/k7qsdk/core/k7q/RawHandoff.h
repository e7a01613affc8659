// The raw frame the asynchronous decoders hand to the debayer libraries (pixel type RW6P): a 4096-byte
// header with everything the development needs, then the full mosaic with the pixel masks applied, u16
// little-endian. With masks and match gains already in it, the debayer side needs no clip state.
#pragma once

#include "k7q/ColourPipeline.h"
#include "k7q/Demosaic.h"

#include <cstddef>
#include <cstdint>

namespace k7q {

struct RawHandoffHeader
{
    uint32_t magic = 0;
    uint32_t version = 1;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bitDepth = 16;
    uint32_t cfa = 0;
    float black = 0;
    float white = 65535;
    float saturationLinear = 16;
    float isoCalibration = 800;
    float response[3] = {0.55f, 1.0f, 0.75f};
    float matchGains[3] = {1, 1, 1};
    uint32_t mono = 0;
    uint32_t reserved = 0;
    uint64_t frame = 0;
};
static_assert(sizeof(RawHandoffHeader) == 80);

class RawHandoff
{
public:
    static constexpr size_t kHeaderSize = 4096;
    static constexpr uint32_t kMagic = 0x5752374B; // "K7RW" in memory order

    static uint64_t sizeFor(uint32_t width, uint32_t height)
    {
        return kHeaderSize + uint64_t(width) * height * 2;
    }
    // Writes the header; the caller writes the mosaic at samples(buffer).
    static void writeHeader(void* buffer, const RawHandoffHeader& h);
    static uint16_t* samples(void* buffer)
    {
        return reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(buffer) + kHeaderSize);
    }
    // False for a buffer that is not a raw hand-off of `size` bytes.
    static bool read(const void* buffer, uint64_t size, RawHandoffHeader& h, MosaicView& mosaic,
                     SensorModel& sensor);
};

} // namespace k7q
