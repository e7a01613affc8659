/*
 * Writes K7Q clips into a temporary folder with makeK7QClip, opens them with ClipReader and
 * compares what comes back with values computed from the same ClipSpec: fixtureMosaic for pictures
 * and audioTone for sound. The spec handed to these helpers therefore has to be the one the clip
 * was written with. Later tests change the files on disk between one open and the next, by
 * cutting, flipping bytes, renaming or deleting, to check which status comes back and how much of
 * the clip is still readable. The last two tests run reads on other threads while shutFiles closes
 * the files, with atomics carrying the state between the threads.
 */
#include "k7q/ClipReader.h"

#include "ClipFileBytes.h"
#include "k7q/ByteOrder.h"
#include "k7q/schema.h"
#include "platform/k7qsdk/writer/Synth.h"
#include "support/K7QFixture.h"
#include "support/PipeOpenWait.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using k7q::ClipReader;
using k7q::DecodeStatus;
using k7q::LoadStatus;
using k7qtest::readFile;
using k7qtest::writeFile;
using pellix::test::fixtureMosaic;
using pellix::test::makeK7QClip;
using pellix::test::TempDir;
using pellix::test::tinySpec;

// Reads one frame into a buffer sized from the reader's own width and height, so the reader must
// be open. The buffer starts as zeros and is returned whatever the outcome. A caller that passes
// no status sees a failed read only as a mismatch with the expected pixels.
std::vector<uint16_t> mosaicOf(const ClipReader& r, unsigned track, uint64_t frame,
                               DecodeStatus* status = nullptr)
{
    std::vector<uint16_t> m(size_t(r.width()) * r.height());
    const DecodeStatus s = r.readMosaic(track, frame, m.data(), m.size());
    if (status) {
        *status = s;
    }
    return m;
}

// One combination of the format settings that change how a picture is stored; the other fields
// come from tinySpec and the test body.
struct RoundTripCase
{
    k7q::Codec codec;
    uint8_t bits;
    k7q::Cfa cfa;
    uint16_t sliceRows;
};

class ClipRoundTrip : public ::testing::TestWithParam<RoundTripCase>
{
};

TEST_P(ClipRoundTrip, EveryFrameReadsBackExactly)
{
    const RoundTripCase c = GetParam();
    TempDir dir;
    k7q::ClipSpec spec = tinySpec();
    spec.codec = c.codec;
    spec.bitDepth = c.bits;
    spec.cfa = c.cfa;
    spec.sliceRows = c.sliceRows;
    // The largest value the bit depth can hold: 4095 for 12 bits, 65535 for 16. The black level of
    // 256 stays below it in both cases.
    spec.whiteLevel = (1u << c.bits) - 1;
    spec.blackLevel = 256;
    const std::string path = makeK7QClip(dir.path(), spec, 3);

    ClipReader reader;
    // Asserted rather than expected, because the reads below size their buffers from the open
    // clip.
    ASSERT_EQ(reader.open(path), LoadStatus::Ok);
    ASSERT_EQ(reader.frameCount(), 3u);
    EXPECT_EQ(reader.imageTrack().cfa, uint8_t(c.cfa));
    for (uint64_t f = 0; f < 3; ++f) {
        DecodeStatus s;
        const auto decoded = mosaicOf(reader, 0, f, &s);
        ASSERT_EQ(s, DecodeStatus::Ok);
        EXPECT_EQ(decoded, fixtureMosaic(spec, 0, f)) << "frame " << f;
    }
}

// Builds the full cross product: 2 codecs, 2 bit depths, 5 filter values and 3 slice heights make
// 60 cases.
std::vector<RoundTripCase> roundTripCases()
{
    std::vector<RoundTripCase> cases;
    for (auto codec : {k7q::Codec::Plain, k7q::Codec::R1}) {
        for (uint8_t bits : {12, 16}) {
            for (uint8_t cfa = 0; cfa <= 4; ++cfa) {
                // 16 plane rows (mono 32): 3, 6 and 16 give 6, 3 and 1 slices (mono 11, 6 and 2).
                for (uint16_t rows : {3, 6, 16}) {
                    // Heights that do not divide the rows leave a short last slice: 16 rows at 6
                    // are split 6, 6 and 4, and at 3 the sixth slice holds a single row. Only 16
                    // fills its slice exactly.
                    cases.push_back({codec, bits, k7q::Cfa(cfa), rows});
                }
            }
        }
    }
    return cases;
}

// The generator gives each case a readable name such as r1_bits12_cfa0_rows3. GoogleTest needs
// these names to be unique, so a new field in RoundTripCase has to appear here too once cases
// differ in it alone.
INSTANTIATE_TEST_SUITE_P(AllFormats, ClipRoundTrip, ::testing::ValuesIn(roundTripCases()),
                         [](const auto& info) {
                             const auto& p = info.param;
                             return std::string(p.codec == k7q::Codec::R1 ? "r1" : "plain") + "_bits" +
                                    std::to_string(p.bits) + "_cfa" + std::to_string(int(p.cfa)) + "_rows" +
                                    std::to_string(p.sliceRows);
                         });

TEST(ClipReader, ClipItemsTimeCodesAndFrameItems)
{
    TempDir dir;
    k7q::ClipSpec spec = tinySpec();
    spec.setItem("user_production_name", "Harbour");
    // Given as text, yet read back below as the integer 35 from the metadata of a frame.
    spec.setItem("lens_focal_length", "35");
    const std::string path = makeK7QClip(dir.path(), spec, 5);
    ClipReader r;
    ASSERT_EQ(r.open(path), LoadStatus::Ok);

    const k7q::MetadataSet& clip = r.clipMetadata();
    EXPECT_EQ(clip.find("camera_model")->asString(), "K7Q Simulator");
    EXPECT_EQ(clip.find("camera_model_id")->asUInt(), 2u);
    EXPECT_EQ(clip.find("ostrel")->asString(), "K7Q-R1");
    EXPECT_EQ(clip.find("clip_default_color_version")->asUInt(), 3u);
    EXPECT_EQ(clip.find("user_production_name")->asString(), "Harbour");
    EXPECT_EQ(clip.find("original_filename")->asString(), "A001_C001_0101AB_001.K7Q");
    EXPECT_EQ(clip.find("reel_id")->asString(), "001");
    EXPECT_EQ(clip.find("camera_id")->asString(), "A");
    EXPECT_EQ(clip.find("image_width")->asUInt(), 64u);
    EXPECT_NE(clip.find("clip_uuid"), nullptr);
    EXPECT_DOUBLE_EQ(r.framerate(), 24.0);

    // The clip runs at 24 frames a second and starts at 10:00:00:00, so frame 4 is still inside
    // the first second. The edge code counts from its own start, 01:00:00:00, and the preferred
    // one follows the absolute code here.
    EXPECT_EQ(r.absoluteTimecode(0), "10:00:00:00");
    EXPECT_EQ(r.absoluteTimecode(4), "10:00:00:04");
    EXPECT_EQ(r.edgeTimecode(1), "01:00:00:01");
    EXPECT_EQ(r.preferredTimecode(2), "10:00:00:02");

    k7q::MetadataSet frame;
    ASSERT_EQ(r.frameMetadata(0, 3, frame), DecodeStatus::Ok);
    // The stored item is a plain number that rises by one a frame, not the formatted text that
    // absoluteTimecode returns.
    EXPECT_EQ(frame.find("abs_timecode")->asUInt(), uint32_t(spec.absTimecodeStart + 3));
    EXPECT_EQ(frame.find("black_level")->asUInt(), spec.blackLevel);
    EXPECT_NE(frame.find("payload_crc32"), nullptr);
    EXPECT_EQ(frame.find("lens_focal_length")->asInt(), 35);
    EXPECT_EQ(frame.find("camera_model")->asString(), "K7Q Simulator"); // header items underneath
    // Frames are numbered from 0, so 5 is the first index past a clip of five.
    EXPECT_EQ(r.frameMetadata(0, 5, frame), DecodeStatus::OutOfRange);
}

TEST(ClipReader, MarkersDroppedFramesAndRangeErrors)
{
    TempDir dir;
    pellix::test::K7QFixtureOptions options;
    options.frames = 6;
    options.markers = {1, 4};
    options.dropped = {2};
    const std::string path = makeK7QClip(dir.path(), tinySpec(), options);
    ClipReader r;
    ASSERT_EQ(r.open(path), LoadStatus::Ok);
    ASSERT_EQ(r.markers().size(), 2u);
    EXPECT_EQ(r.markers()[0].kind, 1);
    EXPECT_EQ(r.markers()[0].frame, 1u);
    EXPECT_EQ(r.markers()[1].frame, 4u);

    DecodeStatus s;
    mosaicOf(r, 0, 2, &s);
    EXPECT_EQ(s, DecodeStatus::DroppedFrame);
    // A dropped frame keeps its place in the numbering: frame 3 is still frame 3, and the clip
    // still ends after index 5.
    EXPECT_EQ(mosaicOf(r, 0, 3, &s), fixtureMosaic(tinySpec(), 0, 3));
    EXPECT_EQ(s, DecodeStatus::Ok);
    mosaicOf(r, 0, 6, &s);
    EXPECT_EQ(s, DecodeStatus::OutOfRange);
    mosaicOf(r, 1, 0, &s);
    EXPECT_EQ(s, DecodeStatus::NotTwoTrackClip);
    // Ten samples against the 64 x 32 = 2048 a frame needs.
    std::vector<uint16_t> small(10);
    EXPECT_EQ(r.readMosaic(0, 0, small.data(), small.size()), DecodeStatus::InvalidBuffer);
}

TEST(ClipReader, AudioBlocksFollowTheFrameRule)
{
    TempDir dir;
    k7q::ClipSpec spec = tinySpec();
    spec.audio = true;
    spec.fpsNumerator = 24000;
    spec.fpsDenominator = 1001;
    const std::string path = makeK7QClip(dir.path(), spec, 5);
    ClipReader r;
    ASSERT_EQ(r.open(path), LoadStatus::Ok);
    ASSERT_TRUE(r.hasAudio());
    EXPECT_EQ(r.audioChannels(), 2u);
    EXPECT_EQ(r.audioBlockCount(), 5u);
    // floor((n+1)·48000·1001/24000) − floor(n·48000·1001/24000): 2002 per frame.
    EXPECT_EQ(r.audioSampleFrames(), 5u * 2002);
    // A sample frame is 2 channels of 4 bytes, hence the factor 8 here and in the byte counts
    // below: 2002 x 8 = 16016.
    EXPECT_EQ(r.maxAudioBlockDataBytes(), 2002u * 8);

    std::vector<int32_t> tone(size_t(r.audioSampleFrames()) * 2);
    k7q::synth::audioTone(tone.data(), 0, uint32_t(r.audioSampleFrames()), spec);
    // Takes the first three bytes as a big-endian 24-bit number and extends its sign: FF FF FF
    // gives 0xFFFFFF, which less 0x1000000 is -1. The fourth byte is padding and is checked
    // separately.
    auto sampleAt = [](const uint8_t* p) {
        int32_t v = (int32_t(p[0]) << 16) | (p[1] << 8) | p[2];
        return v >= 0x800000 ? v - 0x1000000 : v;
    };

    // Across a block boundary.
    uint64_t count = 3000;
    std::vector<uint8_t> pcm(count * 8);
    // Sample frames 1000 to 3999: the first 1002 come from block 0, which ends at 2002, and the
    // other 1998 from block 1. The tone is interleaved, so the comparison starts at index 1000 x 2
    // = 2000.
    ASSERT_EQ(r.readAudio(1000, count, pcm.data(), pcm.size()), DecodeStatus::Ok);
    ASSERT_EQ(count, 3000u);
    for (uint64_t i = 0; i < count * 2; ++i) {
        ASSERT_EQ(sampleAt(pcm.data() + 4 * i), tone[2000 + i]) << i;
        ASSERT_EQ(pcm[4 * i + 3], 0);
    }
    // The count is lowered at the end and to fit the buffer.
    count = 100000;
    ASSERT_EQ(r.readAudio(r.audioSampleFrames() - 10, count, pcm.data(), pcm.size()), DecodeStatus::Ok);
    EXPECT_EQ(count, 10u);
    count = 100000;
    // A buffer of 80 bytes holds 80 / 8 = 10 sample frames, though far more are asked for and
    // available.
    ASSERT_EQ(r.readAudio(0, count, pcm.data(), 80), DecodeStatus::Ok);
    EXPECT_EQ(count, 10u);

    // The size goes both ways: in, it is the room in the buffer; after InvalidBuffer it holds the
    // bytes the block needs. It has to be set again before the next call.
    uint64_t size = 10;
    EXPECT_EQ(r.readAudioBlock(0, pcm.data(), size), DecodeStatus::InvalidBuffer);
    EXPECT_EQ(size, 2002u * 8);
    size = pcm.size();
    ASSERT_EQ(r.readAudioBlock(1, pcm.data(), size), DecodeStatus::Ok);
    // Block 1 starts at sample frame 2002, whose first channel is entry 4004 of the interleaved
    // tone.
    EXPECT_EQ(sampleAt(pcm.data()), tone[2002 * 2]);
    EXPECT_EQ(r.readAudioBlock(5, pcm.data(), size), DecodeStatus::OutOfRange);

    uint64_t offset = 0, bytes = 0;
    ASSERT_TRUE(r.segmentAudioDataLocation(0, 2, offset, bytes));
    EXPECT_EQ(bytes, 2002u * 8);
    // The location is that of the samples themselves, which start 128 bytes past a 4096-byte
    // boundary.
    EXPECT_EQ(offset % 4096, 128u);
}

TEST(ClipReader, FileLayoutPointsAtTheBlocks)
{
    TempDir dir;
    k7q::ClipSpec spec = tinySpec();
    spec.rts = "lens=35mm\nshutter=180\n";
    const std::string path = makeK7QClip(dir.path(), spec, 3);
    ClipReader r;
    ASSERT_EQ(r.open(path), LoadStatus::Ok);
    EXPECT_EQ(r.segment(0).rtsShift, 4096u);
    EXPECT_FALSE(r.segment(0).salvaged);
    EXPECT_EQ(r.segment(0).footerKind, 'B');
    const auto file = readFile(path);
    // Checks the reported locations against the raw bytes of the file: a big-endian length at
    // offset 0 that covers the whole block, the block's letters at 4 to 6, and a 64-bit frame
    // number at 72.
    for (uint64_t f = 0; f < 3; ++f) {
        k7q::BlockLocation where;
        ASSERT_TRUE(r.segmentFrameLocation(0, 0, f, where));
        EXPECT_EQ(where.offset % 4096, 0u);
        ASSERT_LE(where.offset + where.length, file.size());
        EXPECT_EQ(std::string(file.begin() + long(where.offset) + 4, file.begin() + long(where.offset) + 7),
                  "ZNI");
        EXPECT_EQ(k7q::readBe32(&file[where.offset]), where.length);
        EXPECT_EQ(k7q::readBe64(&file[where.offset + 72]), f + 1); // frame numbers from 1
    }
    EXPECT_EQ(mosaicOf(r, 0, 2), fixtureMosaic(spec, 0, 2));
}

TEST(ClipReader, MultiSegmentClipsOpenFromAnySegment)
{
    TempDir dir;
    k7q::ClipSpec spec = tinySpec();
    spec.width = 512;
    spec.height = 256;
    spec.codec = k7q::Codec::Plain; // 256 KiB a frame: three frames a segment at 1 MiB
    spec.rotationSize = 1024 * 1024;
    spec.audio = true;
    const std::string first = makeK7QClip(dir.path(), spec, 10);
    const fs::path folder = fs::path(first).parent_path();

    // A segment rotates before the frame that finds it above the limit: 4, 4 and 2 frames.
    ClipReader r;
    // Opened from the middle on purpose: the reader has to find the segment before it as well as
    // the one after, and list them from the first.
    ASSERT_EQ(r.open((folder / spec.segmentName(2)).string()), LoadStatus::Ok);
    ASSERT_EQ(r.segmentCount(), 3u);
    EXPECT_EQ(r.segmentPaths()[0], first);
    EXPECT_EQ(r.frameCount(), 10u);
    EXPECT_EQ(r.audioBlockCount(), 10u);
    // At 24 frames a second each frame carries 48000 / 24 = 2000 sample frames of sound, and ten
    // frames make 20000 over the three files.
    EXPECT_EQ(r.audioSampleFrames(), 20000u);
    // A segment that another one follows ends with footer kind F and the last with C; a clip held
    // in one file has B instead.
    const char kinds[] = {'F', 'F', 'C'};
    const size_t frames[] = {4, 4, 2};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(r.segment(i).footerKind, kinds[i]) << i;
        EXPECT_EQ(r.segment(i).image[0].size(), frames[i]) << i;
        // The size limit is tested before a frame is written, so a file can pass it by about one
        // frame: 256 KiB of picture plus its sound and the closing blocks.
        EXPECT_LE(fs::file_size(r.segmentPaths()[i]), spec.rotationSize + 300 * 1024);
    }
    for (uint64_t f = 0; f < 10; ++f) {
        EXPECT_EQ(mosaicOf(r, 0, f), fixtureMosaic(spec, 0, f)) << f;
    }
    std::vector<uint8_t> block;
    ASSERT_EQ(r.readImageBlock(0, 9, block), DecodeStatus::Ok);
    EXPECT_EQ(k7q::readBe64(block.data() + 72), 10u); // numbering runs on across segments

    // A file with the same name pattern but another clip UUID is not part of the clip.
    auto other = readFile(first);
    // Changes a byte of the clip UUID in a copy of the first segment. The copy is then named as
    // segment 4, right after the real last one, where only the UUID can tell it apart.
    other[20] ^= 0xFF;
    writeFile((folder / spec.segmentName(4)).string(), other);
    ASSERT_EQ(r.open(first), LoadStatus::Ok);
    EXPECT_EQ(r.segmentCount(), 3u);

    // A gap ends the clip.
    fs::remove(folder / spec.segmentName(2));
    // Segment 3 is still on disk, but with segment 2 gone it is no longer reached, which leaves
    // the 4 frames of the first file.
    ASSERT_EQ(r.open(first), LoadStatus::Ok);
    EXPECT_EQ(r.segmentCount(), 1u);
    EXPECT_EQ(r.frameCount(), 4u);
}

TEST(ClipReader, SegmentsWithoutFooterAreSalvaged)
{
    TempDir dir;
    k7q::ClipSpec spec = tinySpec();
    spec.audio = true;
    spec.rts = "a=1";
    pellix::test::K7QFixtureOptions options;
    options.frames = 4;
    options.markers = {1};
    const std::string path = makeK7QClip(dir.path(), spec, options);
    const auto full = readFile(path);
    ClipReader r;
    ASSERT_EQ(r.open(path), LoadStatus::Ok);
    k7q::BlockLocation last;
    ASSERT_TRUE(r.segmentFrameLocation(0, 0, 3, last));
    uint64_t audioOffset = 0, audioBytes = 0;
    ASSERT_TRUE(r.segmentAudioDataLocation(0, 3, audioOffset, audioBytes));
    // The last frame's sound is the final block before the index, so its end, rounded up to 4096,
    // is where the index and footer begin.
    const uint64_t endOfBlocks = k7q::pad4k(audioOffset + audioBytes);

    struct Cut
    {
        uint64_t size;
        uint64_t frames;
    };
    // No index and footer; then cut inside the last frame's block: that frame is lost, nothing else.
    const Cut cuts[] = {{endOfBlocks, 4}, {last.offset + 100, 3}, {full.size() - 1, 4}};
    // The third cut takes a single byte off the end. That is enough to make the footer unusable,
    // yet all four frames are still found by walking the blocks.
    for (const Cut& c : cuts) {
        writeFile(path, std::vector<uint8_t>(full.begin(), full.begin() + long(c.size)));
        ASSERT_EQ(r.open(path), LoadStatus::Ok) << c.size;
        EXPECT_TRUE(r.segment(0).salvaged);
        EXPECT_EQ(r.segment(0).rtsShift, 4096u);
        ASSERT_EQ(r.frameCount(), c.frames) << c.size;
        for (uint64_t f = 0; f < c.frames; ++f) {
            EXPECT_EQ(mosaicOf(r, 0, f), fixtureMosaic(spec, 0, f));
        }
        EXPECT_TRUE(r.markers().empty()); // markers live in the index only
    }
}

TEST(ClipReader, DamagedAndForeignFilesGetAClearStatus)
{
    TempDir dir;
    const std::string path = makeK7QClip(dir.path(), tinySpec(), 2);
    const auto good = readFile(path);
    ClipReader r;

    EXPECT_EQ(r.open(dir.file("missing_001.K7Q")), LoadStatus::PathNotFound);
    // A folder exists but cannot be opened as a clip, so its status differs from that of a path
    // that is not there.
    EXPECT_EQ(r.open(dir.path()), LoadStatus::OpenFailed);
    const std::string other = dir.file("other.K7Q");
    writeFile(other, {});
    EXPECT_EQ(r.open(other), LoadStatus::NotRawFile);
    writeFile(other, std::vector<uint8_t>(9000, 0x5A));
    EXPECT_EQ(r.open(other), LoadStatus::NotRawFile);
    writeFile(other, std::vector<uint8_t>(good.begin(), good.begin() + 4000));
    EXPECT_EQ(r.open(other), LoadStatus::NotRawFile);
    // At 4000 bytes the header is cut short and the file is not recognised; at 4096 the header is
    // whole, but no frame follows it.
    writeFile(other, std::vector<uint8_t>(good.begin(), good.begin() + 4096));
    EXPECT_EQ(r.open(other), LoadStatus::ClipEmpty);
    EXPECT_FALSE(r.isOpen());
    // A reader that is not open answers empty values and status 9.
    EXPECT_EQ(r.frameCount(), 0u);
    EXPECT_EQ(r.segmentCount(), 0u);
    EXPECT_TRUE(r.segmentPaths().empty());
    EXPECT_EQ(r.imageTrack(0).width, 0u);
    std::vector<uint8_t> none;
    EXPECT_EQ(r.readImageBlock(0, 0, none), DecodeStatus::ClipNotOpen);

    // A flipped payload byte fails the CRC.
    ASSERT_EQ(r.open(path), LoadStatus::Ok);
    k7q::BlockLocation where;
    ASSERT_TRUE(r.segmentFrameLocation(0, 0, 1, where));
    auto bad = good;
    bad[where.offset + 1024 + 40] ^= 0x10;
    writeFile(other, bad);
    // Opening does not check the payloads, so the damage shows only when frame 1 is read, and
    // frame 0 stays readable.
    ASSERT_EQ(r.open(other), LoadStatus::Ok);
    DecodeStatus s;
    mosaicOf(r, 0, 1, &s);
    EXPECT_EQ(s, DecodeStatus::Corrupt);
    EXPECT_EQ(mosaicOf(r, 0, 0, &s), fixtureMosaic(tinySpec(), 0, 0));
    EXPECT_EQ(s, DecodeStatus::Ok);

    // An index entry pointing past the file falls back to the salvage walk.

    auto badIndex = good;
    ASSERT_TRUE(r.open(path) == LoadStatus::Ok);
    // The footer fills the last 4096 bytes. Its big-endian word at offset 84 gives the start of
    // the index in units of 4096 bytes, hence the shift by 12: a value of 5 would mean byte 20480.
    const uint64_t footerAt = good.size() - 4096;
    const uint32_t indexAt = k7q::readBe32(&good[footerAt + 84]) << 12;
    k7q::writeBe32(&badIndex[indexAt + 68], 0x00FFFFFF);
    writeFile(other, badIndex);
    ASSERT_EQ(r.open(other), LoadStatus::Ok);
    EXPECT_TRUE(r.segment(0).salvaged);
    // Only the index was damaged, so walking the intact blocks still finds both frames.
    EXPECT_EQ(r.frameCount(), 2u);
}

TEST(ClipReader, DecodesAnImageBlockHeldInMemory)
{
    TempDir dir;
    const std::string path = makeK7QClip(dir.path(), tinySpec(), 2);
    ClipReader r;
    ASSERT_EQ(r.open(path), LoadStatus::Ok);
    std::vector<uint8_t> block;
    ASSERT_EQ(r.readImageBlock(0, 1, block), DecodeStatus::Ok);
    k7q::DecodedBlockInfo info;
    std::vector<uint16_t> out(64 * 32);
    // Needs no reader: the geometry and the frame number come out of the block's own bytes. Frame
    // index 1 carries number 2.
    ASSERT_EQ(k7q::decodeImageBlock(block.data(), block.size(), out.data(), out.size(), &info),
              DecodeStatus::Ok);
    EXPECT_EQ(info.geometry.width, 64u);
    EXPECT_EQ(info.header.frameNumber, 2u);
    EXPECT_EQ(out, fixtureMosaic(tinySpec(), 0, 1));
    // From an empty block to one that lacks only its last byte, a length shorter than the block
    // gives Corrupt.
    for (size_t cut : {size_t(0), size_t(50), size_t(200), block.size() - 1}) {
        EXPECT_EQ(k7q::decodeImageBlock(block.data(), cut, out.data(), out.size()), DecodeStatus::Corrupt)
            << cut;
    }
}

TEST(ClipReader, TwoImageTracks)
{
    TempDir dir;
    k7q::ClipSpec spec = tinySpec();
    spec.imageTracks = 2;
    const std::string path = makeK7QClip(dir.path(), spec, 3);
    ClipReader r;
    ASSERT_EQ(r.open(path), LoadStatus::Ok);
    EXPECT_EQ(r.imageTrackCount(), 2u);
    // Frames are counted per track: two tracks of three frames give 3, not 6.
    EXPECT_EQ(r.frameCount(), 3u);
    EXPECT_EQ(r.imageTrack(1).flags & 1, 1);
    EXPECT_EQ(mosaicOf(r, 1, 2), fixtureMosaic(spec, 1, 2));
    EXPECT_EQ(mosaicOf(r, 0, 2), fixtureMosaic(spec, 0, 2));
}

// A block of several megabytes read in pieces on workers, which here take the pieces last first, gives
// the same bytes as one read.
TEST(ClipReader, ABlockReadInPiecesEqualsOneRead)
{
    TempDir dir;
    k7q::ClipSpec spec = tinySpec();
    spec.width = 1536;
    spec.height = 1152;
    spec.codec = k7q::Codec::Plain; // two bytes a sample: a 3.5 MB block
    const std::string path = makeK7QClip(dir.path(), spec, 1);
    ClipReader r;
    ASSERT_EQ(r.open(path), LoadStatus::Ok);
    std::vector<uint8_t> whole;
    ASSERT_EQ(r.readImageBlock(0, 0, whole), DecodeStatus::Ok);
    // The picture alone is 1536 x 1152 x 2 = 3538944 bytes. Should the fixture ever shrink, this
    // stops the test before it compares reads too small to be split.
    ASSERT_GT(whole.size(), size_t(3) << 20);
    size_t calls = 0;
    // Runs the pieces one by one on the calling thread, from count - 1 down to 0. A read that
    // relied on the pieces arriving in rising order, say by appending them, would give different
    // bytes. The count is kept to show that a split took place.
    const k7q::ParallelFor lastFirst = [&](size_t count, const std::function<void(size_t)>& body) {
        calls = count;
        for (size_t i = count; i-- > 0;)
            body(i);
    };
    std::vector<uint8_t> pieces(5, 0xEE); // a reused buffer with stale bytes
    ASSERT_EQ(r.readImageBlock(0, 0, pieces, &lastFirst), DecodeStatus::Ok);
    // Without this the comparison would also pass if the block had been read in one go.
    EXPECT_GE(calls, 4u);
    EXPECT_EQ(pieces, whole);
    k7q::DecodedBlockInfo info;
    std::vector<uint8_t> again;
    ASSERT_EQ(r.readFrameBlock(0, 0, again, info, &lastFirst), DecodeStatus::Ok);
    EXPECT_EQ(again, whole);
}

// Descriptors of this process open on the file at `path`.
int openDescriptorsOn(const std::string& path)
{
    // The links in /proc/self/fd name the resolved file, so the path is resolved as well before
    // comparing. The file must exist, as canonical throws otherwise.
    const fs::path wanted = fs::canonical(path);
    int count = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd", error)) {
        std::error_code unread;
        const fs::path target = fs::read_symlink(entry.path(), unread);
        // A descriptor may close between listing and reading its link; such an entry is skipped
        // rather than counted.
        count += !unread && target == wanted;
    }
    return count;
}

// Shutting a clip's files while other threads read frames: the reads under way end before it returns, none
// starts after, no descriptor is left open, and what the reader holds in memory still answers.
TEST(ClipReader, ShutFilesEndsTheReadsUnderWayAndRefusesLaterOnes)
{
    TempDir dir;
    const std::string path = makeK7QClip(dir.path(), tinySpec(), 48);
    ClipReader r;
    ASSERT_EQ(r.open(path), LoadStatus::Ok);
    // Shows that the count sees the reader's descriptor, so the zeros expected further down carry
    // meaning.
    EXPECT_GT(openDescriptorsOn(path), 0);

    std::atomic<bool> shut{false}, stop{false};
    // Reads are sorted by when they began: before counts those begun while the flag was down,
    // afterOk and after those begun once it was up, split by success or refusal.
    std::atomic<int> before{0}, afterOk{0}, after{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&, t] {
            for (uint64_t f = uint64_t(t); !stop; f = (f + 1) % 48) {
                // Sampled before the read starts. A read that straddles the shut may rightly
                // succeed, and counts as before; sampled afterwards, it could land in afterOk and
                // fail the test.
                const bool wasShut = shut;
                DecodeStatus status = DecodeStatus::Ok;
                mosaicOf(r, 0, f, &status);
                if (!wasShut)
                    ++before;
                else
                    (status == DecodeStatus::Ok ? afterOk : after)++;
            }
        });
    }
    // Waits until 40 reads have finished, so that all the setup is over and the readers are busy
    // when the shut comes.
    while (before < 40)
        std::this_thread::yield();
    ASSERT_TRUE(r.shutFiles(std::chrono::milliseconds(2000)));
    // Raised only once shutFiles has returned, so a reader that sees it set starts its read after
    // the files were shut.
    shut = true;
    EXPECT_EQ(openDescriptorsOn(path), 0) << "a read under way kept its descriptor past the shut";
    while (after + afterOk < 200)
        std::this_thread::yield();
    stop = true;
    for (auto& t : readers)
        t.join();
    EXPECT_EQ(afterOk.load(), 0) << "a frame was read from the file after its files were shut";
    EXPECT_EQ(openDescriptorsOn(path), 0) << "a read after the shut opened the file again";
    EXPECT_EQ(r.frameCount(), 48u);
    EXPECT_GT(r.width(), 0u);
    EXPECT_TRUE(r.shutFiles(std::chrono::milliseconds(0))) << "a second shut has nothing to wait for";
}

// A read whose open never returns (a dead volume) holds the shut no longer than its limit, and ends once the
// open does, without reading.
TEST(ClipReader, ShutFilesWaitsForAStuckReadOnlyUpToItsLimit)
{
    TempDir dir;
    const std::string path = makeK7QClip(dir.path(), tinySpec(), 4);
    ClipReader r;
    ASSERT_EQ(r.open(path), LoadStatus::Ok);
    // Drops the descriptor held since open, so that the next read has to open the path again and
    // meets the pipe instead of the original file. Unlike shutFiles, this leaves later reads
    // allowed.
    r.closeFiles();
    // The segment is now a pipe: opening it for reading blocks until a writer comes.
    fs::rename(path, path + ".kept");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    std::atomic<bool> readEnded{false};
    DecodeStatus status = DecodeStatus::Ok;
    std::thread reader([&] {
        mosaicOf(r, 0, 1, &status);
        readEnded = true;
    });
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The shut must not begin until the reader is blocked in its open, or there would be nothing
    // to wait for. The loop also ends if the read returns early or 60 seconds pass, and the two
    // asserts below tell those cases apart.
    while (!pellix::test::aThreadWaitsToOpenAPipe() && !readEnded &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_FALSE(readEnded) << "the read should be stuck in its open";
    ASSERT_TRUE(pellix::test::aThreadWaitsToOpenAPipe()) << "the read did not reach its open";

    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(r.shutFiles(std::chrono::milliseconds(100)));
    const auto waited = std::chrono::steady_clock::now() - start;
    // The lower bound shows that the shut used its whole limit; the upper one is wide, so a slow
    // machine does not fail the test.
    EXPECT_GE(waited, std::chrono::milliseconds(100));
    EXPECT_LT(waited, std::chrono::seconds(30)) << "the shut waited on the stuck open itself";

    // Opening the write end releases the blocked reader. With O_NONBLOCK this open fails at once
    // if nobody has the pipe open for reading, where a plain open would hang the test.
    const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    // The status is not atomic, so it may be looked at only after the join.
    reader.join();
    ::close(writer);
    EXPECT_NE(status, DecodeStatus::Ok);
    // The writer's own descriptor is closed by now, so a count above zero would mean that the late
    // open left the reader's behind.
    EXPECT_EQ(openDescriptorsOn(path), 0);
}

} // namespace
