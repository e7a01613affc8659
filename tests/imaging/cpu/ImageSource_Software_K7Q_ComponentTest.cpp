/*
 * Decodes frames of a small generated clip through the image source component and checks the image
 * and metadata it publishes. The fixture owns a processing context with the memory pool and cache,
 * a decoding context that takes its buffers from that pool, and the clip. source() builds a
 * component around them, whose set-up picks a synchronous or an asynchronous request. Tests that
 * decode must initialise the decoding context first, while the others leave it without decoders to
 * observe queueing, refusal, flag handling and cache hits.
 */
#include "CpuComponentFixture.h"

#include "decode/Context.h"
#include "decode/sdk/Clip.h"
#include "decode/sdk/Metadata.h"
#include "decode/sdk/Sdk.h"
#include "imaging/cpu/HostMetadataParameter.h"
#include "imaging/cpu/ImageSource_Software_K7Q_Component.h"
#include "support/K7QFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <boost/bind/bind.hpp>
#include <chrono>
#include <cstdlib>
#include <thread>

using namespace ZarnImageProcessing;
using namespace CpuComponentFixture;

namespace {

bool sdkReady()
{
    // The static runs the initialisation once per process, and later calls reuse its code,
    // including a failure. An unset variable becomes an empty string because the library call
    // needs a valid one.
    static const int code = [] {
        const char* folder = std::getenv("K7QSDKPATH");
        return K7QSDK::InitializeSdk(folder ? folder : "", K7QSDK::ApplicationOptions);
    }();
    return code == 0;
}

// The frame as the library decodes it without any queue.
std::vector<std::uint8_t> decodeDirectly(K7QSDK::Clip& clip, unsigned long frame)
{
    // The request is never submitted. It only supplies the frame size, bytes per pixel and row
    // length, so the reference buffer has the same layout as the component's.
    K7Q::ImageRequest_Software request(nullptr, K7QSDK::ModeDFRP, K7QSDK::PixelRB6I, &clip, frame, 0, false,
                                       "", nullptr, nullptr);
    unsigned long width = 0, height = 0;
    request.getSize(width, height);
    std::vector<std::uint8_t> out(width * height * request.bytesPerPixel());
    K7QSDK::VideoDecodeJob job;
    job.mode = K7QSDK::ModeDFRP;
    job.pixelType = K7QSDK::PixelRB6I;
    job.outputBuffer = out.data();
    job.outputBufferSize = out.size();
    job.bytesPerRow = request.calculateBytesPerRow();
    // The job is handed straight to the clip, so neither decoding queue nor component takes part
    // in the reference.
    EXPECT_EQ(clip.VideoTrackDecodeFrame(0, frame, job), K7QSDK::DecodeOK);
    return out;
}

class RawDecodeSourceTest : public ::testing::Test
{
protected:
    // Binds the decoder's allocator to the processing pool. This reads processing.memoryPool while
    // decoding is being constructed, so processing must already exist.
    RawDecodeSourceTest()
        : decoding(boost::bind(&CpuMemoryPool::getAuto, processing.memoryPool.get(), boost::placeholders::_1,
                               boost::placeholders::_2))
    {
    }
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no clip is touched without the
        // library.
        ASSERT_TRUE(sdkReady()) << "the SDK library did not load from K7QSDKPATH";
        path = pellix::test::makeK7QClip(dir.path(), pellix::test::tinySpec(), 4);
        // A clip handle is made by the bound library, so only after the SDK is ready.
        clipHolder = std::make_unique<K7QSDK::Clip>();
        ASSERT_EQ(clip().LoadFrom(path.c_str()), 0);
        options.asyncDecodeCount = 2;
    }
    // Stops decoding while the clip and the memory pool are still alive, since fixture members are
    // destroyed only after TearDown().
    void TearDown() override { decoding.shutdown(); }

    boost::shared_ptr<ImageSource_Software_K7Q_Component>
    source(K7QSDK::VideoPixelType type, unsigned long frame, bool cache, K7QSDK::Metadata* metadata = nullptr)
    {
        auto component = boost::make_shared<ImageSource_Software_K7Q_Component>(&processing, &decoding);
        // Wraps the pool's allocation to count calls, which lets a test tell a real decode from a
        // cache hit. The lambda captures the fixture, so a component must not allocate after the
        // fixture is gone.
        component->allocator = [this](unsigned long size, unsigned long alignment) {
            ++allocations;
            return processing.memoryPool->getAuto(size, alignment);
        };
        // A fatal assertion cannot be used in a function that returns a value, so a failed set-up
        // is recorded and the component is returned anyway.
        EXPECT_TRUE(component->setup(K7QSDK::ModeDFRP, type, &clip(), frame, 0, nullptr, nullptr, metadata,
                                     cache, false, false, "clip-a", nullptr, nullptr));
        return component;
    }

    pellix::test::TempDir dir;
    std::string path;
    // Must stay above decoding: members are constructed in declaration order and destroyed in
    // reverse, so the pool exists before the decoding context binds to it and outlives it.
    Context processing{1};
    K7Q::Context decoding;
    K7Q::ContextOptions options;
    std::unique_ptr<K7QSDK::Clip> clipHolder;
    K7QSDK::Clip& clip() { return *clipHolder; }
    int allocations = 0;
};

} // namespace

TEST_F(RawDecodeSourceTest, SynchronousRequestPublishesImageAndMetadata)
{
    ASSERT_TRUE(decoding.initialize(options));
    // The reference is decoded before the component runs, and its size, 64 * 32 * 6 = 12288 bytes,
    // then primes the pool for the component's buffer.
    const auto want = decodeDirectly(clip(), 2);
    primePool(processing, want.size());
    auto component = source(K7QSDK::PixelRB6I, 2, true);
    EXPECT_TRUE(dynamic_cast<K7Q::ImageRequest_Software*>(component->request.get()));
    ASSERT_TRUE(component->process());
    ASSERT_EQ(component->results.size(), 2u);
    auto image = boost::dynamic_pointer_cast<HostImageParameter>(component->results[0]);
    auto metadata = boost::dynamic_pointer_cast<HostMetadataParameter>(component->results[1]);
    ASSERT_TRUE(image);
    ASSERT_TRUE(metadata);
    EXPECT_EQ(image->name, "K7Q Image");
    EXPECT_EQ(metadata->name, "K7Q Metadata");
    EXPECT_EQ(image->width, 64u);
    EXPECT_EQ(image->height, 32u);
    EXPECT_EQ(image->pixelType, PixelType_RB6I);
    EXPECT_EQ(image->pixelSize, 6u);
    EXPECT_EQ(image->stride, 64u * 6);
    ASSERT_GE(image->bufferSize, want.size());
    // The pool may return a larger block than asked for, so only the bytes of the frame are
    // compared.
    EXPECT_EQ(std::vector<std::uint8_t>(samples(*image), samples(*image) + want.size()), want);
    EXPECT_GE(allocations, 1) << "the decoder's buffer comes from the bound allocator";
    EXPECT_FALSE(component->wasAborted());
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(component->details().rfind(" Clip: ", 0), 0u);

    // A second graph for the same frame is served from the cache: the same objects, no decode.
    const int before = allocations;
    auto again = source(K7QSDK::PixelRB6I, 2, true);
    ASSERT_TRUE(again->process());
    EXPECT_EQ(again->results[0], image);
    EXPECT_EQ(again->results[1], metadata);
    // An unchanged count shows that the second component asked for no decode buffer.
    EXPECT_EQ(allocations, before);
}

TEST_F(RawDecodeSourceTest, AsynchronousRawRequestAndRepeatedRuns)
{
    ASSERT_TRUE(decoding.initialize(options));
    K7QSDK::Metadata callerMetadata;
    auto component = source(K7QSDK::PixelRW6P, 1, false, &callerMetadata);
    EXPECT_TRUE(dynamic_cast<K7Q::ImageRequest_AsyncSoftware*>(component->request.get()));
    // Both passes use one component and one request. The second must wait for a new decode and not
    // be satisfied by the completion of the first.
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(component->process()) << "run " << run << " waits for its own decode";
        auto image = boost::dynamic_pointer_cast<HostImageParameter>(component->results.at(0));
        ASSERT_TRUE(image && image->buffer);
        EXPECT_EQ(image->pixelType, PixelType_RW6P);
        EXPECT_GT(image->bufferSize, 0u);
        // Drops the published image before the next pass, so the checks there cannot see the old
        // one.
        component->clearResults();
    }
    EXPECT_EQ(processing.hostCache.get(component->request->key()), nullptr) << "caching was not asked for";
}

TEST_F(RawDecodeSourceTest, MetadataFieldsFromTheFrame)
{
    ASSERT_TRUE(decoding.initialize(options));
    auto component = source(K7QSDK::PixelRB6I, 0, false);
    ASSERT_TRUE(component->process());
    auto metadata = boost::dynamic_pointer_cast<HostMetadataParameter>(component->results.at(1));
    ASSERT_TRUE(metadata);
    auto frameMetadata = component->request->getMetadata();
    ASSERT_TRUE(frameMetadata);
    // The item is optional in a clip, so it is compared only if this frame carries it.
    if (frameMetadata->MetadataExists("record_framerate")) {
        EXPECT_EQ(metadata->recordFramerate, frameMetadata->MetadataItemAsFloat("record_framerate"));
    }
    if (!frameMetadata->MetadataExists("shutter_fractions")) {
        // A frame without the item must report one fraction, not zero.
        EXPECT_EQ(metadata->shutterFractions, 1u);
    } else {
        EXPECT_EQ(metadata->shutterFractions, frameMetadata->MetadataItemAsInt("shutter_fractions"));
    }
}

TEST_F(RawDecodeSourceTest, AbortBeforeAndDuringTheDecode)
{
    // Without decoders a submitted request waits in its queue until aborted.
    decoding.initializeEnvironment(options);
    auto early = source(K7QSDK::PixelRB6I, 0, true);
    early->abort();
    EXPECT_FALSE(early->process());
    EXPECT_TRUE(early->wasAborted());
    EXPECT_EQ(decoding.softwareQueueSize(), 0u) << "an aborted source submits nothing";

    auto waiting = source(K7QSDK::PixelRB6I, 1, true);
    // Starts as true, so the false checked later must have been written by process().
    bool result = true;
    // process() blocks until its request finishes, so it runs on its own thread while this one
    // waits and aborts.
    std::thread graph([&] { result = waiting->process(); });
    // Waits up to about a minute for the request to reach the queue. Aborting sooner would only
    // repeat the early case above.
    for (int i = 0; i < 60000 && decoding.softwareQueueSize() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(decoding.softwareQueueSize(), 1u);
    // The abort has to wake the waiting process(), otherwise the join below would never return.
    waiting->abort();
    graph.join();
    EXPECT_FALSE(result);
    EXPECT_TRUE(waiting->wasAborted());
    EXPECT_TRUE(waiting->results.empty());
}

TEST_F(RawDecodeSourceTest, RefusedSubmissionAndFailedSetupFailAtOnce)
{
    // A context that is not initialised refuses: false, not aborted.
    auto refused = source(K7QSDK::PixelRB6I, 0, false);
    EXPECT_FALSE(refused->process());
    EXPECT_FALSE(refused->wasAborted());

    // No set-up at all: nothing to wait for.
    auto bare = boost::make_shared<ImageSource_Software_K7Q_Component>(&processing, &decoding);
    EXPECT_FALSE(bare->process());
    // Without set-up there is no request, so the text falls back to a placeholder clip name, frame
    // 0 and an empty status.
    EXPECT_EQ(bare->details(), " Clip: ReelId MetaData Not Present Frame: 0 Decode Status: ");
}

TEST_F(RawDecodeSourceTest, RequestKindAndCachingFollowTheFlags)
{
    K7QSDK::HdrProcessingSettings hdr;
    struct Case
    {
        K7QSDK::VideoPixelType type;
        K7QSDK::HdrProcessingSettings* hdr;
        bool force, gpu;
        bool synchronous, caches;
    };
    // A plain RW6P request is asynchronous, while forcing it or passing HDR settings makes it
    // synchronous; RB6I is synchronous here as well. The GPU flag leaves the kind alone but turns
    // caching off, although caching is requested in all five cases.
    const Case cases[] = {{K7QSDK::PixelRW6P, nullptr, false, false, false, true},
                          {K7QSDK::PixelRW6P, nullptr, true, false, true, true},
                          {K7QSDK::PixelRW6P, &hdr, false, false, true, true},
                          {K7QSDK::PixelRB6I, nullptr, false, true, true, false},
                          {K7QSDK::PixelRW6P, nullptr, false, true, false, false}};
    for (const Case& c : cases) {
        auto component = boost::make_shared<ImageSource_Software_K7Q_Component>(&processing, &decoding);
        ASSERT_TRUE(component->setup(K7QSDK::ModeDFRP, c.type, &clip(), 0, 0, nullptr, c.hdr, nullptr, true,
                                     c.force, c.gpu, "k", nullptr, nullptr));
        EXPECT_EQ(dynamic_cast<K7Q::ImageRequest_Software*>(component->request.get()) != nullptr,
                  c.synchronous);
        EXPECT_EQ(component->useCache, c.caches);
        EXPECT_EQ(component->request->useGpuDecoder(), c.gpu);
    }
}

TEST_F(RawDecodeSourceTest, CachedFrameWithoutMetadataIsHandedOnAsIs)
{
    // Nothing decodes here: the frame must come from the cache.
    auto component = source(K7QSDK::PixelRB6I, 3, true);
    // The 2 x 2 size differs from the clip's 64 x 32, so this image cannot be mistaken for a
    // decoded one.
    auto cached = makeImage(PixelType_RB6I, 2, 2, 3, 2, countingByte, "K7Q Image");
    auto item = boost::make_shared<HostBufferCacheItem>();
    item->image = cached;
    // Uses the request's own key, because process() looks the frame up under it.
    processing.hostCache.insert(component->request->key(), item, cached->bufferSize);
    ASSERT_TRUE(component->process());
    ASSERT_EQ(component->results.size(), 2u);
    EXPECT_EQ(component->results[0], cached);
    // The metadata slot stays in place but is empty, so code that reads results[1] has to check
    // for null.
    EXPECT_FALSE(component->results[1]);
    EXPECT_EQ(component->cacheItem, item);
}
