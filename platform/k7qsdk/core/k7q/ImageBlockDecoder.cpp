#include "k7q/ImageBlockDecoder.h"

#include "k7q/schema.h"

#include <atomic>
#include <zlib.h>

namespace k7q {

DecodeStatus inspectImageBlock(const void* block, size_t size, DecodedBlockInfo& info)
{
    const auto* data = static_cast<const uint8_t*>(block);
    if (!parseImageBlockHeader(data, size, info.header)) {
        return DecodeStatus::Corrupt;
    }
    if (info.header.common.dropped) {
        return DecodeStatus::DroppedFrame;
    }
    const MetadataItem* w = info.header.items.find(tag::ImageWidth);
    const MetadataItem* h = info.header.items.find(tag::ImageHeight);
    if (!w || !h) {
        return DecodeStatus::Corrupt;
    }
    info.geometry.width = w->asUInt();
    info.geometry.height = h->asUInt();
    info.geometry.bitDepth = info.header.bitDepth;
    info.geometry.cfa = info.header.cfa;
    info.geometry.sliceRows = info.header.sliceRows;
    if (!info.geometry.valid() || info.header.codec > uint16_t(Codec::R1)) {
        return DecodeStatus::Corrupt;
    }
    // A payload too short for its geometry is refused before anyone sizes a mosaic from it: plain
    // samples take two bytes, coded ones at least a bit.
    const uint64_t samples = info.geometry.sampleCount();
    const uint64_t needed = info.header.codec == uint16_t(Codec::Plain) ? 2 * samples : (samples + 7) / 8;
    if (info.header.payloadLength < needed) {
        return DecodeStatus::Corrupt;
    }
    return DecodeStatus::Ok;
}

DecodeStatus decodeImageBlock(const void* block, size_t size, uint16_t* out, size_t outSamples,
                              DecodedBlockInfo* info, const ParallelFor* parallel)
{
    DecodedBlockInfo local;
    DecodedBlockInfo& i = info ? *info : local;
    const DecodeStatus inspected = inspectImageBlock(block, size, i);
    if (inspected != DecodeStatus::Ok) {
        return inspected;
    }
    if (!out || outSamples < i.geometry.sampleCount()) {
        return DecodeStatus::InvalidBuffer;
    }
    const uint8_t* payload = static_cast<const uint8_t*>(block) + i.header.payloadOffset;
    const size_t length = i.header.payloadLength;
    if (const MetadataItem* crc = i.header.items.find(tag::PayloadCrc32)) {
        const uLong actual = crc32(crc32(0L, Z_NULL, 0), payload, uInt(length));
        if (uint32_t(actual) != crc->asUInt()) {
            return DecodeStatus::Corrupt;
        }
    }
    if (i.header.codec == uint16_t(Codec::Plain)) {
        return decodePlain(payload, length, i.geometry, out);
    }
    R1Decoder decoder;
    const DecodeStatus ready = decoder.init(payload, length, i.geometry);
    if (ready != DecodeStatus::Ok) {
        return ready;
    }
    if (!parallel || !*parallel || decoder.jobCount() < 2) {
        return decoder.decodeAll(out);
    }
    std::atomic<bool> failed{false};
    (*parallel)(decoder.jobCount(), [&](size_t job) {
        if (!failed.load(std::memory_order_relaxed) && decoder.decodeJob(job, out) != DecodeStatus::Ok) {
            failed.store(true, std::memory_order_relaxed);
        }
    });
    return failed.load() ? DecodeStatus::Corrupt : DecodeStatus::Ok;
}

} // namespace k7q
