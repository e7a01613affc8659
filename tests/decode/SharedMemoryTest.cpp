// Shared-memory segments and their pool: names, bounds of the copies, alignment, reuse by size, who may
// open a segment, and clearing while buffers are still handed out.
#include "decode/SharedMemory.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

// The process number keeps test programs running at the same time off each other's segments.
std::string unique(char const* what)
{
    return std::string("pellix_test_") + what + "_" + std::to_string(::getpid());
}

// What the segment code printed to standard error while `action` ran.
template <typename Action> std::string stderrOf(Action action)
{
    // The framework allows one capture of standard error at a time, so the action must not start
    // another, as exists does.
    testing::internal::CaptureStderr();
    action();
    return testing::internal::GetCapturedStderr();
}

std::string poolName(long long slot)
{
    return "pellix" + std::to_string(::getpid()) + "smpool" + std::to_string(slot);
}

bool exists(std::string const& name)
{
    // The probe opens without creating, and its message for a missing name is swallowed. Going out
    // of scope, it leaves the segment in place.
    shamem::SharedMemory probe;
    testing::internal::CaptureStderr();
    bool const found = probe.open(name);
    testing::internal::GetCapturedStderr();
    return found;
}

// A name of this process only, removed again whatever the test does.
struct SegmentName
{
    std::string name = "pellix-shm-test-" + std::to_string(::getpid());
    ~SegmentName()
    {
        shamem::SharedMemory cleanup;
        if (cleanup.open(name))
            cleanup.remove();
    }
    std::string path() const { return "/dev/shm/" + name; }
};

TEST(SharedMemory, CreateOrReuseIsOwnerOnlyAndKeepsAnExistingSegmentsBytes)
{
    SegmentName segment;
    {
        shamem::SharedMemory first;
        ASSERT_TRUE(first.createOrReuse(segment.name, 64));
        unsigned char const bytes[] = {1, 2, 3, 4};
        // 60 + 4 ends exactly at the 64 bytes and fits; one byte further would end at 65. A null
        // source is refused even where the range fits.
        ASSERT_TRUE(first.copy_to(60, bytes, 4));
        EXPECT_FALSE(first.copy_to(61, bytes, 4));
        EXPECT_FALSE(first.copy_to(0, nullptr, 1));
        struct stat info = {};
        ASSERT_EQ(::stat(segment.path().c_str(), &info), 0);
        // The mask drops the file type bits; 0600 is read and write for the owner and nothing for
        // anyone else.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
    // A second run opens the segment left behind and resizes it.
    shamem::SharedMemory again;
    // The first object is gone but left the name in place, so this finds the old segment; growing
    // it from 64 to 128 bytes must keep what was written.
    ASSERT_TRUE(again.createOrReuse(segment.name, 128));
    EXPECT_EQ(again.size(), 128u);
    unsigned char back[4] = {};
    ASSERT_TRUE(again.copy_from(back, 60, 4));
    EXPECT_EQ(std::vector<unsigned char>(back, back + 4), (std::vector<unsigned char>{1, 2, 3, 4}));
    EXPECT_FALSE(again.copy_from(back, 126, 4));
    EXPECT_FALSE(again.copy_from(nullptr, 0, 1));
    EXPECT_FALSE(again.createOrReuse("", 16));
}

TEST(SharedMemory, ASegmentOfAnotherUserIsRefused)
{
    // Giving a file to another user takes root. Root also passes the mode bits, so the refusal
    // below has to come from looking at the owner.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs to hand a segment to another user";
    SegmentName segment;
    {
        shamem::SharedMemory planted;
        ASSERT_TRUE(planted.createOrReuse(segment.name, 16));
    }
    ASSERT_EQ(::chown(segment.path().c_str(), 65534, 65534), 0);
    shamem::SharedMemory mine;
    EXPECT_FALSE(mine.createOrReuse(segment.name, 16));
    EXPECT_EQ(mine.get(), nullptr);
}

} // namespace

TEST(SharedMemory, AnEmptyNameIsRefusedWithItsMessage)
{
    shamem::SharedMemory segment;
    // The plus turns each lambda into a plain function pointer, giving the list one element type
    // to loop over.
    for (auto attempt : {+[](shamem::SharedMemory& s) { return s.create("", 16); },
                         +[](shamem::SharedMemory& s) { return s.create_aligned16("", 16); },
                         +[](shamem::SharedMemory& s) { return s.open(""); },
                         +[](shamem::SharedMemory& s) { return s.open_r(""); }}) {
        bool result = true;
        EXPECT_EQ(stderrOf([&] { result = attempt(segment); }), "shamem: shared memory name is null");
        EXPECT_FALSE(result);
    }
    EXPECT_EQ(segment.get(), nullptr);
}

TEST(SharedMemory, CopiesStayInsideTheSegment)
{
    std::string const name = unique("copies");
    shamem::SharedMemory segment;
    ASSERT_TRUE(segment.create(name, 64));
    std::vector<unsigned char> bytes(64, 0x3C);
    struct Case
    {
        // An empty copy at the very end is allowed, but not one starting beyond it. In the last
        // case offset plus length wraps round to 1, so a check that simply adds them would let it
        // through.
        std::uint64_t offset, length;
        bool ok;
    } const cases[] = {{0, 64, true}, {1, 64, false}, {64, 0, true}, {65, 0, false}, {~0ull, 2, false}};
    for (Case const& c : cases) {
        // Starts as the wrong answer, so a result that was not set fails the test.
        bool result = !c.ok;
        std::string const printed =
            stderrOf([&] { result = segment.copy_to(c.offset, bytes.data(), c.length); });
        EXPECT_EQ(result, c.ok) << c.offset << " " << c.length;
        EXPECT_EQ(printed, c.ok ? "" : "shamem: would exceed shared memory size") << c.offset;
    }
    std::vector<unsigned char> back(64, 0);
    EXPECT_TRUE(segment.copy_from(back.data(), 0, 64));
    EXPECT_EQ(back, bytes);
    EXPECT_EQ(stderrOf([&] { segment.copy_to(0, nullptr, 1); }), "shamem: data is null");
    EXPECT_EQ(stderrOf([&] { segment.copy_from(nullptr, 0, 1); }), "shamem: buffer is null");
    shamem::SharedMemory unmapped;
    unsigned char one = 1;
    EXPECT_EQ(stderrOf([&] { EXPECT_FALSE(unmapped.copy_to(0, &one, 1)); }),
              "shamem: shared memory pointer is null");
    EXPECT_FALSE(unmapped.copy_from(&one, 0, 1));

    // A reader sees the bytes and cannot write them.
    shamem::SharedMemory reader;
    ASSERT_TRUE(reader.open_r(name));
    EXPECT_EQ(static_cast<unsigned char const*>(reader.get())[63], 0x3C);
    EXPECT_TRUE(segment.remove());
    // The name is gone after the first removal, even though the reader still has the segment open.
    EXPECT_FALSE(segment.remove());
}

TEST(SharedMemory, AnAlignedSegmentStartsOnSixteenBytesAndKeepsItsSize)
{
    std::string const name = unique("aligned");
    shamem::SharedMemory segment;
    ASSERT_TRUE(segment.create_aligned16(name, 1000));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(segment.get()) % 16, 0u);
    EXPECT_LT(segment.offset(), 16u);
    // Up to 15 bytes are skipped to reach the boundary, so the segment has to be larger than asked
    // for by at least the offset to leave 1000 usable bytes.
    EXPECT_GE(segment.size() - segment.offset(), 1000u);
    std::vector<unsigned char> bytes(1000, 7);
    EXPECT_TRUE(segment.copy_to(0, bytes.data(), bytes.size()));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(segment.get_aligned4096()) % 4096, 0u);
    segment.remove();
}

TEST(SharedMemory, SegmentsAreForTheirOwnerOnly)
{
    std::string const name = unique("mode");
    shamem::SharedMemory segment;
    ASSERT_TRUE(segment.create(name, 4096));
    struct stat info
    {
    };
    ASSERT_EQ(::stat(("/dev/shm/" + name).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    segment.remove();

    // The pool makes its segments itself, so their mode is checked separately. The segment is
    // released before the clearing, which would otherwise keep it for the following tests.
    shamem::SharedMemory* pooled = shamem::SharedMemoryPool::instance().get(4096);
    ASSERT_TRUE(pooled);
    ASSERT_EQ(::stat(("/dev/shm/" + pooled->get_name()).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    shamem::SharedMemoryPool::instance().release(pooled);
    shamem::SharedMemoryPool::instance().clear();
}

TEST(SharedMemoryPool, SegmentsAreReusedBySizeAndNamedBySlot)
{
    auto& pool = shamem::SharedMemoryPool::instance();
    // The pool is shared by the whole process; emptying it first makes the slot numbers start from
    // 0 again.
    pool.clear();
    unsigned long const big = 8ul << 20, small = 4ul << 20;
    shamem::SharedMemory* first = pool.get(big);
    shamem::SharedMemory* second = pool.get(big);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->get_name(), poolName(0));
    EXPECT_EQ(second->get_name(), poolName(1));
    EXPECT_EQ(second->get_pool_id(), 1);
    pool.release(first);
    // A released segment of the right size comes back as the same object. Both big ones are then
    // in use, so the next call opens slot 2.
    EXPECT_EQ(pool.get(big), first);
    shamem::SharedMemory* third = pool.get(small);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->get_name(), poolName(2));
    pool.release(nullptr);

    shamem::SharedMemory* aligned = pool.get_aligned4096(1000);
    ASSERT_TRUE(aligned);
    // The start may lie up to 4095 bytes before a page boundary, so 1000 usable bytes can take
    // 5095.
    EXPECT_GE(aligned->size(), 1000u + 4095u);

    for (auto* segment : {first, second, third, aligned})
        pool.release(segment);
    pool.clear();
    for (long long slot = 0; slot < 4; ++slot)
        EXPECT_FALSE(exists(poolName(slot))) << slot;
    shamem::SharedMemory* again = pool.get(big);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->get_name(), poolName(0));
    pool.release(again);
    pool.clear();
}

TEST(SharedMemoryPool, ClearingKeepsTheBuffersStillHandedOut)
{
    auto& pool = shamem::SharedMemoryPool::instance();
    pool.clear();
    shamem::SharedMemory* held = pool.get(4096);
    shamem::SharedMemory* released = pool.get(4096);
    ASSERT_TRUE(held && released);
    // Names are copied now because clearing destroys the released object, after which its pointer
    // must not be used.
    std::string const heldName = held->get_name(), releasedName = released->get_name();
    unsigned char const mark = 0x77;
    ASSERT_TRUE(held->copy_to(0, &mark, 1));
    pool.release(released);
    pool.clear();
    EXPECT_FALSE(exists(releasedName));
    ASSERT_TRUE(exists(heldName));
    // Reading the mark shows that the mapping survived, not just the name.
    EXPECT_EQ(*static_cast<unsigned char const*>(held->get()), mark);
    // A new slot never takes the name of the one still held.
    shamem::SharedMemory* next = pool.get(8192);
    ASSERT_TRUE(next);
    EXPECT_NE(next->get_name(), heldName);
    pool.release(next);
    pool.release(held);
    pool.clear();
    EXPECT_FALSE(exists(heldName));
}

TEST(SharedMemoryPool, ThreadsGetAndReleaseSegmentsAtOnce)
{
    auto& pool = shamem::SharedMemoryPool::instance();
    pool.clear();
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        // The thread number is copied because the loop changes it; pool and failures can be
        // references since the threads are joined before either goes.
        threads.emplace_back([&pool, &failures, t] {
            for (int i = 0; i < 40; ++i) {
                // Even threads ask for 4096 bytes and odd ones for 8192, so three threads compete
                // for each size.
                shamem::SharedMemory* segment = pool.get(4096ul * unsigned(1 + t % 2));
                unsigned char const value = static_cast<unsigned char>(t);
                if (!segment || !segment->copy_to(0, &value, 1)) {
                    ++failures;
                    continue;
                }
                unsigned char back = 0;
                segment->copy_from(&back, 0, 1);
                // A segment is never handed to two threads at once.
                failures += back != value;
                pool.release(segment);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    pool.clear();
}
