// Decoding an image block held in memory into its full mosaic (host-order u16, width × height samples).
#pragma once

#include "k7q/Blocks.h"
#include "k7q/R1Codec.h"
#include "k7q/Status.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace k7q {

// Runs body(0 .. count-1), possibly in parallel; the SDK library passes its worker pool.
using ParallelFor = std::function<void(size_t count, const std::function<void(size_t)>& body)>;

struct DecodedBlockInfo
{
    ImageBlockHeader header;
    MosaicGeometry geometry; // width/height from the block's image_width/height items
};

// Reads the block's header and geometry without decoding. Corrupt (6) for a malformed block, DroppedFrame
// (5) for a dropped stub.
DecodeStatus inspectImageBlock(const void* block, size_t size, DecodedBlockInfo& info);

// Decodes into `out` (at least width × height samples, `outSamples`). Checks the payload CRC (item
// payload_crc32) when present: a mismatch is Corrupt (6).
DecodeStatus decodeImageBlock(const void* block, size_t size, uint16_t* out, size_t outSamples,
                              DecodedBlockInfo* info = nullptr, const ParallelFor* parallel = nullptr);

} // namespace k7q
