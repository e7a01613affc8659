#include "audio/AudioPlayer.h"
#include "AudioTestSupport.h"
#include "audio/AudioStreamBuilder.h"
#include "timeline/FrameSampleRule.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <mutex>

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
        std::lock_guard<std::mutex> lock(mutex);
        chunks.append(QByteArray(reinterpret_cast<char const*>(bytes), int(length)));
        return true;
    }
    void clear() override
    {
        AudioOutput::clear();
        ++clears;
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

    std::mutex mutex;
    QList<QByteArray> chunks;
    int setups = 0;
    int clears = 0;
};

QByteArray be16(int value)
{
    uint16_t const v = uint16_t(int16_t(value));
    return QByteArray(1, char(v >> 8)) + QByteArray(1, char(v & 0xFF));
}

// The stereo 16-bit big-endian stream of A on channel 0 and B (placed at sample `bStart`, silent until the
// buffer that starts on it) on channel 1, for buffers of `count` samples from `first`.
QByteArray expectedBuffer(uint64_t first, uint64_t count, uint64_t aEnd, int64_t bFrom, uint64_t bEnd)
{
    QByteArray out;
    for (uint64_t s = first; s < first + count; ++s) {
        out += be16(s < aEnd ? WavFileBuilder::value(int(s), 0) : 0);
        int64_t const b = bFrom < 0 ? -1 : int64_t(s - first) + bFrom;
        out += be16(b >= 0 && uint64_t(b) < bEnd ? WavFileBuilder::value(int(b), 1) : 0);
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
        int const before = recorder->chunkCount();
        int64_t const queued = p.getBuffersQueued();
        bool const started = p.decodeNextSamples();
        EXPECT_EQ(started, expectLoad);
        if (!started)
            return;
        QElapsedTimer clock;
        clock.start();
        while (recorder->chunkCount() == before && p.getBuffersQueued() == queued && clock.elapsed() < 10000)
            QThread::msleep(1);
        // The decoder is idle again once it has handed the result over.
        while (!p.isDecoderIdle() && clock.elapsed() < 10000)
            QThread::msleep(1);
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

TEST_F(AudioPlayerTest, StepsBuildTrackAThenTrackBAndLoopOrRunOnIntoSilence)
{
    AudioPlayer& p = player();
    auto const line = timeline(10, 20, 25, 1); // A ends at sample 19200, B covers frames 5..24
    p.setTimeLine(line, 0, 0);
    p.audioChannelsChanged(0, 1);
    ASSERT_EQ(p.getTotalSamples(), 48000u);
    p.seekToFrame(0);
    step(p);
    EXPECT_EQ(p.getCurrentSample(), 7680u);
    // A source reads on to the end of its file: a buffer does not stop at a slug's end.
    EXPECT_EQ(recorder->chunk(0), expectedBuffer(0, 7680, 19300, -1, 0));
    step(p); // frame 4: B's track is still a gap
    step(p); // frame 8: B from its sample 15360 - 9600
    EXPECT_EQ(recorder->chunk(2), expectedBuffer(15360, 7680, 19300, 15360 - 9600, 38500));
    for (int i = 0; i < 4; ++i)
        step(p);
    EXPECT_EQ(recorder->chunk(6), expectedBuffer(46080, 7680, 0, 46080 - 9600, 38500));
    step(p);
    EXPECT_EQ(p.getCurrentSample(), 61440u); // past the end: the tracks give silence
    EXPECT_EQ(recorder->chunk(7), QByteArray(7680 * 4, 0));

    p.setLoop(true);
    step(p);
    EXPECT_EQ(p.getCurrentSample(), 7680u); // started again at 0
    EXPECT_EQ(recorder->chunk(8), recorder->chunk(0));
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

    // Track A hidden only: track B's call starts the builder, its gap gives one silent channel.
    line->getTrack(1)->setVisible(true);
    step(p);
    EXPECT_EQ(recorder->chunkCount(), 1);
    EXPECT_EQ(recorder->chunk(0), QByteArray(7680 * 4, 0));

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
    std::string const file = dir.file("played.raw");
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", QByteArray::fromStdString(file));
    qputenv("SDL_DISKAUDIODELAY", "0");
    auto const line = timeline(20, 15, 25, 1); // 38400 samples: five buffers
    {
        AudioPlayer p;
        p.start();
        p.setTimeLine(line, 0, 0);
        p.audioChannelsChanged(0, 1);
        p.play(0);
        QElapsedTimer clock;
        clock.start();
        while (p.getCurrentSample() < 38400 + 3 * 7680 && clock.elapsed() < 20000)
            QThread::msleep(2);
        p.stop();
        EXPECT_GE(p.getCurrentSample(), 38400u + 3 * 7680);
        p.shutdown();
    }
    qputenv("SDL_AUDIODRIVER", "dummy");
    QFile played(QString::fromStdString(file));
    ASSERT_TRUE(played.open(QIODevice::ReadOnly));
    QByteArray const bytes = played.readAll();
    // Each buffer is played whole, in order, at a device-buffer boundary; the device may play silence
    // between them while the next one decodes, and nothing else.
    int const size = 7680 * 4;
    int at = 0;
    QByteArray rest;
    for (uint64_t k = 0; k < 5; ++k) {
        int64_t const bFrom = k < 2 ? -1 : int64_t(k * 7680) - 9600;
        QByteArray const buffer = expectedBuffer(k * 7680, 7680, 38400, bFrom, 28900);
        int const found = bytes.indexOf(buffer, at);
        ASSERT_GE(found, 0) << "buffer " << k;
        EXPECT_EQ(found % size, 0) << "buffer " << k;
        rest += bytes.mid(at, found - at);
        at = found + size;
    }
    rest += bytes.mid(at);
    EXPECT_EQ(rest.count(char(0)), rest.size());
}
