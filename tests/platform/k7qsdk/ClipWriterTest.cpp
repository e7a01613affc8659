/*
 * Writes small clips into temporary folders and checks them two ways: byte by byte against the
 * file layout, and by opening them again with ClipReader. Most tests go through makeK7QClip, while
 * those about abort, raw copying or single files drive ClipWriter directly in the order create or
 * createFile, then frames, then finish or abort. Folder entry counts stand in for cleanup checks,
 * since a working folder left behind raises the count. Each test owns its TempDir, so no files are
 * shared between tests.
 */
#include "platform/k7qsdk/writer/ClipWriter.h"

#include "ClipFileBytes.h"
#include "k7q/ByteOrder.h"
#include "k7q/ClipReader.h"
#include "support/K7QFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using k7q::ClipReader;
using k7q::LoadStatus;
using k7qtest::readFile;
using pellix::test::fixtureMosaic;
using pellix::test::makeK7QClip;
using pellix::test::TempDir;
using pellix::test::tinySpec;

// Counts direct children only, without descending. Names starting with a dot are included, which
// is what lets the tests notice the writer's hidden working folder. A folder that does not exist
// makes the iterator throw.
size_t entriesIn(const std::string& folder)
{
    return size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(ClipWriter, WritesTheSegmentLayout)
{
    TempDir dir;
    k7q::ClipSpec spec = tinySpec();
    spec.audio = true;
    spec.rts = "x=1";
    const std::string path = makeK7QClip(dir.path(), spec, 3);
    EXPECT_EQ(path, dir.file("A001_C001_0101AB.VDF/A001_C001_0101AB_001.K7Q"));
    EXPECT_FALSE(fs::exists(dir.file(".A001_C001_0101AB")));
    const auto file = readFile(path);
    // An assertion rather than an expectation, because the footer offset below is found by
    // stepping back one 4096-byte block from the end.
    ASSERT_EQ(file.size() % 4096, 0u);

    // Header, RTS, then per frame ZNI and ZNA, then the image and audio indexes and the footer.
    auto tagAt = [&](size_t off) {
        // A block starts with a four-byte big-endian length, so its tag sits in bytes 4 to 7.
        return std::string(file.begin() + long(off) + 4, file.begin() + long(off) + 8);
    };
    EXPECT_EQ(tagAt(0), "ZRN2");
    EXPECT_EQ(tagAt(4096), "ZNP1");
    EXPECT_EQ(file[64], 1);
    EXPECT_EQ(file[65], 1);
    const size_t footer = file.size() - 4096;
    EXPECT_EQ(tagAt(footer), "ZROB");
    const uint64_t fileSize = k7q::readBe64(&file[footer + 64]);
    EXPECT_EQ(fileSize, file.size() - 4096); // without the RTS block
    EXPECT_EQ(std::string(file.begin() + long(footer) + 80, file.begin() + long(footer) + 83), "zni");
    EXPECT_EQ(k7q::readBe32(&file[footer + 80 + 12]), 3u); // frames in segment
    EXPECT_EQ(k7q::readBe64(&file[footer + 80 + 16]), 3u); // frames in clip
    EXPECT_EQ(std::string(file.begin() + long(footer) + 104, file.begin() + long(footer) + 107), "zna");
    EXPECT_EQ(k7q::readBe64(&file[footer + 104 + 32]), 6000u); // audio units in clip
    // The footer repeats the header's metadata area.
    const size_t headerArea = 68 + 24 + 20;
    // The area opens with a two-byte length that does not count itself, hence the + 2 in the
    // comparison: prefix and contents must both match.
    const uint16_t areaLength = k7q::readBe16(&file[headerArea]);
    EXPECT_TRUE(std::equal(file.begin() + headerArea, file.begin() + long(headerArea) + areaLength + 2,
                           file.begin() + long(footer) + 144));

    // Positions are stored in units of 4096 bytes and leave out the RTS block, so one block is
    // added back. A stored 1 gives 4096 + 4096 = 8192.
    const uint64_t imageIndex = (uint64_t(k7q::readBe32(&file[footer + 84])) << 12) + 4096;
    EXPECT_EQ(tagAt(imageIndex), std::string("ZII\x01", 4));
    // The index length is 68 bytes plus one 12-byte entry per frame, 104 for three frames. An
    // entry begins with the block's position, followed by its length.
    EXPECT_EQ(k7q::readBe32(&file[imageIndex]), 68u + 3 * 12);
    EXPECT_EQ(file[imageIndex + 64], 2);
    for (int i = 0; i < 3; ++i) {
        const uint64_t at = (uint64_t(k7q::readBe32(&file[imageIndex + 68 + 12 * i])) << 12) + 4096;
        EXPECT_EQ(tagAt(at), std::string("ZNI\x01", 4));
        EXPECT_EQ(k7q::readBe32(&file[imageIndex + 68 + 12 * i + 4]), k7q::readBe32(&file[at])); // A = length
    }
}

TEST(ClipWriter, TakenNamesGetASuffixAndAbortLeavesNothing)
{
    TempDir dir;
    const k7q::ClipSpec spec = tinySpec();
    makeK7QClip(dir.path(), spec, 1);
    const std::string second = makeK7QClip(dir.path(), spec, 1);
    EXPECT_EQ(fs::path(second).parent_path().filename(), "A001_C001_0101AB_2.VDF");
    EXPECT_THROW(makeK7QClip(dir.path(), spec, 1), std::runtime_error); // _2 is taken too
    // The attempt that threw must not leave a working folder beside the two finished clips.
    EXPECT_EQ(entriesIn(dir.path()), 2u);

    {
        k7q::ClipWriter writer;
        k7q::ClipSpec other = spec;
        other.clip = 2;
        ASSERT_TRUE(writer.create(dir.path(), other));
        const auto m = fixtureMosaic(other, 0, 0);
        k7q::Frame frame;
        // The frame holds a pointer to the samples, so m has to stay alive until addFrame has used
        // it.
        frame.mosaic[0] = m.data();
        ASSERT_TRUE(writer.addFrame(frame));
        EXPECT_EQ(entriesIn(dir.path()), 3u); // the hidden folder
        writer.abort();
        EXPECT_EQ(entriesIn(dir.path()), 2u);
        // Calling finish after abort is allowed and gives an empty path, the same result as a
        // failed finish.
        EXPECT_TRUE(writer.finish().empty());
    }
    {
        k7q::ClipWriter writer; // no frames: nothing is kept
        k7q::ClipSpec other = spec;
        other.clip = 3;
        ASSERT_TRUE(writer.create(dir.path(), other));
        EXPECT_TRUE(writer.finish().empty());
        EXPECT_FALSE(writer.error().empty());
        EXPECT_EQ(entriesIn(dir.path()), 2u);
    }
    {
        k7q::ClipWriter writer; // dropped out of scope unfinished
        k7q::ClipSpec other = spec;
        other.clip = 4;
        ASSERT_TRUE(writer.create(dir.path(), other));
    }
    // Counted after the inner scope closes, so the writer's destructor has already run and must
    // have removed its folder.
    EXPECT_EQ(entriesIn(dir.path()), 2u);
}

TEST(ClipWriter, RefusesBadSpecsAndOversizedHeaders)
{
    TempDir dir;
    k7q::ClipWriter writer;
    k7q::ClipSpec spec = tinySpec();
    spec.width = 63;
    EXPECT_FALSE(writer.create(dir.path(), spec));
    EXPECT_FALSE(writer.error().empty());
    spec = tinySpec();
    spec.bitDepth = 12; // white 65535 is above 12 bits
    EXPECT_FALSE(writer.create(dir.path(), spec));
    // Both specs must be refused before anything is created on disk. The same writer is then
    // expected to have stayed usable for a further create.
    EXPECT_EQ(entriesIn(dir.path()), 0u);

    // Long user texts are shortened so the header area stays within 3072 bytes.
    spec = tinySpec();
    // The two texts total 4000 bytes, more than the 3072 available, so they cannot both survive
    // whole. The checks bound only the production name and do not fix how the cut is shared.
    spec.setItem("user_production_name", std::string(2500, 'p'));
    spec.setItem("user_location", std::string(1500, 'l'));
    const std::string path = makeK7QClip(dir.path(), spec, 1);
    ClipReader r;
    ASSERT_EQ(r.open(path), LoadStatus::Ok);
    EXPECT_LE(r.clipMetadata().find("user_production_name")->asString().size(), 2500u);
    EXPECT_GT(r.clipMetadata().find("user_production_name")->asString().size(), 100u);
}

TEST(ClipWriter, RawBlocksCopyPayloadsUntouched)
{
    TempDir dir;
    k7q::ClipSpec spec = tinySpec();
    pellix::test::K7QFixtureOptions options;
    options.frames = 5;
    options.markers = {3};
    const std::string source = makeK7QClip(dir.path(), spec, options);
    ClipReader in;
    ASSERT_EQ(in.open(source), LoadStatus::Ok);

    // Frames 2-4 into a new clip, time codes moved to the first copied frame.
    k7q::ClipSpec trimmed = spec;
    trimmed.clip = 9;
    // Source frame 2 becomes frame 0 of the copy, so the start moves by two frames and the copy's
    // first time code ends in :02.
    trimmed.absTimecodeStart += 2;
    k7q::ClipWriter writer;
    const std::string out = dir.path() + "/trim";
    ASSERT_TRUE(writer.create(out, trimmed));
    for (uint64_t f = 2; f <= 4; ++f) {
        std::vector<uint8_t> block;
        ASSERT_EQ(in.readImageBlock(0, f, block), k7q::DecodeStatus::Ok);
        uint32_t flags = 0;
        for (const auto& m : in.markers()) {
            // Bit 0 of the flags marks a frame. The marker on source frame 3 must therefore turn
            // up on copy frame 3 - 2 = 1.
            flags |= m.frame == f ? 1u : 0u;
        }
        ASSERT_TRUE(writer.addRawFrame({&block}, flags));
    }
    const std::string folder = writer.finish();
    ASSERT_FALSE(folder.empty());
    ClipReader copy;
    ASSERT_EQ(copy.open(pellix::test::firstSegment(folder, trimmed)), LoadStatus::Ok);
    ASSERT_EQ(copy.frameCount(), 3u);
    EXPECT_EQ(copy.absoluteTimecode(0), "10:00:00:02");
    ASSERT_EQ(copy.markers().size(), 1u);
    EXPECT_EQ(copy.markers()[0].frame, 1u);
    for (uint64_t f = 0; f < 3; ++f) {
        std::vector<uint16_t> m(64 * 32);
        ASSERT_EQ(copy.readMosaic(0, f, m.data(), m.size()), k7q::DecodeStatus::Ok);
        // Decoded samples are compared with the fixture for the source frame, two further on,
        // which shows the picture came through the raw copy unchanged.
        EXPECT_EQ(m, fixtureMosaic(spec, 0, f + 2));
        std::vector<uint8_t> block;
        ASSERT_EQ(copy.readImageBlock(0, f, block), k7q::DecodeStatus::Ok);
        // The frame number inside the block counts from 1 within the new clip, so source frame 2,
        // now copy frame 0, must carry 1.
        EXPECT_EQ(k7q::readBe64(block.data() + 72), f + 1);
    }
}

TEST(ClipWriter, OneFileClipAtAnExactPath)
{
    TempDir dir;
    const k7q::ClipSpec spec = tinySpec();
    k7q::ClipWriter writer;
    const std::string target = dir.file("A001.0000123F.K7Q");
    ASSERT_TRUE(writer.createFile(target, spec));
    const auto m = fixtureMosaic(spec, 0, 0);
    k7q::Frame frame;
    frame.mosaic[0] = m.data();
    ASSERT_TRUE(writer.addFrame(frame));
    // With createFile the result is the given path itself, not a clip folder, and the single entry
    // counted next shows that no working file or folder remains.
    EXPECT_EQ(writer.finish(), target);
    EXPECT_EQ(entriesIn(dir.path()), 1u);
    ClipReader r;
    ASSERT_EQ(r.open(target), LoadStatus::Ok);
    EXPECT_EQ(r.segmentCount(), 1u);
    EXPECT_EQ(r.segment(0).footerKind, 'B');
    EXPECT_EQ(r.clipMetadata().find("original_filename")->asString(), "A001.0000123F.K7Q");
}

} // namespace
