#include "playback/AudioPlayer.h"
#include "audio/AudioTestSupport.h"
#include "playback/AudioStreamBuilder.h"
#include "time/FrameSampleRule.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSet>
#include <QThread>

#include <atomic>
#include <cmath>
#include <functional>
#include <mutex>
#include <thread>

using pellix::test::makeAudioClip;
using pellix::test::makeAudioTimeline;
using pellix::test::WavFileBuilder;
using pellix::test::writeMono16;

namespace {

// An output that keeps what it is given; it plays nothing by itself.
class RecordingOutput : public AudioOutput
{
public:
    uint64_t getMaxChannels() override { return 2; }
    AudioStreamBuilder::AudioBufferFormat getAudioBufferFormat() override
    {
        return AudioStreamBuilder::Format16BE;
    }
    bool setup(uint64_t rate, uint64_t channels, uint64_t samples) override
    {
        ++setups;
        return AudioOutput::setup(rate, std::min<uint64_t>(channels, 2), samples);
    }
    bool enqueueMoreSamples(unsigned char const* bytes, uint64_t length) override
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            chunks.append(QByteArray(reinterpret_cast<char const*>(bytes), int(length)));
            sinceClear.append(chunks.back());
        }
        // On the decoder's thread, in the middle of the player's hand-over of the chunk.
        if (duringEnqueue)
            duringEnqueue();
        return true;
    }
    void clear() override
    {
        AudioOutput::clear();
        std::lock_guard<std::mutex> lock(mutex);
        ++clears;
        sinceClear.clear();
    }
    int chunkCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return chunks.size();
    }
    QByteArray chunk(int i)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return chunks.value(i);
    }

    QList<QByteArray> chunksSinceClear()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return sinceClear;
    }

    std::mutex mutex;
    QList<QByteArray> chunks;
    QList<QByteArray> sinceClear;
    std::function<void()> duringEnqueue;
    int setups = 0;
    int clears = 0;
};

QByteArray be16(int value)
{
    uint16_t const v = uint16_t(int16_t(value));
    return QByteArray(1, char(v >> 8)) + QByteArray(1, char(v & 0xFF));
}

// The stereo 16-bit big-endian stream of A (from sample 0 to `aEnd`) on channel 0 and B (from `bStart` to
// `bEnd`) on channel 1, each clip heard exactly where its slug lies, for `count` samples from `first`.
QByteArray expectedStream(uint64_t first, uint64_t count, uint64_t aEnd, uint64_t bStart, uint64_t bEnd)
{
    QByteArray out;
    for (uint64_t s = first; s < first + count; ++s) {
        out += be16(s < aEnd ? WavFileBuilder::value(int(s), 0) : 0);
        out += be16(s >= bStart && s < bEnd ? WavFileBuilder::value(int(s - bStart), 1) : 0);
    }
    return out;
}

class AudioPlayerTest : public ::testing::Test
{
protected:
    // Track A: clip A from frame 0, `framesA` long; track B: clip B from frame 5.
    boost::shared_ptr<TIMELINE::TimeLine_Core> timeline(long framesA, long framesB, uint64_t num,
                                                        uint64_t den)
    {
        TIMELINE::FrameRate const rate{uint32_t(num), uint32_t(den)};
        auto const a = makeAudioClip(
            writeMono16(dir, "a.wav", int(TIMELINE::sampleOfFrame(framesA, 48000, rate)) + 100, 0), framesA,
            num, den);
        auto const b = makeAudioClip(
            writeMono16(dir, "b.wav", int(TIMELINE::sampleOfFrame(framesB, 48000, rate)) + 100, 1), framesB,
            num, den);
        return makeAudioTimeline({{a, 0}, {b, 5}});
    }
    // A player on a recording output, its own thread not started: decode steps are driven by the test.
    AudioPlayer& player()
    {
        auto output = std::make_unique<RecordingOutput>();
        recorder = output.get();
        m_player = std::make_unique<AudioPlayer>(std::move(output), nullptr);
        return *m_player;
    }
    // One decode step, waited for until its load has finished.
    void step(AudioPlayer& p, bool expectLoad = true)
    {
        bool const started = p.decodeNextSamples();
        EXPECT_EQ(started, expectLoad);
        if (!started)
            return;
        // The decoder is idle again once it has handed the result over.
        QElapsedTimer clock;
        clock.start();
        while (!p.isDecoderIdle() && clock.elapsed() < 60000)
            QThread::msleep(1);
    }
    // Decode steps until the output has one more chunk (a chunk cut at a clip change takes several).
    void nextChunk(AudioPlayer& p)
    {
        int const before = recorder->chunkCount();
        for (int i = 0; i < 8 && recorder->chunkCount() == before; ++i)
            step(p);
        ASSERT_EQ(recorder->chunkCount(), before + 1);
    }

    // Plays tracks 0 and 1 of `line` on a player of its own thread, whose device is SDL's disk driver;
    // `drive` runs the transport. The bytes the device played.
    QByteArray playOnDisk(boost::shared_ptr<TIMELINE::TimeLine_Core> const& line,
                          std::function<void(AudioPlayer&)> const& drive)
    {
        std::string const file = dir.file("played.raw");
        qputenv("SDL_AUDIODRIVER", "disk");
        qputenv("SDL_DISKAUDIOFILE", QByteArray::fromStdString(file));
        qputenv("SDL_DISKAUDIODELAY", "0");
        {
            AudioPlayer p;
            p.start();
            p.setTimeLine(line, 0, 0);
            p.audioChannelsChanged(0, 1);
            drive(p);
            p.stop();
            p.shutdown();
        }
        qputenv("SDL_AUDIODRIVER", "dummy");
        return pellix::test::readFileBytes(file);
    }

    pellix::test::TempDir dir;
    RecordingOutput* recorder = nullptr;
    std::unique_ptr<AudioPlayer> m_player;
};

} // namespace

TEST_F(AudioPlayerTest, BufferSizesTotalsAndSeeksFollowTheFrameRate)
{
    struct Case
    {
        uint64_t num, den, buffer;
    } const cases[] = {{25, 1, 7680}, {24000, 1001, 8008}, {30000, 1001, 6407}, {24, 1, 8000}, {30, 1, 6400}};
    for (Case const& c : cases) {
        AudioPlayer& p = player();
        p.setTimeLine(timeline(250, 10, c.num, c.den), 0, 0);
        EXPECT_EQ(p.getBufferSampleCount(), c.buffer) << c.num;
        TIMELINE::FrameRate const rate{uint32_t(c.num), uint32_t(c.den)};
        EXPECT_EQ(p.getTotalSamples(), uint64_t(TIMELINE::sampleOfFrame(250, 48000, rate))) << c.num;
        EXPECT_EQ(recorder->getNumActiveChannels(), 2u);
        EXPECT_EQ(recorder->getBufferSamples(), c.buffer);
        p.seekToFrame(125);
        EXPECT_EQ(p.getCurrentSample(), uint64_t(TIMELINE::sampleOfFrame(125, 48000, rate))) << c.num;
        p.seekToFrame(251); // beyond the end: unchanged
        EXPECT_EQ(p.getCurrentSample(), uint64_t(TIMELINE::sampleOfFrame(125, 48000, rate))) << c.num;
    }
    AudioPlayer& p = player();
    p.setTimeLine(timeline(250, 10, 25, 1), 0, 0);
    EXPECT_EQ(p.getTotalSamples(), 480000u);
    p.seekToFrame(125);
    EXPECT_EQ(p.getCurrentSample(), 240000u);

    // The same timeline again does not touch the device or the position.
    int const setups = recorder->setups;
    auto const same = makeAudioTimeline({});
    p.setTimeLine(same, 0, 0); // an empty timeline has no rate: nothing to play, no device opened
    EXPECT_EQ(p.getTotalSamples(), 0u);
    EXPECT_EQ(recorder->setups, setups);
    p.play();
    EXPECT_EQ(recorder->getPlayState(), 0);
    p.setTimeLine(same, 0, 0);
    EXPECT_EQ(recorder->setups, setups);
}

TEST_F(AudioPlayerTest, ChunksHoldEachTrackAsItsSlugsLieAndLoopOrRunOnIntoSilence)
{
    AudioPlayer& p = player();
    auto const line = timeline(10, 20, 25, 1); // A ends at sample 19200, B covers frames 5..24
    p.setTimeLine(line, 0, 0);
    p.audioChannelsChanged(0, 1);
    ASSERT_EQ(p.getTotalSamples(), 48000u);
    p.seekToFrame(0);
    // Every chunk is one buffer; B comes in at sample 9600 (inside chunk 1) and A stops at 19200 (inside
    // chunk 2), though A's file runs on for 100 samples more.
    for (uint64_t k = 0; k < 8; ++k) {
        nextChunk(p);
        EXPECT_EQ(recorder->chunk(int(k)), expectedStream(k * 7680, 7680, 19200, 9600, 48000))
            << "chunk " << k;
        EXPECT_EQ(p.getCurrentSample(), (k + 1) * 7680);
    }
    EXPECT_EQ(recorder->chunk(7), QByteArray(7680 * 4, 0)); // past the end: the tracks give silence

    p.setLoop(true);
    nextChunk(p);
    EXPECT_EQ(p.getCurrentSample(), 7680u); // started again at 0
    EXPECT_EQ(recorder->chunk(8), recorder->chunk(0));
}

TEST_F(AudioPlayerTest, AtACutTheIncomingClipIsHeardFromTheCutsSample)
{
    // One track: a 440 Hz tone, then at frame 7 a 1000 Hz tone from its frame 30. At 29.97 the cut lies at
    // sample 11211, inside the second buffer of 6407.
    TIMELINE::FrameRate const rate{30000, 1001};
    auto tone = [&](std::string const& name, double hertz, int samples) {
        QByteArray data;
        for (int i = 0; i < samples; ++i) {
            uint16_t const v = uint16_t(int16_t(std::lround(12000 * std::sin(2 * M_PI * hertz * i / 48000))));
            data += char(v & 0xFF);
            data += char(v >> 8);
        }
        std::string const path = dir.file(name);
        WavFileBuilder().fmt(1, 1, 48000, 16).data(data).write(path);
        return path;
    };
    auto sample = [](double hertz, int64_t i) {
        return int(std::lround(12000 * std::sin(2 * M_PI * hertz * double(i) / 48000)));
    };
    int const fileSamples = int(TIMELINE::sampleOfFrame(60, 48000, rate));
    auto const a = makeAudioClip(tone("a.wav", 440, fileSamples), 7, 30000, 1001);
    auto const b = makeAudioClip(tone("b.wav", 1000, fileSamples), 20, 30000, 1001);
    b->setInAndOut(30, 49);
    auto const line = boost::make_shared<TIMELINE::TimeLine_Core>(false);
    TIMELINE::TrackPtr const track = line->AppendNewTrack(TIMELINE::TrackAudio, false);
    track->Insert(TIMELINE::SlugPtr(new TIMELINE::Slug(a, 0, 0, 0)));
    track->Insert(TIMELINE::SlugPtr(new TIMELINE::Slug(b, 7, 0, 0)));

    AudioPlayer& p = player();
    p.setTimeLine(line, 0, 0);
    p.audioChannelsChanged(0, -1);
    ASSERT_EQ(recorder->getNumActiveChannels(), 1u);
    uint64_t const buffer = p.getBufferSampleCount();
    int64_t const cut = TIMELINE::sampleOfFrame(7, 48000, rate);
    int64_t const bFirst = TIMELINE::sampleOfFrame(30, 48000, rate);
    ASSERT_EQ(cut, 11211);
    p.seekToFrame(0);
    QByteArray played;
    for (int k = 0; k < 3; ++k) {
        nextChunk(p);
        EXPECT_EQ(uint64_t(recorder->chunk(k).size()), buffer * 2) << "chunk " << k;
        played += recorder->chunk(k);
    }
    int fromA = 0, fromB = 0, wrong = 0;
    for (int64_t s = 0; s < int64_t(played.size() / 2); ++s) {
        int const got = int16_t(uint16_t(uint8_t(played[int(2 * s)]) << 8 | uint8_t(played[int(2 * s + 1)])));
        int const expected = s < cut ? sample(440, s) : sample(1000, bFirst + s - cut);
        wrong += got != expected;
        (s < cut ? fromA : fromB) += got == expected;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(fromA, cut);
    EXPECT_EQ(fromB, int64_t(3 * buffer) - cut);
}

TEST_F(AudioPlayerTest, HiddenTracksAddNothingAndMutingKeepsCounting)
{
    AudioPlayer& p = player();
    auto const line = timeline(10, 20, 25, 1);
    p.setTimeLine(line, 0, 0);
    p.audioChannelsChanged(0, 1);
    p.seekToFrame(0);
    line->getTrack(0)->setVisible(false);
    line->getTrack(1)->setVisible(false);
    step(p, false);
    EXPECT_EQ(p.getCurrentSample(), 7680u);
    EXPECT_EQ(recorder->chunkCount(), 0);

    // Track A hidden only: track B's call starts the builder, so B (silent until its cut at 9600) takes the
    // first output channel; A's cut at 19200 no longer splits a chunk.
    line->getTrack(1)->setVisible(true);
    nextChunk(p);
    QByteArray expected;
    for (uint64_t s = 7680; s < 15360; ++s)
        expected += be16(s < 9600 ? 0 : WavFileBuilder::value(int(s - 9600), 1)) + be16(0);
    EXPECT_EQ(recorder->chunk(0), expected);

    p.setMuted(true);
    int64_t const queued = p.getBuffersQueued();
    step(p);
    EXPECT_EQ(recorder->chunkCount(), 1);
    EXPECT_EQ(p.getBuffersQueued(), queued + 1);
    p.enqueuedOutputBufferCountChanged(0); // the device's empty-queue report releases the next decode
    EXPECT_EQ(p.getBuffersQueued(), 0);
}

TEST_F(AudioPlayerTest, PlaysTheTimelineThroughTheDiskDriver)
{
    auto const line = timeline(20, 15, 25, 1); // 38400 samples: five buffers
    QByteArray const bytes = playOnDisk(line, [](AudioPlayer& p) {
        p.play(0);
        QElapsedTimer clock;
        clock.start();
        while (p.getCurrentSample() < 38400 + 3 * 7680 && clock.elapsed() < 20000)
            QThread::msleep(2);
        EXPECT_GE(p.getCurrentSample(), 38400u + 3 * 7680);
    });
    // Each buffer is played whole, in order, at a device-buffer boundary, B from its cut at sample 9600
    // inside the second one; the device may play silence between them while the next one decodes, and
    // nothing else.
    int const size = 7680 * 4;
    int at = 0;
    QByteArray rest;
    for (uint64_t k = 0; k < 5; ++k) {
        QByteArray const buffer = expectedStream(k * 7680, 7680, 38400, 9600, 38400);
        int const found = bytes.indexOf(buffer, at);
        ASSERT_GE(found, 0) << "buffer " << k;
        EXPECT_EQ(found % size, 0) << "buffer " << k;
        rest += bytes.mid(at, found - at);
        at = found + size;
    }
    rest += bytes.mid(at);
    EXPECT_EQ(rest.count(char(0)), rest.size());
}

TEST_F(AudioPlayerTest, ASeekDuringALoadsHandOverNeverLeavesTheOldPositionsChunkQueued)
{
    // The player's own thread decodes after each seek (the recorder never reports its queue played, so
    // it soon stops); a second seek lands at varied moments of the first one's load. After it, the device
    // may only hold the stream from the second position on: a chunk of the first queued past its clear
    // would be heard twice, or out of place.
    AudioPlayer& p = player();
    auto const line = timeline(20, 15, 25, 1);
    p.setTimeLine(line, 0, 0);
    p.audioChannelsChanged(0, 1);
    p.start();
    QByteArray const atFrame0 = expectedStream(0, 7680, 38400, 9600, 38400);
    auto fromFrame8 = [](int k) {
        return expectedStream(8 * 1920 + uint64_t(k) * 7680, 7680, 38400, 9600, 38400);
    };
    int stale = 0, missing = 0;
    for (int round = 0; round < 1200; ++round) {
        p.seekToFrame(0);
        QElapsedTimer clock;
        clock.start();
        // From at once to past the load's end, in steps of a few microseconds.
        while (clock.nsecsElapsed() < qint64(round % 40) * 25000) {
        }
        p.seekToFrame(8);
        clock.restart();
        while (recorder->chunksSinceClear().isEmpty() && clock.elapsed() < 30000)
            QThread::usleep(200);
        // A stray chunk queued late would come right after the awaited one.
        QThread::usleep(500);
        QList<QByteArray> const queued = recorder->chunksSinceClear();
        missing += queued.isEmpty() ? 1 : 0;
        for (int k = 0; k < queued.size(); ++k)
            stale += queued[k] == fromFrame8(k) ? 0 : 1;
    }
    p.shutdown();
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(stale, 0);
    EXPECT_NE(atFrame0, fromFrame8(0));
}

TEST_F(AudioPlayerTest, ASeekWhileAChunkIsHandedToTheDeviceStillGetsTheNewPositionsChunk)
{
    // The seek comes from another thread while the load of the old position gives its chunk to the device:
    // once it has cleared the device, the player's thread decodes from the new position, though the device
    // (which never reports its queue played here) asks for nothing, and counts only what the device holds.
    // A hand-over counted after the seek's reset counted a chunk the device no longer had, which (when the
    // new position's decode found the decoder still busy) held that decode back for good.
    AudioPlayer& p = player();
    auto const line = timeline(20, 15, 25, 1);
    p.setTimeLine(line, 0, 0);
    p.audioChannelsChanged(0, 1);
    p.start();
    QByteArray const fromFrame8 = expectedStream(8 * 1920, 7680, 38400, 9600, 38400);
    std::atomic<bool> armed{false};
    std::atomic<bool> seeking{false};
    std::thread seeker;
    recorder->duringEnqueue = [&] {
        if (!armed.exchange(false))
            return;
        seeker = std::thread([&] { p.seekToFrame(8); });
        seeking = true;
        // A seek that does not wait for the hand-over resets the counters meanwhile.
        QElapsedTimer window;
        window.start();
        while (p.getDecodesPending() != 0 && window.elapsed() < 10)
            QThread::usleep(50);
    };
    for (int round = 0; round < 16; ++round) {
        SCOPED_TRACE(round);
        seeking = false;
        armed = true;
        p.seekToFrame(0);
        QElapsedTimer clock;
        clock.start();
        while (!seeking && clock.elapsed() < 30000)
            QThread::usleep(200);
        ASSERT_TRUE(seeking) << "the first position's chunk never came";
        seeker.join();
        while (recorder->chunksSinceClear().isEmpty() && clock.elapsed() < 30000)
            QThread::usleep(200);
        ASSERT_FALSE(recorder->chunksSinceClear().isEmpty()) << "no chunk of the new position";
        // Its hand-over ended: the player counts the one chunk the device holds, not the cleared one too.
        while ((p.getDecodesPending() != 0 || p.getBuffersQueued() == 0) && clock.elapsed() < 30000)
            QThread::usleep(200);
        QList<QByteArray> const queued = recorder->chunksSinceClear();
        ASSERT_EQ(queued.size(), 1);
        EXPECT_EQ(queued.front(), fromFrame8);
        EXPECT_EQ(p.getBuffersQueued(), 1);
    }
    recorder->duringEnqueue = nullptr;
    p.shutdown();
}

TEST_F(AudioPlayerTest, SeeksWhilePlayingNeverMixAChunkBegunBeforeThem)
{
    // Chunks are built in parts at cuts on the player's and the decoder's threads while this thread
    // seeks: every buffer the device plays is either silence or one whole buffer of the timeline from a
    // seek's frame on.
    auto const line = timeline(10, 20, 25, 1); // cuts at samples 9600, 19200 and 48000
    uint64_t const frames[] = {0, 3, 11, 7, 1, 9, 4, 12, 2, 8, 6, 10};
    QByteArray const bytes = playOnDisk(line, [&](AudioPlayer& p) {
        p.setLoop(true);
        p.play(0);
        for (uint64_t frame : frames) {
            p.seekToFrame(frame);
            p.play();
            QThread::msleep(15);
        }
    });
    int const size = 7680 * 4;
    // Looping, the stream goes on from sample 0 right after the end at 48000, inside a chunk too.
    // After 25 chunks (four times round) the starts repeat.
    QByteArray const looped =
        expectedStream(0, 48000, 19200, 9600, 48000) + expectedStream(0, 7680, 19200, 9600, 48000);
    QSet<QByteArray> allowed;
    for (uint64_t frame : frames)
        for (uint64_t k = 0; k < 25; ++k)
            allowed << looped.mid(int((frame * 1920 + k * 7680) % 48000) * 4, size);
    int chunks = 0, stray = 0;
    for (int at = 0; at + size <= bytes.size(); at += size) {
        QByteArray const block = bytes.mid(at, size);
        if (block.count(char(0)) == size)
            continue;
        ++chunks;
        stray += allowed.contains(block) ? 0 : 1;
    }
    EXPECT_GT(chunks, 0);
    EXPECT_EQ(stray, 0);
}
