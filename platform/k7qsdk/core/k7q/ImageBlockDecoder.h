// Decoding an image block held in memory into its full mosaic (host-order u16, width × height samples).
#pragma once

#include "k7q/Blocks.h"
#include "k7q/R1Codec.h"
#include "k7q/Status.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace k7q {

// Runs body(0 .. count-1), possibly in parallel; the SDK library passes its worker pool.
using ParallelFor = std::function<void(size_t count, const std::function<void(size_t)>& body)>;

struct DecodedBlockInfo
{
    ImageBlockHeader header;
    MosaicGeometry geometry; // width/height from the block's image_width/height items
};

// Reads the block's header and geometry without decoding. Corrupt (6) for a malformed block (an item list
// that does not parse among it), DroppedFrame (5) for a dropped stub.
DecodeStatus inspectImageBlock(const void* block, size_t size, DecodedBlockInfo& info);

// Decodes into `out` (at least width × height samples, `outSamples`). Checks the payload CRC (item
// payload_crc32) when present: a mismatch is Corrupt (6).
DecodeStatus decodeImageBlock(const void* block, size_t size, uint16_t* out, size_t outSamples,
                              DecodedBlockInfo* info = nullptr, const ParallelFor* parallel = nullptr);

// An R1 block decoded in bands of mosaic rows (band b is slice b of every plane), each on its own, so that
// a caller can use a band's rows while they are still in cache. Every band also takes its share of the
// payload checksum; finish() answers for the whole block.
class ImageBlockBands
{
public:
    // `info` comes from inspectImageBlock on this block. Unsupported for a block that is not R1-coded.
    DecodeStatus init(const void* block, const DecodedBlockInfo& info, uint16_t* out, size_t outSamples);
    size_t count() const { return decoder_.sliceCount(); }
    int rows() const { return int(decoder_.mosaicRowsPerSlice()); } // the last band may have fewer
    // Decodes band `band` into the mosaic; any thread, each band once. False when its streams are corrupt.
    bool decode(size_t band);
    // After every band has been decoded: Corrupt when one failed or the checksum differs.
    DecodeStatus finish() const;

private:
    R1Decoder decoder_;
    const uint8_t* payload_ = nullptr;
    size_t length_ = 0;
    uint16_t* out_ = nullptr;
    bool checked_ = false;
    uint32_t expectedCrc_ = 0;
    std::vector<uint32_t> pieces_;
    std::atomic<bool> failed_{false};
};

} // namespace k7q
