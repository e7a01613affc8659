/*
 * Validates an image block held in memory and decodes its payload into a mosaic the caller
 * supplies. inspectImageBlock comes first, and the later steps rely on the header and geometry it
 * accepted. decodeImageBlock then hands a Plain payload to decodePlain, or drives ImageBlockBands
 * through init, one decode per band, and finish. Bands may run on several threads: they share one
 * failure flag and write separate checksum pieces, which finish joins once all of them are done.
 */
#include "k7q/ImageBlockDecoder.h"

#include "k7q/Crc32.h"

#include "k7q/schema.h"

#include <algorithm>
#include <atomic>
#include <vector>
#include <zlib.h>

namespace k7q {

namespace {

// Payload bytes per checksum piece, 1 MiB. init, decode and finish all work out piece bounds from
// it.
constexpr size_t kCrcPiece = size_t(1) << 20;

// Starts from 0 on every call, so each piece has a CRC of its own, as crc32_combine needs.
uint32_t crc32Of(const uint8_t* data, size_t length)
{
    return crc32Update(0, data, length);
}

} // namespace

DecodeStatus inspectImageBlock(const void* block, size_t size, DecodedBlockInfo& info)
{
    const auto* data = static_cast<const uint8_t*>(block);
    if (!parseImageBlockHeader(data, size, info.header)) {
        return DecodeStatus::Corrupt;
    }
    // A dropped stub is answered before the item, geometry and payload checks, so it need not pass
    // them.
    if (info.header.common.dropped) {
        return DecodeStatus::DroppedFrame;
    }
    // Items lost from the list (its checksum among them) would let a damaged picture pass as good.
    if (info.header.itemsDamaged) {
        return DecodeStatus::Corrupt;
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
    // Rounded up to whole bytes: 12,000,000 samples need 24,000,000 bytes as Plain and at least
    // 1,500,000 when coded.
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
    // The header is needed below even when the caller wants no info. A supplied info is filled in
    // before the buffer check and the decoding, so it can hold data although the call fails.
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
    if (i.header.codec == uint16_t(Codec::Plain)) {
        // Checked before decoding, so a mismatch leaves out untouched; on the band path it shows
        // only in finish, after out has been written.
        if (crcItem && crc32Of(payload, length) != crcItem->asUInt()) {
            return DecodeStatus::Corrupt;
        }
        return decodePlain(payload, length, i.geometry, out);
    }
    ImageBlockBands bands;
    if (const DecodeStatus ready = bands.init(block, i, out, outSamples); ready != DecodeStatus::Ok) {
        return ready;
    }
    // The parallel branch ignores what decode returns, since failed_ keeps any failure for finish.
    // The call must not return before every band has ended, because finish reads the results
    // straight after it.
    if (parallel && *parallel) {
        (*parallel)(bands.count(), [&](size_t band) { bands.decode(band); });
    } else {
        for (size_t band = 0; band < bands.count(); ++band) {
            if (!bands.decode(band)) {
                return DecodeStatus::Corrupt;
            }
        }
    }
    return bands.finish();
}

// Keeps pointers into block and out rather than copies, so both must outlive the last decode.
DecodeStatus ImageBlockBands::init(const void* block, const DecodedBlockInfo& info, uint16_t* out,
                                   size_t outSamples)
{
    if (info.header.codec != uint16_t(Codec::R1)) {
        return DecodeStatus::Unsupported;
    }
    if (!out || outSamples < info.geometry.sampleCount()) {
        return DecodeStatus::InvalidBuffer;
    }
    payload_ = static_cast<const uint8_t*>(block) + info.header.payloadOffset;
    length_ = info.header.payloadLength;
    out_ = out;
    failed_ = false;
    const MetadataItem* crc = info.header.items.find(tag::PayloadCrc32);
    checked_ = crc != nullptr;
    expectedCrc_ = crc ? crc->asUInt() : 0;
    // Rounded up, so 2.5 MiB gives 3 pieces. Without a checksum item there are none, and decode
    // goes straight to its slice.
    pieces_.assign(checked_ ? (length_ + kCrcPiece - 1) / kCrcPiece : 0, 0);
    return decoder_.init(payload_, length_, info.geometry);
}

bool ImageBlockBands::decode(size_t band)
{
    // The checksum runs beside the slices in pieces that zlib joins in finish(); a mismatch fails the
    // decode as a whole checksum first would, only later.
    const size_t n = count();
    // Splits the pieces over the bands without gap or overlap: 10 pieces over 4 bands go as 0-1,
    // 2-4, 5-6 and 7-9. No two bands write the same element, so pieces_ needs no lock.
    for (size_t p = band * pieces_.size() / n; p < (band + 1) * pieces_.size() / n; ++p) {
        const size_t begin = p * kCrcPiece;
        pieces_[p] = crc32Of(payload_ + begin, std::min(kCrcPiece, length_ - begin));
    }
    if (decoder_.decodeSlice(uint32_t(band), out_) == DecodeStatus::Ok) {
        return true;
    }
    failed_.store(true, std::memory_order_relaxed);
    return false;
}

DecodeStatus ImageBlockBands::finish() const
{
    if (failed_.load()) {
        return DecodeStatus::Corrupt;
    }
    if (checked_ && !pieces_.empty()) {
        uLong crc = pieces_[0];
        for (size_t p = 1; p < pieces_.size(); ++p) {
            // crc32_combine needs the length of the piece being appended, and the last piece may
            // be shorter than kCrcPiece.
            crc = crc32_combine(crc, pieces_[p], z_off_t(std::min(kCrcPiece, length_ - p * kCrcPiece)));
        }
        if (uint32_t(crc) != expectedCrc_) {
            return DecodeStatus::Corrupt;
        }
    }
    return DecodeStatus::Ok;
}

} // namespace k7q
