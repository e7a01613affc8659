/*
 * Writes small K7Q clips through ClipWriter and then, where a test asks for it, damages the
 * finished files in place. makeK7QClip feeds the writer pictures and sound frame by frame, closes
 * the clip and only then applies the index, bit-flip and zero-length changes, in that order. The
 * helpers find their targets either by walking a segment's blocks or through ClipReader and the
 * header parser. Some patch the open file directly, others read it whole, change the bytes in
 * memory and write it back. A header, item or image index that cannot be found throws
 * std::runtime_error.
 */
#include "support/K7QFixture.h"

#include "k7q/Blocks.h"
#include "k7q/ByteOrder.h"
#include "k7q/ClipReader.h"
#include "platform/k7qsdk/writer/ClipWriter.h"
#include "platform/k7qsdk/writer/Synth.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace pellix::test {

namespace {

// Reads big-endian, first byte highest: 01 02 gives 258. At most 8 bytes fit the result.
uint64_t readBe(const uint8_t* p, int bytes)
{
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) {
        v = (v << 8) | p[i];
    }
    return v;
}

// Walks the blocks of one segment from the first after its header, handing `visit` each block's position,
// length word and 80-byte head, until the end record, a block too short to be one, or `visit` says it is
// done. True when `visit` said so.
template <typename Visit>
bool walkBlocks(std::fstream& file, uint64_t size, Visit visit)
{
    // Blocks start on 4096-byte boundaries, so a length is rounded up to reach the next one: 64
    // moves on by 4096, 4097 by 8192.
    const auto pad = [](uint64_t n) { return (n + 4095) / 4096 * 4096; };
    uint64_t pos = 4096;
    uint8_t head[80];
    while (file && pos + sizeof head <= size) {
        file.seekg(std::streamoff(pos));
        file.read(reinterpret_cast<char*>(head), sizeof head);
        const uint32_t word = uint32_t(readBe(head, 4));
        // The top bit of the word is not part of the length: 0x80000040 is a length of 64 with
        // that bit set. Visitors get the whole word and can test the bit themselves.
        const uint64_t length = word & 0x7FFFFFFFu;
        const std::string tag(reinterpret_cast<const char*>(head + 4), 3);
        // A block whose length word was zeroed also ends the walk here, so nothing behind it can
        // be reached by a later walk.
        if (length < 64 || tag == "ZRO") {
            return false;
        }
        if (visit(pos, word, tag, head)) {
            return true;
        }
        // The step uses the length read before the visit, so a visitor may zero the word on disk
        // and the walk still goes on. It may also move the file position, as the loop seeks anew
        // for each block.
        pos += pad(length);
    }
    return false;
}

// Zeroes the length word of the chosen frames' image blocks in one segment.
void zeroBlockLengths(const std::string& segment, const std::set<uint64_t>& frames)
{
    std::fstream file(segment, std::ios::binary | std::ios::in | std::ios::out);
    walkBlocks(file, std::filesystem::file_size(segment),
               [&](uint64_t pos, uint32_t word, const std::string& tag, const uint8_t* head) {
                   // The image blocks come before the indexes.
                   if (tag.compare(0, 2, "ZI") == 0) {
                       return true;
                   }
                   // Byte 7 limits this to the first track, and blocks with the top bit of their
                   // length word set are left alone. The frame number at bytes 72-79 counts from 1
                   // while the options count from 0, so option 0 matches a stored 1.
                   if (tag == "ZNI" && head[7] == 1 && !(word & 0x80000000u) &&
                       frames.count(readBe(head + 72, 8) - 1)) {
                       const char zeros[4] = {};
                       file.seekp(std::streamoff(pos));
                       file.write(zeros, sizeof zeros);
                   }
                   return false;
               });
}

// Copies, in the first track's image index of one segment, the entry of each chosen frame's target over the
// frame's own entry.
void pointIndexEntries(const std::string& segment, const std::map<uint64_t, uint64_t>& pointsAt)
{
    std::fstream file(segment, std::ios::binary | std::ios::in | std::ios::out);
    // The walk stops at the first image index it meets, which leaves the indexes of other tracks
    // untouched.
    const bool found = walkBlocks(file, std::filesystem::file_size(segment),
                                  [&](uint64_t pos, uint32_t, const std::string& tag, const uint8_t* head) {
                                      if (tag != "ZII") {
                                          return false;
                                      }
                                      // The size of an entry depends on byte 64 of the block, and
                                      // the entries start at byte 68. With a 1 there an entry
                                      // takes 8 bytes, and that of frame 3 starts at 68 + 24 = 92.
                                      const uint64_t entry = 4 + 4 * uint64_t(head[64]);
                                      // Entries are copied in ascending frame order and read from
                                      // the file as already changed: with 0→2 and 1→0, frame 1
                                      // also ends up with the entry of frame 2.
                                      for (const auto& [frame, target] : pointsAt) {
                                          std::vector<char> bytes(entry);
                                          file.seekg(std::streamoff(pos + 68 + target * entry));
                                          file.read(bytes.data(), std::streamsize(entry));
                                          file.seekp(std::streamoff(pos + 68 + frame * entry));
                                          file.write(bytes.data(), std::streamsize(entry));
                                      }
                                      return true;
                                  });
    if (!found) {
        throw std::runtime_error("K7Q fixture: no image index in " + segment);
    }
}

// A file that cannot be opened gives an empty vector.
std::vector<uint8_t> fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The block offset of the image block of a frame of the first track in one segment, from its index.
uint64_t frameBlockOffset(const std::string& segment, uint64_t frame)
{
    k7q::ClipReader reader;
    k7q::BlockLocation at;
    if (reader.open(segment) != k7q::LoadStatus::Ok || !reader.segmentFrameLocation(0, 0, frame, at)) {
        throw std::runtime_error("K7Q fixture: no frame " + std::to_string(frame) + " in " + segment);
    }
    return at.offset;
}

// Flips the bits the options name, in the first segment, once every offset was found in the whole file.
void flipBits(const std::string& segment, const K7QFixtureOptions& options)
{
    std::vector<uint8_t> bytes = fileBytes(segment);
    // Flips are collected first and applied at the end, because finding an item depends on the
    // lengths before it; an early flip could lead a later search astray.
    std::vector<std::pair<size_t, uint8_t>> flips;
    for (const auto& flip : options.flippedItemLengths) {
        size_t area = 0, available = 0;
        if (flip.frame) {
            const size_t block = size_t(frameBlockOffset(segment, *flip.frame));
            area = block + k7q::kImageItemsOffset;
            // The item list ends where the picture payload starts, and bytes 80-83 of the block
            // hold that start, so the search cannot run into picture data.
            available = readBe(bytes.data() + block + 80, 4) - k7q::kImageItemsOffset;
        } else {
            k7q::FileHeader header;
            if (!k7q::parseFileHeader(bytes.data(), bytes.size(), header)) {
                throw std::runtime_error("K7Q fixture: no header in " + segment);
            }
            area = header.metadataOffset;
            // Without a frame the items are those of the segment header, from its metadata offset
            // to the end of the header.
            available = k7q::kFileHeaderSize - area;
        }
        const size_t data = k7q::findItemDataOffset(bytes.data() + area, available, flip.tag);
        if (data == 0) {
            throw std::runtime_error("K7Q fixture: no item " + std::to_string(flip.tag) + " in " + segment);
        }
        // The length is the item's first two bytes, big-endian.
        const size_t length = area + data - 4;
        // Bits 0-7 lie in the second byte of the length and bits 8-15 in the first: bit 2 is mask
        // 0x04 one byte on, bit 9 is mask 0x02 in the first byte.
        flips.emplace_back(length + (flip.bit < 8 ? 1 : 0), uint8_t(1u << (flip.bit % 8)));
    }
    for (uint64_t frame : options.flippedPictureBit) {
        const size_t block = size_t(frameBlockOffset(segment, frame));
        // Bytes 80-83 give the payload's offset in the block and bytes 84-87 its size. With 256
        // and 1000 the flipped byte is at block + 256 + 500.
        const size_t payload = block + readBe(bytes.data() + block + 80, 4);
        // A bit in the middle of the payload: a plain payload's sample, an R1 payload's bitstream.
        flips.emplace_back(payload + readBe(bytes.data() + block + 84, 4) / 2, uint8_t(0x10));
    }
    for (const auto& [at, mask] : flips) {
        // XOR flips, so the same bit named twice ends up as it was.
        bytes[at] ^= mask;
    }
    writeBytes(segment, bytes);
}

} // namespace

k7q::ClipSpec tinySpec()
{
    k7q::ClipSpec spec;
    spec.width = 64;
    spec.height = 32;
    spec.sliceRows = 4;
    // Timecodes are counts of frames: ten hours at 24 fps are 864000, and the edge code's one hour
    // below is 86400.
    spec.absTimecodeStart = 10 * 3600 * 24;
    spec.edgeTimecodeStart = 1 * 3600 * 24;
    spec.uuidSeed = 7;
    return spec;
}

// The same spec, track and frame give the same samples, so a test can compute the picture again
// and hold a decoded one against it.
std::vector<uint16_t> fixtureMosaic(const k7q::ClipSpec& spec, unsigned track, uint64_t frame)
{
    std::vector<uint16_t> m(size_t(spec.width) * spec.height);
    const uint32_t maxValue = (1u << spec.bitDepth) - 1;
    // The + 1 keeps the seed of track 0, frame 0 from being zero; the shifts and XORs below would
    // leave a zero state at zero for good, and the noise would be a constant -128.
    uint64_t state = 0x9E3779B97F4A7C15ull * (frame + 1) + track * 0x1234567ull;
    for (uint32_t y = 0; y < spec.height; ++y) {
        for (uint32_t x = 0; x < spec.width; ++x) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            // The ramp moves three pixels with each frame and wraps past maxValue. At 16 bits, x =
            // 5, y = 2 in frame 1 gives 8 * 977 + 2 * 131 = 8078.
            const uint32_t ramp =
                uint32_t((uint64_t(x + frame * 3) * 977 + uint64_t(y) * 131) % (maxValue + 1));
            const int32_t noise = int32_t(state % 257) - 128;
            // The noise runs from -128 to 128 and can push a ramp value past either end; without
            // the clamp the cast to 16 bits could wrap it round.
            m[size_t(y) * spec.width + x] = uint16_t(std::clamp<int64_t>(int64_t(ramp) + noise, 0, maxValue));
        }
    }
    // Both ends of the range, so escapes and clamps are exercised.
    m[0] = 0;
    m[1] = uint16_t(maxValue);
    return m;
}

std::vector<uint16_t> framedMosaic(const k7q::ClipSpec& spec, unsigned, uint64_t)
{
    std::vector<uint16_t> m(size_t(spec.width) * spec.height);
    for (uint32_t y = 0; y < spec.height; ++y) {
        for (uint32_t x = 0; x < spec.width; ++x) {
            // In a 64×32 picture this leaves a black middle of 40×8. Track and frame are ignored,
            // so the picture stays the same throughout the clip.
            const bool line = x < 12 || y < 12 || x >= spec.width - 12 || y >= spec.height - 12;
            m[size_t(y) * spec.width + x] = uint16_t(line ? spec.whiteLevel - 4096 : spec.blackLevel);
        }
    }
    return m;
}

void setHeaderSoundChannels(const std::string& segment, uint16_t channels)
{
    std::vector<uint8_t> bytes = fileBytes(segment);
    k7q::FileHeader header;
    if (!k7q::parseFileHeader(bytes.data(), bytes.size(), header) || header.audioTracks.empty()) {
        throw std::runtime_error("K7Q fixture: no sound track in the header of " + segment);
    }
    // The sound table follows the image tables; its channel count is its bytes 4-5.
    const size_t at = k7q::kFileHeaderTablesOffset + 24 * header.imageTracks.size() + 4;
    bytes[at] = uint8_t(channels >> 8);
    bytes[at + 1] = uint8_t(channels);
    writeBytes(segment, bytes);
}

void setHeaderItem(const std::string& segment, uint16_t tag, uint32_t value)
{
    std::vector<uint8_t> bytes = fileBytes(segment);
    k7q::FileHeader header;
    if (!k7q::parseFileHeader(bytes.data(), bytes.size(), header)) {
        throw std::runtime_error("K7Q fixture: no header in " + segment);
    }
    const size_t data = k7q::findItemDataOffset(bytes.data() + header.metadataOffset,
                                                k7q::kFileHeaderSize - header.metadataOffset, tag);
    if (data == 0) {
        throw std::runtime_error("K7Q fixture: no item " + std::to_string(tag) + " in " + segment);
    }
    // Four bytes are written whatever length the item states, so the tag must name a 32-bit item.
    k7q::writeBe32(bytes.data() + header.metadataOffset + data, value);
    writeBytes(segment, bytes);
}

std::string firstSegment(const std::string& clipFolder, const k7q::ClipSpec& spec)
{
    return clipFolder + "/" + spec.segmentName(1);
}

std::string makeK7QClip(const std::string& folder, const k7q::ClipSpec& spec,
                        const K7QFixtureOptions& options)
{
    k7q::ClipWriter writer;
    if (!writer.create(folder, spec)) {
        throw std::runtime_error("K7Q fixture: " + writer.error());
    }
    const k7q::synth::SceneImage scene =
        options.scene ? k7q::synth::chart(spec.width, spec.height) : k7q::synth::SceneImage();
    uint64_t sample = 0;
    for (uint64_t f = 0; f < options.frames; ++f) {
        // The frame holds only pointers into these buffers, so they have to live until addFrame
        // has returned. There is room for two image tracks.
        std::vector<uint16_t> mosaics[2];
        k7q::Frame frame;
        for (unsigned t = 0; t < spec.imageTracks; ++t) {
            // The scene wins over the test's own mosaic, and the noise mosaic serves when neither
            // is set. Each track gets its own sensor seed, 11 and 12.
            if (options.scene) {
                k7q::synth::SensorModel sensor;
                sensor.seed = 11 + t;
                mosaics[t] = k7q::synth::undevelop(scene, spec, sensor, f);
            } else if (options.mosaic) {
                mosaics[t] = options.mosaic(spec, t, f);
            } else {
                mosaics[t] = fixtureMosaic(spec, t, f);
            }
            frame.mosaic[t] = mosaics[t].data();
        }
        frame.flags = options.markers.count(f) ? 1 : 0;
        // A dropped frame still gets its mosaic, and its sound is handled below like that of any
        // other frame.
        frame.dropped = options.dropped.count(f) != 0;
        if (!writer.addFrame(frame)) {
            throw std::runtime_error("K7Q fixture: " + writer.error());
        }
        if (spec.audio) {
            const uint32_t n = spec.audioSamplesForFrame(f);
            std::vector<int32_t> pcm(size_t(n) * spec.audioTrack.channels);
            k7q::synth::audioTone(pcm.data(), sample, n, spec);
            // The position moves on even when the sound is written as dropped, so the tone after a
            // gap continues where it would have been without one.
            sample += n;
            if (!(options.droppedSound.count(f) ? writer.addDroppedAudio() : writer.addAudio(pcm.data(), n))) {
                throw std::runtime_error("K7Q fixture: " + writer.error());
            }
        }
    }
    const std::string clip = writer.finish();
    if (clip.empty()) {
        throw std::runtime_error("K7Q fixture: " + writer.error());
    }
    // The index has to be changed before any length is zeroed: its block is reached by walking the
    // image blocks, and a zeroed one would end that walk with "no image index".
    if (!options.indexPointsAt.empty()) {
        pointIndexEntries(firstSegment(clip, spec), options.indexPointsAt);
    }
    if (!options.flippedItemLengths.empty() || !options.flippedPictureBit.empty()) {
        flipBits(firstSegment(clip, spec), options);
    }
    if (!options.zeroLength.empty()) {
        // Segments are numbered from 1 without gaps, and the first missing name ends the loop. The
        // same frame numbers are looked for in each segment, whereas the two changes above touch
        // only the first.
        for (unsigned n = 1; std::filesystem::exists(clip + "/" + spec.segmentName(n)); ++n) {
            zeroBlockLengths(clip + "/" + spec.segmentName(n), options.zeroLength);
        }
    }
    return firstSegment(clip, spec);
}

std::string makeK7QClip(const std::string& folder, const k7q::ClipSpec& spec, uint64_t frames)
{
    K7QFixtureOptions options;
    options.frames = frames;
    return makeK7QClip(folder, spec, options);
}

} // namespace pellix::test
