// The device memory pool on the real CPU device: reuse, budget, clean-ups and refusals.
#include "OpenCLTestContext.h"

#include "core/Logger.h"
#include "imaging/opencl/OCLMemoryPool.h"
#include "imaging/opencl/OpenCLException.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

using OpenCL::OCLMemoryPool;

constexpr std::uint64_t KiB = 1024;

// Gives each test its own pool on the shared context, driven by a clock the test moves by hand.
// Idle times are therefore exact and no test has to sleep to age a block. A skip in SetUp also
// keeps the test body from running, so bodies may use context and handle unchecked.
class OCLMemoryPoolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        context = pellix::test::sharedOpenCLContext();
        if (!context)
            GTEST_SKIP() << "no OpenCL device";
        handle = context->getOpenCLContext();
    }

    std::unique_ptr<OCLMemoryPool> makePool(std::uint64_t capacity)
    {
        auto pool = std::make_unique<OCLMemoryPool>(context->api(), capacity);
        // The clock reads a member of the fixture, so a pool must not outlive it; pools held as
        // locals of a test body meet this.
        pool->setClock([this] { return now.load(); });
        return pool;
    }

    OpenCL::Context* context = nullptr;
    cl_context handle = nullptr;
    // Time in microseconds: adding 100000 moves it on by 100 ms. It is atomic because a pool may
    // read it from another thread, as the waiting request in the full-budget test does.
    std::atomic<std::int64_t> now{1000000000};
};

// Follows one block through hand-out, give-back and reuse. Giving back lowers bytesInUse from 128
// to 64 KiB but leaves bytesAllocated at 128 KiB, because the idle block stays with the pool until
// it is reused or cleaned up.
TEST_F(OCLMemoryPoolTest, GivenBackObjectsAreReusedExactly)
{
    auto pool = makePool(1024 * KiB);
    cl_int status = 0;
    auto first = pool->getAuto(handle, CL_MEM_READ_WRITE, 64 * KiB, nullptr, status);
    ASSERT_TRUE(first);
    cl_mem mem = first->clMem();
    auto second = pool->getAuto(handle, CL_MEM_READ_WRITE, 64 * KiB, nullptr, status);
    EXPECT_NE(second->clMem(), mem); // still held: a second object
    EXPECT_EQ(pool->bytesInUse(), 128 * KiB);
    first.reset();
    EXPECT_EQ(pool->bytesInUse(), 64 * KiB);
    EXPECT_EQ(pool->bytesAllocated(), 128 * KiB);
    auto again = pool->getAuto(handle, CL_MEM_READ_WRITE, 64 * KiB, nullptr, status);
    EXPECT_EQ(again->clMem(), mem);
    EXPECT_EQ(pool->blockCount(), 2u);
    // Another size or other flags never reuse it.
    again.reset();
    // The idle block has the right size here, so the differing flags alone must rule it out.
    auto other = pool->getAuto(handle, CL_MEM_READ_ONLY, 64 * KiB, nullptr, status);
    EXPECT_NE(other->clMem(), mem);
}

TEST_F(OCLMemoryPoolTest, StatisticsFollowHandOutsAndGiveBacks)
{
    auto& stats = Logger::Instance().stats();
    auto pool = makePool(1024 * KiB);
    cl_int status = 0;
    // Counters 112 and 113 are compared with their values before the test, since the logger's
    // statistics are shared by the whole process and other pools may have added to them.
    const std::uint64_t held = stats.value(112), out = stats.value(113);
    auto buffer = pool->getAuto(handle, CL_MEM_READ_WRITE, 256 * KiB, nullptr, status);
    EXPECT_EQ(stats.value(112), held + 1);
    EXPECT_EQ(stats.value(113), out + 1);
    // 110 is the allocated share of the budget in percent, 256 of 1024 KiB or 25; 111 is the share
    // of the allocated bytes that is handed out, 256 of 256 KiB or 100.
    EXPECT_EQ(stats.value(110), 25u);
    EXPECT_EQ(stats.value(111), 100u);
    buffer.reset();
    // Giving back lowers the hand-out figures only. The block count 112 and the budget share 110
    // drop once clearUnused() destroys the idle block.
    EXPECT_EQ(stats.value(113), out);
    EXPECT_EQ(stats.value(111), 0u);
    pool->clearUnused();
    EXPECT_EQ(stats.value(112), held);
    EXPECT_EQ(stats.value(110), 0u);
}

// A request that must create a block first destroys idle ones with the same flags, but only those
// idle long enough. The cut lies between the 400 ms that survives here and the 500 ms that does
// not.
TEST_F(OCLMemoryPoolTest, SameFlagsCleanUpSparesRecentlyIdleBlocks)
{
    auto pool = makePool(1024 * KiB);
    cl_int status = 0;
    auto old = pool->getAuto(handle, CL_MEM_READ_WRITE, 2 * KiB, nullptr, status);
    auto recent = pool->getAuto(handle, CL_MEM_READ_WRITE, 3 * KiB, nullptr, status);
    old.reset();
    now += 100000;
    recent.reset();
    now += 400000; // old idle 500 ms, recent 400 ms
    // 1000 bytes matches neither idle block, which forces a creation and with it the clean-up.
    // What remains is 3072 + 1000 = 4072 bytes.
    auto fresh = pool->getAuto(handle, CL_MEM_READ_WRITE, 1000, nullptr, status);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(pool->blockCount(), 2u); // recent and fresh
    EXPECT_EQ(pool->bytesAllocated(), 3 * KiB + 1000);
}

// Covers both ways a full pool makes room: destroying idle blocks, whatever their flags, and when
// none are idle, blocking until another holder gives something back.
TEST_F(OCLMemoryPoolTest, FullBudgetFirstDropsIdleBlocksThenWaitsForAGiveBack)
{
    auto pool = makePool(100 * KiB);
    cl_int status = 0;
    auto held = pool->getAuto(handle, CL_MEM_READ_WRITE, 60 * KiB, nullptr, status);
    auto idle = pool->getAuto(handle, CL_MEM_READ_ONLY, 30 * KiB, nullptr, status);
    idle.reset();
    // 60 held + 30 idle + 20 asked for is 110 KiB, over the budget of 100. Dropping the idle block
    // brings it to 60 + 20 = 80.
    auto served = pool->getAuto(handle, CL_MEM_WRITE_ONLY, 20 * KiB, nullptr, status);
    ASSERT_TRUE(served);
    EXPECT_EQ(pool->bytesAllocated(), 80 * KiB);

    // Brings the held total to 90 KiB with nothing idle, so the next 20 KiB cannot be served by a
    // clean-up and has to wait.
    auto extra = pool->getAuto(handle, CL_MEM_WRITE_ONLY, 10 * KiB, nullptr, status);
    std::atomic<bool> done{false};
    auto waiting = std::async(std::launch::async, [&] {
        // The thread keeps its own status, as the outer one belongs to the test's thread.
        cl_int s = 0;
        auto b = pool->getAuto(handle, CL_MEM_READ_WRITE, 20 * KiB, nullptr, s);
        done = true;
        return bool(b);
    });
    // Gives the other thread time to reach the pool. If it starts late, done is still false, so a
    // slow machine cannot make the check fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(done.load());
    // The returned 20 KiB block is write-only and cannot be reused for a read-write request. It
    // has to be destroyed first: 90 - 20 + 20 = 90 KiB.
    served.reset();
    EXPECT_TRUE(waiting.get());
}

TEST_F(OCLMemoryPoolTest, RequestLargerThanTheBudgetIsRefusedAtOnce)
{
    auto pool = makePool(100 * KiB);
    cl_int status = 0;
    const auto start = std::chrono::steady_clock::now();
    try {
        pool->getAuto(handle, CL_MEM_READ_WRITE, 200 * KiB, nullptr, status);
        FAIL() << "no exception";
    } catch (const ZarnImageProcessing::OpenCLException& e) {
        EXPECT_STREQ(e.what(), "OCLMemoryPool::getAuto failed");
        EXPECT_EQ(e.code, ZarnImageProcessing::ImageProcCS_OutOfGPUMemory);
    }
    // A request that waited for room the budget can never give would never end.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    // The status is set as well as the exception thrown, so a caller that looks at either learns
    // of the refusal.
    EXPECT_EQ(status, CL_MEM_OBJECT_ALLOCATION_FAILURE);
}

// A buffer made from host memory carries that caller's data, so it is destroyed on give-back and
// leaves neither a block nor a charge behind. The same request without a pointer does leave a
// block in the pool.
TEST_F(OCLMemoryPoolTest, HostPointerBuffersAreNeverPooled)
{
    auto pool = makePool(1024 * KiB);
    std::vector<float> host(1024, 1.5f);
    cl_int status = 0;
    auto copied = pool->getAuto(handle, CL_MEM_READ_WRITE, 4 * KiB, host.data(), status);
    ASSERT_TRUE(copied) << status; // the driver refuses the pointer without COPY_HOST_PTR
    copied.reset();
    EXPECT_EQ(pool->blockCount(), 0u);
    EXPECT_EQ(pool->bytesAllocated(), 0u);
    auto plain = pool->getAuto(handle, CL_MEM_READ_WRITE, 4 * KiB, nullptr, status);
    EXPECT_EQ(pool->blockCount(), 1u);
}

// An image costs its row pitch times its height, with the pitch the driver chose. RGBA float takes
// 16 bytes a pixel, so 64 x 32 needs at least 1024 x 32 = 32768 bytes; the driver may pad rows,
// hence the lower bound.
TEST_F(OCLMemoryPoolTest, ImagesAreChargedByPitchAndMatchedByFormat)
{
    auto pool = makePool(4096 * KiB);
    cl_int status = 0;
    auto rgba =
        pool->getAuto(handle, CL_MEM_READ_WRITE, {CL_RGBA, CL_FLOAT}, 64, 32, 0, 0, 0, nullptr, status);
    ASSERT_TRUE(rgba) << status;
    EXPECT_GE(rgba->rowPitch, 64u * 16u);
    EXPECT_EQ(rgba->size(), rgba->rowPitch * 32u);
    EXPECT_EQ(pool->bytesAllocated(), rgba->size());
    cl_mem mem = rgba->clMem();
    rgba.reset();
    // Same flags and dimensions as the idle image, so only the channel type can keep it from being
    // reused.
    auto otherFormat =
        pool->getAuto(handle, CL_MEM_READ_WRITE, {CL_RGBA, CL_HALF_FLOAT}, 64, 32, 0, 0, 0, nullptr, status);
    EXPECT_NE(otherFormat->clMem(), mem);
    auto same =
        pool->getAuto(handle, CL_MEM_READ_WRITE, {CL_RGBA, CL_FLOAT}, 64, 32, 0, 0, 0, nullptr, status);
    EXPECT_EQ(same->clMem(), mem);
}

// The mapping belongs to the pooled block, not to one hand-out: after a give-back, the next holder
// gets the same memory object with the same host pointer.
TEST_F(OCLMemoryPoolTest, MappedStagingBuffersStayMapped)
{
    auto pool = makePool(1024 * KiB);
    cl_command_queue queue = context->stream_command_queue(0);
    cl_int status = 0;
    auto staging = pool->getAuto(handle, CL_MEM_READ_ONLY | CL_MEM_ALLOC_HOST_PTR, 8 * KiB, nullptr, queue,
                                 CL_MAP_WRITE, status);
    ASSERT_TRUE(staging);
    EXPECT_TRUE(staging->isMapped());
    void* mapped = staging->hostMemPtr();
    EXPECT_NE(mapped, nullptr);
    // Mapping a block that is already mapped is refused with a status and leaves the existing
    // mapping in place.
    EXPECT_EQ(staging->map(queue, CL_MAP_WRITE), CL_INVALID_VALUE);
    cl_mem mem = staging->clMem();
    staging.reset();
    auto again = pool->getAuto(handle, CL_MEM_READ_ONLY | CL_MEM_ALLOC_HOST_PTR, 8 * KiB, nullptr, queue,
                               CL_MAP_WRITE, status);
    EXPECT_EQ(again->clMem(), mem);
    EXPECT_EQ(again->hostMemPtr(), mapped);
}

TEST_F(OCLMemoryPoolTest, SweepDestroysBlocksIdleLongerThanTheSweepTime)
{
    auto pool = makePool(1024 * KiB);
    cl_int status = 0;
    auto a = pool->getAuto(handle, CL_MEM_READ_WRITE, 1 * KiB, nullptr, status);
    auto b = pool->getAuto(handle, CL_MEM_READ_WRITE, 2 * KiB, nullptr, status);
    a.reset();
    now += 100000;
    b.reset();
    // The clock has moved 100000 + 1000900000 = 1001000000 microseconds since a was given back,
    // and 100000 fewer since b was. The sweep's cut falls between the two.
    now += 1000900000; // a idle 1001.0 s, b 1000.9 s
    pool->sweep();
    EXPECT_EQ(pool->blockCount(), 1u);
    EXPECT_EQ(pool->bytesAllocated(), 2 * KiB);
    // Unlike sweep(), this ignores the idle time and takes b as well.
    pool->clearUnused();
    EXPECT_EQ(pool->blockCount(), 0u);
}

// A driver whose buffer creation always fails.
cl_mem CL_API_CALL failingCreateBuffer(cl_context, cl_mem_flags, size_t, void*, cl_int* status)
{
    *status = CL_OUT_OF_RESOURCES;
    return nullptr;
}

// Needs no device: the fake creation ignores its context, so null will do. The pool retries a
// failing creation with pauses before it gives up, and the exception carries the driver's last
// status. The lower bound of 45 ms proves the pauses, and the block count of 0 shows that failed
// attempts leave nothing registered.
TEST(OCLMemoryPoolRetryTest, TenFailedCreationsThrowAfterAbout50ms)
{
    OpenCL::OCLAPI_1_2 api([](const char* name) -> void* {
        if (std::string(name) == "clCreateBuffer")
            return reinterpret_cast<void*>(&failingCreateBuffer);
        return OpenCL::OCLAPI::linkedEntry(name);
    });
    api.loadLibrary();
    OCLMemoryPool pool(api, 1024 * KiB);
    cl_int status = 0;
    const auto start = std::chrono::steady_clock::now();
    try {
        pool.get(nullptr, CL_MEM_READ_WRITE, 1 * KiB, nullptr, status);
        FAIL() << "no exception";
    } catch (const ZarnImageProcessing::OpenCLException& e) {
        EXPECT_STREQ(e.what(), "OCLMemoryPool::get failed");
        EXPECT_EQ(e.clStatus, CL_OUT_OF_RESOURCES);
    }
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(45));
    EXPECT_EQ(pool.blockCount(), 0u);
}

} // namespace
