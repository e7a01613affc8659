// Payload codecs of an image block: codec 0 (plain big-endian mosaic) and K7Q-R1 (lossless: four CFA
// planes, slices coded alone with a median-edge predictor and adaptive Rice codes).
#pragma once

#include "k7q/Status.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace k7q {

struct MosaicGeometry
{
    uint32_t width = 0;      // even
    uint32_t height = 0;     // even
    uint8_t bitDepth = 16;   // 12 to 16
    uint8_t cfa = 0;         // 4: mono, one plane
    uint16_t sliceRows = 16; // plane rows per slice

    bool valid() const;
    uint32_t planeCount() const { return cfa == 4 ? 1 : 4; }
    uint32_t planeWidth() const { return cfa == 4 ? width : width / 2; }
    uint32_t planeHeight() const { return cfa == 4 ? height : height / 2; }
    uint32_t sliceCount() const;
    size_t sampleCount() const { return size_t(width) * height; }
};

std::vector<uint8_t> encodePlain(const uint16_t* mosaic, const MosaicGeometry& g);
DecodeStatus decodePlain(const uint8_t* payload, size_t length, const MosaicGeometry& g, uint16_t* mosaic);

// Samples above 2^bitDepth - 1 are clamped before coding.
std::vector<uint8_t> encodeR1(const uint16_t* mosaic, const MosaicGeometry& g);

// Decodes one (plane, slice) job at a time so that a caller's pool can run them in parallel; each job
// writes distinct samples of the mosaic.
class R1Decoder
{
public:
    // Checks the directory against the geometry and the payload length.
    DecodeStatus init(const uint8_t* payload, size_t length, const MosaicGeometry& g);
    size_t jobCount() const { return jobs_; }
    DecodeStatus decodeJob(size_t job, uint16_t* mosaic) const;
    // Slice `slice` of every plane: mosaic rows [slice * mosaicRowsPerSlice(), ...), decoded on their own.
    DecodeStatus decodeSlice(uint32_t slice, uint16_t* mosaic) const;
    uint32_t sliceCount() const { return jobs_ ? g_.sliceCount() : 0; }
    uint32_t mosaicRowsPerSlice() const { return g_.planeCount() == 1 ? g_.sliceRows : 2u * g_.sliceRows; }
    // All jobs in turn.
    DecodeStatus decodeAll(uint16_t* mosaic) const;

private:
    const uint8_t* payload_ = nullptr;
    size_t length_ = 0;
    MosaicGeometry g_;
    size_t jobs_ = 0;
    size_t streamBase_ = 0;
};

} // namespace k7q
