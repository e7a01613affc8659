/*
 * Turns the raw bytes of K7Q blocks into plain structs, with one parser for each kind of block.
 * Most parsers go through parseTagged(), which fills the common header and compares the tag; the
 * index parser calls parseCommonHeader() itself because it accepts three different tags. Sizes and
 * counts are tested before the fields that depend on them are read. A false answer can leave `out`
 * partly filled, so its contents mean nothing then. No state is kept and no file is touched: the
 * bytes must already be in memory.
 */
#include "k7q/Blocks.h"

#include "k7q/ByteOrder.h"

#include <cstring>

namespace k7q {

namespace {

bool tagStarts(const CommonHeader& h, const char* prefix, size_t n)
{
    return std::memcmp(h.tag.data(), prefix, n) == 0;
}

// Parses the common header and checks the tag prefix.
bool parseTagged(const uint8_t* data, size_t size, CommonHeader& h, const char* prefix, size_t n)
{
    return parseCommonHeader(data, size, h) && tagStarts(h, prefix, n);
}

} // namespace

bool parseCommonHeader(const uint8_t* data, size_t size, CommonHeader& out)
{
    // The size test covers the fixed reads below, the last of which takes bytes 56 to 63. The mark
    // is tested after it, because `data[10]` may not exist in a shorter buffer.
    if (!data || size < kCommonHeaderSize || data[10] != 'Z' || data[11] != '2') {
        return false;
    }
    const uint32_t word = readBe32(data);
    // Bit 31 is the dropped flag and the rest is the length: 0x80000040 gives a dropped block of
    // 64 bytes.
    out.length = blockLengthWord(word);
    out.dropped = (word & kDroppedFlag) != 0;
    std::memcpy(out.tag.data(), data + 4, 4);
    std::memcpy(out.clipUuid.data(), data + 16, 16);
    std::memcpy(out.fileUuid.data(), data + 32, 16);
    out.fileNumber = readBe16(data + 48);
    out.captureTimeUs = readBe64(data + 56);
    return true;
}

bool parseFileHeader(const uint8_t* data, size_t size, FileHeader& out)
{
    if (!parseTagged(data, size, out.common, "ZRN2", 4) || size < kFileHeaderSize) {
        return false;
    }
    const unsigned images = data[64], audios = data[65], auxes = data[66];
    // These limits also keep the table reads inside the header block: two image, one audio and six
    // aux entries end at 68 + 48 + 20 + 96 = 232, far below 4096.
    if (images < 1 || images > kMaxImageTracks || audios > 1 || auxes > kMaxAuxTracks) {
        return false;
    }
    out.layoutVersion = data[67];
    out.imageTracks.clear();
    out.audioTracks.clear();
    out.auxTracks.clear();
    const uint8_t* p = data + kFileHeaderTablesOffset;
    for (unsigned i = 0; i < images; ++i, p += 24) {
        ImageTrackInfo t;
        t.width = readBe32(p);
        t.height = readBe32(p + 4);
        t.fpsNumerator = readBe32(p + 8);
        t.fpsDenominator = readBe32(p + 12);
        t.bitDepth = p[16];
        t.cfa = p[17];
        t.codec = p[18];
        t.flags = p[19];
        out.imageTracks.push_back(t);
    }
    for (unsigned i = 0; i < audios; ++i, p += 20) {
        AudioTrackInfo t;
        t.sampleRate = readBe32(p);
        t.channels = readBe16(p + 4);
        t.bitsPerSample = p[6];
        t.bytesPerSample = p[7];
        t.channelMask = readBe32(p + 8);
        t.nominalSamplesPerBlock = readBe32(p + 12);
        out.audioTracks.push_back(t);
    }
    for (unsigned i = 0; i < auxes; ++i, p += 16) {
        AuxTrackInfo t;
        t.kind = readBe32(p);
        t.recordSize = readBe32(p + 4);
        t.rateHz = readBe32(p + 8);
        out.auxTracks.push_back(t);
    }
    // The metadata area begins right after the last table entry, so its place depends on the
    // counts: one image and one audio track give 68 + 24 + 20 = 112.
    out.metadataOffset = size_t(p - data);
    size_t fault = 0;
    // The parser reports a fault relative to the area, so metadataOffset is added to make it a
    // block offset. Damaged items do not fail the header, since its tables have been read by then.
    out.itemsDamaged = !out.items.parse(p, kFileHeaderSize - out.metadataOffset, &fault);
    out.itemsFaultOffset = out.itemsDamaged ? out.metadataOffset + fault : 0;
    return true;
}

bool parseImageBlockHeader(const uint8_t* data, size_t size, ImageBlockHeader& out)
{
    if (!parseTagged(data, size, out.common, "ZNI", 3)) {
        return false;
    }
    // The fourth tag byte is the track number as a plain byte, not a digit character. It is not
    // range-checked here.
    out.track = uint8_t(out.common.tag[3]);
    out.itemsDamaged = false;
    out.itemsFaultOffset = 0;
    // A dropped block needs no more than its common header. The remaining fields keep whatever
    // `out` held before, so callers have to look at `common.dropped` first.
    if (out.common.dropped) {
        return true;
    }
    if (size < kImageItemsOffset + 2 || out.common.length < kImageItemsOffset + 2 ||
        out.common.length > size) {
        return false;
    }
    out.cameraFrameCounter = readBe64(data + 64);
    out.frameNumber = readBe64(data + 72);
    out.payloadOffset = readBe32(data + 80);
    out.payloadLength = readBe32(data + 84);
    out.codec = readBe16(data + 88);
    out.bitDepth = data[90];
    out.cfa = data[91];
    out.sliceRows = readBe16(data + 92);
    // The sum is made in 64 bits because 32 would wrap: an offset of 1024 with a length of
    // 0xFFFFFFFF would come out as 1023 and pass.
    if (out.payloadOffset < kImageItemsOffset + 2 || out.payloadOffset % 16 != 0 ||
        uint64_t(out.payloadOffset) + out.payloadLength > out.common.length) {
        return false;
    }
    size_t fault = 0;
    out.itemsDamaged =
        !out.items.parse(data + kImageItemsOffset, out.payloadOffset - kImageItemsOffset, &fault);
    out.itemsFaultOffset = out.itemsDamaged ? kImageItemsOffset + fault : 0;
    return true;
}

bool parseAudioBlockHeader(const uint8_t* data, size_t size, AudioBlockHeader& out)
{
    if (!parseTagged(data, size, out.common, "ZNA", 3)) {
        return false;
    }
    if (out.common.dropped) {
        return true;
    }
    // `size` has to cover the first 128 bytes, while the length word may say more. A caller can
    // therefore check a sound block without reading its samples.
    if (size < kAudioDataOffset || out.common.length < kAudioDataOffset) {
        return false;
    }
    out.cameraSampleCounter = readBe64(data + 64);
    out.blockNumber = readBe64(data + 72);
    out.sampleRate = readBe32(data + 80);
    out.channels = data[84];
    out.bitsPerSample = data[85];
    out.bytesPerSample = data[86];
    out.format = data[87];
    out.sampleFrames = readBe32(data + 96);
    const uint64_t dataBytes = uint64_t(out.sampleFrames) * out.channels * 4;
    // Data shorter than the block is accepted here; soundBlockFault() in the reader asks for an
    // exact fit.
    return out.channels > 0 && out.bytesPerSample == 4 && kAudioDataOffset + dataBytes <= out.common.length;
}

bool parseAuxBlockHeader(const uint8_t* data, size_t size, AuxBlockHeader& out)
{
    if (!parseTagged(data, size, out.common, "ZNX", 3)) {
        return false;
    }
    out.track = uint8_t(out.common.tag[3]);
    if (out.common.dropped) {
        return true;
    }
    if (size < kAuxDataOffset || out.common.length < kAuxDataOffset) {
        return false;
    }
    out.blockNumber = readBe64(data + 72);
    out.kind = readBe32(data + 80);
    out.recordSize = readBe32(data + 84);
    out.count = readBe32(data + 88);
    // Both factors are 32 bits wide, so the 64-bit product plus 128 cannot overflow.
    return uint64_t(out.recordSize) * out.count + kAuxDataOffset <= out.common.length;
}

bool parseIndexBlock(const uint8_t* data, size_t size, IndexBlock& out)
{
    CommonHeader h;
    if (!parseCommonHeader(data, size, h) || h.tag[0] != 'Z' || h.tag[1] != 'I') {
        return false;
    }
    if (h.tag[2] != 'I' && h.tag[2] != 'A' && h.tag[2] != 'X') {
        return false;
    }
    if (h.length < kIndexEntriesOffset || h.length > size || size < kIndexEntriesOffset) {
        return false;
    }
    out.kind = h.tag[2];
    out.track = uint8_t(h.tag[3]);
    out.valuesPerEntry = data[64];
    if (out.valuesPerEntry < 1 || out.valuesPerEntry > 2) {
        return false;
    }
    // An entry is an offset and one or two values, so 8 or 12 bytes. A length of 1268 with two
    // values gives (1268 - 68) / 12 = 100 entries.
    const size_t entrySize = 4 + 4 * size_t(out.valuesPerEntry);
    if ((h.length - kIndexEntriesOffset) % entrySize != 0) {
        return false;
    }
    const size_t n = (h.length - kIndexEntriesOffset) / entrySize;
    out.entries.clear();
    out.entries.reserve(n);
    const uint8_t* p = data + kIndexEntriesOffset;
    for (size_t i = 0; i < n; ++i, p += entrySize) {
        IndexEntry e;
        e.offset4k = readBe32(p);
        e.a = readBe32(p + 4);
        e.b = out.valuesPerEntry > 1 ? readBe32(p + 8) : 0;
        out.entries.push_back(e);
    }
    return true;
}

bool parseFooter(const uint8_t* data, size_t size, Footer& out)
{
    if (!parseTagged(data, size, out.common, "ZRO", 3) || size < kFooterFixedSize ||
        out.common.length < kFooterFixedSize || out.common.length > size) {
        return false;
    }
    out.kind = out.common.tag[3];
    out.fileSize = readBe64(data + 64);
    std::memcpy(out.trackCounts.data(), data + 76, 4);
    const unsigned images = out.trackCounts[0], audios = out.trackCounts[1], auxes = out.trackCounts[2];
    if (images < 1 || images > kMaxImageTracks || audios > 1 || auxes > kMaxAuxTracks) {
        return false;
    }
    // One image and one audio track need 80 + 24 + 40 + 2 = 146 bytes, the last 2 being the item
    // count. This test lets the entry loops below read without checking again.
    const size_t need = kFooterFixedSize + 24 * images + 40 * audios + 24 * auxes + 2;
    if (need > out.common.length) {
        return false;
    }
    const uint8_t* p = data + kFooterFixedSize;
    // Moves `p` on by one entry, so the tag at `p` has to be compared before the call. Image and
    // aux entries share this shape; the audio entry is 40 bytes and read separately.
    auto readEntry = [&p]() {
        FooterImageEntry e;
        e.track = p[3];
        e.indexOffset4k = readBe32(p + 4);
        e.maxBlockLength = readBe32(p + 8);
        e.framesInSegment = readBe32(p + 12);
        e.framesInClip = readBe64(p + 16);
        p += 24;
        return e;
    };
    out.imageEntries.clear();
    out.auxEntries.clear();
    out.audioEntry.reset();
    for (unsigned i = 0; i < images; ++i) {
        if (std::memcmp(p, "zni", 3) != 0) {
            return false;
        }
        out.imageEntries.push_back(readEntry());
    }
    if (audios) {
        if (std::memcmp(p, "zna", 3) != 0) {
            return false;
        }
        FooterAudioEntry a;
        a.indexOffset4k = readBe32(p + 4);
        a.maxBlockLength = readBe32(p + 8);
        a.blocksInSegment = readBe32(p + 12);
        a.blocksInClip = readBe64(p + 16);
        a.unitsInSegment = readBe64(p + 24);
        a.unitsInClip = readBe64(p + 32);
        out.audioEntry = a;
        p += 40;
    }
    for (unsigned i = 0; i < auxes; ++i) {
        if (std::memcmp(p, "znx", 3) != 0) {
            return false;
        }
        out.auxEntries.push_back(readEntry());
    }
    out.items.parse(p, out.common.length - size_t(p - data));
    return true;
}

} // namespace k7q
