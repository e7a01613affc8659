/*
 * Drives a CpuMemoryPool through its public calls and compares addresses, its own byte counters
 * and the statistics it publishes through the Logger singleton. Blocks go from get to release and
 * then wait, still mapped, for an equal request, for eviction under the cap, for sweep or for
 * clearUnused. Address queries such as memsize serve as the probe: 0 means that the pool does not
 * know the address. The statistics are process-wide, so the tests keep one pool alive at a time
 * and its destructor zeroes them.
 */
#include "imaging/core/CpuMemoryPool.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

using ZarnImageProcessing::CpuMemoryPool;

namespace {

constexpr unsigned long MiB = 1024ul * 1024ul;

// Ids as the tests below see them: 100 is mapped bytes as a percentage of the cap, 102 the blocks
// handed out and 103 the blocks mapped, free ones included.
std::uint64_t stat(std::uint64_t id)
{
    return Logger::Instance().stats().value(id);
}

// A clock the test moves by hand.
struct ManualClock
{
    boost::posix_time::ptime now = boost::posix_time::ptime(boost::gregorian::date(2026, 1, 1));
    // The callback captures this, so the clock has to outlive the pool that calls it; the sweep
    // test therefore declares the clock before the pool.
    CpuMemoryPool::Clock function()
    {
        return [this] { return now; };
    }
};

} // namespace

TEST(CpuMemoryPoolTest, ReusesOnlyExactSizeAndAlignment)
{
    CpuMemoryPool pool(100 * MiB);
    void* first = pool.get(1000, 16);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first) % 4096, 0u);
    pool.release(first);
    EXPECT_EQ(pool.get(1000, 16), first);
    EXPECT_EQ(stat(103), 1u);
    EXPECT_EQ(stat(102), 1u);
    pool.release(first);

    // first is free again and has 1000 bytes, but neither a different alignment nor a request one
    // byte smaller may take it, so both calls map new blocks.
    void* otherAlignment = pool.get(1000, 32);
    void* otherSize = pool.get(999, 16);
    EXPECT_NE(otherAlignment, first);
    EXPECT_NE(otherSize, first);
    EXPECT_NE(otherSize, otherAlignment);
    EXPECT_EQ(stat(103), 3u);
    // Sizes count as requested, without rounding to pages: 1000 + 1000 + 999 = 2999 mapped, of
    // which 1999 are handed out.
    EXPECT_EQ(pool.bytesAllocated(), 2999u);
    EXPECT_EQ(pool.bytesInUse(), 1999u);
    EXPECT_EQ(pool.memalign(otherAlignment), 32u);
    EXPECT_EQ(pool.memsize(otherSize), 999u);
    EXPECT_FALSE(pool.memused(first));
    EXPECT_TRUE(pool.memused(otherSize));
}

TEST(CpuMemoryPoolTest, ReusedBlockKeepsContentsNewBlockIsZeroed)
{
    CpuMemoryPool pool(100 * MiB);
    auto* block = static_cast<unsigned char*>(pool.get(8192, 16));
    for (int i = 0; i < 8192; ++i)
        ASSERT_EQ(block[i], 0);
    std::memset(block, 0xAB, 8192);
    pool.release(block);
    auto* again = static_cast<unsigned char*>(pool.get(8192, 16));
    ASSERT_EQ(again, block);
    // Only fresh mappings are zeroed. Whoever gets a reused block sees the last holder's bytes and
    // must clear them if zeros matter.
    EXPECT_EQ(again[8191], 0xAB);
}

TEST(CpuMemoryPoolTest, EvictsOldestFreeBlocksOnlyAsFarAsNeeded)
{
    LogCapture log;
    CpuMemoryPool pool(10 * MiB);
    void* a = pool.get(4 * MiB, 16);
    void* b = pool.get(4 * MiB, 16);
    pool.release(a);
    pool.release(b);
    // 8 MiB are mapped and 6 more would make 14. Unmapping a, released first, leaves 4 + 6 = 10,
    // exactly the cap, so b must survive.
    void* c = pool.get(6 * MiB, 16);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(pool.memsize(a), 0u); // unmapped
    EXPECT_EQ(pool.memsize(b), 4 * MiB);
    EXPECT_EQ(pool.bytesAllocated(), 10 * MiB);
    EXPECT_EQ(stat(103), 2u);
    EXPECT_EQ(stat(100), 100u);
    EXPECT_EQ(log.count("Failed to clear enough memory"), 0);
}

TEST(CpuMemoryPoolTest, ServesRequestAboveCapAndLogsIt)
{
    LogCapture log;
    CpuMemoryPool pool(1 * MiB);
    // The cap is soft: with no free block to evict, the request is still served and statistic 100
    // reads 3 / 1 = 300 percent.
    void* block = pool.get(3 * MiB, 16);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(log.count("Failed to clear enough memory from memory pool"), 1);
    EXPECT_EQ(stat(100), 300u);
    EXPECT_EQ(stat(101), 100u);
}

TEST(CpuMemoryPoolTest, RefusedMappingRecordsNothing)
{
    CpuMemoryPool pool(1 * MiB);
    void* kept = pool.get(4096, 16);
    // 2^62 bytes are more than the address space can map. Both forms report it by an empty result,
    // and the counters still show kept alone.
    EXPECT_EQ(pool.get(1ul << 62, 16), nullptr);
    EXPECT_FALSE(pool.getAuto(1ul << 62, 16));
    EXPECT_EQ(pool.bytesAllocated(), 4096u);
    EXPECT_EQ(pool.bytesInUse(), 4096u);
    EXPECT_EQ(stat(103), 1u);
    EXPECT_EQ(stat(102), 1u);
    pool.release(kept);
}

TEST(CpuMemoryPoolTest, SweepUnmapsOnlyBlocksFreeLongerThanTheSweepTime)
{
    ManualClock clock;
    CpuMemoryPool pool(100 * MiB);
    pool.setClock(clock.function());
    void* older = pool.get(4096, 16);
    void* younger = pool.get(8192, 16);
    void* held = pool.get(12288, 16);
    pool.release(older);
    clock.now += boost::posix_time::microseconds(100);
    pool.release(younger);

    clock.now += boost::posix_time::seconds(180) + boost::posix_time::microseconds(900000 - 100);
    pool.sweep(); // older: 180.9 s, younger: 180.8999 s
    EXPECT_EQ(pool.memsize(older), 4096u);
    // The last 0.1 s takes older to the 181 s at which it goes, while younger, 100 microseconds
    // behind at 180.9999 s, stays.
    clock.now += boost::posix_time::microseconds(100000);
    pool.sweep(); // older: 181 s
    EXPECT_EQ(pool.memsize(older), 0u);
    EXPECT_EQ(pool.memsize(younger), 8192u);
    EXPECT_EQ(pool.memsize(held), 12288u);

    pool.setSweepTime(0);
    clock.now += boost::posix_time::seconds(1);
    pool.sweep();
    EXPECT_EQ(pool.memsize(younger), 0u);
    EXPECT_EQ(pool.memsize(held), 12288u); // handed out blocks are never swept
}

TEST(CpuMemoryPoolTest, ReleaseOfUnknownOrReleasedAddressChangesNothing)
{
    CpuMemoryPool pool(100 * MiB);
    void* block = pool.get(4096, 16);
    pool.release(block);
    const std::uint64_t handedOut = stat(102);
    pool.release(block);
    pool.release(nullptr);
    int local = 0;
    pool.release(&local);
    EXPECT_EQ(stat(102), handedOut);
    EXPECT_EQ(pool.bytesInUse(), 0u);
    EXPECT_EQ(pool.memsize(nullptr), 0u);
    EXPECT_EQ(pool.memalign(&local), 0u);
    EXPECT_FALSE(pool.memused(&local));
}

TEST(CpuMemoryPoolTest, ResizeAppliesFromTheNextNewBlock)
{
    CpuMemoryPool pool(100 * MiB);
    void* a = pool.get(4 * MiB, 16);
    pool.release(a);
    pool.resize(2 * MiB);
    EXPECT_EQ(pool.maxSize(), 2 * MiB);
    EXPECT_EQ(pool.memsize(a), 4 * MiB);
    // resize itself unmaps nothing. This request finds 4 + 1 MiB over the new cap of 2, so a goes
    // now.
    pool.get(1 * MiB, 16);
    EXPECT_EQ(pool.memsize(a), 0u);
    EXPECT_EQ(pool.bytesAllocated(), 1 * MiB);
}

TEST(CpuMemoryPoolTest, ClearUnusedKeepsHandedOutBlocks)
{
    CpuMemoryPool pool(100 * MiB);
    void* held = pool.get(4096, 16);
    void* free = pool.get(8192, 16);
    pool.release(free);
    pool.clearUnused();
    EXPECT_EQ(pool.memsize(free), 0u);
    EXPECT_TRUE(pool.memused(held));
    EXPECT_EQ(pool.bytesAllocated(), 4096u);
}

TEST(CpuMemoryPoolTest, AutoHandleReturnsItsBlock)
{
    CpuMemoryPool pool(100 * MiB);
    void* address = nullptr;
    {
        boost::shared_ptr<void> handle = pool.getAuto(4096, 16);
        address = handle.get();
        EXPECT_TRUE(pool.memused(address));
    }
    EXPECT_FALSE(pool.memused(address));
    EXPECT_EQ(pool.memsize(address), 4096u);
    EXPECT_EQ(pool.bytesInUse(), 0u);
}

TEST(CpuMemoryPoolTest, DestructionUnmapsEverythingAndZeroesStatistics)
{
    {
        CpuMemoryPool pool(1 * MiB);
        pool.get(4096, 16);
        pool.get(2 * MiB, 16);
        EXPECT_EQ(stat(103), 2u);
    }
    for (std::uint64_t id = 100; id <= 103; ++id)
        EXPECT_EQ(stat(id), 0u) << id;
}

TEST(CpuMemoryPoolTest, ConcurrentUseKeepsTheCountersExact)
{
    CpuMemoryPool pool(64 * MiB);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&pool, t] {
            for (int i = 0; i < 200; ++i) {
                // With at most 20480 + 65536 bytes per thread, eight threads never hold more than
                // 688128 bytes, so the cap check at the end is about free blocks piling up.
                boost::shared_ptr<void> a = pool.getAuto(4096 * (1 + (i + t) % 5), 16);
                boost::shared_ptr<void> b = pool.getAuto(65536, 16);
                static_cast<unsigned char*>(a.get())[0] = 1;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(pool.bytesInUse(), 0u);
    EXPECT_EQ(stat(102), 0u);
    EXPECT_LE(pool.bytesAllocated(), 64 * MiB);
}
