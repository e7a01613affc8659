/*
 * Exercises the owner of the processing, decode, OpenCL, Metal and output contexts through its
 * life: construction, init with the caller's options, frame cache sizing, shutdown and a second
 * init. Options go in by pointer and init writes its verdicts back into them, such as lowered
 * queue counts, the GPU memory limit and whether GPU decode is possible, so the tests read results
 * from the options, the contexts and the captured log. What a run finds depends on the machine's
 * devices, which is why some checks branch, while others replace the reported Metal memory with
 * fixed figures.
 */
#include "frames/TimelineContext.h"

#include "core/CapturedLog.h"
#include "core/Logger.h"
#include "decode/Context.h"
#include "frames/Context.h"
#include "frames/sdi/SDIContext.h"
#include "imaging/core/Context.h"
#include "imaging/core/ContextOptions.h"
#include "imaging/core/GraphImageProcessorThread.h"
#include "imaging/core/HostBufferCacheItem.h"
#include "imaging/metal/Context.h"
#include "imaging/opencl/Context.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

namespace {

TEST(TimelineContextNumbers, PrettyPrintGroupsDigitsAndPads)
{
    struct Case
    {
        unsigned long value;
        int width;
        const char* text;
    };
    // The width is a minimum, separators included. 3221225472 takes 13 characters with its commas
    // and gets two leading spaces to reach 15, while "1,000" is longer than its width of 2 and is
    // not cut.
    const Case cases[] = {
        {3221225472ul, 15, "  3,221,225,472"},
        {100, 15, "            100"},
        {3, 0, "3"},
        {999, 0, "999"},
        {1234567, 0, "1,234,567"},
        {1000, 2, "1,000"},
        {0, 0, "0"},
    };
    for (const Case& c : cases) {
        // Starts with old text to show that the result replaces the string and is not appended to
        // it.
        std::string out = "old";
        TimelineContext::prettyPrintNumber(out, c.value, c.width);
        EXPECT_EQ(out, c.text) << c.value;
    }
}

TEST(TimelineContextNumbers, QueueCountSharesDeviceMemoryWithoutUnderflow)
{
    struct Case
    {
        // The first four values are the arguments in call order, and queues is the expected
        // result.
        std::uint64_t memory, perQueue, limit, upper, queues;
    };
    // The reserve comes off before the division: 4294967296 - 805306368 = 3489660928, which holds
    // 1342177280 twice. For 16 GiB the quotient is 12, so the smaller of limit and upper decides.
    // The values are unsigned, so subtracting the reserve from a smaller memory would wrap to a
    // huge count, which the 512 MiB row guards against.
    const Case cases[] = {
        {4294967296ull, 1342177280ull, 6, 4, 2},  // the 4 GiB GPU
        {17179869184ull, 1342177280ull, 8, 8, 8}, // 16 GiB Metal device, selected
        {17179869184ull, 1342177280ull, 8, 4, 4}, // the same chosen without a selection
        {536870912ull, 1342177280ull, 6, 4, 1},   // below the 768 MiB reserve
        {805306368ull, 1342177280ull, 6, 4, 1},   // exactly the reserve
        {8589934592ull, 0, 3, 4, 3},              // no memory per queue: the limit decides
        {8589934592ull, 1342177280ull, 0, 4, 1},  // never fewer than one
    };
    for (const Case& c : cases)
        EXPECT_EQ(GpuDeviceSetup::queueCount(c.memory, c.perQueue, c.limit, c.upper), c.queues) << c.memory;
}

// Holds the option objects that init receives by address. They are fixture members, so they
// outlive each context created inside a test body, and they are new for each test, which matters
// because init changes them.
class TimelineContextTest : public ::testing::Test
{
protected:
    // Runs after the members are built, so the log capture is already in place when the level is
    // set.
    void SetUp() override { Logger::Instance().setLogLevel(11); }

    // The start-up options of the main window: OpenCL and Metal on, two threads.
    void initialise(TimelineContext& context)
    {
        // Together with the decode count below, this keeps the expected queue counts and the graph
        // pool at two.
        processing.simultaneousRenders = 2;
        processing.maxMemory = 512ull << 20;
        processing.maxGpuMemory = 2048ull << 20;
        decode.asyncDecodeCount = 2;
        decode.openCLEnabled = true;
        decode.metalEnabled = true;
        decode.gpuDecodeEnabled = true;
        // Both queue counts ask for more than two threads can use, so the tests can see init lower
        // them.
        openCL.queueCount = 6;
        metal.numberOfCommandQueues = 8;
        context.init(&processing, &decode, &openCL, openCLSelection, &metal, metalSelection);
    }

    // Collects the lines logged during the test, which the checks search by substring or count.
    CapturedLog log;
    ZarnImageProcessing::ContextOptions processing;
    K7Q::ContextOptions decode;
    OpenCL::ContextOptions openCL;
    Metal::ContextOptions metal;
    // Left empty by the tests here, as is the Metal list unless a test fills it. With an empty
    // list init chooses a device itself, if that kind of processing is enabled.
    std::vector<OpenCLDeviceInfo> openCLSelection;
    std::vector<MetalDeviceInfo> metalSelection;
};

TEST_F(TimelineContextTest, ConstructionStartsBothGraphProcessorsAndWiresTheContexts)
{
    TimelineContext context;
    EXPECT_FALSE(context.isShutDown());
    ASSERT_TRUE(context.singleGraphProcessor && context.graphProcessorPool);
    // These are the sizes before init. The pool of 6 is later resized to the thread count in the
    // options.
    EXPECT_EQ(context.singleGraphProcessor->numThreads(), 1);
    EXPECT_EQ(context.graphProcessorPool->numThreads(), 6);
    ASSERT_TRUE(context.clipContext);
    // The clip context holds plain pointers to objects owned by the timeline context, so each must
    // be the very same object and not a second one.
    EXPECT_EQ(context.clipContext->imageProcessingContext, context.imageProcessingContext.get());
    EXPECT_EQ(context.clipContext->decodeContext, context.decodeContext.get());
    EXPECT_EQ(context.clipContext->openCLContext, context.openCLContext.get());
    EXPECT_EQ(context.clipContext->metalContext, context.metalContext.get());
    EXPECT_EQ(context.clipContext->effectContext, context.effectContext.get());
    EXPECT_EQ(context.sdiContext->getK7qContext(), context.decodeContext.get());
    // Identifiers start at 1 and go up by one with each call.
    EXPECT_EQ(context.takeFrameListId(), 1u);
    EXPECT_EQ(context.takeFrameListId(), 2u);
}

TEST_F(TimelineContextTest, StartsOnPoclAndTheMetalLayerAndExplainsTheGpuDecodeVerdict)
{
    TimelineContext context;
    initialise(context);

    // PoCL lists a CPU device: enabled for processing, but not a GPU, so not for GPU decoding; the log says
    // so, and never that the processing was disabled.
    EXPECT_GT(context.openCLDeviceCount, 0);
    ASSERT_EQ(context.openCLContexts.size(), 1u);
    EXPECT_EQ(context.openCLContexts.front(), context.openCLContext.get());
    EXPECT_TRUE(context.openCLContext->isEnabled());
    EXPECT_EQ(TOVA::processingEngine(*context.clipContext), TOVA::ProcessingEngine::OpenCL);
    EXPECT_GT(context.minOpenCLDeviceMemory, 0u);
    EXPECT_TRUE(log.contains("Using 1 OpenCL devices"));
    EXPECT_TRUE(log.contains("Using OpenCL device "));
    EXPECT_TRUE(log.contains("OpenCL image processing runs on " + context.openCLContext->device().name +
                             ", which is not a GPU: OpenCL GPU decode is disabled."));
    EXPECT_FALSE(log.contains("disabling OpenCL image processing"));
    // Init clears the caller's own flag. It speaks for decoding only: image processing stays on
    // OpenCL, as checked above.
    EXPECT_FALSE(decode.openCLEnabled);
    EXPECT_FALSE(context.decodeContext->isOpenCLEnabled());
    // The device's memory differs between machines, so the expected count is computed with the
    // same helper, using 2 for the threads and 4 as the upper bound for a device chosen without a
    // selection.
    EXPECT_EQ(openCL.queueCount, GpuDeviceSetup::queueCount(context.openCLContext->device().globalMemSize,
                                                            openCL.memoryPerQueue, 2, 4))
        << "the device's share of queues, within the thread count";

    // The Metal layer runs over the same device list.
    EXPECT_EQ(context.metalDeviceCount, static_cast<std::int32_t>(context.metalContext->deviceList().size()));
    // Both outcomes are valid, since a machine may offer no usable Metal device.
    if (context.metalContexts.empty()) {
        EXPECT_TRUE(log.contains("No compatible Metal devices selected or found.  Queue Count is 0."));
        EXPECT_TRUE(log.contains("GPU Decode is unavailable") || !decode.gpuDecodeCapable);
    } else {
        EXPECT_TRUE(log.contains("Using 1 Metal devices"));
        EXPECT_LE(metal.numberOfCommandQueues, 2u);
        EXPECT_LE(processing.maxGpuMemory, 2048ull << 20);
        // The comparison is strict: a device with exactly the threshold is not capable.
        bool const capable = context.minMetalDeviceMemory > GpuDeviceSetup::kGpuDecodeMemoryThreshold;
        EXPECT_EQ(decode.gpuDecodeCapable, capable);
        if (!capable) {
            EXPECT_TRUE(log.contains("Not all selected Metal devices are Metal GPU Decode capable"));
            EXPECT_EQ(decode.gpuDecodeCapableReason,
                      "GPU Decode is unavailable. Insufficient Metal GPU memory.");
        }
    }
    // The decode context must give the same reason as the options, or the two could tell the user
    // different things.
    EXPECT_EQ(context.decodeContext->getGpuDecodeCapableReason(), decode.gpuDecodeCapableReason);
    EXPECT_EQ(context.graphProcessorPool->numThreads(), 2);
    context.shutdown();
}

TEST_F(TimelineContextTest, WithNothingEnabledNoGpuDecoderIsSelected)
{
    TimelineContext context;
    // The enable flags keep their defaults here, so neither GPU layer gets a context.
    processing.simultaneousRenders = 2;
    decode.asyncDecodeCount = 2;
    context.init(&processing, &decode, &openCL, openCLSelection, &metal, metalSelection);

    EXPECT_TRUE(context.openCLContexts.empty());
    EXPECT_TRUE(context.metalContexts.empty());
    // With no GPU context left, the engine falls back to the CPU.
    EXPECT_EQ(TOVA::processingEngine(*context.clipContext), TOVA::ProcessingEngine::Cpu);
    EXPECT_TRUE(log.contains("No compatible OpenCL devices selected or found.  Queue Count is 0."));
    EXPECT_TRUE(log.contains("No compatible Metal devices selected or found.  Queue Count is 0."));
    EXPECT_TRUE(
        log.contains("No OpenCL devices selected, disabling OpenCL image processing and OpenCL GPU decode."));
    EXPECT_TRUE(
        log.contains("No Metal devices selected, disabling Metal image processing and Metal GPU decode."));
    EXPECT_FALSE(decode.gpuDecodeCapable);
    // This reason says that no device was selected, unlike the one given for a device with too
    // little memory.
    EXPECT_EQ(decode.gpuDecodeCapableReason,
              "GPU Decode is unavailable. No CUDA, Metal or OpenCL decode capable GPUs are selected.");
    EXPECT_EQ(context.decodeContext->getGpuDecodeCapableReason(), decode.gpuDecodeCapableReason);
}

TEST_F(TimelineContextTest, FrameCacheIsLeftAloneWithoutOpenCLUnlessForced)
{
    TimelineContext context;
    processing.maxMemory = 256ull << 20;
    // The last argument forces the change. Without it and without OpenCL, the requested 256 MiB
    // are ignored and the initial bound stays.
    context.setFrameCache(&processing, nullptr, true, false);
    EXPECT_FALSE(log.contains("cached frames memory pool"));
    EXPECT_EQ(context.imageProcessingContext->hostCache.bound(),
              ZarnImageProcessing::Context::kInitialMemory);

    context.setFrameCache(&processing, nullptr, true, true);
    // The number is padded to 15 characters, so four of the five spaces are padding. The size in
    // GB is a whole number, and 256 MiB comes out as 0.
    EXPECT_TRUE(log.contains(
        "Setting the cached frames memory pool to the System memory preferences     268,435,456 (0 GB)."));
    EXPECT_EQ(context.imageProcessingContext->hostCache.bound(), 256ull << 20);

    // With OpenCL on and no interop: one line and no change.
    context.decodeContext->setOpenCLEnabled(true);
    // Asks for a different size than the one in force, so that an unwanted change would show in
    // the bound.
    processing.maxMemory = 128ull << 20;
    context.setFrameCache(&processing, nullptr, true, false);
    EXPECT_TRUE(log.contains("Not using GPU OpenGL Interop, a selected device is not capable of it."));
    EXPECT_EQ(context.imageProcessingContext->hostCache.bound(), 256ull << 20);
}

// A frame the viewer asks again and again fails the same way each time: one line, until another failure.
TEST_F(TimelineContextTest, GraphErrorTextsAreLoggedAsTheyStandAndARepeatOnce)
{
    TimelineContext context;
    for (int i = 0; i < 5; ++i) {
        // The text contains format specifiers but comes with no arguments. It has to be logged
        // literally, because using it as a format string would read arguments that do not exist.
        context.graphProcessorPool->errorSignal("decode failed at %s %d");
        context.singleGraphProcessor->errorSignal("decode failed at %s %d");
    }
    // Ten signals from two processors give one line, so the memory of the last error is shared
    // between them.
    EXPECT_EQ(log.count("decode failed at %s %d"), 1);
    context.graphProcessorPool->errorSignal("Error: HDR Simple Blend - Bad A or X image");
    context.graphProcessorPool->errorSignal("decode failed at %s %d");
    EXPECT_EQ(log.count("Bad A or X image"), 1);
    // Only the latest text is remembered: the other error came in between, so this one counts as
    // new and is logged a second time.
    EXPECT_EQ(log.count("decode failed at %s %d"), 2);
}

TEST_F(TimelineContextTest, ShutsDownOnceAndRebuildsWithItsCacheCallbacks)
{
    TimelineContext context;
    // Shutting down has to work on a context that was constructed but never initialised.
    context.shutdown();
    EXPECT_TRUE(context.isShutDown());
    // One non-null pointer makes the whole expression true, so this demands that each of them was
    // released.
    EXPECT_FALSE(context.imageProcessingContext || context.decodeContext || context.sdiContext ||
                 context.openCLContext || context.metalContext || context.graphProcessorPool ||
                 context.singleGraphProcessor || context.effectContext || context.clipContext);
    context.shutdown(); // a second call finds nothing to do

    // Init after a shutdown has to create the contexts anew before it can apply the options.
    initialise(context);
    EXPECT_FALSE(context.isShutDown());
    ASSERT_TRUE(context.imageProcessingContext && context.clipContext && context.graphProcessorPool);
    EXPECT_EQ(context.clipContext->imageProcessingContext, context.imageProcessingContext.get());

    // The rebuilt host frame cache reports its size to the statistics again.
    auto& cache = context.imageProcessingContext->hostCache;
    // The size callback belongs to the cache object, which was replaced, so it must be connected
    // again for this entry to reach the statistics.
    cache.insert("frame-key", boost::make_shared<ZarnImageProcessing::HostBufferCacheItem>(), 4096);
    EXPECT_EQ(Logger::Instance().stats().value(130), cache.size());
    cache.clear();
    EXPECT_EQ(Logger::Instance().stats().value(130), 4096u) << "the sample is taken as the entry leaves";
}

} // namespace

namespace {

// Gives the Metal layer's devices the memory and compute units of a made-up OpenCL device of their name.
class MetalDeviceMemory
{
public:
    // The made-up record is matched to a Metal device by name, so a probe context first looks up
    // the name of the first device. The provider is global to the Metal layer and must be
    // installed before the context under test is initialised. It captures copies, so it does not
    // refer back to this object.
    MetalDeviceMemory(std::uint64_t memory, std::uint32_t computeUnits)
    {
        Metal::Context probe;
        probe.initPreContextInfo(false);
        if (!probe.deviceList().empty())
            name = probe.deviceList().front().name;
        std::string const deviceName = name;
        Metal::Context::setOpenCLDeviceListProvider([deviceName, memory, computeUnits] {
            return std::vector<Metal::OpenCLDeviceRecord>{{deviceName, computeUnits, memory}};
        });
    }
    // Removes the provider again, so that later tests see the machine's own figures.
    ~MetalDeviceMemory() { Metal::Context::setOpenCLDeviceListProvider({}); }
    // A copy would remove the shared provider when destroyed, while the first object still relies
    // on it.
    MetalDeviceMemory(const MetalDeviceMemory&) = delete;
    MetalDeviceMemory& operator=(const MetalDeviceMemory&) = delete;

    // Stays empty when the machine has no Metal device, which the caller has to check.
    std::string name;
};

TEST_F(TimelineContextTest, MetalQueuesAndGpuDecodeFollowTheDeviceMemory)
{
    struct Case
    {
        std::uint64_t memory;
        bool selected;
        std::uint64_t queues;
        bool capable;
    };
    // With 16 GiB there is room for 12 queues, so the cap of 8 or 4 decides. The least capable
    // size is 3 GiB less 10 MiB: without the reserve 2405433344 bytes are left, enough for one
    // queue of 1342177280.
    const Case cases[] = {
        {17179869184ull, true, 8, true},  // a selected device may take 8 queues
        {17179869184ull, false, 4, true}, // chosen without a selection: at most 4
        {3210739712ull, true, 1, true},   // the least capable size
        {3210739711ull, true, 1, false},  // one byte less
    };
    for (const Case& c : cases) {
        MetalDeviceMemory const device(c.memory, 16);
        ASSERT_FALSE(device.name.empty());
        // A fresh capture for each case, so a line from an earlier case cannot satisfy a check
        // here.
        CapturedLog caseLog;
        TimelineContext context;
        // Init wrote the previous case's results into these objects, so they are reset before new
        // values are set.
        processing = {};
        // Eight threads, here and for decoding, keep the thread count from lowering the queues
        // below the caps under test.
        processing.simultaneousRenders = 8;
        processing.maxMemory = 512ull << 20;
        // Set to 32 GiB, above each case's device, so that the lowering is visible.
        processing.maxGpuMemory = 17179869184ull * 2;
        decode = {};
        decode.asyncDecodeCount = 8;
        decode.metalEnabled = true;
        openCL = {};
        metal = {};
        metal.numberOfCommandQueues = 8;
        metal.gpuMemoryPerFrame = 1342177280ull;
        metalSelection.clear();
        if (c.selected) {
            MetalDeviceInfo chosen;
            chosen.deviceName = device.name;
            metalSelection.push_back(chosen);
        }
        context.init(&processing, &decode, &openCL, openCLSelection, &metal, metalSelection);

        ASSERT_EQ(context.metalContexts.size(), 1u) << c.memory;
        EXPECT_EQ(metal.numberOfCommandQueues, c.queues) << c.memory;
        EXPECT_EQ(context.minMetalDeviceMemory, c.memory);
        EXPECT_EQ(processing.maxGpuMemory, c.memory) << "the GPU limit is lowered to the smallest device";
        EXPECT_EQ(decode.gpuDecodeCapable, c.capable) << c.memory;
        EXPECT_EQ(context.decodeContext->isGpuDecodeCapable(), c.capable) << c.memory;
        if (c.capable) {
            EXPECT_TRUE(caseLog.contains(
                "All the selected Metal devices are GPU Decode capable, enabled Metal GPU decode options."));
        } else {
            // The sizes are cut to whole GB: 3210739711 bytes are just under 3 GiB and appear as 2
            // GB.
            EXPECT_TRUE(
                caseLog.contains("Metal GPU Decode requires 3 GB and one of the selected Metal devices only "
                                 "has 2 GB."));
            EXPECT_EQ(decode.gpuDecodeCapableReason,
                      "GPU Decode is unavailable. Insufficient Metal GPU memory.");
        }
    }
}

TEST_F(TimelineContextTest, ALowerGpuLimitThanTheDeviceStays)
{
    MetalDeviceMemory const device(8589934592ull, 16);
    TimelineContext context;
    processing.simultaneousRenders = 4;
    // The limit of 2 GiB is under the 8 GiB of the device and must not be raised to it. It is also
    // below the decode threshold, yet decoding stays capable, because the verdict looks at the
    // device's memory and not at this limit.
    processing.maxGpuMemory = 2147483648ull;
    decode.asyncDecodeCount = 4;
    decode.metalEnabled = true;
    metal.numberOfCommandQueues = 8;
    context.init(&processing, &decode, &openCL, openCLSelection, &metal, metalSelection);
    EXPECT_EQ(processing.maxGpuMemory, 2147483648ull);
    EXPECT_TRUE(decode.gpuDecodeCapable);
}

} // namespace
