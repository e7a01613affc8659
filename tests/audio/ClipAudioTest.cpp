/*
 * Checks how clip audio finds, attaches, converts and hands out its sound, for external files and
 * for the sound inside a raw clip. The fixture's helpers write small broadcast WAVs whose time
 * reference is a count of samples since midnight, then set up a clip that starts at 10:00:00:00,
 * so expected frames and slates can be worked out by hand. A test either lets
 * checkAudioFileForMatch compare time codes or attaches a file directly with a slate, an offset
 * and a frequency. Both ways end in the same state: a list of files, one current file and an
 * audioChanged signal. The clip's frame rate, start and length must be set before matching,
 * because the overlap is computed from them.
 */
#include "audio/AudioClipData.h"
#include "audio/ClipExternalAudio.h"
#include "audio/WavFileBuilder.h"
#include "clip/kinds/ClipInternalAudio.h"
#include "clip/kinds/K7QClip.h"
#include "core/CapturedLog.h"
#include "decode/sdk/Clip.h"
#include "decode/sdk/Sdk.h"
#include "support/K7QFixture.h"
#include "support/TempDir.h"
#include "time/FrameSampleRule.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

using pellix::test::WavFileBuilder;

namespace {

// In seconds: 36000. Multiplied by a sample rate it gives the time reference of 10:00:00:00, for
// example 36000 * 48000 = 1728000000.
constexpr std::uint64_t kTenHours = 10ull * 3600ull;

// True when the SDK library initialised with code 0. A test that decodes a raw clip asserts this
// before it touches the SDK.
bool clipAudioSdkReady()
{
    // The static makes initialisation run once per process; later calls return the stored code, so
    // a failure is not retried.
    static int const code = [] {
        char const* folder = std::getenv("K7QSDKPATH");
        return K7QSDK::InitializeSdk(folder ? folder : "", K7QSDK::ApplicationOptions);
    }();
    return code == 0;
}

// gtest builds a new fixture for each test, so names passed to dir.file need to be unique only
// within one test.
class ClipAudioTest : public ::testing::Test
{
protected:
    // A 16-bit stereo broadcast WAV of `frames` samples whose time reference is `timeReference`.
    QString writeBwf(std::string const& name, int frames, std::uint64_t timeReference,
                     std::uint32_t rate = 48000)
    {
        WavFileBuilder b;
        // Two channels of 16 bits here must agree with the 2 channels and 2 bytes per sample given
        // to samples() below, or the frame count read back would no longer be `frames`.
        b.fmt(1, 2, rate, 16).bext("", "2026-12-19", timeReference);
        b.data(WavFileBuilder::samples(frames, 2, 2));
        std::string const path = dir.file(name);
        b.write(path);
        return QString::fromStdString(path);
    }

    boost::shared_ptr<AudioClipData> bwf(std::string const& name, int frames, std::uint64_t timeReference,
                                         std::uint32_t rate = 48000)
    {
        return boost::make_shared<AudioClipData>(writeBwf(name, frames, timeReference, rate));
    }

    // A clip at 10:00:00:00 of `frames` frames at num/den.
    boost::shared_ptr<ClipExternalAudio> clipAudio(std::uint64_t num, std::uint64_t den, int frames)
    {
        auto audio = boost::make_shared<ClipExternalAudio>();
        // The rate is passed as an exact fraction together with its quotient, so 24000/1001 stays
        // exact where the double cannot.
        audio->setFrameRate(TOVA::framerate_t{num, den, double(num) / double(den)});
        TimeCode start;
        start.hours = 10;
        audio->setStartAbsTimeCode(start);
        audio->setTotalFrameCount(frames);
        return audio;
    }

    pellix::test::TempDir dir;
};

TEST_F(ClipAudioTest, ANewObjectAnswersNothingAndSignalsSlateChangesInOrder)
{
    auto audio = boost::make_shared<ClipExternalAudio>();
    EXPECT_EQ(audio->audio_channel_count(), 0u);
    EXPECT_EQ(audio->audio_sample_rate(), 0u);
    EXPECT_EQ(audio->audio_channel_mask(), 0u);
    EXPECT_EQ(audio->audio_num_samples(), 0u);
    EXPECT_FALSE(audio->isBWF());
    EXPECT_FALSE(audio->audioDataExists());
    EXPECT_EQ(audio->getAudioSyncFrameOffset(), 0);
    EXPECT_TRUE(audio->getId().isEmpty());
    EXPECT_TRUE(audio->getAudioTimeCode().isEmpty());

    // Both handlers append to one vector, which makes the order of the two signals testable: the
    // slate signal has to come before the audio signal.
    std::vector<std::string> seen;
    audio->videoSlateChanged.connect([&] { seen.push_back("slate"); });
    audio->audioChanged.connect([&] { seen.push_back("audio"); });
    audio->setVideoSlateFrame(12);
    EXPECT_EQ(seen, (std::vector<std::string>{"slate", "audio"}));

    auto other = boost::make_shared<ClipExternalAudio>();
    other->setPlaybackAudioChannelMask(3);
    seen.clear();
    // setFrom takes over the other object's values, including its slate of 0 in place of 12, and
    // does so without firing either signal.
    audio->setFrom(boost::shared_ptr<ClipBaseAudio>(other));
    EXPECT_EQ(audio->getPlaybackAudioChannelMask(), 3u);
    EXPECT_EQ(audio->getVideoSlateFrame(), 0);
    EXPECT_TRUE(seen.empty());
}

TEST_F(ClipAudioTest, MatchesA23976ClipByTheTimeReferenceAtTheScaledRate)
{
    auto audio = clipAudio(24000, 1001, 240);
    audio->setVideoSlateFrame(5);
    int const samples = 48000 * 5; // 5 s: 120 frames at 24
    // The file is written at 48000 Hz but stamped at 48000 * 1001 / 1000 = 48048 samples per
    // time-code second, so it reads as 10:00:00:00 only if the matcher scales the rate for a 1001
    // clip.
    auto file = bwf("match.wav", samples, kTenHours * 48048);
    int changes = 0;
    audio->audioChanged.connect([&] { ++changes; });

    // A frequency of 0 leaves the time-code rate to the matcher, which derives it from the file
    // rate and the clip's frame rate.
    ASSERT_EQ(audio->checkAudioFileForMatch(file, 0), 1);
    EXPECT_EQ(audio->getAudioTCFrequencyOverride(), 48048);
    EXPECT_EQ(audio->getAudioTimeCode(), "10:00:00:00");
    EXPECT_EQ(file->GetOffset(), 0);
    // At 48048 Hz a frame of 24 lasts 2002 samples, so 240000 samples are 119.88 frames. The
    // expectation uses the shared frame rule, so that the rounding is the same on both sides.
    long const lengthFrames = long(TIMELINE::frameOfSample(samples, 48048, TIMELINE::FrameRate{24, 1}));
    EXPECT_EQ(audio->getPrimaryAudioClipOverlappingFrames(), std::min(240l, lengthFrames));
    // Matched positions are frame numbers counted at the nominal 24 and not at 23.976: 10 * 3600 *
    // 24 = 864000.
    EXPECT_EQ(audio->getMatchedStartTimeCode(), 10 * 3600 * 24);
    EXPECT_EQ(audio->getMatchedEndTimeCode(), 10 * 3600 * 24 + std::min(240l, lengthFrames));
    // The slate is kept in samples of the time-code rate: 2002 per frame times 5 frames is 10010.
    EXPECT_EQ(file->GetSlatePosition(), 48048 / 24 * 5);
    EXPECT_EQ(audio->getAudioClip(), file);
    EXPECT_EQ(audio->getAudioClips().size(), 1);
    EXPECT_EQ(audio->audio_channel_mask(), 3u);
    // One successful match signals once, however many values it sets.
    EXPECT_EQ(changes, 1);
    // The slate sits five frames into the audio.
    EXPECT_EQ(audio->getMatchedAudioTimeCode(), "10:00:00:05");
    EXPECT_EQ(audio->getFrameAudioTimeCode(7), "10:00:00:07");
}

TEST_F(ClipAudioTest, MatchingKeepsTheBestOverlapAndTheLastOfEqualOnes)
{
    // 48 frames at 24 fps are two seconds, or 96000 samples at 48 kHz, so a two-second file with
    // the same start covers the clip completely.
    auto audio = clipAudio(24, 1, 48);
    std::uint64_t const clipStart = kTenHours * 48000;
    // Ends exactly where the clip starts: no overlap.
    EXPECT_EQ(audio->checkAudioFileForMatch(bwf("before.wav", 48000, clipStart - 48000), 0), -1);
    EXPECT_FALSE(audio->audioDataExists());

    auto first = bwf("first.wav", 48000 * 2, clipStart);
    auto second = bwf("second.wav", 48000 * 2, clipStart);
    ASSERT_EQ(audio->checkAudioFileForMatch(first, 0), 1);
    ASSERT_EQ(audio->checkAudioFileForMatch(second, 0), 1);
    EXPECT_EQ(audio->getAudioClip(), second) << "among equal overlaps the last one tried wins";

    // Half a second later: overlaps 36 frames, less than 48, so nothing changes.
    auto later = bwf("later.wav", 48000 * 2, clipStart + 24000);
    // A result of 1 says only that the file overlaps, not that it became current. Starting 24000
    // samples late is 12 frames, which leaves 48 - 12 = 36.
    EXPECT_EQ(audio->checkAudioFileForMatch(later, 0), 1);
    EXPECT_EQ(audio->getAudioClip(), second);
    EXPECT_EQ(audio->getPrimaryAudioClipOverlappingFrames(), 48);

    // Audio that starts after the clip gives a negative offset; without a time code nothing is matched.
    auto fresh = clipAudio(24, 1, 48);
    ASSERT_EQ(fresh->checkAudioFileForMatch(later, 0), 1);
    // The clip's slate is at frame 0, which lies 12 frames before this file's first sample, so the
    // slate position is negative too: -12 * 2000 = -24000.
    EXPECT_EQ(later->GetOffset(), -12);
    EXPECT_EQ(later->GetSlatePosition(), -24000);
    EXPECT_EQ(fresh->checkAudioFileForMatch(boost::shared_ptr<AudioClipData>(), 0), 0);
    CapturedLog log;
    EXPECT_EQ(fresh->checkAudioFileForMatch(
                  boost::make_shared<AudioClipData>(QString::fromStdString(dir.file("none.wav"))), 0),
              0);
    EXPECT_TRUE(log.contains("is not valid."));
}

// With 48000 passed in, the reference 36000 * 48000 reads as 10:00:00:00 even though the clip runs
// at 30000/1001. Scaled to 48048 it would come out near 35964 seconds, which is 09:59:24.
TEST_F(ClipAudioTest, AGivenFrequencyIsNotScaled)
{
    auto audio = clipAudio(30000, 1001, 30);
    auto file = bwf("given.wav", 48000, kTenHours * 48000);
    ASSERT_EQ(audio->checkAudioFileForMatch(file, 48000), 1);
    EXPECT_EQ(audio->getAudioTCFrequencyOverride(), 48000);
    EXPECT_EQ(audio->getAudioTimeCode(), "10:00:00:00");
}

TEST_F(ClipAudioTest, FilesAttachedByHandAccumulateAndTheLastIsCurrent)
{
    auto audio = clipAudio(24, 1, 48);
    QString const a = writeBwf("a.wav", 4800, 0);
    QString const b = writeBwf("b.wav", 9600, kTenHours * 48000);
    // The arguments after the id are the audio slate in samples, the offset in frames and the
    // time-code frequency, where 0 means none was recorded.
    audio->setExternalAudioFile(a, "id-a", 100, 2, 0);
    audio->setExternalAudioFile(b, "id-b", 96000, 0, 0);
    ASSERT_EQ(audio->getAudioClips().size(), 2);
    EXPECT_EQ(audio->getFileName(), b);
    EXPECT_EQ(audio->getId(), "id-b");
    EXPECT_EQ(audio->audio_num_samples(), 9600u);
    EXPECT_EQ(audio->getAudioTimeCode(), "10:00:00:00");

    // 96000 samples at 48 kHz is frame 48 at 24 fps; the picture slate is at frame 30.
    audio->setVideoSlateFrame(30);
    // Audio slate minus picture slate: 48 - 30 = 18 frames.
    EXPECT_EQ(audio->getAudioSyncFrameOffset(), 18);
    // The picture slate expressed in audio samples: 30 frames * 2000 samples.
    EXPECT_EQ(audio->getVideoSlatePosition(), 60000);

    CapturedLog log;
    // A file that fails to load is logged and not added, so the two files attached earlier stay in
    // the list.
    audio->setExternalAudioFile(QString::fromStdString(dir.file("missing.wav")), "x", 0, 0, 0);
    EXPECT_TRUE(log.contains("Error loading external audio file"));
    EXPECT_EQ(audio->getAudioClips().size(), 2);

    // Copies share the readers and keep which file is current.
    auto copy = boost::dynamic_pointer_cast<ClipExternalAudio>(audio->copy());
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->getAudioClips().size(), 2);
    // The copy has its own AudioClipData objects, so the pointers differ although file name and
    // slate agree.
    EXPECT_NE(copy->getAudioClip(), audio->getAudioClip());
    EXPECT_EQ(copy->getFileName(), b);
    EXPECT_EQ(copy->getVideoSlateFrame(), 30);

    audio->initAudioData();
    EXPECT_FALSE(audio->audioDataExists());
    EXPECT_TRUE(audio->getAudioClips().isEmpty());
    CapturedLog slateLog;
    // With no current file the slate getter logs and answers 0, so callers need no null check
    // first.
    EXPECT_EQ(audio->getAudioSlatePosition(), 0);
    EXPECT_TRUE(slateLog.contains("no primary audio clip!"));
}

// A sync recorded with its file at one rate, read back with the file at another (delivered again at 96 kHz
// for 48, or 44.1): the slate is converted to the file's rate, so that it lands on the same picture frame,
// and that is said; a pull-up or pull-down of the time-code rate is a time-code choice and stays; a recorded
// rate that names no file rate stays as it was and is said to be off. The same through a sidecar's resync.
TEST_F(ClipAudioTest, ASyncRecordedAtAnotherRateThanTheFileHasNowStaysInSyncAndIsSaid)
{
    // Each row pairs a file's present rate with what a sync recorded, then gives the slate,
    // frequency and message expected after attaching.
    struct Case
    {
        char const* name;
        std::uint64_t num, den;
        std::uint32_t fileRate;
        // This is a time-code rate, so a 1001 clip records 48048 for a 48000 Hz file. The message
        // names the file rate, 48000, and the new override is 96000 * 1.001 = 96096.
        std::int32_t recordedFrequency;
        std::int64_t recordedSlate;
        // The recorded slate times the new file rate over the old one: 96000 * 96000 / 48000 =
        // 192000, or 96000 * 44100 / 96000 = 44100. Where the rates differ only by 1001/1000, or
        // the recorded one names no file rate, the number is unchanged.
        std::int64_t slate; // as attached
        std::int32_t frequency;
        char const* note; // what it says, after the file's name; empty for nothing
    } const cases[] = {
        {"same rate", 24, 1, 48000, 48000, 96000, 96000, 48000, ""},
        {"48 recorded, 96 now", 24, 1, 96000, 48000, 96000, 192000, 96000,
         " is at 96000 Hz where its sync was recorded at 48000 Hz: its slate was converted to the file's "
         "rate (sample 96000 is now 192000), so that it plays in sync."},
        {"96 recorded, 44.1 now", 25, 1, 44100, 96000, 96000, 44100, 44100,
         " is at 44100 Hz where its sync was recorded at 96000 Hz: its slate was converted to the file's "
         "rate (sample 96000 is now 44100), so that it plays in sync."},
        {"1001 clip, 48 recorded, 96 now", 24000, 1001, 96000, 48048, 96000, 192000, 96096,
         " is at 96000 Hz where its sync was recorded at 48000 Hz: its slate was converted to the file's "
         "rate (sample 96000 is now 192000), so that it plays in sync."},
        {"pulled down", 24, 1, 48048, 48000, 96000, 96000, 48000, ""},
        {"no file rate", 24, 1, 96000, 47000, 96000, 96000, 47000,
         " is at 96000 Hz where its sync was recorded at 47000 Hz, which names no file rate: its sync is "
         "kept "
         "as recorded and may be off."},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // As many samples as the rate gives one second of sound at every file rate.
        QString const path = writeBwf(std::string(c.name) + ".wav", int(c.fileRate), 0, c.fileRate);
        QString const note =
            *c.note ? QStringLiteral("The synced sound ") + path + QString::fromLatin1(c.note) : QString();
        // Both routes must give the same result. Each pass builds a new clip, so no slate or note
        // carries over from the pass before.
        for (bool const throughResync : {false, true}) {
            auto const audio = clipAudio(c.num, c.den, 48);
            if (throughResync) {
                // The file is attached with a neutral slate first; resync then puts the recorded
                // values on the current file.
                audio->setExternalAudioFile(path, QStringLiteral("id"), 0, 3, 0);
                ASSERT_TRUE(audio->resync(c.recordedSlate, 3, c.recordedFrequency));
            } else {
                ASSERT_TRUE(audio->attachOrKeepOffline(
                    {path, QStringLiteral("id"), c.recordedSlate, 3, c.recordedFrequency}));
            }
            ASSERT_TRUE(audio->getAudioClip());
            EXPECT_EQ(audio->getAudioSlatePosition(), c.slate);
            EXPECT_EQ(audio->getAudioTCFrequencyOverride(), c.frequency);
            EXPECT_EQ(audio->getAudioClip()->GetOffset(), 3);
            EXPECT_EQ(audio->rateNote(), note);
            // Clearing the audio must drop the note as well, or it would describe a file that is
            // no longer attached.
            audio->initAudioData();
            EXPECT_TRUE(audio->rateNote().isEmpty());
        }
    }
}

TEST_F(ClipAudioTest, AudioThreadsTakeTheCurrentFileWhileItIsSwapped)
{
    // One thread keeps asking for the current file while this one replaces and clears it. The two
    // files have different rates, so any rate other than 48000 or 96000 shows that the reader saw
    // a broken object.
    auto audio = clipAudio(24, 1, 48);
    QString const a = writeBwf("swap-a.wav", 4800, 0);
    QString const b = writeBwf("swap-b.wav", 9600, 0, 96000);
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::thread reader([&] {
        while (!done) {
            // The shared pointer keeps the file alive for the whole check, even if it is swapped
            // out meanwhile. Null is a normal answer just after a clear.
            if (auto const file = audio->getAudioClip()) {
                auto const rate = file->GetSampleRate();
                if (rate != 48000 && rate != 96000)
                    ++wrong;
            }
        }
    });
    for (int i = 0; i < 200; ++i) {
        audio->setExternalAudioFile(i % 2 ? b : a, QString(), 0, 0, 0);
        // Every tenth round empties the list, so the reader also meets the change from a file to
        // none and back.
        if (i % 10 == 9)
            audio->initAudioData();
    }
    // Must be set before join, because the reader loops until it sees it.
    done = true;
    reader.join();
    EXPECT_EQ(wrong, 0);
}

TEST_F(ClipAudioTest, InCameraAudioComesFromTheRawClip)
{
    ASSERT_TRUE(clipAudioSdkReady());
    k7q::ClipSpec spec = pellix::test::tinySpec();
    spec.audio = true;
    std::uint64_t const frames = 6;
    std::string const path = pellix::test::makeK7QClip(dir.path(), spec, frames);

    auto audio = boost::make_shared<ClipInternalAudio>();
    audio->setFrameRate(TOVA::framerate_t{24, 1, 24.0});
    int changes = 0;
    audio->audioChanged.connect([&] { ++changes; });
    // A 3D clip's path names both eyes; the first carries the sound.
    audio->setExternalAudioFile(QString::fromStdString(path + "|" + dir.file("other.K7Q") + ".clip3d"), "", 0,
                                0, 0);
    ASSERT_TRUE(audio->audioDataExists());
    // Only a lower bound: attaching may signal more than once.
    EXPECT_GE(changes, 1);
    auto const raw = audio->getAudioClip();
    ASSERT_TRUE(raw && raw->getClip());
    EXPECT_EQ(audio->getFileName(), raw->name());
    EXPECT_EQ(audio->audio_channel_count(), raw->audio_channel_count());
    EXPECT_EQ(audio->audio_num_samples(), raw->audio_sample_count());
    EXPECT_FALSE(audio->isExternalAudio());
    EXPECT_EQ(audio->getAudioTimeCode(), "00:00:00:00");

    // The samples come through the SDK library's audio entries, one block per frame by the frame rule.
    K7QSDK::Clip const& sdk = *raw->getClip();
    EXPECT_EQ(sdk.AudioChannelCount(), 2u);
    // Six frames at 24 fps and 48 kHz are 6 * 2000 = 12000 samples.
    auto const expected = TIMELINE::sampleOfFrame(std::int64_t(frames), 48000, TIMELINE::FrameRate{24, 1});
    EXPECT_EQ(sdk.AudioSampleCount(), static_cast<unsigned long long>(expected));
    // Room for one frame's block: 4 bytes for each sample, 2 channels, 2000 samples per channel,
    // 16000 bytes in all.
    std::vector<std::uint8_t> buffer(4 * 2 * 2000);
    // Goes in as the number of samples wanted per channel and comes back as the number decoded.
    unsigned long count = 2000;
    EXPECT_EQ(sdk.DecodeAudio(0, &count, buffer.data(), static_cast<unsigned long>(buffer.size())), 0);
    EXPECT_EQ(count, 2000u);
    // A buffer left at its initial zeros would pass the count check, so at least one byte must
    // differ from zero.
    bool anySound = false;
    for (std::uint8_t byte : buffer)
        anySound = anySound || byte != 0;
    EXPECT_TRUE(anySound);

    auto copy = boost::dynamic_pointer_cast<ClipInternalAudio>(audio->copy());
    ASSERT_TRUE(copy && copy->getAudioClip());
    EXPECT_NE(copy->getAudioClip(), raw);

    CapturedLog log;
    auto missing = boost::make_shared<ClipInternalAudio>();
    missing->setExternalAudioFile(QString::fromStdString(dir.file("missing.K7Q")), "", 0, 0, 0);
    EXPECT_FALSE(missing->audioDataExists());
    EXPECT_TRUE(log.contains("Error loading external audio file"));
    audio->initAudioData();
    EXPECT_FALSE(audio->audioDataExists());
}

} // namespace
