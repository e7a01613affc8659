// Trims (K7Q_ABU) and snapshots (K7Q_ABV): what they write opens again with the chosen frames, audio and
// time codes; a trim that is stopped or fails, and a snapshot that fails, leave no file behind.
#include "SdkLibraryFixture.h"
#include "support/K7QFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace k7qtest;

// Everything in a folder, hidden entries included.
std::vector<std::string> listing(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d))
            if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))
                names.push_back(e->d_name);
        ::closedir(d);
    }
    return names;
}

struct Progress
{
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<int> statuses;
    unsigned long stopAfter = ~0ul; // frames before the callback answers false
    int frameDelayMs = 0;
    bool finished = false;

    static bool callback(CreateStatus status, void* data, unsigned long done, unsigned long)
    {
        auto* p = static_cast<Progress*>(data);
        int delayMs = 0;
        bool more = true;
        {
            std::lock_guard lock(p->mutex);
            p->statuses.push_back(status);
            p->finished = status != CreateFrameAdded;
            delayMs = p->frameDelayMs;
            more = done < p->stopAfter;
            p->cv.notify_all();
        }
        // The waiter may be gone once it saw this call: nothing of it is touched from here on.
        if (delayMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        return more;
    }
    // Until `n` calls came (or the last), at most 30 s.
    bool waitFor(size_t n)
    {
        std::unique_lock lock(mutex);
        return cv.wait_for(lock, std::chrono::seconds(30), [&] { return statuses.size() >= n || finished; });
    }
};

class ClipTrimmerTest : public ZarnK7QLibraryTest
{
protected:
    void SetUp() override
    {
        ZarnK7QLibraryTest::SetUp();
        spec = pellix::test::tinySpec();
        spec.audio = true;
        pellix::test::K7QFixtureOptions options;
        options.frames = 8;
        options.markers = {5};
        sourcePath = pellix::test::makeK7QClip(dir.path(), spec, options);
        source = openClip(sourcePath);
        outDir = dir.file("out");
        ASSERT_EQ(::mkdir(outDir.c_str(), 0755), 0);
    }
    void TearDown() override
    {
        if (source)
            lib.AAA(source);
        ZarnK7QLibraryTest::TearDown();
    }

    std::vector<uint8_t> frame(void* clip, unsigned long n)
    {
        std::vector<uint8_t> out(spec.width * spec.height * 6);
        EXPECT_EQ(decode(clip, 0, n, ModeDFRP, PixelRB6I, out, spec.width * 6), 0);
        return out;
    }

    // Sample frames of audio from `first`, as 4-byte samples.
    std::vector<uint8_t> audio(void* clip, unsigned long long first, unsigned long count)
    {
        std::vector<uint8_t> out(size_t(count) * lib.AAY(clip) * 4);
        unsigned long n = count;
        EXPECT_EQ(lib.AAK(clip, first, &n, out.data(), out.size()), 0);
        out.resize(size_t(n) * lib.AAY(clip) * 4);
        return out;
    }

    // Frames past the first two can no longer be read: the file ends after them.
    void truncateSourceAfterTwoFrames()
    {
        unsigned long long offset = 0, size = 0;
        ASSERT_TRUE(lib.ACA(source, 0, 0, 2, &offset, &size));
        lib.AAG(source); // the reader opens its files again on the next read
        ASSERT_EQ(::truncate(sourcePath.c_str(), off_t(offset)), 0);
    }

    pellix::test::TempDir dir;
    k7q::ClipSpec spec;
    std::string sourcePath;
    void* source = nullptr;
    std::string outDir;
};

} // namespace

TEST_F(ClipTrimmerTest, TrimmedClipHasTheChosenFramesAudioAndTimeCodes)
{
    Progress progress;
    ASSERT_EQ(lib.ABU(source, outDir.c_str(), 3, 6, true, &progress, Progress::callback, CreateFps(0), 0),
              CreateStarted);
    ASSERT_TRUE(progress.waitFor(5));
    EXPECT_EQ(progress.statuses, (std::vector<int>{CreateFrameAdded, CreateFrameAdded, CreateFrameAdded,
                                                   CreateFrameAdded, CreateDone}));
    EXPECT_EQ(listing(outDir), std::vector<std::string>{spec.segmentName(1)});
    void* trim = openClip(outDir + "/" + spec.segmentName(1));
    ASSERT_EQ(lib.AAX(trim), 4u);
    for (unsigned long f = 0; f < 4; ++f)
        EXPECT_TRUE(frame(trim, f) == frame(source, f + 3)) << f;
    EXPECT_STREQ(lib.ABE(trim, 0), lib.ABE(source, 3));
    EXPECT_STREQ(lib.ABF(trim, 0), lib.ABF(source, 3));
    EXPECT_STREQ(lib.ABE(trim, 3), lib.ABE(source, 6));
    ASSERT_EQ(lib.ABS(trim), 1u);
    Marker m;
    ASSERT_TRUE(lib.ABT(trim, 0, &m));
    EXPECT_EQ(m.frame, 2u); // source frame 5
    // The audio of exactly those frames.
    unsigned long long firstSample = 0;
    for (uint64_t f = 0; f < 3; ++f)
        firstSample += spec.audioSamplesForFrame(f);
    unsigned long long samples = 0;
    for (uint64_t f = 3; f <= 6; ++f)
        samples += spec.audioSamplesForFrame(f);
    ASSERT_EQ(lib.ABA(trim), samples);
    EXPECT_TRUE(audio(trim, 0, samples) == audio(source, firstSample, samples));
    lib.AAA(trim);

    // Without audio when not asked, into another folder.
    const std::string silent = dir.file("silent");
    ASSERT_EQ(::mkdir(silent.c_str(), 0755), 0);
    Progress quiet;
    ASSERT_EQ(lib.ABU(source, silent.c_str(), 0, 0, false, &quiet, Progress::callback, CreateFps(0), 0),
              CreateStarted);
    ASSERT_TRUE(quiet.waitFor(2));
    void* one = openClip(silent + "/" + spec.segmentName(1));
    EXPECT_EQ(lib.AAX(one), 1u);
    EXPECT_EQ(lib.AAY(one), 0u);
    lib.AAA(one);

    // A source whose frame 4 sound block the camera dropped: the trim keeps its place, so the frames after
    // it keep their own sound.
    pellix::test::K7QFixtureOptions options;
    options.frames = 8;
    options.droppedSound = {4};
    void* dropped = openClip(pellix::test::makeK7QClip(dir.file("dropped"), spec, options));
    const std::string kept = dir.file("kept");
    ASSERT_EQ(::mkdir(kept.c_str(), 0755), 0);
    Progress again;
    ASSERT_EQ(lib.ABU(dropped, kept.c_str(), 3, 6, true, &again, Progress::callback, CreateFps(0), 0),
              CreateStarted);
    ASSERT_TRUE(again.waitFor(5));
    EXPECT_EQ(again.statuses.back(), CreateDone);
    void* trimmed = openClip(kept + "/" + spec.segmentName(1));
    ASSERT_EQ(lib.ABA(trimmed), samples);
    EXPECT_TRUE(audio(trimmed, 0, samples) == audio(dropped, firstSample, samples));
    EXPECT_FALSE(audio(trimmed, 0, samples) == audio(source, firstSample, samples)) << "frame 1 is silent";
    lib.AAA(trimmed);
    lib.AAA(dropped);
}

TEST_F(ClipTrimmerTest, StoppedOrFailedTrimsLeaveNoFiles)
{
    // Stopped by the callback after two frames: nothing more is called, nothing stays.
    Progress stopped;
    stopped.stopAfter = 2;
    ASSERT_EQ(lib.ABU(source, outDir.c_str(), 0, 7, true, &stopped, Progress::callback, CreateFps(0), 0),
              CreateStarted);
    ASSERT_TRUE(stopped.waitFor(2));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    lib.Finalize(); // joins the trim's thread
    ASSERT_EQ(lib.Initialize(0, &store, nullptr, 0), 0);
    EXPECT_EQ(stopped.statuses, (std::vector<int>{CreateFrameAdded, CreateFrameAdded}));
    EXPECT_TRUE(listing(outDir).empty());

    // Stopped by the library's finalisation while it runs.
    Progress slow;
    slow.frameDelayMs = 50;
    ASSERT_EQ(lib.ABU(source, outDir.c_str(), 0, 7, true, &slow, Progress::callback, CreateFps(0), 0),
              CreateStarted);
    ASSERT_TRUE(slow.waitFor(1));
    lib.Finalize();
    ASSERT_EQ(lib.Initialize(0, &store, nullptr, 0), 0);
    EXPECT_LT(slow.statuses.size(), 8u);
    EXPECT_TRUE(listing(outDir).empty());

    // A source that cannot be read to the end: status 6 through the callback, nothing stays.
    truncateSourceAfterTwoFrames();
    Progress failed;
    ASSERT_EQ(lib.ABU(source, outDir.c_str(), 0, 7, true, &failed, Progress::callback, CreateFps(0), 0),
              CreateStarted);
    ASSERT_TRUE(failed.waitFor(100)); // until its last call
    ASSERT_FALSE(failed.statuses.empty());
    EXPECT_EQ(failed.statuses.back(), CreateFailedToGetSourceFrame);
    EXPECT_TRUE(listing(outDir).empty());
}

TEST_F(ClipTrimmerTest, SnapshotIsOneFrameAtExactlyThePath)
{
    const std::string still = outDir + "/A001.00000004F.K7Q";
    ASSERT_EQ(lib.ABV(source, still.c_str(), 4), CreateDone);
    EXPECT_EQ(listing(outDir), std::vector<std::string>{"A001.00000004F.K7Q"});
    void* snap = openClip(still);
    EXPECT_EQ(lib.AAX(snap), 1u);
    EXPECT_EQ(lib.ABY(snap), 1u);
    EXPECT_EQ(lib.AAY(snap), 0u);
    EXPECT_STREQ(lib.ABE(snap, 0), lib.ABE(source, 4));
    EXPECT_TRUE(frame(snap, 0) == frame(source, 4));
    lib.AAA(snap);
    // A one-file clip closes with footer 'B'.
    std::ifstream in(still, std::ios::binary | std::ios::ate);
    in.seekg(-4096, std::ios::end);
    char footer[8] = {};
    in.read(footer, 8);
    EXPECT_EQ(std::string(footer + 4, 4), std::string("ZROB"));

    // A frame that cannot be read: no file, no leftover.
    truncateSourceAfterTwoFrames();
    const std::string broken = outDir + "/A001.00000005F.K7Q";
    EXPECT_EQ(lib.ABV(source, broken.c_str(), 5), CreateFailedToGetSourceFrame);
    EXPECT_EQ(listing(outDir), std::vector<std::string>{"A001.00000004F.K7Q"});
    EXPECT_EQ(lib.ABV(source, dir.file("nowhere/x.K7Q").c_str(), 0), CreateFailedToCreateDestination);
}

TEST_F(ClipTrimmerTest, TrimOfATwoTrackClipKeepsBothTracks)
{
    k7q::ClipSpec two = pellix::test::tinySpec();
    two.imageTracks = 2;
    two.clip = 2;
    void* clip = openClip(pellix::test::makeK7QClip(dir.path(), two, 4));
    Progress progress;
    ASSERT_EQ(lib.ABU(clip, outDir.c_str(), 1, 2, false, &progress, Progress::callback, CreateFps(0), 0),
              CreateStarted);
    ASSERT_TRUE(progress.waitFor(100));
    EXPECT_EQ(progress.statuses.back(), CreateDone);
    void* trim = openClip(outDir + "/" + two.segmentName(1));
    ASSERT_EQ(lib.AAL(trim), 2u);
    ASSERT_EQ(lib.AAX(trim), 2u);
    std::vector<uint8_t> a(two.width * two.height * 6), b(a.size());
    for (unsigned long track = 0; track < 2; ++track) {
        ASSERT_EQ(decode(clip, track, 2, ModeDFRP, PixelRB6I, a, two.width * 6), 0);
        ASSERT_EQ(decode(trim, track, 1, ModeDFRP, PixelRB6I, b, two.width * 6), 0);
        EXPECT_TRUE(a == b) << track;
    }
    lib.AAA(trim);
    lib.AAA(clip);
}

// A copy of an item list that does not parse would be a new clip whole in its own eyes: the copy of a frame
// whose list is damaged fails as an unreadable frame does, and a clip whose own metadata is damaged is not
// copied at all. Nothing stays.
TEST_F(ClipTrimmerTest, AnItemListThatDoesNotParseIsNeverCopiedAsIfWhole)
{
    using Flip = pellix::test::K7QFixtureOptions::FlippedItemLength;
    pellix::test::K7QFixtureOptions damagedFrame;
    damagedFrame.frames = 8;
    damagedFrame.flippedItemLengths = {Flip{3, k7q::tag::BlackLevel, 2}};
    void* frames = openClip(pellix::test::makeK7QClip(dir.file("frame"), spec, damagedFrame));
    Progress failed;
    ASSERT_EQ(lib.ABU(frames, outDir.c_str(), 0, 7, false, &failed, Progress::callback, CreateFps(0), 0),
              CreateStarted);
    ASSERT_TRUE(failed.waitFor(100));
    ASSERT_FALSE(failed.statuses.empty());
    EXPECT_EQ(failed.statuses.back(), CreateFailedToGetSourceFrame);
    EXPECT_TRUE(listing(outDir).empty());
    EXPECT_EQ(lib.ABV(frames, (outDir + "/A001.00000003F.K7Q").c_str(), 3), CreateFailedToGetSourceFrame);
    EXPECT_EQ(lib.ABV(frames, (outDir + "/A001.00000002F.K7Q").c_str(), 2), CreateDone);
    EXPECT_EQ(listing(outDir), std::vector<std::string>{"A001.00000002F.K7Q"});
    lib.AAA(frames);

    pellix::test::K7QFixtureOptions damagedHeader;
    damagedHeader.flippedItemLengths = {Flip{std::nullopt, k7q::tag::Iso, 2}};
    void* header = openClip(pellix::test::makeK7QClip(dir.file("header"), spec, damagedHeader));
    EXPECT_EQ(lib.ABV(header, (outDir + "/A001.00000000F.K7Q").c_str(), 0), CreateFailedToGetSourceFrame);
    Progress refused;
    ASSERT_EQ(lib.ABU(header, outDir.c_str(), 0, 1, false, &refused, Progress::callback, CreateFps(0), 0),
              CreateStarted);
    ASSERT_TRUE(refused.waitFor(100));
    EXPECT_EQ(refused.statuses, std::vector<int>{CreateFailedToGetSourceFrame});
    EXPECT_EQ(listing(outDir), std::vector<std::string>{"A001.00000002F.K7Q"});
    lib.AAA(header);
}

// A clip whose sound track its blocks do not hold opens without its sound: a trim asked for its sound fails
// and writes nothing rather than a clip without it; asked for its picture alone, it is written.
TEST_F(ClipTrimmerTest, ATrimAskedForSoundThatIsLeftOutFailsAndWritesNothing)
{
    const std::string damaged = pellix::test::makeK7QClip(dir.file("sound"), spec, 4);
    pellix::test::setHeaderSoundChannels(damaged, 3);
    void* clip = openClip(damaged);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(lib.AAY(clip), 0u);
    Progress refused;
    ASSERT_EQ(lib.ABU(clip, outDir.c_str(), 0, 3, true, &refused, Progress::callback, CreateFps(0), 0),
              CreateStarted);
    ASSERT_TRUE(refused.waitFor(100));
    EXPECT_EQ(refused.statuses, std::vector<int>{CreateFailedToGetSourceFrame});
    EXPECT_TRUE(listing(outDir).empty());
    Progress written;
    ASSERT_EQ(lib.ABU(clip, outDir.c_str(), 0, 3, false, &written, Progress::callback, CreateFps(0), 0),
              CreateStarted);
    ASSERT_TRUE(written.waitFor(100));
    EXPECT_EQ(written.statuses.back(), CreateDone);
    EXPECT_EQ(listing(outDir).size(), 1u);
    lib.AAA(clip);
}
