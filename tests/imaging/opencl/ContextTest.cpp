// Set-up, streams, actions and kernel execution on the real CPU device.
#include "LogCapture.h"
#include "OpenCLTestContext.h"

#include "decode/sdk/ZARNCL.h"
#include "imaging/core/AsyncOperation.h"
#include "imaging/core/EffectContext.h"
#include "imaging/opencl/CLStore.h"
#include "imaging/opencl/OpenCLDeviceCache.h"
#include "imaging/opencl/OpenCLSetup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

using OpenCL::Context;
using OpenCL::NoStream;

// The shared context has exactly one stream, so 0 is its only valid stream id. The tests below
// that hand out streams or queue actions rely on that.
TEST(ContextTest, EnablesOnTheCpuDriverWithOneStream)
{
    REQUIRE_OPENCL(ctx);
    EXPECT_TRUE(ctx->isEnabled());
    EXPECT_EQ(ctx->streamCount(), 1u);
    EXPECT_NE(ctx->stream_command_queue(0), nullptr);
    EXPECT_NE(ctx->store(), nullptr);
    EXPECT_NE(ctx->pool(), nullptr);
    ASSERT_NE(ctx->getDeviceCache(), nullptr);
    EXPECT_EQ(ctx->getDeviceCache()->capacity(), 10u);
    EXPECT_FALSE(ctx->supportedImageFormats().empty());
    EXPECT_TRUE(ctx->supportsCLImage());
}

// The expected channel order is worked out from the driver's own format list, so the test holds
// whether or not the driver offers float CL_INTENSITY images. Only the order may fall back to
// CL_R; the data type has to stay CL_FLOAT.
TEST(ContextTest, IntensityBecomesOneChannelWhereUnsupported)
{
    REQUIRE_OPENCL(ctx);
    bool hasIntensity = false;
    for (const cl_image_format& f : ctx->supportedImageFormats())
        hasIntensity =
            hasIntensity || (f.image_channel_order == CL_INTENSITY && f.image_channel_data_type == CL_FLOAT);
    const cl_image_format resolved = ctx->resolveImageFormat({CL_INTENSITY, CL_FLOAT});
    EXPECT_EQ(resolved.image_channel_order,
              hasIntensity ? cl_channel_order(CL_INTENSITY) : cl_channel_order(CL_R));
    EXPECT_EQ(resolved.image_channel_data_type, cl_channel_type(CL_FLOAT));
    // A format that is not intensity keeps its channel order.
    const cl_image_format rgba = ctx->resolveImageFormat({CL_RGBA, CL_HALF_FLOAT});
    EXPECT_EQ(rgba.image_channel_order, cl_channel_order(CL_RGBA));
}

TEST(ContextTest, QueueCountZeroAndRepeatedEnable)
{
    REQUIRE_OPENCL(shared);
    // A separate context on the shared device, because enabling and disabling the shared one here
    // would pull its streams from under the other tests.
    Context context("test version");
    OpenCL::ContextOptions options;
    options.platformId = shared->device().platformId;
    options.deviceId = shared->device().deviceId;
    // With queueCount left at its default, enable succeeds but creates no streams, so a successful
    // enable alone does not mean that stream 0 exists.
    ASSERT_TRUE(context.enable(options));
    EXPECT_EQ(context.streamCount(), 0u);
    // A thread asking an empty list gets no stream instead of waiting for ever.
    EXPECT_EQ(context.streamIds().getStreamIdForThisThread(), NoStream);

    options.queueCount = 1;
    ASSERT_TRUE(context.enable(options));
    EXPECT_EQ(context.streamCount(), 1u);
    {
        // The capture starts after the second enable, so the release messages can only come from
        // the third one tearing down the set-up with one queue.
        pellix::test::LogCapture log;
        ASSERT_TRUE(context.enable(options)); // the first set-up goes first
        EXPECT_TRUE(log.contains("Releasing CL command queue"));
        EXPECT_TRUE(log.contains("Releasing CL Context"));
    }
    context.disable();
    EXPECT_FALSE(context.isEnabled());
    EXPECT_EQ(context.streamCount(), 0u);
    // Store and device cache are gone after disable, so a caller has to ask for them again after a
    // later enable.
    EXPECT_EQ(context.store(), nullptr);
    EXPECT_EQ(context.getDeviceCache(), nullptr);
}

TEST(ContextTest, DisablingANeverEnabledContextReleasesNothing)
{
    // Nothing was ever set up, so both calls must return without a single log line, release
    // messages included.
    Context context;
    pellix::test::LogCapture log;
    context.disable();
    context.releaseResources();
    EXPECT_EQ(log.count(), 0u);
}

TEST(ContextTest, StreamHandOutWaitsTimesOutAndIsReleased)
{
    REQUIRE_OPENCL(ctx);
    const auto self = std::this_thread::get_id();
    ASSERT_EQ(ctx->acquireAvailableStream(self, 0), 0u);
    // A thread that already holds a stream gets the same one back, even with a timeout of 0.
    // Without this, a thread asking twice would wait for itself, as there is only one stream.
    EXPECT_EQ(ctx->acquireAvailableStream(self, 0), 0u);
    // An unknown queue is answered with the stream count, one past the last valid id, and not with
    // NoStream.
    EXPECT_EQ(ctx->getStreamIdFromCommandQueue(reinterpret_cast<cl_command_queue>(0x1)), ctx->streamCount());

    // The clock starts before the thread does, so thread start-up can only lengthen the measured
    // time. The bound of 45 ms leaves some slack below the 50 ms timeout for timer rounding.
    const auto start = std::chrono::steady_clock::now();
    auto timed = std::async(std::launch::async,
                            [&] { return ctx->acquireAvailableStream(std::this_thread::get_id(), 50); });
    EXPECT_EQ(timed.get(), NoStream);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(45));

    std::atomic<bool> got{false};
    auto waiting = std::async(std::launch::async, [&] {
        // This request has no time limit and must block while the main thread holds stream 0.
        const OpenCL::StreamId id = ctx->streamIds().getStreamIdForThisThread();
        got = true;
        // A stream belongs to the thread that took it, so the worker must give it back itself. The
        // context is shared, and a stream left taken would block later tests.
        ctx->streamIds().releaseThisThread();
        return id;
    });
    // Gives the worker time to reach the wait. If it starts late, got is still false and the check
    // below passes all the same.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(got.load());
    ctx->streamIds().releaseThisThread();
    EXPECT_EQ(waiting.get(), 0u);
}

// If disable did not wake the waiting thread, the get at the end would hang instead of failing.
TEST(ContextTest, ReleaseWakesAThreadWaitingForAStream)
{
    REQUIRE_OPENCL(shared);
    Context context("test version");
    OpenCL::ContextOptions options;
    options.platformId = shared->device().platformId;
    options.deviceId = shared->device().deviceId;
    options.queueCount = 1;
    ASSERT_TRUE(context.enable(options));
    ASSERT_EQ(context.streamIds().getStreamIdForThisThread(), 0u);
    auto waiting =
        std::async(std::launch::async, [&] { return context.streamIds().getStreamIdForThisThread(); });
    // Should the worker only ask after the disable, it finds an empty stream list and gets
    // NoStream too, so the result does not depend on timing.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    context.disable();
    EXPECT_EQ(waiting.get(), NoStream);
}

TEST(ContextTest, ActionsRunOnlyForOperationsInProgress)
{
    REQUIRE_OPENCL(ctx);
    auto running = boost::shared_ptr<AsyncOperation>(new AsyncOperation());
    // Marks the operation as queued; the notStarted operation further down leaves this out, and
    // its action is skipped.
    running->setQueued();
    std::atomic<int> runs{0};
    ctx->enqueueCLAction([&] { ++runs; }, running, 0);
    EXPECT_EQ(running->waitForEnd(), AsyncOperation::Finished);
    EXPECT_EQ(runs.load(), 1);

    auto notStarted = boost::shared_ptr<AsyncOperation>(new AsyncOperation());
    // The marker shows when the skipped action has been passed: it is queued behind it on stream
    // 0, so once it ends, runs can no longer change because of the earlier action.
    auto marker = boost::shared_ptr<AsyncOperation>(new AsyncOperation());
    marker->setQueued();
    ctx->enqueueCLAction([&] { ++runs; }, notStarted, 0);
    ctx->enqueueCLAction([] {}, marker, 0);
    marker->waitForEnd(); // actions of one stream run in order
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(notStarted->currentState(), AsyncOperation::NotStarted);

    auto orphan = boost::shared_ptr<AsyncOperation>(new AsyncOperation());
    orphan->setQueued();
    // Without a stream there is nowhere to run the action. The state is read at once, with no
    // wait, so the abort has to happen inside the call, or anyone waiting for the operation would
    // be stuck.
    ctx->enqueueCLAction([&] { ++runs; }, orphan, NoStream);
    EXPECT_EQ(orphan->currentState(), AsyncOperation::Aborted);
    EXPECT_EQ(runs.load(), 1);
}

TEST(ContextTest, BarrierAndMarkerSucceed)
{
    REQUIRE_OPENCL(ctx);
    EXPECT_EQ(ctx->enqueueBarrier(0), CL_SUCCESS);
    EXPECT_EQ(ctx->enqueueMarker(0), CL_SUCCESS);
    EXPECT_EQ(ctx->finish(0), CL_SUCCESS);
}

// clFinish answers a lost queue once; the context must put a new queue in its place.
std::atomic<bool> loseQueue{false};
cl_int CL_API_CALL finishLosingQueue(cl_command_queue queue)
{
    // The exchange clears the flag as it reads it, so one call fails and the next reaches the real
    // clFinish.
    if (loseQueue.exchange(false))
        return CL_INVALID_COMMAND_QUEUE;
    return ::clFinish(queue);
}

std::atomic<int> queuesCreated{0};
cl_command_queue CL_API_CALL countingCreateQueue(cl_context context, cl_device_id device,
                                                 cl_command_queue_properties properties, cl_int* status)
{
    // Counts the call and passes it on, so the context still gets a queue that works.
    ++queuesCreated;
    return ::clCreateCommandQueue(context, device, properties, status);
}

TEST(ContextTest, FinishRecreatesALostQueue)
{
    REQUIRE_OPENCL(shared);
    // The context looks up its OpenCL entry points by name through this function. Two names lead
    // to the replacements above and the rest to the linked library. CL_API_CALL on the
    // replacements keeps the calling convention that callers of these pointers expect.
    Context context("test version", [](const char* name) -> void* {
        if (std::string(name) == "clFinish")
            return reinterpret_cast<void*>(&finishLosingQueue);
        if (std::string(name) == "clCreateCommandQueue")
            return reinterpret_cast<void*>(&countingCreateQueue);
        return OpenCL::OCLAPI::linkedEntry(name);
    });
    OpenCL::ContextOptions options;
    options.platformId = shared->device().platformId;
    options.deviceId = shared->device().deviceId;
    options.queueCount = 1;
    ASSERT_TRUE(context.enable(options));
    // Enabling creates a queue too, so the count is taken afterwards and compared as a difference.
    // The flag is also set only now, so that no clFinish during set-up can use it up.
    const int created = queuesCreated.load();
    loseQueue = true;
    // The caller still sees the error although the queue has been replaced: work on the lost queue
    // is not reported as finished.
    EXPECT_EQ(context.finish(0), CL_INVALID_COMMAND_QUEUE);
    EXPECT_EQ(queuesCreated.load(), created + 1);
    EXPECT_NE(context.stream_command_queue(0), nullptr);
    EXPECT_EQ(context.finish(0), CL_SUCCESS);
}

TEST(ContextTest, EffectContextSetUpThroughTheHook)
{
    REQUIRE_OPENCL(shared);
    OpenCL::installEffectContextSetup();
    Effect::Context effect;
    ASSERT_TRUE(effect.setupOCL());
    ASSERT_NE(effect.oclContext, nullptr);
    EXPECT_EQ(effect.oclSourceDir, "./CL");
    EXPECT_EQ(effect.oclStreamId, 0);
    EXPECT_EQ(effect.oclContext->streamCount(), 1u);
    // The context outlives the effect context by design; this test ends it.
    effect.oclContext->streamIds().releaseThisThread();
    delete effect.oclContext;
    // The hook is static, so an empty one is put back to keep later tests from setting up OpenCL
    // through it.
    Effect::Context::setOpenCLSetupHook(Effect::Context::OpenCLSetupHook());
}

TEST(ContextTest, OneDebayerObjectPerProcessUntilDeleted)
{
    // The object is shared by the whole process, so one left by an earlier test is dropped first;
    // otherwise the folder given below would be ignored.
    Context::deleteZARNCL();
    Context::initZARNCL("/first/folder");
    auto first = Context::getZARNCL();
    ASSERT_TRUE(first);
    Context::initZARNCL("/another/folder");
    EXPECT_EQ(Context::getZARNCL(), first);
    Context::deleteZARNCL();
    // No init call comes before this one: after a delete, the getter makes a new object by itself.
    auto second = Context::getZARNCL();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    Context::deleteZARNCL();
}

TEST(LaunchSizesTest, LocalSizesAreFittedToTheLimit)
{
    struct Case
    {
        std::vector<int> offsets, globals, locals;
        bool cpu;
        bool hasOffsets, hasLocals;
        std::vector<std::size_t> expectGlobals, expectLocals;
    };
    // The limit is 256 work items. Locals 16 x 16 just fit, so globals round up to multiples of
    // 16: 1000 to 1008, 500 to 512. Locals 32 x 16 make 512, so 256 x 1 takes their place and 1000
    // becomes 1024. A negative local size or the CPU flag leads to the same fallback, even for 8 x
    // 8. Locals that are zero or empty leave the choice to the driver, and offsets count only when
    // one of them is not zero.
    const Case cases[] = {
        {{}, {1000, 500}, {16, 16}, false, false, true, {1008, 512}, {16, 16}},
        {{}, {1000, 500}, {32, 16}, false, false, true, {1024, 500}, {256, 1}},
        {{0, 0}, {1000, 500}, {0, 0}, false, false, false, {1000, 500}, {0, 0}},
        {{}, {1000, 500}, {-1, 8}, false, false, true, {1024, 500}, {256, 1}},
        {{}, {1000, 500}, {8, 8}, true, false, true, {1024, 500}, {256, 1}},
        {{0, 4}, {64, 64}, {}, false, true, false, {64, 64}, {0, 0}},
        {{3}, {10}, {}, false, true, false, {10}, {0}},
    };
    for (const Case& c : cases) {
        const auto s = Context::fitLaunchSizes(c.offsets, c.globals, c.locals, 256, c.cpu);
        ASSERT_EQ(s.dimensions, c.globals.size());
        EXPECT_EQ(s.hasOffsets, c.hasOffsets);
        EXPECT_EQ(s.hasLocals, c.hasLocals);
        for (std::size_t i = 0; i < c.globals.size(); ++i) {
            EXPECT_EQ(s.globals[i], c.expectGlobals[i]) << i;
            // Without locals the zeros in the table are only fillers and are not compared.
            if (c.hasLocals) {
                EXPECT_EQ(s.locals[i], c.expectLocals[i]) << i;
            }
        }
    }
}

} // namespace
