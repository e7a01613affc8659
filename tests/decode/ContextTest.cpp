/*
 * Takes a Context through initialization, requests and shutdown, using a generated clip of 16
 * small frames and a memory pool for the image buffers. Software and asynchronous requests go in
 * through getImage and report their end through stateChanged, possibly on a decoder's thread, so
 * the tests connect listeners before submitting and wait on Completions before looking at results.
 * Requests are accepted only between initialization and shutdown. Other tests cover the GPU
 * predicates, the pixel mask and a process that cannot start threads.
 */
#include "DecodeTestSupport.h"

#include "decode/Context.h"
#include "decode/ImageRequest.h"
#include "decode/RawAsyncSoftwareDecoder.h"
#include "decode/RequestCompletionQueue.h"
#include "decode/SoftwareDecoder.h"
#include "imaging/core/CpuMemoryPool.h"
#include "support/NoRoomForThreads.h"

#include <boost/bind/bind.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace K7Q;
using namespace K7QSDK;

namespace {

// The clip is passed as a plain pointer, so the fixture's clip has to outlive the request.
boost::shared_ptr<ImageRequest> softwareRequest(Clip* clip, std::uint64_t frame)
{
    return boost::shared_ptr<ImageRequest>(
        new ImageRequest_Software(nullptr, ModeDFRP, PixelRB6I, clip, frame, 0, false, "", nullptr, nullptr));
}

// The class of the request, not a flag, decides which decoder and queue it goes to; this one takes
// the asynchronous path.
boost::shared_ptr<ImageRequest> asyncRequest(Clip* clip, std::uint64_t frame)
{
    return boost::shared_ptr<ImageRequest>(
        new ImageRequest_AsyncSoftware(nullptr, ModeDFRP, PixelRW6P, clip, frame, 0, ""));
}

class ContextTest : public ::testing::Test
{
protected:
    // The bound function keeps a pointer to the pool and passes on the two arguments it is called
    // with, size and alignment.
    ContextTest()
        : pool(1ul << 30), context(boost::bind(&ZarnImageProcessing::CpuMemoryPool::getAuto, &pool,
                                               boost::placeholders::_1, boost::placeholders::_2))
    {
    }
    void SetUp() override
    {
        REQUIRE_SDK();
        // Made here and not in the constructor, because loading the clip already uses the SDK,
        // which has to be checked first.
        clip.reset(new decodetest::GeneratedClip(64, 32, 16));
        options.asyncDecodeCount = 4;
    }

    // Members are destroyed in reverse order. The context comes last so that it goes first, while
    // the pool it allocates from and the completions its listeners call still exist.
    ZarnImageProcessing::CpuMemoryPool pool;
    std::unique_ptr<decodetest::GeneratedClip> clip;
    ContextOptions options;
    decodetest::Completions completions;
    Context context;
};

TEST_F(ContextTest, RoutesRequestsByKindWhileTheEnvironmentIsReady)
{
    auto early = softwareRequest(&clip->clip, 0);
    // Before initialization the request is turned away at once, without being queued for later.
    EXPECT_FALSE(context.getImage(early));
    ASSERT_TRUE(context.initialize(options));
    EXPECT_EQ(context.getRecommendedSoftwareDecodeCount(), 4u);
    EXPECT_EQ(context.getRecommendedAsyncSoftwareDecodeCount(), 4u);
    EXPECT_FALSE(context.getImage(boost::shared_ptr<ImageRequest>()));
    // A request of the base class is neither of the two kinds, so there is no decoder to route it
    // to.
    boost::shared_ptr<ImageRequest> plain(
        new ImageRequest(nullptr, ModeDFRP, PixelRB6I, &clip->clip, 0, 0, false, "", nullptr, nullptr));
    EXPECT_FALSE(context.getImage(plain));

    auto software = softwareRequest(&clip->clip, 3);
    auto async = asyncRequest(&clip->clip, 3);
    int ownCalls = 0;
    // A request that brings its own allocator keeps it, which the single counted call proves; the
    // software request has none and is given the context's.
    async->setBufferAllocator([&](Context*, unsigned long size, unsigned long alignment) {
        ++ownCalls;
        return pool.getAuto(size, alignment);
    });
    // Listeners are connected before getImage, since a request that finished earlier would go
    // uncounted and waitFor would run into its timeout.
    completions.watch(software);
    completions.watch(async);
    ASSERT_TRUE(context.getImage(software));
    ASSERT_TRUE(context.getImage(async));
    EXPECT_TRUE(software->bufferAllocator()); // the context's
    ASSERT_TRUE(completions.waitFor(2));
    EXPECT_EQ(completions.finished(), 2u);
    EXPECT_EQ(ownCalls, 1);

    const std::vector<unsigned char> want = decodetest::decodeDirectly(clip->clip, 3, ModeDFRP, PixelRB6I);
    unsigned long size = 0;
    auto buffer = software->getImageBuffer(size);
    ASSERT_TRUE(buffer);
    // The buffer may be larger than the image, so only as many bytes as the direct decode produced
    // are compared.
    ASSERT_GE(size, want.size());
    EXPECT_EQ(std::memcmp(buffer.get(), want.data(), want.size()), 0);
    // The pool recognises the address as its own, so the buffer did come from the context's
    // allocation function.
    EXPECT_TRUE(pool.memused(buffer.get()));

    context.waitTillDone();
    context.shutdown();
    EXPECT_FALSE(context.getImage(softwareRequest(&clip->clip, 0)));
    EXPECT_EQ(context.getRecommendedSoftwareDecodeCount(), 0u);
}

TEST_F(ContextTest, WithoutAnAllocationFunctionRequestsFailCleanly)
{
    Context bare{Context::AllocationFunction()};
    decodetest::LogCapture log;
    EXPECT_FALSE(bare.allocHostBuffer(64, 16));
    EXPECT_EQ(log.levelOf("K7Q::Context - allocateHostBuffer not previously defined"), 3);
    bare.initialize(options);
    auto software = softwareRequest(&clip->clip, 0);
    completions.watch(software);
    // The request is still accepted; the missing buffer shows up later as an abort, not as a
    // refusal here.
    ASSERT_TRUE(bare.getImage(software));
    ASSERT_TRUE(completions.waitFor(1));
    EXPECT_EQ(completions.aborted(), 1u);
    bare.shutdown();
}

TEST_F(ContextTest, ShutdownAbortsTheSoftwareQueueFirstAndRefusesResubmission)
{
    // Without decoders every request waits in its queue.
    context.initializeEnvironment(options);
    std::vector<boost::shared_ptr<ImageRequest>> requests = {
        softwareRequest(&clip->clip, 1), asyncRequest(&clip->clip, 2), softwareRequest(&clip->clip, 3),
        asyncRequest(&clip->clip, 4)};
    std::vector<bool> resubmitted;
    for (auto& r : requests) {
        completions.watch(r);
        // A listener that tries again at once must neither deadlock nor get in.
        r->stateChanged.connect([&](boost::shared_ptr<ImageRequest> aborted, AsyncOperation::State) {
            // Runs from inside the abort, when the context must already be refusing requests; each
            // attempt is recorded as false.
            resubmitted.push_back(context.getImage(softwareRequest(aborted->clip(), aborted->frame())));
        });
        ASSERT_TRUE(context.getImage(r));
    }
    EXPECT_EQ(context.softwareQueueSize(), 2u);
    EXPECT_EQ(context.asyncQueueSize(), 2u);
    context.shutdown();
    ASSERT_TRUE(completions.waitFor(4, 1));
    // Submitted as 1, 2, 3, 4, but the software queue with 1 and 3 is aborted before the
    // asynchronous one with 2 and 4, each oldest first.
    EXPECT_EQ(completions.order(), (std::vector<std::uint64_t>{1, 3, 2, 4}));
    EXPECT_EQ(completions.aborted(), 4u);
    EXPECT_EQ(resubmitted, std::vector<bool>(4, false));
    EXPECT_EQ(context.softwareQueueSize() + context.asyncQueueSize(), 0u);
}

TEST_F(ContextTest, SixteenFramesThroughBothDecodersGiveThePoolBack)
{
    ASSERT_TRUE(context.initialize(options));
    {
        std::vector<boost::shared_ptr<ImageRequest>> requests;
        // Each finished request asks for the next frame from the decoder's own completion thread.
        std::function<void(boost::shared_ptr<ImageRequest>, AsyncOperation::State)> next;
        // Guards the list of requests, which the completion threads and the test thread both
        // extend.
        std::mutex mutex;
        // The lambda refers to itself, the list and the mutex by reference, so this block must not
        // be left before the last listener has done its work with them.
        next = [&](boost::shared_ptr<ImageRequest> done, AsyncOperation::State state) {
            completions(done, state);
            // Two chains share the clip: software takes 0, 2 up to 14 and asynchronous 1, 3 up to
            // 15, eight frames each. An aborted request ends its chain.
            const std::uint64_t frame = done->frame() + 2;
            if (state != AsyncOperation::Finished || frame >= 16)
                return;
            boost::shared_ptr<ImageRequest> r = dynamic_cast<ImageRequest_Software*>(done.get())
                                                    ? softwareRequest(&clip->clip, frame)
                                                    : asyncRequest(&clip->clip, frame);
            r->stateChanged.connect(next);
            {
                // Held only for the push. Keeping it during getImage could block the listener of a
                // request that completes quickly, as that takes the same mutex.
                std::lock_guard<std::mutex> lock(mutex);
                requests.push_back(r);
            }
            EXPECT_TRUE(context.getImage(r));
        };
        for (auto first : {softwareRequest(&clip->clip, 0), asyncRequest(&clip->clip, 1)}) {
            first->stateChanged.connect(next);
            {
                std::lock_guard<std::mutex> lock(mutex);
                requests.push_back(first);
            }
            ASSERT_TRUE(context.getImage(first));
        }
        ASSERT_TRUE(completions.waitFor(16));
        EXPECT_EQ(completions.finished(), 16u);
        context.waitTillDone();
        std::lock_guard<std::mutex> lock(mutex);
        for (auto const& r : requests) {
            if (!dynamic_cast<ImageRequest_AsyncSoftware*>(r.get()))
                continue;
            unsigned long size = 0;
            auto buffer = r->getImageBuffer(size);
            ASSERT_TRUE(buffer);
            // Compares 64 * 32 * 2 = 4096 bytes, one 16-bit value per pixel, starting 4096 bytes
            // into the buffer.
            EXPECT_EQ(std::memcmp(static_cast<unsigned char*>(buffer.get()) + 4096,
                                  clip->mosaic(0, unsigned(r->frame())).data(), 64 * 32 * 2),
                      0)
                << r->frame();
        }
        // The list still holds the requests and with them their buffers; leaving the block lets go
        // of both.
        EXPECT_GT(pool.bytesInUse(), 0u);
    }
    context.shutdown();
    // The completion threads may still be leaving the listener of the last request they handed back.
    for (int i = 0; i < 60000 && pool.bytesInUse() != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The wait above gives up after 60000 sleeps of a millisecond, so a buffer that is never
    // returned fails here instead of hanging the test.
    EXPECT_EQ(pool.bytesInUse(), 0u);
}

TEST_F(ContextTest, CapabilityPredicates)
{
    // Seven inputs, then three expected answers. Cuda alone does not make the context GPU capable
    // (third row), while OpenCL or Metal does. With Cuda on, the interop answer follows the Cuda
    // flag even if the OpenCL one is set (fourth row).
    struct Row
    {
        bool capable, openCL, metal, cuda, enabled, cudaInterop, openCLInterop;
        bool gpuCapable, capableAndEnabled, interop;
    } const rows[] = {
        {true, true, false, false, true, false, true, true, true, true},
        {true, false, true, false, false, false, false, true, false, false},
        {true, false, false, true, true, true, true, false, false, true},
        {true, true, false, true, true, false, true, true, true, false},
        {false, true, true, false, true, false, true, false, false, true},
    };
    // Each row sets all seven inputs again, so nothing carries over from the row before on the
    // shared context.
    for (auto const& row : rows) {
        context.setGpuDecodeCapable(row.capable);
        context.setOpenCLEnabled(row.openCL);
        context.setMetalEnabled(row.metal);
        context.setCudaEnabled(row.cuda);
        context.setGpuDecodeEnable(row.enabled);
        context.setCudaOpenGLInteropCapable(row.cudaInterop);
        context.setOpenCLOpenGLInteropCapable(row.openCLInterop);
        EXPECT_EQ(context.isGpuDecodeCapable(), row.gpuCapable);
        EXPECT_EQ(context.isCurrentDecodingEnvironmentGpuDecodeCapable(), row.gpuCapable);
        EXPECT_EQ(context.isEnvironmentGpuDecodeCapableAndIsGpuDecodeEnabled(), row.capableAndEnabled);
        EXPECT_EQ(context.isGpuOpenGLInteropCapable(), row.interop);
    }
    context.setGpuDecodeCapableReason("GPU Decode is unavailable. Insufficient OpenCL GPU memory.");
    EXPECT_EQ(context.getGpuDecodeCapableReason(),
              "GPU Decode is unavailable. Insufficient OpenCL GPU memory.");
    // No asynchronous decoder yet: no clip can be decoded on the GPU.
    EXPECT_FALSE(context.isGpuDecodeCapable(nullptr));
}

TEST_F(ContextTest, GpuDecodeFollowsTheClipAndTheUsersChoice)
{
    options.gpuDecodeCapable = true;
    options.openCLEnabled = true;
    options.gpuDecodeEnabled = true;
    ASSERT_TRUE(context.initialize(options));
    EXPECT_TRUE(context.asyncDecoder()->isGpuDecoding());
    // A null clip asks about the decoder alone. With a clip, it must also be loaded, so the
    // default-constructed one below is refused.
    EXPECT_TRUE(context.isGpuDecodeCapable(nullptr));
    EXPECT_TRUE(context.isGpuDecodeCapable(&clip->clip));
    Clip closed;
    EXPECT_FALSE(context.isGpuDecodeCapable(&closed));
    EXPECT_TRUE(context.isUsingGpuDecode(&clip->clip));
    EXPECT_FALSE(context.isUsingThrumm());

    // The GPU decoder decodes as well.
    auto gpu = asyncRequest(&clip->clip, 5);
    gpu->setUseGpuDecoder(true);
    completions.watch(gpu);
    ASSERT_TRUE(context.getImage(gpu));
    ASSERT_TRUE(completions.waitFor(1));
    EXPECT_EQ(completions.finished(), 1u);

    // The user's choice takes effect on the running context, without another initialize.
    context.setGpuDecodeEnable(false);
    EXPECT_FALSE(context.isUsingGpuDecode(&clip->clip));
    context.shutdown();
}

TEST(PixelMaskFactory, MakesTheMaskItIsGiven)
{
    // Four different values, so swapped arguments would show.
    auto mask = PixelMaskFactory::createPixelMask(true, 1, 12, 34);
    EXPECT_TRUE(mask->enabled);
    EXPECT_EQ(mask->type, 1);
    EXPECT_EQ(mask->x, 12);
    EXPECT_EQ(mask->y, 34);
}

} // namespace

// Where no thread can start (a tight "ulimit -v"), the completion queue and the context's decoders say so
// instead of ending the process.
TEST_F(ContextTest, DecodersWhoseThreadsCannotStartReportIt)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers' allocator cannot run in a held address space";
#endif
    int const code = pellix::test::runWithoutRoomForThreads([this] {
        // Each stage that wrongly reports success has its own number, so the single check at the
        // end can tell which one it was; 0 means both reported the failure.
        RequestCompletionQueue queue;
        if (queue.start("NoRoom", [] { return false; }))
            return 2;
        if (context.initialize(options))
            return 3;
        return 0;
    });
    EXPECT_EQ(code, 0)
        << "2: the queue said it started, 3: the context said it started, -1: the process died";
}
