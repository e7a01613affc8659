// The clip writer at the edges of its resources: index areas, the write queue, free space and a disk
// that refuses writes.
#include "camera/stream/K7QFile.h"

#include "camera/stream/StreamRecorder.h"
#include "k7q/ClipReader.h"
#include "support/FailingDisk.h"
#include "support/K7QFixture.h"
#include "support/QuietFork.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = boost::filesystem;
using K7QStreamServer::K7QSink;
using pellix::test::StreamRecorder;

std::vector<std::string> entries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string firstSegmentIn(const std::string& clip)
{
    for (const std::string& name : entries(clip))
        if (fs::path(name).extension() == ".K7Q")
            return clip + "/" + name;
    return {};
}

TEST(K7QFileLimits, AFullIndexRotatesAtTheNextHeader)
{
    StreamRecorder rec;
    k7q::ClipSpec spec = pellix::test::tinySpec();
    spec.audio = true;
    k7q::StreamEncoder encoder(spec);
    K7QStreamServer::K7QFile& file = rec.start();
    file.setIndexAreaLimit(68 + 3 * 12);
    ASSERT_EQ(rec.feed(pellix::test::clipStream(encoder, spec, 7, true)), K7QSink::Ok);
    EXPECT_EQ(file.segmentCount(), 3u);
    EXPECT_EQ(file.removedBlockCount(), 0u);
    const std::string clip = rec.finish();
    k7q::ClipReader reader;
    ASSERT_EQ(reader.open(firstSegmentIn(clip)), k7q::LoadStatus::Ok);
    EXPECT_EQ(reader.frameCount(), 7u);
    EXPECT_EQ(reader.segment(0).image[0].size(), 3u);

    // Without a header in time, blocks that find no room are left out and counted, never written past.
    StreamRecorder late;
    K7QStreamServer::K7QFile& tight = late.start();
    tight.setIndexAreaLimit(68 + 2 * 12);
    k7q::StreamEncoder again(spec);
    ASSERT_EQ(late.feed(pellix::test::clipStream(again, spec, 4)), K7QSink::Ok);
    EXPECT_EQ(tight.removedBlockCount(), 3u) << "two images and the audio block of the fourth frame";
    k7q::ClipReader shortClip;
    ASSERT_EQ(shortClip.open(firstSegmentIn(late.finish())), k7q::LoadStatus::Ok);
    EXPECT_EQ(shortClip.frameCount(), 2u);
    EXPECT_FALSE(shortClip.segment(0).salvaged);
}

TEST(K7QFileLimits, ReachingTheWriteQueueCapEndsTheClipCleanly)
{
    pellix::test::CapturedStreamLog log;
    StreamRecorder rec(64 * 1024);
    const k7q::ClipSpec spec = pellix::test::tinySpec();
    k7q::StreamEncoder encoder(spec);
    K7QStreamServer::K7QFile& file = rec.start();
    rec.holdWrites = true;
    ASSERT_EQ(rec.feed(pellix::test::clipStream(encoder, spec, 20)), K7QSink::Ok);
    EXPECT_EQ(rec.aborts(), std::vector<K7QSink::Status>{K7QSink::Aborted});
    EXPECT_TRUE(log->has(3, "bytes wait for the disk; ending the clip"));
    EXPECT_EQ(file.addFileHeader(nullptr, 0), K7QSink::Aborted) << "the server retires a writer that ended";
    rec.holdWrites = false;
    const std::string clip = rec.finish();
    ASSERT_EQ(rec.recordedClips.size(), 1u);
    k7q::ClipReader reader;
    ASSERT_EQ(reader.open(firstSegmentIn(rec.recordedClips.front())), k7q::LoadStatus::Ok);
    EXPECT_FALSE(reader.segment(0).salvaged);
    EXPECT_EQ(reader.segment(0).footerKind, 'B');
    EXPECT_GT(reader.frameCount(), 0u);
    EXPECT_LT(reader.frameCount(), 20u);
}

TEST(K7QFileLimits, TooLittleFreeSpaceRefusesTheClip)
{
    StreamRecorder rec;
    const k7q::ClipSpec spec = pellix::test::tinySpec();
    k7q::StreamEncoder encoder(spec);
    K7QStreamServer::K7QFile& file = rec.start();
    file.setFreeSpaceMargin(uint64_t(1) << 62);
    EXPECT_EQ(rec.feed(pellix::test::clipStream(encoder, spec, 2)), K7QSink::WriteError);
    rec.finish();
    // Nothing was made: not a clip, nor the output folder that recording would have made.
    EXPECT_FALSE(fs::exists(rec.output) && !entries(rec.output).empty());
}

// The space runs short once a take's last frame is in: the camera's next file header writes nothing, so
// the take ends whole and nothing says it was stopped; a frame after that header is lost, and is said.
TEST(K7QFileLimits, ATakeWholeWhenTheSpaceRunsShortIsNotSaidToHaveStopped)
{
    for (const bool frameAfter : {false, true}) {
        SCOPED_TRACE(frameAfter ? "a frame after the header" : "the take ends at the header");
        StreamRecorder rec;
        const k7q::ClipSpec spec = pellix::test::tinySpec();
        k7q::StreamEncoder encoder(spec);
        K7QStreamServer::K7QFile& file = rec.start();
        file.setSpaceCheckInterval(std::chrono::milliseconds(0));
        ASSERT_EQ(rec.feed(pellix::test::clipStream(encoder, spec, 3)), K7QSink::Ok);
        file.setFreeSpaceMargin(uint64_t(1) << 62);
        EXPECT_EQ(rec.feed(encoder.cameraFile()), K7QSink::Ok);
        EXPECT_TRUE(rec.aborts().empty());
        EXPECT_EQ(file.endReason(), "");
        if (frameAfter) {
            rec.feed(pellix::test::clipStream(encoder, spec, 1));
            EXPECT_EQ(rec.aborts(), std::vector<K7QSink::Status>{K7QSink::WriteError});
            EXPECT_EQ(file.endReason().rfind("Recording stopped: only ", 0), 0u) << file.endReason();
        }
        rec.finish();
        ASSERT_EQ(rec.recordedClips.size(), 1u);
        pellix::test::expectClipFrames(rec.recordedClips.back(), spec, 3);
    }
}

// Exit codes of the recording children.
enum DiskOutcome
{
    Held = 0,
    NoClip = 2,
    HiddenFolderLeft = 3,
    Unreadable = 4,
    NoFrames = 5,
    NoLevelOneLine = 6,
    NotReported = 7,
    Incomplete = 8,
};

// Small unpacked frames: a full disk or a size limit meets a clip within a few of them.
k7q::ClipSpec smallPlainSpec()
{
    k7q::ClipSpec spec = pellix::test::tinySpec();
    spec.width = 256;
    spec.height = 128;
    spec.codec = k7q::Codec::Plain;
    return spec;
}

// Records until the disk gives out; the clip must be there, whole or salvageable, and nothing hidden.
int recordOnFailingDisk(pellix::test::FailingDisk kind, const std::string& folder)
{
    pellix::test::CapturedStreamLog log;
    StreamRecorder rec(256ul << 20, folder + "/out");
    const k7q::ClipSpec spec = smallPlainSpec();
    k7q::StreamEncoder encoder(spec);
    K7QStreamServer::K7QFile& file = rec.start();
    bool normalEnd = false;
    if (kind == pellix::test::FailingDisk::FileSizeLimit) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{400 * 1024, 400 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    } else {
        // Checked at each segment: rotate often, keep a margin the small disk can show.
        file.setRotationSize(96 * 1024);
        file.setFreeSpaceMargin(256 * 1024);
        normalEnd = true;
    }
    // A refused header reports through its status (the server passes it on), a failed write through the
    // abort callback.
    const K7QSink::Status fed = rec.feed(pellix::test::clipStream(encoder, spec, 60, true));
    rec.finish();
    if (rec.aborts().empty() && fed == K7QSink::Ok)
        return NotReported;
    for (const std::string& name : entries(rec.output))
        if (name[0] == '.')
            return HiddenFolderLeft;
    if (rec.recordedClips.empty() && entries(rec.output).empty())
        return NoClip;
    const std::string clip = rec.output + "/" + entries(rec.output).front();
    k7q::ClipReader reader;
    if (reader.open(firstSegmentIn(clip)) != k7q::LoadStatus::Ok)
        return Unreadable;
    if (reader.frameCount() == 0)
        return NoFrames;
    const bool salvaged = reader.segment(reader.segmentCount() - 1).salvaged;
    // The small disk is watched at every segment, so its clip ends whole before a write fails.
    if (normalEnd && salvaged)
        return Incomplete;
    if (!normalEnd && !log->has(1, "Recording stopped by a failed write"))
        return NoLevelOneLine;
    if (normalEnd && !salvaged && reader.segment(reader.segmentCount() - 1).footerKind != 'C')
        return Incomplete;
    std::vector<uint16_t> mosaic(size_t(spec.width) * spec.height);
    for (uint64_t f = 0; f < reader.frameCount(); ++f)
        if (reader.readMosaic(0, f, mosaic.data(), mosaic.size()) != k7q::DecodeStatus::Ok ||
            mosaic != pellix::test::fixtureMosaic(spec, 0, f))
            return Unreadable;
    return Held;
}

TEST(K7QFileLimits, AFileSizeLimitLeavesASalvageableClip)
{
    pellix::test::TempDir temp;
    const int code =
        pellix::test::runOnFailingDisk(pellix::test::FailingDisk::FileSizeLimit, temp.path(), [&] {
            return recordOnFailingDisk(pellix::test::FailingDisk::FileSizeLimit, temp.path());
        });
    EXPECT_EQ(code, Held);
}

TEST(K7QFileLimits, ASmallDiskEndsTheClipBeforeItIsFull)
{
    pellix::test::TempDir temp;
    const int code = pellix::test::runOnFailingDisk(pellix::test::FailingDisk::FullTmpfs, temp.path(), [&] {
        return recordOnFailingDisk(pellix::test::FailingDisk::FullTmpfs, temp.path());
    });
    if (code == 77)
        GTEST_SKIP() << "no rights to mount a tmpfs";
    EXPECT_EQ(code, Held);
}

// A write the disk refuses ends the clip with its cause, and says nothing was recorded while no frame
// reached the disk.
TEST(K7QFileLimits, AFailedWriteSaysWhetherAnythingWasRecordedAndWhy)
{
    const struct
    {
        rlim_t limit;
        const char* start;
    } cases[] = {
        {64, "Nothing was recorded: "},      // the clip's first header cannot be written
        {400 * 1024, "Recording stopped: "}, // a few frames go first
    };
    for (const auto& c : cases) {
        pellix::test::TempDir temp;
        const std::string said = temp.path() + "/said";
        const int code =
            pellix::test::runOnFailingDisk(pellix::test::FailingDisk::FileSizeLimit, temp.path(), [&] {
                StreamRecorder rec(256ul << 20, temp.path() + "/out");
                const k7q::ClipSpec spec = smallPlainSpec();
                k7q::StreamEncoder encoder(spec);
                K7QStreamServer::K7QFile& file = rec.start();
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{c.limit, RLIM_INFINITY};
                ::setrlimit(RLIMIT_FSIZE, &limit);
                rec.feed(pellix::test::clipStream(encoder, spec, 20));
                file.waitUntilFinished();
                const std::string reason = file.endReason();
                const bool reported = !rec.aborts().empty();
                rec.finish();
                const rlimit none{RLIM_INFINITY, RLIM_INFINITY};
                ::setrlimit(RLIMIT_FSIZE, &none);
                std::ofstream(said) << reason;
                return reported ? 0 : 1;
            });
        EXPECT_EQ(code, 0) << c.start << "the failed write reaches the abort callback";
        std::ifstream in(said);
        const std::string reason{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_EQ(reason, std::string(c.start) + "the clip could not be written to " + temp.path() +
                              "/out: File too large");
    }
}

// A recorder that dies in the middle of a segment leaves whole blocks, which the reader salvages.
TEST(K7QFileLimits, ACrashMidSegmentLeavesWholeBlocks)
{
    pellix::test::TempDir temp;
    const std::string output = temp.path() + "/out";
    const k7q::ClipSpec spec = pellix::test::tinySpec();
    const pid_t child = pellix::test::quietFork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        StreamRecorder rec(256ul << 20, output);
        k7q::StreamEncoder encoder(spec);
        rec.start();
        rec.feed(pellix::test::clipStream(encoder, spec, 5));
        rec.file->waitUntilFinished();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    const std::vector<std::string> left = entries(output);
    ASSERT_EQ(left.size(), 1u);
    ASSERT_EQ(left[0][0], '.') << "the clip was never finished";
    k7q::ClipReader reader;
    ASSERT_EQ(reader.open(firstSegmentIn(output + "/" + left[0])), k7q::LoadStatus::Ok);
    EXPECT_TRUE(reader.segment(0).salvaged);
    // The last frame's job waits for the next block; the ones before it are on disk.
    EXPECT_EQ(reader.frameCount(), 4u);
    std::vector<uint16_t> mosaic(size_t(spec.width) * spec.height);
    for (uint64_t f = 0; f < reader.frameCount(); ++f) {
        ASSERT_EQ(reader.readMosaic(0, f, mosaic.data(), mosaic.size()), k7q::DecodeStatus::Ok);
        EXPECT_EQ(mosaic, pellix::test::fixtureMosaic(spec, 0, f));
    }
}

} // namespace
