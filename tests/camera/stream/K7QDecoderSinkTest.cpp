/*
 * Feeds stream blocks to K7QDecoderSink and checks which frames it collects, skips, pads, decodes
 * and delivers through frameDecoded. Blocks go in on the test's thread while decoding and delivery
 * run on the sink's own thread, so results are polled for and a subscriber can hold that thread in
 * place. Tests of the buffer handling use hand-made blocks and look at the current job; tests of
 * the picture use encoded frames and need the SDK to be initialised. The last test sends a clip
 * through a whole StreamServer and compares the preview with the recorded file.
 */
#include "camera/stream/K7QDecoderSink.h"

#include "camera/stream/Camera.h"
#include "camera/stream/StreamRecorder.h"
#include "camera/stream/StreamServer.h"
#include "decode/sdk/Clip.h"
#include "decode/sdk/Sdk.h"
#include "imaging/core/CpuMemoryPool.h"
#include "k7q/schema.h"
#include "support/K7QFixture.h"
#include "support/TempDir.h"
#include "tools/camera-sim/CameraSimStream.h"

#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>

namespace {

namespace fs = boost::filesystem;
using K7QStreamServer::K7QDecoderSink;
using K7QStreamServer::PerFrameMetadata;
using Packets = std::vector<k7q::StreamEncoder::Packet>;

// Polls every 5 ms and returns false once the time is up. The condition is evaluated at least once
// and is called again on each round, so it may do work of its own, as one test does by sending a
// frame from it.
template <typename F> bool waitFor(F done, int ms = 60000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool sdkBound()
{
    // A static local runs its initialiser once, so the SDK is set up for the whole process on the
    // first call and later calls repeat that result.
    static const int code = [] {
        // getenv returns null when the variable is not set. An empty folder is passed on then, not
        // the null pointer.
        const char* folder = std::getenv("K7QSDKPATH");
        return K7QSDK::InitializeSdk(folder ? folder : "", K7QSDK::ApplicationOptions);
    }();
    return code == 0;
}

// An image-header block that announces a frame of `size` bytes.
std::vector<char> imageHeader(uint32_t size, char fill = 0)
{
    std::vector<char> block(1024, fill);
    // The size is stored with the highest byte first: 5000 is 0x1388 and gives 0, 0, 0x13, 0x88.
    // These bytes replace the first four of the fill.
    block[0] = char(size >> 24);
    block[1] = char(size >> 16);
    block[2] = char(size >> 8);
    block[3] = char(size);
    return block;
}

// One delivery, with the pixels copied, so a test can examine it after the sink has let go of its
// buffer.
struct Frame
{
    size_t bytes = 0, width = 0, height = 0;
    PerFrameMetadata metadata;
    bool rgb = true;
    std::vector<uint8_t> copy;
};

// Collects what the sink delivers; `hold` keeps the decode thread inside the slot until released.
struct Subscriber
{
    // Guards hold and frames. The call counter is atomic, so tests can poll it without the lock.
    std::mutex mutex;
    std::condition_variable released;
    bool hold = false;
    std::vector<Frame> frames;
    std::atomic<int> calls{0};

    // Runs on the decode thread. The frame is stored and counted before the wait, so a test sees
    // calls go up while the thread is still held inside.
    void operator()(boost::shared_ptr<void> pixels, size_t bytes, size_t w, size_t h,
                    boost::shared_ptr<PerFrameMetadata> metadata, bool rgb)
    {
        std::unique_lock<std::mutex> lock(mutex);
        Frame f;
        f.bytes = bytes;
        f.width = w;
        f.height = h;
        f.metadata = *metadata;
        f.rgb = rgb;
        const auto* p = static_cast<const uint8_t*>(pixels.get());
        f.copy.assign(p, p + bytes);
        frames.push_back(std::move(f));
        ++calls;
        // Waiting gives up the mutex, which lets the test read the frames or call release in the
        // meantime. With hold unset it returns at once.
        released.wait(lock, [this] { return !hold; });
    }
    // The flag changes under the mutex, so the wake-up cannot fall between the waiter's check and
    // its sleep. It stays false afterwards, so later deliveries pass straight through.
    void release()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            hold = false;
        }
        released.notify_all();
    }
};

struct DecoderSinkTest : ::testing::Test
{
    pellix::test::CapturedStreamLog log;
    // 64 MiB. Declared before the sink, which takes its buffers from it and so has to be destroyed
    // first.
    ZarnImageProcessing::CpuMemoryPool pool{64ul << 20};
    std::unique_ptr<K7QDecoderSink> sink = std::make_unique<K7QDecoderSink>(&pool);
    Subscriber subscriber;
    boost::signals2::scoped_connection connection;

    // Wrapped in a lambda because a signal copies its slot, and a Subscriber holding a mutex
    // cannot be copied. Tests that want frames collected call this first, since the sink takes no
    // buffer without a subscriber.
    void subscribe()
    {
        connection = sink->frameDecoded.connect([this](boost::shared_ptr<void> p, size_t n, size_t w,
                                                       size_t h, boost::shared_ptr<PerFrameMetadata> m,
                                                       bool rgb) { subscriber(p, n, w, h, m, rgb); });
    }

    void header(std::vector<char> block) { sink->addImageHeader(block.data(), block.size()); }
    void data(size_t packets, char fill)
    {
        std::vector<char> d(1024, fill);
        for (size_t i = 0; i < packets; ++i)
            sink->addData(d.data(), d.size());
    }
    // The call itself ends the frame; the footer block may be null and empty.
    void footer() { sink->addStreamingImageFooter(nullptr, 0); }

    // A whole frame of `size` bytes, header and data filled with `fill`.
    void manualFrame(uint32_t size, char fill)
    {
        header(imageHeader(size, fill));
        // The header counts as the first block of the frame: 4096 bytes make four blocks, the
        // header and three of data. A size of 0 would wrap the count round, so the size must be at
        // least 1.
        data((size + 1023) / 1024 - 1, fill);
        footer();
    }

    // The order matters. A decode thread still held in the slot is let go first, or the sink could
    // not finish its shutdown. The sink is then destroyed here by hand, because the subscriber is
    // declared after it and would otherwise go first.
    void TearDown() override
    {
        subscriber.release();
        connection.disconnect();
        sink.reset();
    }
};

// 42 headers are two full counts of 21. Two messages for 21 and none for 22 show that the count
// starts again after each one.
TEST_F(DecoderSinkTest, WithoutASubscriberNoBufferIsTakenAndEvery21stHeaderLogsTheCount)
{
    for (int i = 0; i < 42; ++i)
        manualFrame(4096, 1);
    EXPECT_FALSE(sink->currentJob()->inputBuffer);
    EXPECT_EQ(pool.bytesAllocated(), 0u);
    EXPECT_EQ(log->count("Skip count exceeded.  Skip count = 21."), 2);
    EXPECT_EQ(log->count("Skip count exceeded.  Skip count = 22."), 0);
}

TEST_F(DecoderSinkTest, OneFrameInTwentyTwoIsCollectedAndTheTwentyFirstSkipResetsTheJob)
{
    // Only a reset frees a job, so it stays full for the whole count. The idle decode thread takes its lock
    // for a moment every 20 ms: the 21st header resets the job whenever that moment falls. A decoder still
    // on the first frame would leave the job alone, so the count starts once it has looked at it.
    subscriber.hold = true;
    subscribe();
    manualFrame(4096, 7);
    const auto job = sink->currentJob();
    ASSERT_TRUE(job->inputBuffer);
    EXPECT_TRUE(job->complete);
    ASSERT_TRUE(waitFor([&] { return sink->decoderIdle(); }));
    // Kept for comparing addresses alone: the same address after 20 more frames means that the job
    // still holds the first one.
    const void* first = job->inputBuffer.get();
    for (int i = 0; i < 20; ++i)
        manualFrame(4096, 8);
    EXPECT_EQ(job->inputBuffer.get(), first) << "held frames are not replaced";
    // The 21st skipped header frees the job but is not collected itself; the header after it is.
    // One frame is therefore taken for every 21 skipped.
    header(imageHeader(4096, 9));
    EXPECT_FALSE(job->inputBuffer) << "the 21st skipped header resets the job";
    EXPECT_TRUE(log->has(11, "Skip count exceeded.  Skip count = 21."));
    header(imageHeader(4096, 10));
    ASSERT_TRUE(job->inputBuffer);
    // Byte 100 lies behind the four size bytes, so it carries the fill value and tells which frame
    // is in the buffer.
    EXPECT_EQ(static_cast<const char*>(job->inputBuffer.get())[100], 10);
}

TEST_F(DecoderSinkTest, DroppedFramesLogTheirFirstByteAndResetTheJob)
{
    subscribe();
    struct Case
    {
        uint8_t first;
        const char* text;
    };
    // Both first bytes have their top bit set, whereas the header of a 4096-byte frame starts with
    // 0. The log gives the byte as two hex digits in capitals.
    for (const Case& c : {Case{0x80, "VALUE: 80"}, Case{0xC3, "VALUE: C3"}}) {
        // The round before ends with a collected frame, and a full job would make the sink skip
        // this round's header.
        sink->clearBuffers();
        std::vector<char> block = imageHeader(4096);
        block[0] = char(c.first);
        header(block);
        data(3, 1);
        footer();
        EXPECT_FALSE(sink->currentJob()->inputBuffer) << c.text;
        EXPECT_FALSE(sink->currentJob()->complete) << c.text;
        EXPECT_TRUE(log->has(11, std::string("Frame was dropped. Skipping Decode. ") + c.text));
        // The next frame is collected again.
        header(imageHeader(4096, 2));
        EXPECT_TRUE(sink->currentJob()->inputBuffer) << c.text;
    }
}

TEST_F(DecoderSinkTest, FramesTakePaddedBuffersWhoseTailIsZeroedAtTheFooter)
{
    subscribe();
    // The pool hands the same 8192-byte block out again, still holding the first frame's bytes.
    manualFrame(8192, char(0xFF));
    EXPECT_EQ(sink->currentJob()->inputSize, 8192u);
    sink->clearBuffers();
    // 5000 announced bytes take a buffer of 8192. Nothing but the header and two data blocks
    // arrives, so 3072 bytes are filled and the rest still holds 0xFF until the footer.
    header(imageHeader(5000, 2));
    data(2, 3);
    const auto job = sink->currentJob();
    EXPECT_EQ(job->inputSize, 8192u);
    EXPECT_EQ(job->inputFilled, 3072u);
    footer();
    const auto* bytes = static_cast<const uint8_t*>(job->inputBuffer.get());
    // Byte 1500 lies in the first data block, from 1024 to 2047, so zeroing the tail has left the
    // received data alone.
    EXPECT_EQ(bytes[1500], 3);
    for (size_t i = 3072; i < 8192; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
    // Data beyond the announced size are dropped.
    sink->clearBuffers();
    // The limit that applies is the padded buffer of 4096 bytes, not the 1000 announced. The
    // header and three data blocks fill it; the fourth block and the one sent later are dropped.
    header(imageHeader(1000, 4));
    data(4, 5);
    EXPECT_EQ(sink->currentJob()->inputFilled, 4096u);
    data(1, 6);
    EXPECT_EQ(sink->currentJob()->inputFilled, 4096u);
}

TEST_F(DecoderSinkTest, AnotherBlockBeforeTheFooterLeavesTheFrameIncomplete)
{
    subscribe();
    sink->setPreviewEnabled(true);
    header(imageHeader(4096, 1));
    data(1, 1);
    // The audio header ends the collecting. The data after it is not added, so 2048 bytes remain
    // from the header and the first data block, and the footer does not mark the job complete.
    sink->addAudioHeader(nullptr, 0);
    data(1, 2);
    footer();
    EXPECT_FALSE(sink->currentJob()->complete);
    EXPECT_EQ(sink->currentJob()->inputFilled, 2048u);
}

TEST(DecoderSinkSizes, ReductionFactorsAndResolutionChecks)
{
    struct Case
    {
        int a, c, d, factor;
    };
    // The factor is the number of halvings that brings the source down to the wanted size: for
    // 1000, 4096 goes to 2048, 1024 and 512, which makes 3. An exact fit is enough, so 960 from
    // 1920 gives 1 and 959 gives 2. For 100 it stops at 4, although 4096 / 16 is still 256. A
    // wanted size of 0 or less means no reduction.
    for (const Case& k : {Case{1000, 4096, 2160, 3}, Case{4096, 4096, 2160, 0}, Case{0, 4096, 2160, 0},
                          Case{960, 1920, 1080, 1}, Case{959, 1920, 1080, 2}, Case{100, 4096, 2160, 4},
                          Case{-5, 64, 32, 0}, Case{2047, 4096, 4000, 2}, Case{2048, 4096, 4000, 1}})
        EXPECT_EQ(K7QDecoderSink::getRenderReductionPowerOf2Factor(k.a, 0, k.c, k.d, 0), k.factor)
            << k.a << " " << k.c << "x" << k.d;
    // The sizes are the same in both calls; the last argument alone decides between false and
    // true.
    EXPECT_FALSE(K7QDecoderSink::resolutionsAreOK(1920, 1080, 4096, 2160, 5000));
    EXPECT_TRUE(K7QDecoderSink::resolutionsAreOK(1920, 1080, 4096, 2160, 0));
    // Two zero dimensions are refused, while a single zero passes.
    EXPECT_FALSE(K7QDecoderSink::resolutionsAreSmallEnough(0, 0, 4096, 2160));
    EXPECT_TRUE(K7QDecoderSink::resolutionsAreSmallEnough(0, 100, 4096, 2160));
}

// A frame of our stream encoder, fed to the sink block by block as the stream server dispatches it.
struct EncodedFrames
{
    k7q::ClipSpec spec = pellix::test::tinySpec();
    // Made in the constructor body and not here, because the encoder is built from the spec and
    // the lens items have to be in it by then.
    std::unique_ptr<k7q::StreamEncoder> encoder;
    ZarnImageProcessing::CpuMemoryPool rtsPool{1ul << 20};
    // Uses the pool above and is itself used by the dispatcher below, so these three members have
    // to stay in this order.
    K7QStreamServer::RTSData rts{&rtsPool};
    pellix::test::StreamDispatch dispatch{rts};

    EncodedFrames()
    {
        spec.setItem("lens_aperture", "56");
        spec.setItem("lens_focal_length", "35");
        spec.setItem("lens_focus_distance", "2500");
        spec.items.setUInt(k7q::tag::LensDistanceUnits, 1);
        spec.items.setUInt(k7q::tag::LensApertureUnits, 1);
        encoder = std::make_unique<k7q::StreamEncoder>(spec);
    }
    // The mosaic is a local vector and the frame merely points into it. That is enough, because
    // the encoder returns finished packets before the vector goes. The frame number goes into the
    // mosaic too.
    Packets frame(uint64_t f)
    {
        const std::vector<uint16_t> mosaic = pellix::test::fixtureMosaic(spec, 0, f);
        k7q::Frame frame;
        frame.mosaic[0] = mosaic.data();
        return encoder->frame(frame);
    }
};

TEST_F(DecoderSinkTest, ADecodedFrameCarriesItsSizePixelsAndLensValues)
{
    ASSERT_TRUE(sdkBound());
    EncodedFrames stream;
    subscribe();
    sink->setPreviewEnabled(true);
    stream.dispatch.packets(*sink, stream.encoder->cameraFile());
    stream.dispatch.packets(*sink, stream.frame(0));
    ASSERT_TRUE(waitFor([&] { return subscriber.calls >= 1; }));
    // The decode thread appends to this list under the same lock.
    std::lock_guard<std::mutex> lock(subscriber.mutex);
    const Frame& f = subscriber.frames.at(0);
    EXPECT_FALSE(f.rgb);
    EXPECT_EQ(f.width, 64u); // small enough for the preview as it is
    EXPECT_EQ(f.height, 32u);
    // Four bytes per pixel: 64 x 32 x 4 = 8192.
    EXPECT_EQ(f.bytes, 64u * 32u * 4u);
    EXPECT_EQ(f.metadata.aperture, 56u);
    EXPECT_EQ(f.metadata.focalLength, 35u);
    EXPECT_EQ(f.metadata.focusDistance, 2500u);
    EXPECT_EQ(f.metadata.focusDistanceUnit, 1);
    EXPECT_EQ(f.metadata.apertureKind, 1);
    // The alpha value is the fourth byte of each pixel, hence the start at 3 and the step of 4. It
    // has to be fully opaque.
    for (size_t i = 3; i < f.copy.size(); i += 4)
        ASSERT_EQ(f.copy[i], 255) << "alpha of pixel " << i / 4;
}

TEST_F(DecoderSinkTest, WhileTheDecoderIsBusySkippedHeadersOnlyCount)
{
    ASSERT_TRUE(sdkBound());
    EncodedFrames stream;
    // Set before the subscription, so the first delivery is already caught and no lock is needed
    // for it.
    subscriber.hold = true;
    subscribe();
    sink->setPreviewEnabled(true);
    stream.dispatch.packets(*sink, stream.frame(0));
    // From here on the decode thread stays inside the slot with the first frame's job.
    ASSERT_TRUE(waitFor([&] { return subscriber.calls == 1; }));
    // With the decoder busy, the 21st skipped header cannot reset the job. The count runs on to 22
    // and 23, and each of those headers logs its own message.
    for (uint64_t f = 1; f <= 23; ++f)
        stream.dispatch.packets(*sink, stream.frame(f));
    EXPECT_TRUE(log->has(11, "Skip count exceeded.  Skip count = 21."));
    EXPECT_TRUE(log->has(11, "Skip count exceeded.  Skip count = 22."));
    EXPECT_TRUE(log->has(11, "Skip count exceeded.  Skip count = 23."));
    EXPECT_TRUE(sink->currentJob()->inputBuffer) << "a busy decoder's job is left alone";
    subscriber.release();
    // A frame sent while the job is still taken is skipped, so the condition sends another one on
    // each round until a second delivery arrives.
    ASSERT_TRUE(waitFor([&] {
        stream.dispatch.packets(*sink, stream.frame(30));
        return subscriber.calls == 2;
    }));
}

TEST_F(DecoderSinkTest, PreviewOffDecodesNothing)
{
    ASSERT_TRUE(sdkBound());
    EncodedFrames stream;
    subscribe();
    stream.dispatch.packets(*sink, stream.frame(0));
    // Preview was not switched on. The pause gives an unwanted decode time to show itself, as
    // there is no event to wait for.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(subscriber.calls, 0);
}

TEST_F(DecoderSinkTest, TheCamerasLutIsFoundAmongTheReceivedFilesByItsExactName)
{
    ASSERT_TRUE(sdkBound());
    pellix::test::TempDir dir;
    // The file name has a dot in front of the camera's name for the LUT, Look.cube. The second
    // file differs from it in one capital letter and must not match.
    const std::string lut = dir.file(".Look.cube");
    {
        std::ofstream out(lut);
        out << "LUT_3D_SIZE 2\n";
        // A cube of size 2 has 8 entries with red changing fastest: i = 1 gives 1 0 0 and i = 6
        // gives 0 1 1, so colours stay as they are.
        for (int i = 0; i < 8; ++i)
            out << (i & 1) << " " << ((i >> 1) & 1) << " " << ((i >> 2) & 1) << "\n";
    }
    const std::string other = dir.file(".look.cube");
    fs::copy_file(lut, other);
    subscribe();
    struct Case
    {
        std::string name;
        std::vector<fs::path> files;
        bool enabled;
        std::string message;
    };
    // The first case lists the wrong file ahead of the right one, so a match that ignored case
    // would pick the wrong path. The second case also shows that a LUT enabled in the round before
    // is switched off when no file matches.
    const Case cases[] = {
        {"Look.cube", {other, lut}, true, "Updated the CreativeLut from Look.cube to " + lut},
        {"Look.cube", {other}, false, "A matching full CreativeLut file spec for Look.cube was not found."},
        {"[None]", {lut}, false, "The Camera's CreativeLut is set to [None]."},
    };
    for (const Case& c : cases) {
        sink->clearBuffers();
        // Name and paths are in place before newStream and the frame, so a lookup made by either
        // of them uses this round's values.
        sink->setCamerasCreative3DLUTName(c.name);
        sink->set3DLutPaths(c.files);
        sink->newStream();
        manualFrame(4096, 1);
        EXPECT_EQ(sink->creativeLutEnabled(), c.enabled) << c.name;
        EXPECT_EQ(sink->creativeLutPath(), c.enabled ? lut : std::string()) << c.name;
        EXPECT_TRUE(log->has(11, c.message)) << c.message;
        EXPECT_TRUE(log->has(11, "This is an QLM2 stream, disabling ZARN Thrumm decoding."));
        EXPECT_FALSE(sink->tmxDecodingAllowed());
    }
    EXPECT_TRUE(log->has(11, "The QLM2 IPS structrure from the SDK doesn't have a CreativeLut handle."));
}

// The camera streams a 1080p clip while the user records with the preview on: the subscriber gets
// half-size ARGB frames equal to the recorded clip's frames decoded through the SDK at that size.
TEST(StreamServerPreview, TheSubscriberGetsReducedFramesOfTheClipBeingRecorded)
{
    ASSERT_TRUE(sdkBound());
    pellix::test::TempDir temp;
    ZarnImageProcessing::CpuMemoryPool pool{512ul << 20};
    // This session is never connected. The server is given one, but the stream comes from
    // CameraSimStream.
    auto camera = boost::make_shared<K7QStreamServer::Camera>("Pellix test", "1.0", "127.0.0.1", 1);
    // Port 0 lets the system choose, so the sender below asks the server for the port it really
    // has.
    K7QStreamServer::StreamServer server(&pool, camera, 0);
    ASSERT_TRUE(server.isListening());
    server.setOutputPath(temp.path());
    std::atomic<int> finished{0};
    server.connectOnRecordFinished([&] { ++finished; });
    Subscriber subscriber;
    boost::signals2::scoped_connection connection = server.connectDecoder(
        [&](boost::shared_ptr<void> p, unsigned long n, unsigned long w, unsigned long h,
            boost::shared_ptr<PerFrameMetadata> m, bool rgb) { subscriber(p, n, w, h, m, rgb); });
    server.setPreviewEnabled(true);
    server.start();

    k7q::ClipSpec spec = pellix::test::tinySpec();
    spec.width = 1920;
    spec.height = 1080;
    // 1080 rows divide evenly into 18 slices of 60.
    spec.sliceRows = 60;
    spec.setItem("lens_aperture", "28");
    spec.setItem("lens_focal_length", "50");
    spec.setItem("lens_focus_distance", "3000");
    k7q::StreamEncoder encoder(spec);
    CameraSimStream cam(server.port());
    cam.send(encoder.startPacket());
    // The start packet has to be answered before recording starts and the clip is sent.
    ASSERT_EQ(cam.reply(), (CameraSimStream::Reply{2, 0}));
    // Recording starts ahead of the first clip packet, so the first preview frame and frame 0 of
    // the recorded file are the same picture.
    server.startRecord();
    Packets packets = pellix::test::clipStream(encoder, spec, 2);
    ASSERT_TRUE(cam.sendWindowed(packets, 64));
    ASSERT_TRUE(waitFor([&] { return subscriber.calls >= 1; }, 60000));
    server.stopRecord();
    ASSERT_TRUE(cam.sendWindowed(encoder.cameraFile(), 64));
    // Waits for the finished signal as well as a listed file, since the file is opened below.
    ASSERT_TRUE(waitFor([&] { return finished == 1 && !server.getRecordedFileList().empty(); }, 60000));

    Frame preview;
    {
        // Copied under the lock, because a second frame may be delivered at the same time and move
        // the list.
        std::lock_guard<std::mutex> lock(subscriber.mutex);
        preview = subscriber.frames.at(0);
    }
    EXPECT_FALSE(preview.rgb);
    EXPECT_EQ(preview.width, 960u);
    EXPECT_EQ(preview.height, 540u);
    EXPECT_EQ(preview.metadata.aperture, 28u);
    EXPECT_EQ(preview.metadata.focalLength, 50u);
    EXPECT_EQ(preview.metadata.focusDistance, 3000u);
    // The spec sets no aperture unit here, unlike the one in EncodedFrames, so the kind stays 0.
    EXPECT_EQ(preview.metadata.apertureKind, 0);

    K7QSDK::Clip clip;
    ASSERT_EQ(clip.LoadFrom(server.getRecordedFileList().front().c_str()), 0);
    std::vector<uint8_t> expected(960 * 540 * 4);
    K7QSDK::ImageProcessingSettings defaults;
    K7QSDK::VideoDecodeJob job;
    job.mode = K7QSDK::ModeDHRG;
    job.pixelType = K7QSDK::PixelBRA8;
    job.outputBuffer = expected.data();
    job.outputBufferSize = expected.size();
    // Row length and buffer size have to agree: 3840 bytes x 540 rows = 2073600, the size of the
    // vector.
    job.bytesPerRow = 960 * 4;
    job.imageProcessingSettings = &defaults;
    ASSERT_EQ(clip.DecodeVideoFrame(0, job), K7QSDK::DecodeOK);
    // Compared as one truth value, so a mismatch prints a short message instead of two million
    // bytes.
    EXPECT_TRUE(preview.copy == expected) << "the preview differs from the recorded frame";
}

} // namespace
