// Damaged and incomplete clips: a missing segment, impossible header geometry, salvaged segments. The
// reader keeps what is true, refuses what it cannot decode and says what it found.
#include "k7q/ClipReader.h"

#include "ClipFileBytes.h"
#include "k7q/ByteOrder.h"
#include "k7q/ImageBlockDecoder.h"
#include "k7q/Timecode.h"
#include "k7q/schema.h"
#include "support/K7QFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>

namespace {

namespace fs = std::filesystem;
using k7q::ClipReader;
using k7q::DecodeStatus;
using k7q::LoadStatus;
using k7qtest::readFile;
using k7qtest::writeFile;
using pellix::test::makeK7QClip;
using pellix::test::TempDir;
using pellix::test::tinySpec;

bool notesMention(const ClipReader& r, const std::string& text)
{
    for (const std::string& n : r.openNotes()) {
        if (n.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

std::string allNotes(const ClipReader& r)
{
    std::string all;
    for (const std::string& n : r.openNotes()) {
        all += n + "\n";
    }
    return all;
}

std::vector<uint8_t> audioBlock(const ClipReader& r, uint64_t block)
{
    std::vector<uint8_t> pcm(r.maxAudioBlockDataBytes());
    uint64_t size = pcm.size();
    EXPECT_EQ(r.readAudioBlock(block, pcm.data(), size), DecodeStatus::Ok) << block;
    pcm.resize(size);
    return pcm;
}

// 14 frames in four segments of 4, 4, 4 and 2 frames, with audio, markers and time codes that do not
// start at midnight.
struct FourSegmentClip
{
    k7q::ClipSpec spec = tinySpec();
    pellix::test::K7QFixtureOptions options;
    std::string folder;
    static constexpr uint64_t kFrames[4] = {4, 4, 4, 2};

    explicit FourSegmentClip(const TempDir& dir)
    {
        spec.width = 512;
        spec.height = 256;
        spec.codec = k7q::Codec::Plain; // 256 KiB a frame: four frames a segment at 1 MiB
        spec.rotationSize = 1024 * 1024;
        spec.audio = true;
        spec.absTimecodeStart = 10 * 3600 * 24;
        spec.edgeTimecodeStart = 1 * 3600 * 24 + 17;
        options.frames = 14;
        options.markers = {1, 6, 9, 13};
        folder = fs::path(makeK7QClip(dir.file("full"), spec, options)).parent_path().string();
    }
    std::string segment(const std::string& in, unsigned n) const { return in + "/" + spec.segmentName(n); }
    uint64_t firstFrameOf(unsigned n) const
    {
        uint64_t f = 0;
        for (unsigned i = 1; i < n; ++i) {
            f += kFrames[i - 1];
        }
        return f;
    }
};

TEST(ClipIntegrity, AClipWithAMissingSegmentKeepsTheTrueTimeCodesMarkersAndAudioOfItsFrames)
{
    TempDir dir;
    const FourSegmentClip clip(dir);
    ClipReader full;
    ASSERT_EQ(full.open(clip.segment(clip.folder, 1)), LoadStatus::Ok);
    ASSERT_EQ(full.segmentCount(), 4u);
    ASSERT_EQ(full.frameCount(), 14u);
    EXPECT_TRUE(full.openNotes().empty()) << allNotes(full);
    EXPECT_FALSE(full.damaged());

    for (unsigned removed = 1; removed <= 4; ++removed) {
        const std::string damaged = dir.file("without" + std::to_string(removed));
        fs::copy(clip.folder, damaged);
        fs::remove(clip.segment(damaged, removed));
        for (unsigned opened = 1; opened <= 4; ++opened) {
            if (opened == removed) {
                continue;
            }
            SCOPED_TRACE("segment " + std::to_string(removed) + " removed, opened from " +
                         std::to_string(opened));
            // The run around the opened segment: before or after the gap.
            const unsigned firstKept = opened < removed ? 1 : removed + 1;
            const unsigned lastKept = opened < removed ? removed - 1 : 4;
            const uint64_t offset = clip.firstFrameOf(firstKept);
            const uint64_t frames = clip.firstFrameOf(lastKept + 1) - offset;
            ClipReader r;
            ASSERT_EQ(r.open(clip.segment(damaged, opened)), LoadStatus::Ok);
            ASSERT_EQ(r.frameCount(), frames);
            EXPECT_TRUE(r.damaged());
            EXPECT_EQ(r.firstRecordedFrame(), offset + 1);
            const std::string missing =
                "segment " + std::string(removed < 10 ? "00" : "0") + std::to_string(removed) + " missing";
            EXPECT_TRUE(notesMention(r, missing)) << allNotes(r);

            for (uint64_t f = 0; f < frames; ++f) {
                EXPECT_EQ(r.absoluteTimecode(f), full.absoluteTimecode(offset + f)) << f;
                EXPECT_EQ(r.edgeTimecode(f), full.edgeTimecode(offset + f)) << f;
                // Never a time code the frame does not carry itself.
                k7q::MetadataSet items;
                ASSERT_EQ(r.frameMetadata(0, f, items), DecodeStatus::Ok);
                EXPECT_EQ(r.absoluteTimecode(f),
                          k7q::timecodeText(items.find(k7q::tag::AbsTimecode)->asUInt(), r.timecodeRate()));
                EXPECT_EQ(r.edgeTimecode(f),
                          k7q::timecodeText(items.find(k7q::tag::EdgeTimecode)->asUInt(), r.timecodeRate()));
                EXPECT_EQ(audioBlock(r, f), audioBlock(full, offset + f)) << f;
            }
            std::vector<uint64_t> expectedMarkers, markers;
            for (uint64_t m : clip.options.markers) {
                if (m >= offset && m < offset + frames) {
                    expectedMarkers.push_back(m - offset);
                }
            }
            for (const auto& m : r.markers()) {
                markers.push_back(m.frame);
            }
            EXPECT_EQ(markers, expectedMarkers);
            // The clip items a caller builds its own time codes from agree.
            EXPECT_EQ(r.clipMetadata().find(k7q::tag::AbsTimecodeStart)->asUInt(),
                      uint32_t(clip.spec.absTimecodeStart + int64_t(offset)));
            EXPECT_EQ(r.clipMetadata().find(k7q::tag::EdgeTimecodeStart)->asUInt(),
                      uint32_t(clip.spec.edgeTimecodeStart + int64_t(offset)));
        }
    }
}

TEST(ClipIntegrity, SegmentsWhoseFrameNumbersDoNotFollowAreLeftOut)
{
    TempDir dir;
    const FourSegmentClip clip(dir);
    // Segment 2 cut inside its last frame: segment 3 no longer follows it.
    const std::string second = clip.segment(clip.folder, 2);
    ClipReader r;
    ASSERT_EQ(r.open(second), LoadStatus::Ok);
    k7q::BlockLocation last;
    ASSERT_TRUE(r.segmentFrameLocation(1, 0, 3, last));
    auto bytes = readFile(second);
    bytes.resize(last.offset + 100);
    writeFile(second, bytes);

    ASSERT_EQ(r.open(clip.segment(clip.folder, 1)), LoadStatus::Ok);
    EXPECT_EQ(r.segmentCount(), 2u);
    EXPECT_EQ(r.frameCount(), 7u);
    EXPECT_TRUE(notesMention(r, "salvaged")) << allNotes(r);
    EXPECT_TRUE(r.damaged());
    EXPECT_TRUE(notesMention(r, "frames are missing between")) << allNotes(r);

    // Opened from the segment after the gap, the clip starts there with its own time codes.
    ASSERT_EQ(r.open(clip.segment(clip.folder, 3)), LoadStatus::Ok);
    EXPECT_EQ(r.segmentCount(), 2u);
    EXPECT_EQ(r.frameCount(), 6u);
    EXPECT_EQ(r.firstRecordedFrame(), 9u);
    EXPECT_EQ(r.absoluteTimecode(0), "10:00:00:08");
}

TEST(ClipIntegrity, ImpossibleHeaderGeometryIsRefusedAtLoad)
{
    TempDir dir;
    const std::string path = makeK7QClip(dir.path(), tinySpec(), 2);
    const auto good = readFile(path);
    struct Case
    {
        const char* name;
        uint32_t width, height;
        uint8_t bits, cfa;
    };
    const Case cases[] = {
        {"odd width", 641, 360, 16, 0},  {"odd height", 640, 361, 16, 0},
        {"too wide", 40000, 360, 16, 0}, {"huge", 4294967294u, 4294967294u, 16, 0},
        {"no height", 640, 0, 16, 0},    {"8 bits", 64, 32, 8, 0},
        {"unknown CFA", 64, 32, 16, 9},
    };
    const std::string bad = dir.file("bad.K7Q");
    for (const Case& c : cases) {
        auto bytes = good;
        k7q::writeBe32(&bytes[68], c.width);
        k7q::writeBe32(&bytes[72], c.height);
        bytes[84] = c.bits;
        bytes[85] = c.cfa;
        writeFile(bad, bytes);
        ClipReader r;
        EXPECT_EQ(r.open(bad), LoadStatus::NotRawFile) << c.name;
        EXPECT_FALSE(r.isOpen()) << c.name;
        EXPECT_TRUE(notesMention(r, "impossible geometry")) << c.name << "\n" << allNotes(r);
    }
}

TEST(ClipIntegrity, ABlockTooShortForItsGeometryIsRefusedBeforeItIsDecoded)
{
    TempDir dir;
    k7q::ClipSpec spec = tinySpec();
    const std::string path = makeK7QClip(dir.path(), spec, 1);
    ClipReader r;
    ASSERT_EQ(r.open(path), LoadStatus::Ok);
    std::vector<uint8_t> block;
    ASSERT_EQ(r.readImageBlock(0, 0, block), DecodeStatus::Ok);
    k7q::DecodedBlockInfo info;
    ASSERT_EQ(k7q::inspectImageBlock(block.data(), block.size(), info), DecodeStatus::Ok);

    // The same payload claiming the largest valid geometry: far too few bits for its samples.
    k7q::MetadataSet items = info.header.items;
    items.setUInt(k7q::tag::ImageWidth, 32768);
    items.setUInt(k7q::tag::ImageHeight, 32768);
    std::vector<uint8_t> encoded = items.serialize();
    ASSERT_LE(k7q::kImageItemsOffset + encoded.size(), info.header.payloadOffset);
    std::copy(encoded.begin(), encoded.end(), block.begin() + k7q::kImageItemsOffset);
    EXPECT_EQ(k7q::inspectImageBlock(block.data(), block.size(), info), DecodeStatus::Corrupt);
}

TEST(ClipIntegrity, SalvagedSegmentsSayHowManyFramesWereFoundAndWhatWasLost)
{
    TempDir dir;
    k7q::ClipSpec spec = tinySpec();
    spec.audio = true;
    const std::string path = makeK7QClip(dir.path(), spec, 4);
    const auto full = readFile(path);
    ClipReader r;
    ASSERT_EQ(r.open(path), LoadStatus::Ok);
    EXPECT_TRUE(r.openNotes().empty()) << allNotes(r);
    k7q::BlockLocation last;
    ASSERT_TRUE(r.segmentFrameLocation(0, 0, 3, last));
    uint64_t audioOffset = 0, audioBytes = 0;
    ASSERT_TRUE(r.segmentAudioDataLocation(0, 3, audioOffset, audioBytes));
    const uint64_t endOfBlocks = k7q::pad4k(audioOffset + audioBytes);

    struct Cut
    {
        uint64_t size;
        const char* found;
        const char* lost;
    };
    const Cut cuts[] = {
        {endOfBlocks, "4 frames, 4 audio blocks", "index and footer are missing"},
        {last.offset + 100, "3 frames, 3 audio blocks", "cut inside the block"},
        {full.size() - 1, "4 frames, 4 audio blocks", "is damaged, no frame is lost"},
    };
    for (const Cut& c : cuts) {
        writeFile(path, std::vector<uint8_t>(full.begin(), full.begin() + long(c.size)));
        ASSERT_EQ(r.open(path), LoadStatus::Ok) << c.size;
        ASSERT_EQ(r.openNotes().size(), 1u) << allNotes(r);
        EXPECT_TRUE(notesMention(r, c.found)) << allNotes(r);
        EXPECT_TRUE(notesMention(r, c.lost)) << allNotes(r);
    }
}

// A salvage that read every block (a byte of the footer or of an index flipped, zeros after the clip)
// loses no frame, so the clip is not damaged, though the notes say what was found; a file cut inside a
// block or unreadable bytes among the blocks are.
TEST(ClipIntegrity, OnlyALossMarksTheClipDamaged)
{
    TempDir dir;
    k7q::ClipSpec spec = tinySpec();
    spec.audio = true;
    const std::string path = makeK7QClip(dir.path(), spec, 4);
    const auto full = readFile(path);
    ClipReader r;
    ASSERT_EQ(r.open(path), LoadStatus::Ok);
    k7q::BlockLocation last;
    ASSERT_TRUE(r.segmentFrameLocation(0, 0, 3, last));
    uint64_t audioOffset = 0, audioBytes = 0;
    ASSERT_TRUE(r.segmentAudioDataLocation(0, 3, audioOffset, audioBytes));
    const uint64_t endOfBlocks = k7q::pad4k(audioOffset + audioBytes);
    // The audio index: the block tagged "ZIA" after the last data block.
    const std::string bytes(full.begin(), full.end());
    const size_t audioIndex = bytes.find("ZIA", endOfBlocks);
    ASSERT_NE(audioIndex, std::string::npos);
    ASSERT_LT(audioIndex, full.size() - 4096);
    const size_t footer = bytes.rfind("ZRO");
    ASSERT_NE(footer, std::string::npos);
    ASSERT_GE(footer, full.size() - 4096);

    struct Case
    {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        bool lost;
        uint64_t frames;
        const char* note;
    };
    const Case cases[] = {
        {"a byte of the footer", [&](std::vector<uint8_t>& b) { b[footer + 1] ^= 0xff; }, false, 4,
         "no frame is lost"},
        {"a byte of the audio index", [&](std::vector<uint8_t>& b) { b[audioIndex + 1] ^= 0xff; }, false, 4, ""},
        {"a cut inside the last frame", [&](std::vector<uint8_t>& b) { b.resize(last.offset + 100); }, true, 3,
         "cut inside the block"},
        {"a damaged footer and unreadable bytes over the last frame",
         [&](std::vector<uint8_t>& b) {
             b[footer + 1] ^= 0xff;
             std::fill(b.begin() + long(last.offset), b.begin() + long(last.offset) + 64, 0xa5);
         },
         true, 3, "unreadable bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> damaged = full;
        c.damage(damaged);
        writeFile(path, damaged);
        ASSERT_EQ(r.open(path), LoadStatus::Ok);
        EXPECT_EQ(r.frameCount(), c.frames);
        EXPECT_EQ(r.damaged(), c.lost) << allNotes(r);
        EXPECT_TRUE(notesMention(r, c.note)) << allNotes(r);
    }
    // 200 GB of zeros after the clip, as a copy that stopped short of its end leaves it (sparse here).
    writeFile(path, full);
    std::error_code error;
    fs::resize_file(path, full.size() + 200ull * 1024 * 1024 * 1024, error);
    if (error) {
        GTEST_SKIP() << "no room for a sparse 200 GB file here: " << error.message();
    }
    ASSERT_EQ(r.open(path), LoadStatus::Ok);
    EXPECT_EQ(r.frameCount(), 4u);
    EXPECT_FALSE(r.damaged()) << allNotes(r);
    EXPECT_TRUE(notesMention(r, "no frame is lost")) << allNotes(r);
    fs::remove(path);
}

// A segment missing in the middle: the notes name it and count the frames the segments after it hold,
// which the opened clip leaves out.
// A frame damaged inside a whole file (its block's length word gone, a flipped byte of its picture, its
// index entry pointing at another frame's block) opens with the clip; reading it fails, never with another
// frame's picture, and from then on the clip is damaged and its notes name that frame, once.
TEST(ClipIntegrity, AFrameFoundDamagedWhenReadMarksTheClipDamaged)
{
    TempDir dir;
    const k7q::ClipSpec spec = tinySpec();
    enum Damage
    {
        ZeroLength,
        FlippedByte,
        IndexPointsAtFrame0
    };
    struct Case
    {
        const char* name;
        Damage damage;
        const char* note;
    };
    const Case cases[] = {
        {"the length word zeroed", ZeroLength, "its image block says it is 0 bytes long, its index "},
        {"a byte of the picture flipped", FlippedByte, "its picture data is damaged"},
        {"the index entry of frame 0", IndexPointsAtFrame0,
         "its index points at the image block of recorded frame 1, not of 3; the frame cannot be decoded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pellix::test::K7QFixtureOptions options;
        options.frames = 4;
        if (c.damage == ZeroLength) {
            options.zeroLength = {2};
        }
        if (c.damage == IndexPointsAtFrame0) {
            options.indexPointsAt = {{2, 0}};
        }
        const std::string path = makeK7QClip(dir.path() + "/" + std::to_string(int(c.damage)), spec, options);
        if (c.damage == FlippedByte) {
            ClipReader whole;
            ASSERT_EQ(whole.open(path), LoadStatus::Ok);
            k7q::BlockLocation at;
            ASSERT_TRUE(whole.segmentFrameLocation(0, 0, 2, at));
            auto bytes = readFile(path);
            bytes[at.offset + at.length - 8] ^= 0x5a;
            writeFile(path, bytes);
        }
        ClipReader r;
        ASSERT_EQ(r.open(path), LoadStatus::Ok);
        EXPECT_EQ(r.frameCount(), 4u);
        EXPECT_FALSE(r.damaged()) << allNotes(r);
        EXPECT_TRUE(r.openNotes().empty()) << allNotes(r);
        std::vector<uint16_t> mosaic(size_t(spec.width) * spec.height);
        for (uint64_t frame : {0, 1, 3}) {
            EXPECT_EQ(r.readMosaic(0, frame, mosaic.data(), mosaic.size()), DecodeStatus::Ok) << frame;
        }
        EXPECT_FALSE(r.damaged());
        for (int twice = 0; twice < 2; ++twice) {
            EXPECT_EQ(r.readMosaic(0, 2, mosaic.data(), mosaic.size()), DecodeStatus::Corrupt);
        }
        EXPECT_TRUE(r.damaged());
        ASSERT_EQ(r.openNotes().size(), 1u) << allNotes(r);
        EXPECT_TRUE(notesMention(r, "the frame at 10:00:00:02 in " + spec.segmentName(1) + " at byte "))
            << allNotes(r);
        EXPECT_TRUE(notesMention(r, c.note)) << allNotes(r);
        // A new open starts from what the files say.
        ASSERT_EQ(r.open(path), LoadStatus::Ok);
        EXPECT_FALSE(r.damaged());
    }
    // A card full of bad frames: the first ten are named, the rest summed up in one line.
    pellix::test::K7QFixtureOptions options;
    options.frames = 14;
    for (uint64_t f = 0; f < 14; ++f) {
        options.zeroLength.insert(f);
    }
    ClipReader r;
    ASSERT_EQ(r.open(makeK7QClip(dir.path() + "/all", spec, options)), LoadStatus::Ok);
    std::vector<uint16_t> mosaic(size_t(spec.width) * spec.height);
    for (uint64_t f = 0; f < 14; ++f) {
        EXPECT_EQ(r.readMosaic(0, f, mosaic.data(), mosaic.size()), DecodeStatus::Corrupt) << f;
    }
    const std::vector<std::string> notes = r.openNotes();
    ASSERT_EQ(notes.size(), 11u) << allNotes(r);
    EXPECT_EQ(notes.back(), "more frames cannot be decoded either");
}

TEST(ClipIntegrity, AMissingSegmentNamesTheFramesLeftOut)
{
    TempDir dir;
    const FourSegmentClip clip(dir);
    fs::remove(clip.segment(clip.folder, 2));
    ClipReader r;
    ASSERT_EQ(r.open(clip.segment(clip.folder, 1)), LoadStatus::Ok);
    EXPECT_EQ(r.frameCount(), 4u);
    EXPECT_TRUE(r.damaged());
    EXPECT_TRUE(notesMention(r, "segment 002 missing: the clip ends with 001, without segments 003 to 004, "
                                "which hold 6 frames"))
        << allNotes(r);
    ASSERT_EQ(r.open(clip.segment(clip.folder, 4)), LoadStatus::Ok);
    EXPECT_EQ(r.frameCount(), 6u);
    EXPECT_TRUE(notesMention(r, "segment 002 missing: the clip opens from 003, without segment 001, which "
                                "hold 4 frames"))
        << allNotes(r);
}

// A file of the clip's name and number that another clip wrote (a card's folders merged by hand) is not
// taken for the clip's segment, nor reported missing: the notes say whose it is not.
TEST(ClipIntegrity, ASegmentOfAnotherClipIsNamedAsAnotherClipsNotAsMissing)
{
    TempDir dir;
    const FourSegmentClip clip(dir);
    // Another clip's id in the file's header (bytes 16 to 31), which is what tells whose a file is.
    auto bytes = readFile(clip.segment(clip.folder, 2));
    bytes[16] ^= 0xff;
    writeFile(clip.segment(clip.folder, 2), bytes);
    ClipReader r;
    ASSERT_EQ(r.open(clip.segment(clip.folder, 1)), LoadStatus::Ok);
    EXPECT_EQ(r.frameCount(), 4u);
    EXPECT_TRUE(r.damaged());
    EXPECT_TRUE(notesMention(r, "segment 002 belongs to another clip (" + clip.spec.segmentName(2) +
                                    " holds another clip's id): the clip ends with 001, without segments 003 "
                                    "to 004, which hold 6 frames"))
        << allNotes(r);
    EXPECT_FALSE(notesMention(r, "missing")) << allNotes(r);
    // With segment 003 gone as well, the gap is both.
    fs::remove(clip.segment(clip.folder, 3));
    ASSERT_EQ(r.open(clip.segment(clip.folder, 4)), LoadStatus::Ok);
    EXPECT_TRUE(notesMention(r, "segments 002 to 003 missing (" + clip.spec.segmentName(2) +
                                    " belongs to another clip): the clip opens from 004"))
        << allNotes(r);
}

// One bit of an item's length flipped on the card. In the header, the items after it are lost (the look as
// shot among them): the clip opens with those before it, its metadata named damaged where the walk
// failed. In a frame's image block the checksum may go with them, so a flipped picture bit would pass as
// good: the frame cannot be decoded, and is named as a frame found damaged is.
TEST(ClipIntegrity, AnItemListThatDoesNotParseMakesTheClipOrThatFrameDamaged)
{
    TempDir dir;
    k7q::ClipSpec spec = tinySpec();
    // Plain samples: without its checksum a flipped picture bit decodes silently.
    spec.codec = k7q::Codec::Plain;
    using Flip = pellix::test::K7QFixtureOptions::FlippedItemLength;

    pellix::test::K7QFixtureOptions header;
    header.flippedItemLengths = {Flip{std::nullopt, k7q::tag::Iso, 2}};
    ClipReader r;
    ASSERT_EQ(r.open(makeK7QClip(dir.file("header"), spec, header)), LoadStatus::Ok);
    EXPECT_TRUE(r.metadataDamaged());
    EXPECT_FALSE(r.damaged()) << "no frame is lost";
    EXPECT_EQ(r.clipMetadata().find(k7q::tag::WhiteBalanceKelvin), nullptr) << "an item after the fault";
    ASSERT_EQ(r.openNotes().size(), 1u) << allNotes(r);
    EXPECT_TRUE(notesMention(r, "segment " + spec.segmentName(1) +
                                    ": its header's metadata items are damaged "
                                    "at byte "))
        << allNotes(r);
    std::vector<uint16_t> mosaic(size_t(spec.width) * spec.height);
    EXPECT_EQ(r.readMosaic(0, 0, mosaic.data(), mosaic.size()), DecodeStatus::Ok) << "the frames are whole";

    pellix::test::K7QFixtureOptions frame;
    frame.frames = 4;
    frame.flippedItemLengths = {Flip{2, k7q::tag::BlackLevel, 2}};
    frame.flippedPictureBit = {2};
    ASSERT_EQ(r.open(makeK7QClip(dir.file("frame"), spec, frame)), LoadStatus::Ok);
    EXPECT_FALSE(r.metadataDamaged());
    EXPECT_FALSE(r.damaged());
    for (uint64_t f : {0, 1, 3}) {
        EXPECT_EQ(r.readMosaic(0, f, mosaic.data(), mosaic.size()), DecodeStatus::Ok) << f;
    }
    EXPECT_EQ(r.readMosaic(0, 2, mosaic.data(), mosaic.size()), DecodeStatus::Corrupt);
    k7q::MetadataSet items;
    EXPECT_EQ(r.frameMetadata(0, 2, items), DecodeStatus::Corrupt);
    EXPECT_TRUE(r.damaged());
    ASSERT_EQ(r.openNotes().size(), 1u) << allNotes(r);
    EXPECT_TRUE(notesMention(r, "the frame at 10:00:00:02 in " + spec.segmentName(1) + " at byte "))
        << allNotes(r);
    EXPECT_TRUE(notesMention(r, ": its image block's metadata items are damaged at byte ")) << allNotes(r);
}

} // namespace

// The header's sound track against the blocks it must fill (one 2-channel 48 kHz block of 2000 sample
// frames a frame at 24 fps): a channel count or rate of another recording, as a flipped byte leaves it, or
// none at all, opens the clip with all its frames and without its sound, and the notes say what the header
// and the blocks hold; the footer's index and a salvage walk of a clip without a usable footer alike.
TEST(ClipIntegrity, ASoundTrackItsBlocksDoNotHoldIsLeftOutAndNamed)
{
    TempDir dir;
    k7q::ClipSpec spec = tinySpec();
    spec.audio = true;
    const std::string path = makeK7QClip(dir.path(), spec, 4);
    const auto whole = readFile(path);
    const size_t table = k7q::kFileHeaderTablesOffset + 24; // after the one image track's table
    struct Case
    {
        const char* name;
        uint16_t channels;
        uint32_t rate;
        const char* note;
    };
    const Case cases[] = {
        {"65535 channels", 65535, 48000, "its header says 65535 sound channels at 48000 Hz, but a sound block"},
        {"16386 channels", 16386, 48000, "its header says 16386 sound channels at 48000 Hz, but a sound block"},
        {"258 channels (a flipped high byte)", 258, 48000, "but a sound block of 16128 bytes"},
        {"3 channels", 3, 48000, "but a sound block of 16128 bytes"},
        {"4 channels, whose frames fit the blocks' length", 4, 48000,
         "its header says 4 sound channels at 48000 Hz, but its sound blocks hold 2 at 48000 Hz"},
        {"1 channel", 1, 48000, "but its sound blocks hold 2 at 48000 Hz"},
        {"no channels", 0, 48000, "its header's sound track has no channels"},
        {"a rate of 0", 2, 0, "its header's sound track has a rate of 0 Hz"},
        {"another rate", 2, 44100, "at 44100 Hz, but its sound blocks hold 2 at 48000 Hz"},
    };
    const size_t footer = std::string(whole.begin(), whole.end()).rfind("ZRO");
    ASSERT_GE(footer, whole.size() - 4096);
    for (bool const salvaged : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (salvaged ? ", footer damaged" : ""));
            auto bytes = whole;
            k7q::writeBe16(&bytes[table + 4], c.channels);
            k7q::writeBe32(&bytes[table], c.rate);
            if (salvaged) {
                bytes[footer + 1] ^= 0xff;
            }
            writeFile(path, bytes);
            ClipReader r;
            ASSERT_EQ(r.open(path), LoadStatus::Ok) << allNotes(r);
            EXPECT_EQ(r.frameCount(), 4u);
            EXPECT_TRUE(r.soundDamaged());
            EXPECT_FALSE(r.hasAudio());
            EXPECT_EQ(r.audioChannels(), 0u);
            EXPECT_EQ(r.audioBlockCount(), 0u);
            EXPECT_EQ(r.audioSampleFrames(), 0u);
            EXPECT_EQ(r.maxAudioBlockDataBytes(), 0u);
            uint64_t count = 100;
            uint8_t sink[64];
            EXPECT_EQ(r.readAudio(0, count, sink, sizeof sink), DecodeStatus::Ok);
            EXPECT_EQ(count, 0u);
            EXPECT_TRUE(notesMention(r, c.note)) << allNotes(r);
            EXPECT_TRUE(notesMention(r, "; the clip opens without its sound")) << allNotes(r);
            EXPECT_FALSE(r.damaged()) << "no frame is lost";
            std::vector<uint8_t> block;
            EXPECT_EQ(r.readImageBlock(0, 3, block), DecodeStatus::Ok);
        }
    }
    // As written: the sound is there and nothing is said of it.
    writeFile(path, whole);
    ClipReader r;
    ASSERT_EQ(r.open(path), LoadStatus::Ok);
    EXPECT_FALSE(r.soundDamaged());
    EXPECT_EQ(r.audioChannels(), 2u);
    EXPECT_EQ(r.audioSampleFrames(), 8000u);
    EXPECT_EQ(r.maxAudioBlockDataBytes(), 16000u);
    EXPECT_TRUE(r.openNotes().empty()) << allNotes(r);
}

// Header items that restate the tables (the picture's size, the sound's rate) but say otherwise, as a
// flipped byte leaves them: the clip's items take the tables' values, which the codec and the blocks bear
// out, and the clip's metadata is damaged with a note naming the item and both values.
TEST(ClipIntegrity, HeaderItemsThatRestateTheTablesOtherwiseTakeTheTablesValues)
{
    TempDir dir;
    k7q::ClipSpec spec = tinySpec();
    spec.audio = true;
    const std::string path = makeK7QClip(dir.path(), spec, 2);
    const auto whole = readFile(path);
    struct Case
    {
        uint16_t tag;
        uint32_t value;
        uint32_t table;
        const char* note;
    };
    const Case cases[] = {
        {k7q::tag::ImageWidth, 60000, 64, "its header's image width item says 60000, its tracks 64"},
        {k7q::tag::ImageHeight, 0, 32, "its header's image height item says 0, its tracks 32"},
        {k7q::tag::Samplerate, 4294967295u, 48000, "its header's sound rate item says 4294967295, its tracks 48000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        writeFile(path, whole);
        pellix::test::setHeaderItem(path, c.tag, c.value);
        ClipReader r;
        ASSERT_EQ(r.open(path), LoadStatus::Ok);
        ASSERT_NE(r.clipMetadata().find(c.tag), nullptr);
        EXPECT_EQ(r.clipMetadata().find(c.tag)->asUInt(), c.table);
        EXPECT_TRUE(r.metadataDamaged());
        EXPECT_FALSE(r.damaged());
        EXPECT_TRUE(notesMention(r, c.note)) << allNotes(r);
        std::vector<uint16_t> mosaic(64 * 32);
        EXPECT_EQ(r.readMosaic(0, 1, mosaic.data(), mosaic.size()), DecodeStatus::Ok);
    }
    writeFile(path, whole);
    ClipReader r;
    ASSERT_EQ(r.open(path), LoadStatus::Ok);
    EXPECT_FALSE(r.metadataDamaged());
    EXPECT_TRUE(r.openNotes().empty()) << allNotes(r);
}

namespace {

// A frame's sound block dropped, as a camera writes it (a stub, its index entry marked): the block keeps its
// frame's place as silence, every later frame plays its own sound, and the notes name the frame; the same
// with the footer damaged, so that the blocks are found by walking the file. An index entry that marks a
// whole block dropped (bit 31 of a sound block's length word, or of a picture's offset, set) is a damaged
// index: the blocks are found by walking the file, and that frame keeps its sound and its picture.
TEST(ClipIntegrity, ADroppedSoundBlockKeepsItsFramesPlaceAsSilenceAndAnIndexThatLiesIsWalked)
{
    TempDir dir;
    k7q::ClipSpec spec = tinySpec();
    spec.audio = true;
    const std::string whole = makeK7QClip(dir.file("whole"), spec, 4);
    ClipReader reference;
    ASSERT_EQ(reference.open(whole), LoadStatus::Ok);
    std::vector<std::vector<uint8_t>> blocks;
    for (uint64_t b = 0; b < 4; ++b) {
        blocks.push_back(audioBlock(reference, b));
    }
    // A word of an index entry of the file: the sound index's ("ZIA") or the first picture index's ("ZII"),
    // at `field` (0 the offset, 4 the length word).
    auto wordOfEntry = [](std::vector<uint8_t>& bytes, const char* tag, size_t entry, size_t field) -> uint8_t* {
        const std::string text(bytes.begin(), bytes.end());
        for (size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at + 1)) {
            if (at % k7q::kBlockAlign == 4) {
                const size_t index = at - 4;
                const size_t size = 4 + 4 * size_t(bytes[index + 64]);
                return &bytes[index + 68 + entry * size + field];
            }
        }
        return nullptr;
    };
    struct Case
    {
        const char* name;
        uint64_t frame;
        bool camera;         // the camera dropped it; else the index marks a whole block dropped
        uint32_t word = 0;   // the index entry's word
        const char* tag = "ZIA";
        size_t field = 4;
    };
    const Case cases[] = {
        {"dropped by the camera at frame 2", 2, true},
        {"dropped by the camera at frame 0", 0, true},
        {"a sound block marked dropped at frame 0", 0, false, 0x80000000u},
        {"a sound block marked dropped, all ones, at frame 1", 1, false, 0xFFFFFFFFu},
        {"a picture marked dropped, all ones, at frame 0", 0, false, 0xFFFFFFFFu, "ZII", 0},
    };
    for (const Case& c : cases) {
        for (const bool salvaged : {false, true}) {
            if (salvaged && !c.camera) {
                continue; // the walk reads the block itself, which is whole
            }
            SCOPED_TRACE(std::string(c.name) + (salvaged ? ", footer damaged" : ""));
            pellix::test::K7QFixtureOptions options;
            options.frames = 4;
            if (c.camera) {
                options.droppedSound = {c.frame};
            }
            const std::string path =
                makeK7QClip(dir.file(std::string(c.name) + (salvaged ? " walked" : "")), spec, options);
            auto bytes = readFile(path);
            if (!c.camera) {
                uint8_t* const word = wordOfEntry(bytes, c.tag, size_t(c.frame), c.field);
                ASSERT_TRUE(word);
                k7q::writeBe32(word, c.word);
            }
            if (salvaged) {
                bytes[std::string(bytes.begin(), bytes.end()).rfind("ZRO") + 1] ^= 0xff;
            }
            writeFile(path, bytes);
            ClipReader r;
            ASSERT_EQ(r.open(path), LoadStatus::Ok) << allNotes(r);
            ASSERT_EQ(r.audioBlockCount(), 4u);
            EXPECT_EQ(r.audioSampleFrames(), 8000u);
            EXPECT_FALSE(r.soundDamaged()) << allNotes(r);
            EXPECT_EQ(notesMention(r, "1 of its sound blocks was dropped (frame " + std::to_string(c.frame) +
                                          "): the sound of that frame is silent"),
                      c.camera)
                << allNotes(r);
            EXPECT_EQ(notesMention(r, "is damaged, no frame is lost"), !c.camera || salvaged) << allNotes(r);
            EXPECT_FALSE(r.damaged()) << allNotes(r);
            // Each frame's samples where they belong: the dropped one silent, the others as recorded.
            std::vector<uint8_t> all(8000 * 8);
            uint64_t count = 8000;
            ASSERT_EQ(r.readAudio(0, count, all.data(), all.size()), DecodeStatus::Ok);
            ASSERT_EQ(count, 8000u);
            for (uint64_t f = 0; f < 4; ++f) {
                const std::vector<uint8_t> part(all.begin() + long(f * 16000), all.begin() + long((f + 1) * 16000));
                if (f == c.frame && c.camera) {
                    EXPECT_EQ(part, std::vector<uint8_t>(16000, 0)) << f;
                } else {
                    EXPECT_EQ(part, blocks[f]) << f;
                }
            }
            std::vector<uint8_t> one(r.maxAudioBlockDataBytes(), 0xEE);
            uint64_t size = one.size();
            EXPECT_EQ(r.readAudioBlock(c.frame, one.data(), size),
                      c.camera ? DecodeStatus::DroppedFrame : DecodeStatus::Ok);
            EXPECT_EQ(size, 16000u);
            std::vector<uint8_t> picture;
            EXPECT_EQ(r.readImageBlock(0, c.frame, picture), DecodeStatus::Ok);
        }
    }
}

} // namespace

namespace {

// A word of entry `entry` of the index tagged `tag` ("ZIA" sound, "ZII" the first picture's) in a segment
// file's bytes, at `field` (0 the block offset >> 12, 4 the length word).
uint8_t* indexWord(std::vector<uint8_t>& bytes, const char* tag, size_t entry, size_t field)
{
    const std::string text(bytes.begin(), bytes.end());
    for (size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at + 1)) {
        if (at % k7q::kBlockAlign == 4) {
            const size_t index = at - 4;
            const size_t size = 4 + 4 * size_t(bytes[index + 64]);
            return &bytes[index + k7q::kIndexEntriesOffset + entry * size + field];
        }
    }
    return nullptr;
}

} // namespace

// Every segment's sound is held to the clip's track and every sound index entry to the block it points at,
// as the picture's are: a later segment's header that says another channel count or rate (what a flipped
// byte leaves), or an entry that points at a picture or gives another length, leaves that segment's or that
// frame's sound out, silent in its place, and names the segment; every other frame plays its own sound at
// its own time, with the footer's index and with a salvage walk alike.
TEST(ClipIntegrity, EverySegmentsSoundIsHeldToTheClipsTrackAndItsIndexEntriesToTheirBlocks)
{
    TempDir dir;
    const FourSegmentClip clip(dir);
    ClipReader reference;
    ASSERT_EQ(reference.open(clip.segment(clip.folder, 1)), LoadStatus::Ok);
    ASSERT_EQ(reference.audioSampleFrames(), 28000u);
    std::vector<uint8_t> recorded(28000 * 8);
    uint64_t got = 28000;
    ASSERT_EQ(reference.readAudio(0, got, recorded.data(), recorded.size()), DecodeStatus::Ok);
    ASSERT_EQ(got, 28000u);
    const size_t table = k7q::kFileHeaderTablesOffset + 24; // the sound track's table
    enum Damage
    {
        Channels,     // the header's channel count
        Rate,         // the header's rate
        AtPicture,    // a sound entry's offset made a picture block's
        LengthWord,   // a sound entry's length word
    };
    struct Case
    {
        const char* name;
        unsigned segment;
        Damage damage;
        uint32_t value;
        size_t entry; // of the segment's sound index
        bool walked;  // the segment's footer damaged too
        std::vector<uint64_t> silent;
        const char* note;
    };
    const std::vector<uint64_t> second = {4, 5, 6, 7};
    const Case cases[] = {
        {"_002 says 1 channel", 2, Channels, 1, 0, false, second,
         "its header says 1 sound channel at 48000 Hz, the clip's first segment 2 at 48000 Hz"},
        {"_002 says 3 channels", 2, Channels, 3, 0, false, second, "its header says 3 sound channels"},
        {"_002 says 65535 channels", 2, Channels, 65535, 0, false, second, "its header says 65535 sound channels"},
        {"_002 says no channels", 2, Channels, 0, 0, false, second, "its header says 0 sound channels"},
        {"_002 says 1 channel, its footer cut", 2, Channels, 1, 0, true, second, "its header says 1 sound channel"},
        {"_004 says 1 channel", 4, Channels, 1, 0, false, {12, 13}, "its header says 1 sound channel"},
        {"_003 says 44100 Hz", 3, Rate, 44100, 0, false, {8, 9, 10, 11}, "its header says 2 sound channels at 44100 Hz, the clip's first segment 2 at 48000 Hz"},
        {"_001's entry 1 points at a picture", 1, AtPicture, 0, 1, false, {1},
         "its sound index entry for frame 1 points at byte "},
        {"_002's first entry points at a picture", 2, AtPicture, 0, 0, false, {4},
         "its sound index entry for frame 4 points at byte "},
        {"_001's entry 2 says 0x4000 bytes", 1, LengthWord, 0x4000, 2, false, {2},
         "its sound index entry for frame 2 gives a sound block of 16384 bytes at byte "},
        {"_003's entry 1 says 0x1f80 bytes", 3, LengthWord, 0x1f80, 1, false, {9},
         "its sound index entry for frame 9 gives a sound block of 8064 bytes at byte "},
    };
    // One row's checks; an assertion ends only its row.
    auto check = [&](const Case& c) {
        const std::string folder = dir.file(std::string("damaged ") + c.name);
        fs::copy(clip.folder, folder);
        const std::string path = clip.segment(folder, c.segment);
        auto bytes = readFile(path);
        switch (c.damage) {
        case Channels:
            k7q::writeBe16(&bytes[table + 4], uint16_t(c.value));
            break;
        case Rate:
            k7q::writeBe32(&bytes[table], c.value);
            break;
        case AtPicture: {
            uint8_t* const sound = indexWord(bytes, "ZIA", c.entry, 0);
            uint8_t* const picture = indexWord(bytes, "ZII", 1, 0);
            ASSERT_TRUE(sound && picture);
            std::memcpy(sound, picture, 4);
            break;
        }
        case LengthWord: {
            uint8_t* const word = indexWord(bytes, "ZIA", c.entry, 4);
            ASSERT_TRUE(word);
            ASSERT_EQ(k7q::readBe32(word), 16128u);
            k7q::writeBe32(word, c.value);
            break;
        }
        }
        if (c.walked) {
            bytes[std::string(bytes.begin(), bytes.end()).rfind("ZRO") + 1] ^= 0xff;
        }
        writeFile(path, bytes);
        ClipReader r;
        ASSERT_EQ(r.open(clip.segment(folder, 1)), LoadStatus::Ok) << allNotes(r);
        EXPECT_EQ(r.frameCount(), 14u);
        EXPECT_TRUE(r.soundDamaged()) << allNotes(r);
        EXPECT_FALSE(r.damaged()) << "no frame is lost: " << allNotes(r);
        EXPECT_EQ(r.audioChannels(), 2u);
        EXPECT_EQ(r.audioBlockCount(), 14u);
        EXPECT_EQ(r.audioSampleFrames(), 28000u);
        EXPECT_EQ(r.maxAudioBlockDataBytes(), 16000u);
        EXPECT_TRUE(notesMention(r, "segment " + clip.spec.segmentName(c.segment) + ": " + c.note)) << allNotes(r);
        EXPECT_TRUE(notesMention(r, c.silent.size() == 1 ? "is left out, silent in its place"
                                                         : "left out, silent in"))
            << allNotes(r);
        for (unsigned other = 1; other <= 4; ++other) {
            if (other != c.segment) {
                EXPECT_FALSE(notesMention(r, "segment " + clip.spec.segmentName(other) + ": ")) << allNotes(r);
            }
        }
        std::vector<uint8_t> all(28000 * 8, 0xEE);
        uint64_t count = 28000;
        ASSERT_EQ(r.readAudio(0, count, all.data(), all.size()), DecodeStatus::Ok);
        ASSERT_EQ(count, 28000u);
        for (uint64_t f = 0; f < 14; ++f) {
            const auto begin = long(f * 16000);
            const std::vector<uint8_t> part(all.begin() + begin, all.begin() + begin + 16000);
            const bool silent = std::find(c.silent.begin(), c.silent.end(), f) != c.silent.end();
            EXPECT_EQ(part, silent ? std::vector<uint8_t>(16000, 0)
                                   : std::vector<uint8_t>(recorded.begin() + begin, recorded.begin() + begin + 16000))
                << "frame " << f;
        }
        std::vector<uint8_t> one(16000, 0xEE);
        uint64_t size = one.size();
        EXPECT_EQ(r.readAudioBlock(c.silent.front(), one.data(), size), DecodeStatus::DroppedFrame);
        EXPECT_EQ(one, std::vector<uint8_t>(16000, 0));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
}
