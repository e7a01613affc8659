// The Metal context: device list and job slots, enabling, host transfers, dispatch sizes and streams.
#include "MetalTestSupport.h"
#include "platform/metal/CommandBuffer.h"
#include "platform/metal/ComputeCommandEncoder.h"
#include "platform/metal/DefaultLibrary.h"
#include "platform/metal/Device.h"
#include "platform/metal/DispatchRecorder.h"

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

using namespace metaltest;

// Sets the OpenCL devices the context sees for one test.
struct ProvidedDevices
{
    explicit ProvidedDevices(std::vector<Metal::OpenCLDeviceRecord> list)
    {
        // The lambda keeps its own copy of the list, so the provider stays usable after the
        // constructor's parameter is gone.
        Metal::Context::setOpenCLDeviceListProvider([list] { return list; });
    }
    // The provider is set through a static function and outlasts any one context. Clearing it here
    // also covers a test that an ASSERT ends early; otherwise the next test would see these
    // devices.
    ~ProvidedDevices() { Metal::Context::setOpenCLDeviceListProvider({}); }
};

std::string metalName()
{
    return MTL::copyAllDevices().at(0)->name();
}

constexpr std::uint64_t GiB = 1024ull * 1024 * 1024;

TEST(MetalContextTest, TheLaterMatchingOpenCLDeviceGivesUnitsAndMemory)
{
    const std::string name = metalName();
    // The first two names contain the Metal name without being equal to it, so a match is by part
    // of the name. The second must win, giving 12 units and 3 GiB instead of 4 and 1. The third
    // has no match, so its 99 must not appear.
    ProvidedDevices devices({{"A " + name, 4, 1 * GiB}, {name + " B", 12, 3 * GiB}, {"other", 99, 99 * GiB}});
    Metal::Context metal;
    EXPECT_TRUE(metal.initPreContextInfo());
    ASSERT_FALSE(metal.deviceList().empty());
    const Metal::structMetalDeviceInfo& info = metal.deviceList()[0];
    EXPECT_EQ(info.name, name);
    EXPECT_EQ(info.computeUnits, 12);
    EXPECT_EQ(info.memory, 3 * GiB);
    EXPECT_EQ(info.index, 0);
}

TEST(MetalContextTest, JobSlotsFollowQueuesAndMemory)
{
    struct Case
    {
        std::uint64_t memory;
        std::uint64_t queues;
        bool match;
        // Against the first row's 8 slots, a device name without a match gives 1, and so does
        // having no queues. With 3 queues, 10 GiB gives a slot for each queue while 4 GiB leaves
        // just 1, so memory can be the tighter limit.
        std::int32_t slots;
    } const cases[] = {
        {20 * GiB, 16, true, 8}, {4 * GiB, 3, true, 1},  {20 * GiB, 16, false, 1},
        {20 * GiB, 0, true, 1},  {10 * GiB, 3, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.memory / GiB) + " GiB, " + std::to_string(c.queues) + " queues");
        ProvidedDevices devices({{c.match ? metalName() : "no such device", 8, c.memory}});
        Metal::Context metal;
        Metal::ContextOptions options;
        options.numberOfCommandQueues = c.queues;
        ASSERT_TRUE(metal.enable(options));
        EXPECT_EQ(metal.jobSlotCount(), c.slots);
    }
}

TEST(MetalContextTest, EnablingTwiceStartsAgainWithOneStreamAndNoDeviceAnswersFalse)
{
    EnabledContext e;
    ASSERT_TRUE(e.enabled);
    EXPECT_TRUE(e.metal.isEnabled());
    EXPECT_EQ(e.metal.streamCount(), 1u);
    // Enabling again without a disable in between must replace the stream, not add a second one:
    // the count stays 1.
    ASSERT_TRUE(e.metal.enable());
    EXPECT_EQ(e.metal.streamCount(), 1u);
    EXPECT_NE(e.metal.deviceCache(), nullptr);
    e.metal.disable();
    EXPECT_FALSE(e.metal.isEnabled());
    EXPECT_EQ(e.metal.streamCount(), 0u);
    EXPECT_EQ(e.metal.deviceCache(), nullptr);

    Metal::ContextOptions options;
    options.deviceIndex = 99;
    EXPECT_FALSE(e.metal.enable(options));
    EXPECT_FALSE(e.metal.isEnabled());
}

TEST(MetalContextTest, HostTransfersClampCheckAndRefuse)
{
    EnabledContext e;
    ASSERT_TRUE(e.enabled);
    Metal::Context& metal = e.metal;
    int error = 0;
    auto buffer = metal.createBuffer(16, nullptr, error);
    ASSERT_TRUE(buffer);
    const std::vector<unsigned char> source = randomBytes(32, 1);
    // Twice the buffer's size is offered. The call still reports success, so a caller cannot tell
    // from the result that the rest was dropped.
    EXPECT_EQ(metal.writeBuffer(buffer, source.data(), source.size()), 0);
    EXPECT_EQ(std::memcmp(buffer->ptr(), source.data(), 16), 0);
    std::vector<unsigned char> back(32, 0);
    EXPECT_EQ(metal.readBuffer(buffer, back.data(), back.size()), 0);
    EXPECT_EQ(std::memcmp(back.data(), source.data(), 16), 0);
    EXPECT_EQ(back[16], 0) << "only the buffer's size is read";
    EXPECT_EQ(metal.writeBuffer(buffer, nullptr, 4), -30);
    EXPECT_EQ(metal.readBuffer(buffer, nullptr, 4), -30);

    auto hidden = metal.createPrivateBuffer(16, error);
    ASSERT_TRUE(hidden);
    // Private storage gives the CPU no contents pointer, so host transfers in both directions are
    // refused with -38.
    EXPECT_EQ(metal.writeBuffer(hidden, source.data(), 16), -38);
    EXPECT_EQ(metal.readBuffer(hidden, back.data(), 16), -38);

    // A copy between buffers of different sizes copies the smaller.
    auto small = metal.createHostBuffer(8, error);
    auto large = metal.createHostBuffer(24, error);
    std::memset(large->ptr(), 0x5A, 24);
    // The destination comes first. small takes 8 of the 24 bytes while large still holds 0x5A;
    // then large takes the 16 bytes of buffer and keeps its own from 16 on. If the copies ran the
    // other way round, small[7] would hold a source byte.
    EXPECT_EQ(metal.copyBuffer(small, large), 0);
    EXPECT_EQ(metal.copyBuffer(large, buffer), 0);
    auto done = metal.createCommandBuffer(0, "wait");
    done->commit();
    // copyBuffer runs on stream 0's queue too, so this wait covers it.
    done->waitUntilCompleted();
    EXPECT_EQ(static_cast<unsigned char*>(small->ptr())[7], 0x5A);
    EXPECT_EQ(std::memcmp(large->ptr(), source.data(), 16), 0);
    EXPECT_EQ(static_cast<unsigned char*>(large->ptr())[20], 0x5A);

    // Texture rows are the pixel format's own width: 8 texels of 8 bytes here.
    auto image = metal.createImage(8, 2, MTL::PixelFormat::RGBA16Unorm, MTL::TextureUsageShaderRead, error);
    ASSERT_TRUE(image);
    alignas(8) std::vector<std::uint16_t> texels(8 * 2 * 4);
    // The largest value is 63 * 7 = 441, so no sample wraps and all 64 differ, which makes a
    // shifted row or channel visible.
    for (std::size_t i = 0; i < texels.size(); ++i)
        texels[i] = static_cast<std::uint16_t>(i * 7);
    EXPECT_EQ(metal.writeImage(image, 8, 2, texels.data()), 0);
    std::vector<std::uint16_t> got(texels.size());
    image->mtlTex()->getBytes(got.data(), 64, MTL::Region::make2D(0, 0, 8, 2), 0);
    EXPECT_EQ(got, texels);
    // Two bytes in, the pointer still suits 16-bit samples but not a whole 8-byte texel, and that
    // is enough for a refusal.
    const auto* unaligned = reinterpret_cast<const unsigned char*>(texels.data()) + 2;
    EXPECT_EQ(metal.writeImage(image, 8, 2, unaligned), -37);
    EXPECT_EQ(metal.writeImage(image, 8, 2, nullptr), -37);
    image->mtlTex()->getBytes(got.data(), 64, MTL::Region::make2D(0, 0, 8, 2), 0);
    EXPECT_EQ(got, texels) << "a refused write leaves the texture";
}

TEST(MetalContextTest, DispatchesRoundTheGridUpToWholeThreadgroups)
{
    EnabledContext e;
    ASSERT_TRUE(e.enabled);
    MTL::DefaultLibrary::registerKernel("test_metal_context_nothing", [](const MTL::ThreadgroupContext&) {});
    int error = 0;
    Metal::Context::KERNEL* kernel = e.metal.createKernel("test_metal_context_nothing", error);
    ASSERT_TRUE(kernel && kernel->pipeline);
    MTL::DispatchRecorder recorder(e.metal.getDevice());
    auto commands = e.metal.createCommandBuffer(0, "dispatch");
    // The grid is rounded up by groups of 16 by 16: 17 wide needs 2 groups, 1 high needs 1.
    EXPECT_EQ(e.metal.execute_async(e.metal.createEncoder(commands, kernel), 17, 1), 0);
    // Here the caller picks the group size: 9 / 8 rounds up to 2, 4 / 4 is 1 and 3 / 2 rounds up
    // to 2.
    const std::uint32_t local[3] = {8, 4, 2}, global[3] = {9, 4, 3};
    EXPECT_EQ(e.metal.execute_async(e.metal.createEncoder(commands, kernel), local, global), 0);
    commands->commit();
    commands->waitUntilCompleted();
    const auto dispatches = recorder.dispatches();
    ASSERT_EQ(dispatches.size(), 2u);
    EXPECT_EQ(dispatches[0].threadgroups, MTL::Size(2, 1, 1));
    EXPECT_EQ(dispatches[0].threadsPerThreadgroup, MTL::Size(16, 16, 1));
    EXPECT_EQ(dispatches[1].threadgroups, MTL::Size(2, 1, 2));
    EXPECT_EQ(dispatches[1].threadsPerThreadgroup, MTL::Size(8, 4, 2));
}

TEST(MetalContextTest, StreamsAreLentToOneThreadAtATime)
{
    EnabledContext e;
    ASSERT_TRUE(e.enabled);
    Metal::Context& metal = e.metal;
    const std::int64_t mine = metal.acquireAvailableStream(std::this_thread::get_id(), 0);
    ASSERT_EQ(mine, 0);
    EXPECT_EQ(metal.acquireAvailableStream(std::this_thread::get_id(), 0), mine) << "held: the same index";
    EXPECT_EQ(metal.getUsedStream(std::this_thread::get_id()), mine);

    // Ownership goes by thread id, so the request must come from a second thread. With the stream
    // still held, its limit of 50 runs out and it gets -1.
    auto timedOut = std::async(std::launch::async,
                               [&] { return metal.acquireAvailableStream(std::this_thread::get_id(), 50); });
    EXPECT_EQ(timedOut.get(), -1);

    std::atomic<bool> started{false};
    // A limit of 0 must not give up with -1. The flag is set just before the call, so the release
    // may come before or during the wait; stream 0 is the answer either way.
    auto waiting = std::async(std::launch::async, [&] {
        started = true;
        return metal.acquireAvailableStream(std::this_thread::get_id(), 0);
    });
    while (!started)
        std::this_thread::yield();
    metal.releaseStream(mine);
    EXPECT_EQ(waiting.get(), 0);
    EXPECT_EQ(metal.getUsedStream(std::this_thread::get_id()), -1);
    // Release goes by index, so this thread can return the stream that the finished one took.
    // Without it the acquireStream below would find the stream taken.
    metal.releaseStream(0);
    metal.acquireStream(0); // free: returns at once

    // Without streams nothing is handed out and nothing waits.
    metal.disable();
    EXPECT_EQ(metal.getAvailableStream(std::this_thread::get_id()), -1);
    EXPECT_EQ(metal.acquireAvailableStream(std::this_thread::get_id(), 0), -1);
}

TEST(MetalContextTest, ErrorTextsFollowTheTable)
{
    // The codes probe the table's limits: -62 still has a text and -63 falls just past it, -20 is
    // a gap inside, and a positive code has no entry.
    EXPECT_STREQ(Metal::Context::print_err(0), "Success!");
    EXPECT_STREQ(Metal::Context::print_err(-4), "Memory object allocation failure");
    EXPECT_STREQ(Metal::Context::print_err(-20), "Unknown");
    EXPECT_STREQ(Metal::Context::print_err(-30), "Invalid value");
    EXPECT_STREQ(Metal::Context::print_err(-62), "Invalid mip-map level");
    EXPECT_STREQ(Metal::Context::print_err(-63), "Unknown");
    EXPECT_STREQ(Metal::Context::print_err(1), "Unknown");
}

} // namespace
