/*
 * Records synthetic camera streams through the clip writer and judges the result by reading the
 * files back, byte by byte or frame by frame. A k7q::StreamEncoder turns a ClipSpec into packets,
 * the recorder or a StreamDispatch hands them to a K7QFile, and a k7q::ClipReader opens the first
 * segment, with fixtureMosaic supplying the expected pixels. Tests of damaged input edit the
 * packets between encoding and feeding. The files are looked at only once the clip was finished or
 * its writer released, while the writer's counters are read before that, as the writer is gone
 * afterwards.
 */
#include "camera/stream/K7QFile.h"

#include "camera/stream/StreamRecorder.h"
#include "k7q/ByteOrder.h"
#include "k7q/ClipReader.h"
#include "platform/k7qsdk/writer/ClipWriter.h"
#include "support/K7QFixture.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <thread>

namespace {

namespace fs = boost::filesystem;
using K7QStreamServer::K7QSink;
using pellix::test::StreamRecorder;
using Packets = std::vector<k7q::StreamEncoder::Packet>;

// Returns the path that sorts first among the folder's .K7Q files, which is where a reader has to
// start to follow a run of segments. A directory is listed in no fixed order, hence the sort. A
// folder without segments gives an empty string; a folder that does not exist makes the iterator
// throw.
std::string firstK7Q(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".K7Q")
            names.push_back(e.path().string());
    std::sort(names.begin(), names.end());
    return names.empty() ? std::string() : names.front();
}

// A dot in front marks the folder of a clip that is still being recorded, so finding one after the
// end means the clip was never made visible. Files with a leading dot count as well. The iterator
// itself leaves out "." and "..".
bool hiddenFolderIn(const std::string& folder)
{
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string()[0] == '.')
            return true;
    return false;
}

// Compares each frame the reader finds with the fixture of the stream frame it came from. The two
// numbers drift apart when the writer took frames back: with skipped = {0}, reader frame 0 is
// checked against stream frame 1 and reader frame 1 against stream frame 2. Dropped stubs must not
// be listed in skipped, because they keep their place in the reader's count and fail to decode
// here. A failed ASSERT leaves only this helper, and the calling test runs on.
void expectFramesDecode(const k7q::ClipReader& reader, const k7q::ClipSpec& spec,
                        uint64_t firstStreamFrame = 0, const std::vector<uint64_t>& skipped = {})
{
    std::vector<uint16_t> mosaic(size_t(spec.width) * spec.height);
    uint64_t streamFrame = firstStreamFrame;
    for (uint64_t f = 0; f < reader.frameCount(); ++f, ++streamFrame) {
        while (std::find(skipped.begin(), skipped.end(), streamFrame) != skipped.end())
            ++streamFrame;
        ASSERT_EQ(reader.readMosaic(0, f, mosaic.data(), mosaic.size()), k7q::DecodeStatus::Ok)
            << "frame " << f;
        EXPECT_EQ(mosaic, pellix::test::fixtureMosaic(spec, 0, streamFrame)) << "frame " << f;
    }
}

// Our stream through the clip writer gives the writer library's bytes, up to the identities.
TEST(K7QFile, StreamedClipEqualsTheWriterLibrarysClip)
{
    for (const bool withRts : {false, true}) {
        SCOPED_TRACE(withRts ? "with an RTS block" : "without RTS");
        StreamRecorder rec;
        // The library's clip has to carry the same names as the streamed one, or the byte
        // comparison below would fail in the header. They are therefore taken from the recorder's
        // provider before the recording starts.
        k7q::ClipSpec spec =
            pellix::test::specNamedLike(pellix::test::tinySpec(), rec.provider.getBasename());
        spec.audio = true;
        spec.uuidSeed = 7;
        if (withRts)
            spec.rts = "lens=35mm\nlook=neutral";
        const std::vector<uint64_t> markers = {1};
        const uint64_t frames = 5;

        k7q::StreamEncoder encoder(spec);
        K7QStreamServer::K7QFile& file = rec.start();
        ASSERT_EQ(rec.feed(pellix::test::clipStream(encoder, spec, frames, false, markers)), K7QSink::Ok);
        const boost::uuids::uuid clipUuid = file.getClipUuid();
        const std::string streamed = rec.finish();
        ASSERT_FALSE(streamed.empty());
        EXPECT_FALSE(hiddenFolderIn(rec.output));

        const std::string libraryFolder = rec.temp.path() + "/library";
        k7q::ClipWriter writer;
        ASSERT_TRUE(writer.create(libraryFolder, spec)) << writer.error();
        for (uint64_t f = 0; f < frames; ++f) {
            const std::vector<uint16_t> mosaic = pellix::test::fixtureMosaic(spec, 0, f);
            k7q::Frame frame;
            frame.mosaic[0] = mosaic.data();
            // Matches the markers list given to the stream, so that both clips mark frame 1 and no
            // other.
            frame.flags = f == 1 ? 1 : 0;
            ASSERT_TRUE(writer.addFrame(frame));
            const std::vector<int32_t> audio = pellix::test::streamAudio(spec, f);
            ASSERT_TRUE(writer.addAudio(audio.data(), spec.audioSamplesForFrame(f)));
        }
        const std::string library = writer.finish();
        ASSERT_FALSE(library.empty()) << writer.error();

        std::vector<uint8_t> ours = pellix::test::fileBytes(firstK7Q(streamed));
        const std::vector<uint8_t> theirs = pellix::test::fileBytes(firstK7Q(library));
        ASSERT_EQ(ours.size(), theirs.size());
        // Swap our identities for the library's at every block start, then every byte must agree.
        const uint8_t* ourFileUuid = ours.data() + 32;
        // This has to be a copy: the first pass of the loop, at offset 0, overwrites these very
        // bytes in ours. A comparison through the pointer would then look for the library's
        // identity in the later blocks and leave ours standing there.
        const std::vector<uint8_t> fileUuid(ourFileUuid, ourFileUuid + 16);
        // Blocks start on multiples of 4096, and an identity pair takes bytes 16 to 47 of a block,
        // hence the bound of 48. Many of these offsets lie inside image data, so bytes are swapped
        // only where our own identity is really found; an unconditional copy would hide
        // differences in the pixels.
        for (size_t at = 0; at + 48 <= ours.size(); at += 4096) {
            if (std::memcmp(ours.data() + at + 16, clipUuid.data, 16) == 0)
                std::memcpy(ours.data() + at + 16, theirs.data() + 16, 16);
            if (std::memcmp(ours.data() + at + 32, fileUuid.data(), 16) == 0)
                std::memcpy(ours.data() + at + 32, theirs.data() + 32, 16);
        }
        // ASSERT stops at the first difference instead of reporting thousands, and the casts make
        // it print numbers rather than characters.
        for (size_t i = 0; i < ours.size(); ++i)
            ASSERT_EQ(int(ours[i]), int(theirs[i])) << "first difference at byte " << i;

        k7q::ClipReader reader, reference;
        ASSERT_EQ(reader.open(firstK7Q(streamed)), k7q::LoadStatus::Ok);
        ASSERT_EQ(reference.open(firstK7Q(library)), k7q::LoadStatus::Ok);
        EXPECT_EQ(reader.frameCount(), frames);
        EXPECT_EQ(reader.segment(0).footerKind, 'B');
        expectFramesDecode(reader, spec);
        ASSERT_EQ(reader.markers().size(), 1u);
        EXPECT_EQ(reader.markers()[0].frame, 1u);
        ASSERT_EQ(reader.audioSampleFrames(), reference.audioSampleFrames());
        uint64_t count = reader.audioSampleFrames();
        std::vector<uint8_t> a(count * 8), b(count * 8);
        uint64_t countB = count;
        ASSERT_EQ(reader.readAudio(0, count, a.data(), a.size()), k7q::DecodeStatus::Ok);
        ASSERT_EQ(reference.readAudio(0, countB, b.data(), b.size()), k7q::DecodeStatus::Ok);
        EXPECT_EQ(a, b);
        EXPECT_EQ(rec.provider.getClipNumber(), 2u);
    }
}

// A lowered size limit: the camera's headers open segments only past it; the reader follows the run.
TEST(K7QFile, RotatesAtHeadersPastTheSizeLimit)
{
    pellix::test::CapturedStreamLog log;
    StreamRecorder rec;
    k7q::ClipSpec spec = pellix::test::tinySpec();
    spec.audio = true;
    spec.rts = "k=v";
    k7q::StreamEncoder encoder(spec);
    K7QStreamServer::K7QFile& file = rec.start();
    // 12 * 4096 is 49152 bytes, small enough for nine frames to need at least three segments, yet
    // large enough to hold more than one frame. Fewer segments than frames then shows that a
    // header below the limit does not open a new one.
    file.setRotationSize(12 * 4096);
    const uint64_t frames = 9;
    ASSERT_EQ(rec.feed(pellix::test::clipStream(encoder, spec, frames, true)), K7QSink::Ok);
    const size_t segments = file.segmentCount();
    const std::string clip = rec.finish();
    ASSERT_GT(segments, 2u);
    EXPECT_LT(segments, frames) << "a segment per camera file";
    EXPECT_TRUE(log->has(8, "File Rotation at size"));

    k7q::ClipReader reader;
    ASSERT_EQ(reader.open(firstK7Q(clip)), k7q::LoadStatus::Ok);
    ASSERT_EQ(reader.segmentCount(), segments);
    EXPECT_EQ(reader.frameCount(), frames);
    for (size_t i = 0; i < segments; ++i) {
        const k7q::SegmentLayout& s = reader.segment(i);
        SCOPED_TRACE(s.path);
        EXPECT_FALSE(s.salvaged);
        // The footer kind tells a segment's place in the run: 'F' when another one follows, 'C'
        // for the last of several. Three segments give F, F, C. A clip of a single segment ends
        // with 'B' instead, as the other tests here expect.
        EXPECT_EQ(s.footerKind, i + 1 < segments ? 'F' : 'C');
        EXPECT_EQ(s.rtsShift, 4096u);
        // The footer is the last 4096 bytes of the file and holds the size as a big-endian number
        // at its byte 64. A file of 61440 bytes with an RTS block must therefore say 57344.
        const std::vector<uint8_t> bytes = pellix::test::fileBytes(s.path);
        // The footer's file size leaves the RTS block out.
        EXPECT_EQ(k7q::readBe64(bytes.data() + bytes.size() - 4096 + 64) + 4096, bytes.size());
        EXPECT_EQ(std::memcmp(bytes.data() + 4096 + 4, "ZNP1", 4), 0);
        EXPECT_EQ(k7q::readBe16(bytes.data() + 4096 + 48), i + 1) << "RTS file number";
        // The offsets are held against the raw file, so they must already include the 4096 bytes
        // by which the RTS block moves everything behind the header. The ASSERT keeps the memcmp
        // inside the buffer should an offset be wrong.
        for (const auto& where : s.image[0]) {
            ASSERT_LT(where.offset + 8, bytes.size());
            EXPECT_EQ(std::memcmp(bytes.data() + where.offset + 4, "ZNI\x01", 4), 0);
        }
    }
    expectFramesDecode(reader, spec);
    // Frame numbers run on across the segments.
    std::vector<uint8_t> block;
    for (uint64_t f = 0; f < frames; ++f) {
        ASSERT_EQ(reader.readImageBlock(0, f, block), k7q::DecodeStatus::Ok);
        // Byte 72 of an image block holds its frame number, which counts from 1 while the reader's
        // index counts from 0. A number that started again in each segment would fail at the first
        // frame of the second one.
        EXPECT_EQ(k7q::readBe64(block.data() + 72), f + 1);
    }
    EXPECT_EQ(reader.audioBlockCount(), frames);
}

// Drops the packets of frame `cut` after the first `keep` of its image block.
Packets cutImageBlock(const Packets& stream, uint64_t cut, size_t keep)
{
    Packets out;
    uint64_t image = 0;
    size_t inImage = 0;
    bool inside = false;
    for (const auto& p : stream) {
        // Each packet carries 12 bytes of its own before the payload, and a block's first packet
        // is known by the marks at payload bytes 4 and 10. Later packets of a block hold bare
        // data, so the state in inside and inImage has to carry over from one packet to the next.
        const char* payload = reinterpret_cast<const char*>(p.data() + 12);
        if (std::memcmp(payload + 4, "ZNI", 3) == 0 && payload[10] == 'Z') {
            inside = image++ == cut;
            inImage = 0;
        } else if (std::memcmp(payload + 4, "ZS", 2) == 0 || std::memcmp(payload + 4, "ZNA", 3) == 0) {
            inside = false;
        }
        // The count moves only inside the chosen block, since && stops early elsewhere. With keep
        // = 1 the block's first packet sees 0 >= 1 and passes, the second sees 1 >= 1 and is
        // dropped, and so on until another block begins.
        if (inside && inImage++ >= keep)
            continue;
        out.push_back(p);
    }
    return out;
}

TEST(K7QFile, IncompleteBlocksBecomeStubsExceptALoneFirstFrame)
{
    // An incomplete frame with another one before it keeps its place as a stub, so cutting frame 1
    // of 3 still gives 3 frames and counts as dropped. Cutting frame 0 leaves the segment with no
    // other frame; it is removed altogether and the clip has 2 frames. The last three fields are
    // what the reader and the writer's two counters must show.
    struct Case
    {
        const char* name;
        uint64_t cut;
        uint64_t frames;
        uint64_t dropped;
        uint64_t removed;
    } const cases[] = {
        {"a later frame becomes a dropped stub", 1, 3, 1, 0},
        {"the segment's only frame is taken back", 0, 2, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pellix::test::CapturedStreamLog log;
        StreamRecorder rec;
        const k7q::ClipSpec spec = pellix::test::tinySpec();
        k7q::StreamEncoder encoder(spec);
        K7QStreamServer::K7QFile& file = rec.start();
        ASSERT_EQ(rec.feed(cutImageBlock(pellix::test::clipStream(encoder, spec, 3), c.cut, 1)), K7QSink::Ok);
        EXPECT_EQ(file.droppedBlockCount(), c.dropped);
        EXPECT_EQ(file.removedBlockCount(), c.removed);
        const std::string clip = rec.finish();
        EXPECT_TRUE(log->has(3, "dropped and"));
        EXPECT_TRUE(log->has(3, "Error: Camera dropped streaming connection."));

        k7q::ClipReader reader;
        ASSERT_EQ(reader.open(firstK7Q(clip)), k7q::LoadStatus::Ok);
        ASSERT_EQ(reader.frameCount(), c.frames);
        EXPECT_FALSE(reader.segment(0).salvaged);
        if (c.dropped) {
            const k7q::BlockLocation& where = reader.segment(0).image[0][c.cut];
            EXPECT_TRUE(where.dropped);
            std::vector<uint16_t> mosaic(size_t(spec.width) * spec.height);
            EXPECT_EQ(reader.readMosaic(0, c.cut, mosaic.data(), mosaic.size()),
                      k7q::DecodeStatus::DroppedFrame);
            // The stub: 4096 bytes with the dropped word, then the next frame.
            const std::vector<uint8_t> bytes = pellix::test::fileBytes(firstK7Q(clip));
            // No other block lies between the images of this clip, so the stub must start where
            // the first frame's padded length ends. A first block of 5000 bytes, for example,
            // takes 8192 in the file.
            const uint64_t stub =
                reader.segment(0).image[0][0].offset + k7q::pad4k(reader.segment(0).image[0][0].length);
            EXPECT_EQ(k7q::readBe32(bytes.data() + stub), 0x80000040u);
            EXPECT_EQ(reader.segment(0).image[0][c.cut + 1].offset, stub + 4096);
            EXPECT_EQ(reader.readMosaic(0, c.cut + 1, mosaic.data(), mosaic.size()), k7q::DecodeStatus::Ok);
            EXPECT_EQ(mosaic, pellix::test::fixtureMosaic(spec, 0, c.cut + 1));
        } else {
            // The frame numbers start again at 1 with the next frame.
            std::vector<uint8_t> block;
            ASSERT_EQ(reader.readImageBlock(0, 0, block), k7q::DecodeStatus::Ok);
            EXPECT_EQ(k7q::readBe64(block.data() + 72), 1u);
            expectFramesDecode(reader, spec, 0, {c.cut});
        }
    }
}

// Malformed blocks from the camera: refused at the header, or stored as dropped stubs, never a crash.
TEST(K7QFile, RefusesOrDropsMalformedBlocks)
{
    const k7q::ClipSpec spec = pellix::test::tinySpec();
    // spoil damages a block in place. With inHeader set it gets the whole file header, which goes
    // straight to addFileHeader; otherwise it gets the first packet of the second image, and the
    // stream is fed as usual. Image tracks are numbered from 1, which is why both 0 and 2 are out
    // of range for a clip with one track.
    struct Case
    {
        const char* name;
        bool inHeader;
        std::function<void(std::vector<uint8_t>&)> spoil;
        K7QSink::Status status;
    } const cases[] = {
        {"three image tracks", true, [](std::vector<uint8_t>& b) { b[64] = 3; }, K7QSink::CreateFileError},
        {"two audio tracks", true, [](std::vector<uint8_t>& b) { b[65] = 2; }, K7QSink::CreateFileError},
        {"seven auxiliary tracks", true, [](std::vector<uint8_t>& b) { b[66] = 7; },
         K7QSink::CreateFileError},
        {"a 5000-byte header", true, [](std::vector<uint8_t>& b) { b.resize(5000); },
         K7QSink::CreateFileError},
        {"image track byte 0", false, [](std::vector<uint8_t>& b) { b[7] = 0; }, K7QSink::Ok},
        {"image track 2 of a one-track clip", false, [](std::vector<uint8_t>& b) { b[7] = 2; }, K7QSink::Ok},
        {"a 2 GiB image length", false,
         [](std::vector<uint8_t>& b) { k7q::writeBe32(b.data(), 0x7FFFF000u); }, K7QSink::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StreamRecorder rec;
        k7q::StreamEncoder encoder(spec);
        K7QStreamServer::K7QFile& file = rec.start();
        Packets stream = pellix::test::clipStream(encoder, spec, 3);
        if (c.inHeader) {
            // The header spans the stream's first four packets with 1024 bytes each. It is joined
            // here because spoil may change its length as well, and header.size() then passes the
            // 5000 bytes on.
            std::vector<uint8_t> header(4096);
            for (int i = 0; i < 4; ++i)
                std::memcpy(header.data() + 1024 * i, stream[size_t(i)].data() + 12, 1024);
            c.spoil(header);
            EXPECT_EQ(file.addFileHeader(reinterpret_cast<char*>(header.data()), header.size()), c.status);
            // A refused header opens no segment, so a footer finds nothing to close. The writer is
            // then released before the folder is checked, to catch anything its destructor might
            // still write; file must not be used after that.
            EXPECT_EQ(file.addFileFooter(nullptr, 0), K7QSink::FileInfoEmpty);
            rec.file.reset();
            EXPECT_FALSE(fs::exists(rec.output) && !fs::is_empty(rec.output)) << "nothing written";
            continue;
        }
        int images = 0;
        for (auto& p : stream) {
            char* payload = reinterpret_cast<char*>(p.data() + 12);
            if (std::memcmp(payload + 4, "ZNI", 3) == 0 && payload[10] == 'Z' && images++ == 1) {
                std::vector<uint8_t> block(p.begin() + 12, p.end());
                c.spoil(block);
                std::memcpy(payload, block.data(), 1024);
            }
        }
        ASSERT_EQ(rec.feed(stream), c.status);
        EXPECT_EQ(file.droppedBlockCount(), 1u);
        const std::string clip = rec.finish();
        k7q::ClipReader reader;
        ASSERT_EQ(reader.open(firstK7Q(clip)), k7q::LoadStatus::Ok);
        EXPECT_FALSE(reader.segment(0).salvaged);
        EXPECT_EQ(reader.frameCount(), 3u);
        std::vector<uint16_t> mosaic(size_t(spec.width) * spec.height);
        // The spoiled frame still counts, which keeps frame 2 at its index, but it must not
        // decode. The frame after it has to be intact, which shows that the writer found its way
        // back to the next block.
        EXPECT_NE(reader.readMosaic(0, 1, mosaic.data(), mosaic.size()), k7q::DecodeStatus::Ok);
        ASSERT_EQ(reader.readMosaic(0, 2, mosaic.data(), mosaic.size()), k7q::DecodeStatus::Ok);
        EXPECT_EQ(mosaic, pellix::test::fixtureMosaic(spec, 0, 2));
    }
}

// A block that announces less than the camera sends: its job takes what it announced, and the bytes
// beyond are neither written nor counted, so every later offset still holds.
TEST(K7QFile, SurplusBytesOfABlockAreNeitherWrittenNorCounted)
{
    StreamRecorder rec;
    k7q::ClipSpec spec = pellix::test::tinySpec();
    spec.width = 256;
    spec.height = 64;
    k7q::StreamEncoder encoder(spec);
    rec.start();
    Packets stream = pellix::test::clipStream(encoder, spec, 3);
    int images = 0;
    size_t sent = 0;
    for (size_t i = 0; i < stream.size(); ++i) {
        uint8_t* payload = stream[i].data() + 12;
        if (std::memcmp(payload + 4, "ZNI", 3) == 0 && payload[10] == 'Z' && images++ == 1) {
            // The true length has to be read before the next line overwrites it. With 2000 bytes
            // announced, the block fills a single 4096-byte unit of the file. If the camera sent
            // 12288 bytes and the surplus were counted, frame 2 would be looked for 8192 bytes too
            // far on.
            sent = k7q::pad4k(k7q::readBe32(payload));
            k7q::writeBe32(payload, 2000);
        }
    }
    // Were the whole block to fit into 4096 bytes, there would be no surplus to leave out and the
    // test would pass without proving anything. The larger frame size above is there for this.
    ASSERT_GT(sent, 4096u) << "the block must span more than one job block";
    ASSERT_EQ(rec.feed(stream), K7QSink::Ok);
    const std::string clip = rec.finish();
    k7q::ClipReader reader;
    ASSERT_EQ(reader.open(firstK7Q(clip)), k7q::LoadStatus::Ok);
    EXPECT_FALSE(reader.segment(0).salvaged);
    ASSERT_EQ(reader.frameCount(), 3u);
    const auto& where = reader.segment(0).image[0];
    EXPECT_EQ(where[2].offset, where[1].offset + 4096);
    std::vector<uint16_t> mosaic(size_t(spec.width) * spec.height);
    ASSERT_EQ(reader.readMosaic(0, 2, mosaic.data(), mosaic.size()), k7q::DecodeStatus::Ok);
    EXPECT_EQ(mosaic, pellix::test::fixtureMosaic(spec, 0, 2));
}

// Walks through the footer's three answers: no segment yet, an open one, and one closed already.
// Neither the second footer, nor a frame after the end, nor the release of the writer may add to
// the clip or list it again, hence one recorded clip with one frame.
TEST(K7QFile, FootersOnlyAnOpenSegmentOnce)
{
    StreamRecorder rec;
    const k7q::ClipSpec spec = pellix::test::tinySpec();
    k7q::StreamEncoder encoder(spec);
    K7QStreamServer::K7QFile& file = rec.start();
    EXPECT_EQ(file.addFileFooter(nullptr, 0), K7QSink::FileInfoEmpty);
    ASSERT_EQ(rec.feed(pellix::test::clipStream(encoder, spec, 1)), K7QSink::Ok);
    EXPECT_EQ(file.addFileFooter(nullptr, 0), K7QSink::Ok);
    EXPECT_EQ(file.addFileFooter(nullptr, 0), K7QSink::FileAlreadyClosed);
    // Blocks after the end change nothing.
    EXPECT_EQ(rec.feed(encoder.frame(k7q::Frame{})), K7QSink::Ok);
    rec.file.reset();
    ASSERT_EQ(rec.recordedClips.size(), 1u);
    k7q::ClipReader reader;
    ASSERT_EQ(reader.open(firstK7Q(rec.recordedClips.front())), k7q::LoadStatus::Ok);
    EXPECT_EQ(reader.frameCount(), 1u);
}

// A streaming header whose image never came still gets its segment closed with index and footer.
TEST(K7QFile, ClosesASegmentWithoutAPendingJob)
{
    StreamRecorder rec;
    const k7q::ClipSpec spec = pellix::test::tinySpec();
    k7q::StreamEncoder encoder(spec);
    rec.start();
    Packets stream = pellix::test::clipStream(encoder, spec, 2);
    ASSERT_EQ(rec.feed(stream), K7QSink::Ok);
    // Goes to the writer directly, after both frames, so that the stream ends on an announcement
    // with no image behind it.
    std::vector<uint8_t> zsih = k7q::BlockBuilder::zsih(5000, 0, 0, false);
    rec.file->addStreamingImageHeader(reinterpret_cast<char*>(zsih.data()), zsih.size());
    const std::string clip = rec.finish();
    k7q::ClipReader reader;
    ASSERT_EQ(reader.open(firstK7Q(clip)), k7q::LoadStatus::Ok);
    EXPECT_EQ(reader.segment(0).footerKind, 'B');
    EXPECT_GE(reader.frameCount(), 2u);
    expectFramesDecode(reader, spec);
}

// A writer released without its footer (a stream start packet) still leaves a whole, visible clip.
TEST(K7QFile, ReleasedWithoutAFooterClosesTheClip)
{
    StreamRecorder rec;
    const k7q::ClipSpec spec = pellix::test::tinySpec();
    k7q::StreamEncoder encoder(spec);
    rec.start();
    ASSERT_EQ(rec.feed(pellix::test::clipStream(encoder, spec, 3)), K7QSink::Ok);
    // The release is the only sign of the end here. Before it returns, the destructor must have
    // written the index and footer, moved the clip out of its hidden folder and listed it, because
    // the checks follow at once.
    rec.file.reset();
    ASSERT_EQ(rec.recordedClips.size(), 1u);
    EXPECT_FALSE(hiddenFolderIn(rec.output));
    k7q::ClipReader reader;
    ASSERT_EQ(reader.open(firstK7Q(rec.recordedClips.front())), k7q::LoadStatus::Ok);
    EXPECT_EQ(reader.segment(0).footerKind, 'B');
    EXPECT_EQ(reader.frameCount(), 3u);
}

// A file header alone records no picture, so nothing may remain of the clip, hidden or visible.
// is_empty throws on a path that does not exist, so the output folder itself has to be there.
TEST(K7QFile, StopBeforeTheFirstImageLeavesNoFolder)
{
    StreamRecorder rec;
    const k7q::ClipSpec spec = pellix::test::tinySpec();
    k7q::StreamEncoder encoder(spec);
    rec.start();
    ASSERT_EQ(rec.feed(encoder.cameraFile()), K7QSink::Ok);
    rec.finish();
    EXPECT_TRUE(fs::is_empty(rec.output));
}

TEST(K7QFile, CopiesLutsWithoutTheirLeadingDot)
{
    StreamRecorder rec;
    const std::string lut = rec.temp.path() + "/.camera_look.cube";
    {
        // The inner scope closes the stream, so the text is on disk before the writer copies the
        // file.
        std::ofstream out(lut);
        out << "LUT_3D_SIZE 2\n";
    }
    // The second path does not exist. A LUT that cannot be found must not keep the clip from being
    // recorded.
    rec.luts = {lut, rec.temp.path() + "/missing.cube"};
    const k7q::ClipSpec spec = pellix::test::tinySpec();
    k7q::StreamEncoder encoder(spec);
    rec.start();
    ASSERT_EQ(rec.feed(pellix::test::clipStream(encoder, spec, 1)), K7QSink::Ok);
    const std::string clip = rec.finish();
    EXPECT_TRUE(fs::exists(clip + "/camera_look.cube"));
    EXPECT_FALSE(fs::exists(clip + "/.camera_look.cube"));
}

// Naming items are written over their data only; a frame's number and the clip identity replace the
// camera's.
TEST(K7QFile, RewritesNamesOverTheWholeHeader)
{
    StreamRecorder rec;
    k7q::ClipSpec spec = pellix::test::tinySpec();
    // Letter and reel differ from the A and 001 that the provider gives, so a name left unreplaced
    // in the header shows up below, and so does one wrongly replaced in the footer.
    spec.cameraLetter = 'Q';
    spec.reel = 77;
    // Long user texts push the naming items past the first packet of the header.
    ASSERT_TRUE(spec.setItem("user_scene", std::string(900, 'o')));
    // 900 and 400 characters make 1300, more than the 1024 bytes that one packet carries.
    ASSERT_TRUE(spec.setItem("user_location", std::string(400, 'p')));
    k7q::StreamEncoder encoder(spec);
    rec.start();
    ASSERT_EQ(rec.feed(pellix::test::clipStream(encoder, spec, 1)), K7QSink::Ok);
    const std::string clip = rec.finish();
    k7q::ClipReader reader;
    ASSERT_EQ(reader.open(firstK7Q(clip)), k7q::LoadStatus::Ok);
    const std::string base = rec.provider.getBasename();
    const k7q::MetadataSet& items = reader.fileHeader().items;
    ASSERT_NE(items.find(uint16_t(0x1056)), nullptr);
    EXPECT_EQ(fs::path(firstK7Q(clip)).filename().string(), items.find(uint16_t(0x1056))->text);
    EXPECT_EQ(items.find(uint16_t(0x1019))->text, "A");
    EXPECT_EQ(items.find(uint16_t(0x101A))->text, "001");
    EXPECT_EQ(items.find(uint16_t(0x101B))->text, "001");
    // The footer keeps the camera's own names.
    const std::vector<uint8_t> bytes = pellix::test::fileBytes(firstK7Q(clip));
    const std::string footer(bytes.end() - 4096, bytes.end());
    EXPECT_NE(footer.find("Q077"), std::string::npos);
    // ...and the whole header as received, past its first packet.
    EXPECT_NE(footer.find(std::string(400, 'p')), std::string::npos);
}

// Several clips recorded at once share the pool and the one write thread.
TEST(K7QFile, RecordsClipsOnSeveralThreadsAtOnce)
{
    ZarnImageProcessing::CpuMemoryPool pool(256ul << 20);
    K7QStreamServer::K7QFileWriteQueue queue(
        &K7QStreamServer::writeK7QDataToFile, [] {}, 1, "K7QFileWriterThread");
    queue.start();
    pellix::test::TempDir temp;
    constexpr int kRecorders = 4;
    std::vector<std::string> clips(kRecorders);
    std::vector<std::thread> threads;
    for (int r = 0; r < kRecorders; ++r) {
        // r is captured by value because the loop goes on changing it while the threads run.
        // Everything else is shared by reference: clips already has its full size and each thread
        // writes only its own element, so it needs no lock.
        threads.emplace_back([&, r] {
            const std::string folder = temp.path() + "/cam" + std::to_string(r);
            K7QStreamServer::K7QFilenameProvider provider;
            provider.setOutputPath(folder);
            K7QStreamServer::UuidGenerator uuids;
            K7QStreamServer::RTSData rts(&pool);
            std::list<std::string> recorded;
            pellix::test::StreamDispatch dispatch(rts);
            k7q::ClipSpec spec = pellix::test::tinySpec();
            spec.audio = r % 2 == 0;
            k7q::StreamEncoder encoder(spec);
            {
                // The writer holds references to objects declared before it, so it has to go
                // first. The scope also ends it before recorded is read, as a clip may be listed
                // as late as the writer's release.
                K7QStreamServer::K7QFile file(&pool, folder, provider, queue, recorded, uuids, &rts, {});
                file.setRotationSize(8 * 4096);
                dispatch.packets(file, pellix::test::clipStream(encoder, spec, 12, true));
                file.addFileFooter(nullptr, 0);
            }
            clips[size_t(r)] = recorded.empty() ? std::string() : recorded.front();
        });
    }
    for (auto& t : threads)
        t.join();
    for (int r = 0; r < kRecorders; ++r) {
        SCOPED_TRACE(r);
        ASSERT_FALSE(clips[size_t(r)].empty());
        k7q::ClipReader reader;
        ASSERT_EQ(reader.open(firstK7Q(clips[size_t(r)])), k7q::LoadStatus::Ok);
        EXPECT_GT(reader.segmentCount(), 1u);
        EXPECT_EQ(reader.frameCount(), 12u);
        expectFramesDecode(reader, pellix::test::tinySpec());
    }
    // The writers are all gone by now, so no more data can arrive when the queue is ended, and the
    // pool, declared before the queue, outlives it.
    queue.endAndWait();
}

} // namespace
