/*
 * Checks how queued sample chunks reach an SDL audio device and what the output reports on the
 * way. Chunks go in through enqueueMoreSamples and leave one per device request through
 * copyNextBufferToSDL, with the queue length and the call for more samples reported to a target.
 * Some tests make the device's requests by hand, for exact results; others let an SDL driver make
 * them on its own thread and poll the target's counters. The driver is chosen through environment
 * variables, which must be set before setup opens the device.
 */
#include "playback/AudioOutputSDL.h"
#include "audio/AudioTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace {

// Records what an output reports.
class RecordingTarget : public IAudioSampleRequestTarget
{
public:
    void enqueuedOutputBufferCountChanged(uint64_t count) override
    {
        // Reports can come from the device's thread as well as from the test's, so the list is
        // locked. The atomic counters can be polled without the lock.
        std::lock_guard<std::mutex> lock(mutex);
        counts.push_back(count);
        if (count == 0)
            ++emptyReports;
    }
    // Only counts and queues nothing in answer, so the queue is sure to run dry and the underrun
    // can be observed.
    void moreSamplesNeeded() override { ++moreRequests; }

    std::mutex mutex;
    std::vector<uint64_t> counts;
    std::atomic<int> emptyReports{0};
    std::atomic<int> moreRequests{0};
};

// Sets an environment variable for the test's life.
class ScopedEnv
{
public:
    ScopedEnv(char const* name, QByteArray const& value)
        : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    // Tells a variable that was unset from one set to an empty value, and restores each as it was.
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // The pointer is kept, not the text, so the name must outlive this object; the string literals
    // used here do.
    char const* m_name;
    QByteArray m_old;
    bool m_had;
};

QByteArray pattern(int size, int seed)
{
    // Values run from 1 to 251, so a zero byte in a result can only be silence. The seed sets the
    // start: seed 1 begins with 2, seed 2 with 3, which tells two chunks apart.
    QByteArray bytes(size, 0);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + seed) % 251 + 1); // never zero
    return bytes;
}

} // namespace

TEST(AudioOutputSDLTest, SetupLimitsChannelsAndRefusesWhatSDLCannotTake)
{
    AudioOutputSDL output;
    EXPECT_EQ(output.getMaxChannels(), 2u);
    EXPECT_EQ(output.getAudioBufferFormat(), AudioStreamBuilder::Format16BE);
    // Asking for six channels is no failure: the output settles for its maximum of two.
    ASSERT_TRUE(output.setup(48000, 6, 7680));
    EXPECT_EQ(output.getNumActiveChannels(), 2u);
    EXPECT_TRUE(output.isAudioOpen());

    // Zero channels counts as a successful setup that leaves no device open.
    EXPECT_TRUE(output.setup(48000, 0, 7680));
    EXPECT_FALSE(output.isAudioOpen());

    // SDL counts device buffers in 16 bits.
    EXPECT_TRUE(output.setup(48000, 2, 65535));
    EXPECT_FALSE(output.setup(48000, 2, 65536));
    EXPECT_FALSE(output.isAudioOpen());
}

TEST(AudioOutputSDLTest, EachRequestTakesOneBufferAndAnUnderrunIsSilence)
{
    AudioOutputSDL output;
    RecordingTarget target;
    // One device buffer is 4 samples * 2 channels * 2 bytes = 16 bytes, the size of the chunks
    // below.
    ASSERT_TRUE(output.setup(48000, 2, 4));
    output.setSampleRequestTarget(&target); // after the device's possible request while it opens
    QByteArray const a = pattern(16, 1), b = pattern(16, 2);
    output.enqueueMoreSamples(reinterpret_cast<unsigned char const*>(a.constData()), 16);
    output.enqueueMoreSamples(reinterpret_cast<unsigned char const*>(b.constData()), 16);
    EXPECT_EQ(target.counts, (std::vector<uint64_t>{1, 2}));

    // Filled with a value other than zero, so that bytes the copy leaves untouched would show.
    QByteArray device(16, char(0x55));
    output.copyNextBufferToSDL(reinterpret_cast<unsigned char*>(device.data()), 16);
    EXPECT_EQ(device, a);
    EXPECT_EQ(target.counts.back(), 1u);
    EXPECT_EQ(target.moreRequests, 1);
    output.copyNextBufferToSDL(reinterpret_cast<unsigned char*>(device.data()), 16);
    EXPECT_EQ(device, b);
    EXPECT_EQ(target.counts.back(), 0u);
    EXPECT_EQ(target.moreRequests, 2);

    // Nothing queued: silence, not the last buffer again.
    output.copyNextBufferToSDL(reinterpret_cast<unsigned char*>(device.data()), 16);
    EXPECT_EQ(device, QByteArray(16, 0));
    // One report came when the second chunk was taken and left the queue empty, the other from the
    // underrun.
    EXPECT_EQ(target.emptyReports, 2);
    EXPECT_EQ(target.moreRequests, 3);

    // A short chunk fills what it has and silence after it; a long one gives only what fits.
    output.enqueueMoreSamples(reinterpret_cast<unsigned char const*>(a.constData()), 6);
    // The buffer held silence from the step before; refilling it proves that the ten zeros are
    // written by this copy.
    device.fill(char(0x55));
    output.copyNextBufferToSDL(reinterpret_cast<unsigned char*>(device.data()), 16);
    EXPECT_EQ(device, a.left(6) + QByteArray(10, 0));
    output.enqueueMoreSamples(reinterpret_cast<unsigned char const*>(a.constData()), 16);
    QByteArray small(8, 0);
    output.copyNextBufferToSDL(reinterpret_cast<unsigned char*>(small.data()), 8);
    EXPECT_EQ(small, a.left(8));

    // stop drops what is queued.
    output.enqueueMoreSamples(reinterpret_cast<unsigned char const*>(a.constData()), 16);
    output.play();
    EXPECT_EQ(output.getPlayState(), 1);
    output.stop();
    EXPECT_EQ(output.getPlayState(), 0);
    EXPECT_EQ(output.queuedChunkCount(), 0);
}

TEST(AudioOutputSDLTest, TheDummyDriverDrainsTheQueueOneBufferPerRequest)
{
    AudioOutputSDL output;
    RecordingTarget target;
    // 256 samples make 1024 bytes, so each chunk below fills exactly one request.
    ASSERT_TRUE(output.setup(48000, 2, 256));
    output.setSampleRequestTarget(&target);
    QByteArray const a = pattern(1024, 5);
    for (int i = 0; i < 3; ++i)
        output.enqueueMoreSamples(reinterpret_cast<unsigned char const*>(a.constData()), 1024);
    QThread::msleep(50);
    EXPECT_EQ(output.queuedChunkCount(), 3); // paused: nothing is taken
    output.play();
    QElapsedTimer clock;
    clock.start();
    // The first empty report comes with the last chunk taken, the second with an underrun. The
    // time limit turns a stalled device into a failed check instead of a hang.
    while (target.emptyReports < 2 && clock.elapsed() < 60000)
        QThread::msleep(5);
    output.stop();
    // The target is declared after the output and so destroyed first; it is detached so that the
    // output is not left pointing to it.
    output.setSampleRequestTarget(nullptr);
    EXPECT_EQ(output.queuedChunkCount(), 0);
    std::lock_guard<std::mutex> lock(target.mutex);
    // 1, 2, 3 as queued; then 2, 1, 0 as played; then 0 for each underrun. (The device may ask once
    // while it is opened, before anything is queued.)
    auto const first = std::find(target.counts.begin(), target.counts.end(), 1u);
    // Three reports for queuing, three for playing and at least one underrun make seven. How many
    // underruns follow depends on timing, so only the first six are compared.
    ASSERT_GE(target.counts.end() - first, 7);
    EXPECT_EQ(std::vector<uint64_t>(first, first + 6), (std::vector<uint64_t>{1, 2, 3, 2, 1, 0}));
}

TEST(AudioOutputSDLTest, AFailedOpenIsLoggedOncePerProcess)
{
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    pellix::test::LogCatcher log;
    AudioOutputSDL output;
    EXPECT_FALSE(output.setup(48000, 2, 1024));
    EXPECT_FALSE(output.setup(48000, 2, 1024));
    AudioOutputSDL second;
    EXPECT_FALSE(second.setup(48000, 2, 1024));
    // Three setups fail on two objects, yet the open message appears once in all, while the init
    // message appears twice.
    EXPECT_EQ(log.count("AudioOutputSDL - Unable to open audio"), 1);
    EXPECT_EQ(log.count("AudioOutputSDL -Unable to init SDL"), 2);
    // Queuing still works without a device; stop empties the queue.
    EXPECT_TRUE(output.enqueueMoreSamples(reinterpret_cast<unsigned char const*>("ab"), 2));
    output.stop();
    EXPECT_EQ(output.queuedChunkCount(), 0);
}

TEST(AudioOutputSDLTest, TheDiskDriverPlaysExactlyTheQueuedBuffersThenSilence)
{
    pellix::test::TempDir dir;
    std::string const file = dir.file("played.raw");
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv path("SDL_DISKAUDIOFILE", QByteArray::fromStdString(file));
    ScopedEnv delay("SDL_DISKAUDIODELAY", "0");
    QByteArray const a = pattern(4096, 3), b = pattern(4096, 4);
    {
        AudioOutputSDL output;
        RecordingTarget target;
        output.setSampleRequestTarget(&target);
        // The target is already set here, so a request made while the device opens is reported
        // too, unlike in the tests above.
        ASSERT_TRUE(output.setup(48000, 2, 1024));
        output.enqueueMoreSamples(reinterpret_cast<unsigned char const*>(a.constData()), 4096);
        output.enqueueMoreSamples(reinterpret_cast<unsigned char const*>(b.constData()), 4096);
        output.play();
        QElapsedTimer clock;
        clock.start();
        // Four empty reports cover the worst case: one while opening, one when the second chunk is
        // taken, and two underruns, which give the two silent buffers required below.
        while (target.emptyReports < 4 && clock.elapsed() < 60000)
            QThread::msleep(5);
        output.stop();
        EXPECT_GE(target.emptyReports, 4);
        output.setSampleRequestTarget(nullptr);
    }
    // Read only after the block above has destroyed the output, so the device is done with the
    // file.
    QFile played(QString::fromStdString(file));
    ASSERT_TRUE(played.open(QIODevice::ReadOnly));
    QByteArray const bytes = played.readAll();
    int const at = bytes.indexOf(a);
    ASSERT_GE(at, 0);
    // Silence may come before the first chunk, but only in whole device buffers of 1024 * 2 * 2 =
    // 4096 bytes.
    EXPECT_EQ(at % 4096, 0);
    EXPECT_EQ(bytes.mid(at + 4096, 4096), b);
    // Cuts out the two chunks, 8192 bytes together; all that remains on either side must be zero.
    QByteArray rest = bytes.left(at) + bytes.mid(at + 8192);
    EXPECT_GE(bytes.size() - at - 8192, 2 * 4096); // the underruns were played
    EXPECT_EQ(rest.count(char(0)), rest.size());
}
