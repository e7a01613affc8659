// The blocks of a K7Q segment and of the camera stream, built as bytes. Pure functions: the clip writer,
// the stream encoder, trim and snapshot all build through here, so there is one layout.
#pragma once

#include "k7q/Blocks.h"
#include "k7q/ClipReader.h"
#include "k7q/MetadataSet.h"
#include "platform/k7qsdk/writer/ClipSpec.h"

#include <cstdint>
#include <string>
#include <vector>

namespace k7q {

// Identity stamped into every common header.
struct BlockIds
{
    Uuid clipUuid{};
    Uuid fileUuid{};
    uint16_t fileNumber = 1;
    uint64_t captureTimeUs = 0;
};

class BlockBuilder
{
public:
    // 4096 bytes; empty when the items do not fit the 3072-byte area.
    static std::vector<uint8_t> fileHeader(const ClipSpec& spec, const BlockIds& ids,
                                           const MetadataSet& items);

    // The frame items every image block carries, from the header items (as-shot and lens keys), the frame's
    // time codes and levels, and `extra` (the caller's per-frame items, which win).
    static MetadataSet frameItems(const ClipSpec& spec, const MetadataSet& headerItems, uint64_t frameIndex,
                                  const MetadataSet& extra);
    // Image block padded to 4096 (bytes 0-3 hold the unpadded length). Adds the payload CRC to `items`.
    // Empty when the items pass the 926 bytes before the payload.
    static std::vector<uint8_t> imageBlock(const ClipSpec& spec, const BlockIds& ids, unsigned track,
                                           uint64_t frameNumber, const uint16_t* mosaic, MetadataSet items);
    // A stored image block with its payload untouched: new identity and frame number, items overlaid by
    // `overrides` when given. Empty when `block` is malformed or the items no longer fit.
    static std::vector<uint8_t> rawImageBlock(const uint8_t* block, size_t size, const BlockIds& ids,
                                              uint64_t frameNumber, const MetadataSet* overrides = nullptr);
    // Samples are 24-bit values in int32, interleaved.
    static std::vector<uint8_t> audioBlock(const BlockIds& ids, uint64_t blockNumber, uint32_t sampleRate,
                                           unsigned channels, const int32_t* samples, uint32_t frames);
    static std::vector<uint8_t> auxBlock(const BlockIds& ids, unsigned track, uint64_t blockNumber,
                                         const AuxRecord* records, uint32_t count);
    // The 4096-byte stand-in of a block that did not arrive whole.
    static std::vector<uint8_t> droppedStub(const BlockIds& ids, const char* tag4);

    // Index block (ZII/ZIA/ZIX + track), padded; bytes 8-63 from the segment's header.
    static std::vector<uint8_t> indexBlock(char kind, unsigned track, const uint8_t* header,
                                           const std::vector<IndexEntry>& entries);
    // Footer padded to 4096 multiples; bytes 8-15 and 48-79 from `header` (the header as received),
    // the metadata area copied from there too.
    static std::vector<uint8_t> footer(const uint8_t* header, const Footer& content);

    // Stream-only blocks, one 1024-byte payload each.
    static std::vector<uint8_t> zsih(uint32_t a, uint32_t b, unsigned trackIndex, bool autoStart);
    static std::vector<uint8_t> zsif(bool lastOfBurst);
    static std::vector<uint8_t> zsef();
    static std::vector<uint8_t> zsrf();
    // The RTS block (ZNP1) carrying an opaque text, padded to 4096.
    static std::vector<uint8_t> rts(const std::string& text, const BlockIds& ids);
    // The camera's end-of-recording footer in the stream: ZRO with zeros.
    static std::vector<uint8_t> streamFooter();
};

} // namespace k7q
