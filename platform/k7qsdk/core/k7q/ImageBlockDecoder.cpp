#include "k7q/ImageBlockDecoder.h"

#include "k7q/schema.h"

#include <algorithm>
#include <atomic>
#include <vector>
#include <zlib.h>

namespace k7q {

namespace {

constexpr size_t kCrcPiece = size_t(1) << 20;

uint32_t crc32Of(const uint8_t* data, size_t length)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes at most 4 GiB a call.
    for (size_t done = 0; done < length;) {
        const size_t n = std::min<size_t>(length - done, size_t(1) << 30);
        crc = crc32(crc, data + done, uInt(n));
        done += n;
    }
    return uint32_t(crc);
}

} // namespace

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
    const MetadataItem* crcItem = i.header.items.find(tag::PayloadCrc32);
    const bool parallelDecode = parallel && *parallel && i.header.codec == uint16_t(Codec::R1);
    if (crcItem && !parallelDecode && crc32Of(payload, length) != crcItem->asUInt()) {
        return DecodeStatus::Corrupt;
    }
    if (i.header.codec == uint16_t(Codec::Plain)) {
        return decodePlain(payload, length, i.geometry, out);
    }
    R1Decoder decoder;
    const DecodeStatus ready = decoder.init(payload, length, i.geometry);
    if (ready != DecodeStatus::Ok) {
        return ready;
    }
    if (!parallelDecode) {
        return decoder.decodeAll(out);
    }
    // The checksum runs on the workers beside the slices, in pieces that zlib then joins; a mismatch
    // fails the decode as before, only later.
    const size_t crcJobs = crcItem ? (length + kCrcPiece - 1) / kCrcPiece : 0;
    std::vector<uint32_t> pieces(crcJobs);
    std::atomic<bool> failed{false};
    (*parallel)(decoder.jobCount() + crcJobs, [&](size_t job) {
        if (job >= decoder.jobCount()) {
            const size_t piece = job - decoder.jobCount();
            const size_t begin = piece * kCrcPiece;
            pieces[piece] = crc32Of(payload + begin, std::min(kCrcPiece, length - begin));
            return;
        }
        if (!failed.load(std::memory_order_relaxed) && decoder.decodeJob(job, out) != DecodeStatus::Ok) {
            failed.store(true, std::memory_order_relaxed);
        }
    });
    if (crcJobs) {
        uLong crc = pieces[0];
        for (size_t p = 1; p < crcJobs; ++p)
            crc = crc32_combine(crc, pieces[p], z_off_t(std::min(kCrcPiece, length - p * kCrcPiece)));
        if (uint32_t(crc) != crcItem->asUInt())
            return DecodeStatus::Corrupt;
    }
    return failed.load() ? DecodeStatus::Corrupt : DecodeStatus::Ok;
}

} // namespace k7q
