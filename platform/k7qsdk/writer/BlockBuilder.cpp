/*
 * Lays out blocks as zero-filled byte vectors with fields written at fixed offsets, so bytes that
 * no line sets read as zero. Most builders size the vector with padded(), stamp tag and identity
 * with writeCommon() and then add their own fields, big-endian except for two words in zsih().
 * indexBlock() and footer() instead copy identity bytes from a finished file header, so that
 * header has to exist first. Builders that can refuse their input return an empty vector, which
 * callers must check before writing. Nothing is shared between calls.
 */
#include "platform/k7qsdk/writer/BlockBuilder.h"

#include "k7q/ByteOrder.h"
#include "k7q/Crc32.h"
#include "k7q/R1Codec.h"
#include "k7q/schema.h"

#include <algorithm>
#include <cstring>

namespace k7q {

namespace {

constexpr size_t kStreamPayload = 1024;

// Needs at least 64 bytes at b and exactly four at tag4, which need not end in a zero. Bytes 12-15
// and 50-55 are left alone, so values already there survive.
void writeCommon(uint8_t* b, uint32_t length, const char* tag4, const BlockIds& ids)
{
    writeBe32(b, length);
    std::memcpy(b + 4, tag4, 4);
    b[8] = 1; // format 1.0
    b[9] = 0;
    b[10] = 'Z';
    b[11] = '2';
    std::memcpy(b + 16, ids.clipUuid.data(), 16);
    std::memcpy(b + 32, ids.fileUuid.data(), 16);
    writeBe16(b + 48, ids.fileNumber);
    writeBe64(b + 56, ids.captureTimeUs);
}

// The content is at least one byte, so even a zero length yields a full 4096-byte block. A length
// of 5000 yields 8192.
std::vector<uint8_t> padded(size_t length)
{
    return std::vector<uint8_t>(pad4k(std::max<size_t>(length, 1)), 0);
}

// Tags an image block takes over from the header: as-shot look and the lens keys.
constexpr uint16_t kFrameTagsFromHeader[] = {
    0x2018, 0x2019, 0x201A, 0x201B, 0x201C, // lens aperture, focal length, focus distances
    0x203F, 0x2041, 0x204C, 0x2050, 0x2051, 0x2052, 0x205A, 0x205B, 0x2062, 0x2063, 0x2077, 0x2078, 0x207B,
    0x3001, 0x3002, 0x3003, 0x3004, 0x3005, 0x3006, 0x3007, 0x3008, 0x3013, 0x3014, 0x3015, 0x3016, 0x3017,
};

// The vector is always kStreamPayload long. The length word counts only the meaningful bytes at
// its start, such as 24 for ZSIH.
std::vector<uint8_t> streamBlock(const char* tag4, uint32_t length)
{
    std::vector<uint8_t> b(kStreamPayload, 0);
    writeBe32(b.data(), length);
    std::memcpy(b.data() + 4, tag4, 4);
    return b;
}

} // namespace

// The track tables follow one another without gaps: 24 bytes per image track, 20 for audio, 16 per
// auxiliary track, then the items. footer() finds the items again from the same sizes, so the two
// methods must change together.
std::vector<uint8_t> BlockBuilder::fileHeader(const ClipSpec& spec, const BlockIds& ids,
                                              const MetadataSet& items)
{
    std::vector<uint8_t> b(kFileHeaderSize, 0);
    writeCommon(b.data(), uint32_t(kFileHeaderSize), "ZRN2", ids);
    const unsigned audio = spec.audio ? 1 : 0;
    b[64] = uint8_t(spec.imageTracks);
    b[65] = uint8_t(audio);
    b[66] = uint8_t(spec.auxTracks.size());
    b[67] = 1;
    uint8_t* p = b.data() + kFileHeaderTablesOffset;
    for (unsigned t = 0; t < spec.imageTracks; ++t, p += 24) {
        writeBe32(p, spec.width);
        writeBe32(p + 4, spec.height);
        writeBe32(p + 8, spec.fpsNumerator);
        writeBe32(p + 12, spec.fpsDenominator);
        p[16] = spec.bitDepth;
        p[17] = uint8_t(spec.cfa);
        p[18] = uint8_t(spec.codec);
        p[19] = t == 1 ? 1 : 0;
    }
    if (audio) {
        writeBe32(p, spec.audioTrack.sampleRate);
        writeBe16(p + 4, spec.audioTrack.channels);
        p[6] = 24;
        p[7] = 4;
        writeBe32(p + 8, spec.audioTrack.channelMask);
        writeBe32(p + 12, spec.audioTrack.nominalSamplesPerBlock);
        p += 20;
    }
    for (const auto& aux : spec.auxTracks) {
        writeBe32(p, aux.kind);
        writeBe32(p + 4, aux.recordSize);
        writeBe32(p + 8, aux.rateHz);
        p += 16;
    }
    const std::vector<uint8_t> area = items.serialize();
    // The items must meet their own limit and also end inside the header, and each further track
    // table leaves them less room.
    if (area.size() > kHeaderMetadataLimit || size_t(p - b.data()) + area.size() > kFileHeaderSize) {
        return {};
    }
    std::memcpy(p, area.data(), area.size());
    return b;
}

// Later steps win over earlier ones: header items first, then the values from the spec, then the
// caller's extra items. Tags that the header lacks are simply left out.
MetadataSet BlockBuilder::frameItems(const ClipSpec& spec, const MetadataSet& headerItems,
                                     uint64_t frameIndex, const MetadataSet& extra)
{
    MetadataSet items;
    for (uint16_t t : kFrameTagsFromHeader) {
        if (const MetadataItem* item = headerItems.find(t)) {
            items.set(*item);
        }
    }
    items.setUInt(tag::ImageWidth, spec.width);
    items.setUInt(tag::ImageHeight, spec.height);
    // The sum is formed in 64 bits and stored in 32. A start of 86400 gives frame 24 the time code
    // 86424.
    items.setUInt(tag::AbsTimecode, uint32_t(spec.absTimecodeStart + int64_t(frameIndex)));
    items.setUInt(tag::EdgeTimecode, uint32_t(spec.edgeTimecodeStart + int64_t(frameIndex)));
    items.setUInt(tag::BlackLevel, spec.blackLevel);
    items.setUInt(tag::WhiteLevel, spec.whiteLevel);
    items.overlay(extra);
    return items;
}

// Takes items by value so that the checksum can be added without changing the caller's set.
std::vector<uint8_t> BlockBuilder::imageBlock(const ClipSpec& spec, const BlockIds& ids, unsigned track,
                                              uint64_t frameNumber, const uint16_t* mosaic, MetadataSet items)
{
    MosaicGeometry g;
    g.width = spec.width;
    g.height = spec.height;
    g.bitDepth = spec.bitDepth;
    g.cfa = uint8_t(spec.cfa);
    g.sliceRows = spec.sliceRows;
    const std::vector<uint8_t> payload =
        spec.codec == Codec::R1 ? encodeR1(mosaic, g) : encodePlain(mosaic, g);
    // The checksum covers the encoded payload without padding. It is itself an item, so it must be
    // set before the items are serialised and measured.
    items.setUInt(tag::PayloadCrc32, crc32Update(0, payload.data(), payload.size()));
    const std::vector<uint8_t> area = items.serialize();
    if (area.size() > kImageItemsLimit || payload.empty()) {
        return {};
    }
    // The payload starts at a fixed offset however short the items are, and the gap between them
    // stays zero.
    const size_t length = kImagePayloadOffset + payload.size();
    std::vector<uint8_t> b = padded(length);
    // The track goes in as a raw byte, not as a digit: track 1 is the byte 0x01.
    const char tag4[4] = {'Z', 'N', 'I', char(track)};
    writeCommon(b.data(), uint32_t(length), tag4, ids);
    // Both words get the same number here. rawImageBlock() later replaces only the one at byte 72,
    // so the one at 64 keeps the number from the first writing.
    writeBe64(b.data() + 64, frameNumber);
    writeBe64(b.data() + 72, frameNumber);
    writeBe32(b.data() + 80, uint32_t(kImagePayloadOffset));
    writeBe32(b.data() + 84, uint32_t(payload.size()));
    writeBe16(b.data() + 88, uint16_t(spec.codec));
    b[90] = spec.bitDepth;
    b[91] = uint8_t(spec.cfa);
    writeBe16(b.data() + 92, spec.sliceRows);
    std::memcpy(b.data() + kImageItemsOffset, area.data(), area.size());
    std::memcpy(b.data() + kImagePayloadOffset, payload.data(), payload.size());
    return b;
}

// Copies the payload as stored, without decoding or encoding it. The checksum item therefore still
// fits and is carried over with the other items.
std::vector<uint8_t> BlockBuilder::rawImageBlock(const uint8_t* block, size_t size, const BlockIds& ids,
                                                 uint64_t frameNumber, const MetadataSet* overrides)
{
    ImageBlockHeader h;
    // A copy of a damaged item list would pass for whole.
    if (!parseImageBlockHeader(block, size, h) || h.common.dropped || h.itemsDamaged) {
        return {};
    }
    MetadataSet items = h.items;
    if (overrides) {
        items.overlay(*overrides);
    }
    const std::vector<uint8_t> area = items.serialize();
    // The payload stays at the offset the source block names, so items enlarged by the overrides
    // may only grow into the gap before it.
    if (kImageItemsOffset + area.size() > h.payloadOffset) {
        return {};
    }
    const size_t length = size_t(h.payloadOffset) + h.payloadLength;
    std::vector<uint8_t> b = padded(length);
    // The fixed part is copied first and then partly overwritten. In the other order the source's
    // identity and length would replace the new ones.
    std::memcpy(b.data(), block, kImageItemsOffset);
    writeCommon(b.data(), uint32_t(length), h.common.tag.data(), ids);
    writeBe64(b.data() + 72, frameNumber);
    std::memcpy(b.data() + kImageItemsOffset, area.data(), area.size());
    std::memcpy(b.data() + h.payloadOffset, block + h.payloadOffset, h.payloadLength);
    return b;
}

// Expects frames times channels values at samples, interleaved, and stores each in four bytes.
std::vector<uint8_t> BlockBuilder::audioBlock(const BlockIds& ids, uint64_t blockNumber, uint32_t sampleRate,
                                              unsigned channels, const int32_t* samples, uint32_t frames)
{
    const size_t values = size_t(frames) * channels;
    const size_t length = kAudioDataOffset + values * 4;
    std::vector<uint8_t> b = padded(length);
    writeCommon(b.data(), uint32_t(length), "ZNA\x01", ids);
    writeBe64(b.data() + 64, blockNumber);
    writeBe64(b.data() + 72, blockNumber);
    writeBe32(b.data() + 80, sampleRate);
    b[84] = uint8_t(channels);
    b[85] = 24;
    b[86] = 4;
    b[87] = 1;
    writeBe32(b.data() + 96, frames);
    uint8_t* p = b.data() + kAudioDataOffset;
    for (size_t i = 0; i < values; ++i, p += 4) {
        // Values beyond 24 bits saturate instead of wrapping round to the opposite sign. The mask
        // then keeps the low 24 bits of the two's complement form, so -1 becomes FF FF FF.
        const int32_t v = std::clamp(samples[i], -8388608, 8388607);
        const uint32_t u = uint32_t(v) & 0xFFFFFFu;
        p[0] = uint8_t(u >> 16);
        p[1] = uint8_t(u >> 8);
        p[2] = uint8_t(u);
        // The sample fills the first three bytes and the fourth is padding, in line with the 24
        // and 4 written above and in the header's audio table.
        p[3] = 0;
    }
    return b;
}

// A record takes 32 bytes: the time in 0-7, three acceleration floats in 8-19 and three gyro
// floats in 20-31. The 32 also appears in the length, the field at byte 84 and the loop step, so a
// new field means changing all of them.
std::vector<uint8_t> BlockBuilder::auxBlock(const BlockIds& ids, unsigned track, uint64_t blockNumber,
                                            const AuxRecord* records, uint32_t count)
{
    const size_t length = kAuxDataOffset + size_t(count) * 32;
    std::vector<uint8_t> b = padded(length);
    const char tag4[4] = {'Z', 'N', 'X', char(track)};
    writeCommon(b.data(), uint32_t(length), tag4, ids);
    writeBe64(b.data() + 72, blockNumber);
    writeBe32(b.data() + 80, 1);
    writeBe32(b.data() + 84, 32);
    writeBe32(b.data() + 88, count);
    uint8_t* p = b.data() + kAuxDataOffset;
    for (uint32_t i = 0; i < count; ++i, p += 32) {
        writeBe64(p, records[i].timeUs);
        for (int k = 0; k < 3; ++k) {
            writeBeFloat(p + 8 + 4 * k, records[i].accel[k]);
            writeBeFloat(p + 20 + 4 * k, records[i].gyro[k]);
        }
    }
    return b;
}

// The first word holds a marker instead of a length, so a reader must test for it before using the
// word as a size.
std::vector<uint8_t> BlockBuilder::droppedStub(const BlockIds& ids, const char* tag4)
{
    std::vector<uint8_t> b(kBlockAlign, 0);
    writeCommon(b.data(), kDroppedStubWord, tag4, ids);
    return b;
}

// Image entries take 12 bytes and the others 8, as only image entries store the field b. Three
// image entries thus add 36 bytes and three audio entries 24. Byte 64 tells the two layouts apart.
std::vector<uint8_t> BlockBuilder::indexBlock(char kind, unsigned track, const uint8_t* header,
                                              const std::vector<IndexEntry>& entries)
{
    const bool image = kind == 'I';
    const size_t entrySize = image ? 12 : 8;
    const size_t length = kIndexEntriesOffset + entries.size() * entrySize;
    std::vector<uint8_t> b = padded(length);
    // Takes over everything from byte 8 up to the end of the common header. The length and tag
    // before it differ per block and are written separately.
    std::memcpy(b.data() + 8, header + 8, 56);
    writeBe32(b.data(), uint32_t(length));
    b[4] = 'Z';
    b[5] = 'I';
    b[6] = uint8_t(kind);
    b[7] = uint8_t(track);
    b[64] = image ? 2 : 1;
    uint8_t* p = b.data() + kIndexEntriesOffset;
    for (const auto& e : entries) {
        writeBe32(p, e.offset4k);
        writeBe32(p + 4, e.a);
        if (image) {
            writeBe32(p + 8, e.b);
        }
        p += entrySize;
    }
    return b;
}

std::vector<uint8_t> BlockBuilder::footer(const uint8_t* header, const Footer& f)
{
    // The header, not f, decides how many tracks the footer has room for.
    const unsigned images = header[64], audio = header[65], auxes = header[66];
    // Skips the track tables as fileHeader() laid them out. One image, one audio and two auxiliary
    // tracks take 24 + 20 + 32 = 76 bytes.
    size_t metaOffset = kFileHeaderTablesOffset + 24 * images + 20 * audio + 16 * auxes;
    // The area begins with a 16-bit length that doesn't count its own two bytes, hence the + 2.
    // The minimum keeps a bad length from reading past the end of the header.
    const size_t metaLength =
        std::min<size_t>(readBe16(header + metaOffset) + 2, kFileHeaderSize - metaOffset);
    // Footer entries differ in size from the header tables: audio takes 40 bytes here against 20
    // there, and auxiliary tracks 24 against 16.
    const size_t length = kFooterFixedSize + 24 * images + 40 * audio + 24 * auxes + metaLength;
    std::vector<uint8_t> b = padded(length);
    writeBe32(b.data(), uint32_t(length));
    b[4] = 'Z';
    b[5] = 'R';
    b[6] = 'O';
    b[7] = uint8_t(f.kind);
    std::memcpy(b.data() + 8, header + 8, 8);
    std::memcpy(b.data() + 16, f.common.clipUuid.data(), 16);
    std::memcpy(b.data() + 32, f.common.fileUuid.data(), 16);
    std::memcpy(b.data() + 48, header + 48, 16);
    writeBe64(b.data() + 64, f.fileSize);
    std::memcpy(b.data() + 76, header + 64, 4);
    uint8_t* p = b.data() + kFooterFixedSize;
    // Shared by image and auxiliary tracks, whose entries have the same form. It captures p by
    // reference, so each call moves the write position on.
    auto entry = [&p](const char* kind3, const FooterImageEntry& e) {
        std::memcpy(p, kind3, 3);
        p[3] = e.track;
        writeBe32(p + 4, e.indexOffset4k);
        writeBe32(p + 8, e.maxBlockLength);
        writeBe32(p + 12, e.framesInSegment);
        writeBe64(p + 16, e.framesInClip);
        p += 24;
    };
    // The second condition keeps the loop inside f when it lists fewer tracks than the header
    // counts.
    for (unsigned t = 0; t < images && t < f.imageEntries.size(); ++t) {
        entry("zni", f.imageEntries[t]);
    }
    if (audio && f.audioEntry) {
        const FooterAudioEntry& a = *f.audioEntry;
        std::memcpy(p, "zna", 3);
        p[3] = 1;
        writeBe32(p + 4, a.indexOffset4k);
        writeBe32(p + 8, a.maxBlockLength);
        writeBe32(p + 12, a.blocksInSegment);
        writeBe64(p + 16, a.blocksInClip);
        writeBe64(p + 24, a.unitsInSegment);
        writeBe64(p + 32, a.unitsInClip);
        p += 40;
    }
    for (unsigned t = 0; t < auxes && t < f.auxEntries.size(); ++t) {
        entry("znx", f.auxEntries[t]);
    }
    std::memcpy(p, header + metaOffset, metaLength);
    return b;
}

// The two words are little-endian, while the length in front of them is big-endian.
std::vector<uint8_t> BlockBuilder::zsih(uint32_t a, uint32_t b, unsigned trackIndex, bool autoStart)
{
    std::vector<uint8_t> p = streamBlock("ZSIH", 24);
    writeLe32(p.data() + 8, a);
    writeLe32(p.data() + 12, b);
    p[16] = uint8_t(trackIndex);
    p[17] = autoStart ? 1 : 0;
    return p;
}

std::vector<uint8_t> BlockBuilder::zsif(bool lastOfBurst)
{
    std::vector<uint8_t> p = streamBlock("ZSIF", 16);
    p[8] = lastOfBurst ? 5 : 0;
    return p;
}

std::vector<uint8_t> BlockBuilder::zsef()
{
    return streamBlock("ZSEF", 16);
}

std::vector<uint8_t> BlockBuilder::zsrf()
{
    return streamBlock("ZSRF", 16);
}

// The extra byte in the length is a zero after the text, so a text of 10 characters counts as 11
// and can be read as a C string.
std::vector<uint8_t> BlockBuilder::rts(const std::string& text, const BlockIds& ids)
{
    const size_t length = kCommonHeaderSize + text.size() + 1;
    std::vector<uint8_t> b = padded(length);
    writeCommon(b.data(), uint32_t(length), "ZNP1", ids);
    // Lies in the range that writeCommon() doesn't touch.
    b[15] = 1;
    std::memcpy(b.data() + kCommonHeaderSize, text.data(), text.size());
    return b;
}

// Takes no ids, so the identity fields stay zero. The length word covers only the fixed part of a
// footer, since no track entries or metadata follow.
std::vector<uint8_t> BlockBuilder::streamFooter()
{
    std::vector<uint8_t> b(kBlockAlign, 0);
    writeBe32(b.data(), uint32_t(kFooterFixedSize));
    std::memcpy(b.data() + 4, "ZROB", 4);
    b[10] = 'Z';
    b[11] = '2';
    return b;
}

} // namespace k7q
