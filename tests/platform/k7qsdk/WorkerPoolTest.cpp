// The worker pool splits a job into chunks that run once each, also with several callers at once.
#include "k7q/WorkerPool.h"

#include "platform/os/WorkerPriority.h"
#include "support/NoRoomForThreads.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <new>
#include <set>
#include <thread>
#include <vector>

TEST(WorkerPoolTest, EveryIndexRunsExactlyOnceWithConcurrentCallers)
{
    k7q::WorkerPool pool(4);
    constexpr size_t kCount = 1000;
    std::vector<std::thread> callers;
    std::vector<std::vector<std::atomic<int>>> hits(6);
    for (auto& h : hits)
        h = std::vector<std::atomic<int>>(kCount);
    for (size_t c = 0; c < hits.size(); ++c)
        callers.emplace_back([&, c] {
            pool.parallelFor(kCount, 7, [&](size_t b, size_t e) {
                for (size_t i = b; i < e; ++i)
                    hits[c][i].fetch_add(1);
            });
        });
    for (auto& t : callers)
        t.join();
    for (const auto& h : hits)
        for (const auto& n : h)
            ASSERT_EQ(n.load(), 1);
}

TEST(WorkerPoolTest, NestedJobsFromPoolThreadsDoNotDeadlock)
{
    k7q::WorkerPool pool(2);
    std::atomic<int> total{0};
    pool.parallelFor(8, 1, [&](size_t, size_t) {
        pool.parallelFor(10, 1, [&](size_t b, size_t e) { total += int(e - b); });
    });
    EXPECT_EQ(total.load(), 80);
    k7q::WorkerPool none(0);
    int n = 0;
    none.parallelFor(5, 2, [&](size_t b, size_t e) { n += int(e - b); });
    EXPECT_EQ(n, 5);
}

// A chunk that finds no memory on a pool thread reaches the caller, once every chunk is done, instead of
// ending the process; the pool then runs the next job whole.
TEST(WorkerPoolTest, AChunkThatThrowsReachesTheCallerAndThePoolGoesOn)
{
    k7q::WorkerPool pool(4);
    for (size_t thrower : {size_t(0), size_t(37), size_t(99)}) {
        SCOPED_TRACE(thrower);
        std::atomic<int> running{0};
        EXPECT_THROW(pool.parallelFor(100, 1,
                                      [&](size_t b, size_t) {
                                          ++running;
                                          std::this_thread::sleep_for(std::chrono::microseconds(200));
                                          if (b == thrower)
                                              throw std::bad_alloc();
                                          --running;
                                      }),
                     std::bad_alloc);
        // No chunk runs on after the caller has its exception: the chunk function may be gone by then.
        EXPECT_EQ(running.load(), 1);
    }
    std::atomic<int> ran{0};
    pool.parallelFor(50, 3, [&](size_t b, size_t e) { ran += int(e - b); });
    EXPECT_EQ(ran.load(), 50);
}

// The pool decodes and develops frames on threads below the window's: on a busy machine the window is
// served first. Chunks the caller runs itself keep the caller's priority.
TEST(WorkerPoolTest, ItsThreadsRunBelowTheCaller)
{
    k7q::WorkerPool pool(3);
    std::mutex mutex;
    std::set<int> helperNice;
    std::thread::id const caller = std::this_thread::get_id();
    pool.parallelFor(256, 1, [&](size_t, size_t) {
        int const nice = zarn::os::threadNiceValue(pid_t(syscall(SYS_gettid)));
        if (std::this_thread::get_id() != caller) {
            std::lock_guard lock(mutex);
            helperNice.insert(nice);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    });
    ASSERT_FALSE(helperNice.empty());
    EXPECT_EQ(helperNice, std::set<int>{std::min(19, zarn::os::threadNiceValue() + zarn::os::kWorkerNiceSteps)});
    EXPECT_EQ(zarn::os::threadNiceValue(pid_t(syscall(SYS_gettid))), zarn::os::threadNiceValue());
}

TEST(WorkerPoolTest, UsableCpusFollowTheAffinityMask)
{
    cpu_set_t saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof(saved), &saved), 0);
    const unsigned all = k7q::usableCpuCount();
    EXPECT_GE(all, 1u);
    EXPECT_LE(all, unsigned(CPU_COUNT(&saved)));
    // Pinned to one of its CPUs, the thread sees one.
    int first = 0;
    while (!CPU_ISSET(first, &saved))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    EXPECT_EQ(k7q::usableCpuCount(), 1u);
    ASSERT_EQ(sched_setaffinity(0, sizeof(saved), &saved), 0);
}

TEST(WorkerPoolTest, APoolWithRoomForSomeThreadsKeepsThemAndRunsEveryChunk)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers' allocator cannot run in a held address space";
#endif
    // Room for a few 8 MB stacks and no more, as under a tight "ulimit -v".
    int const code = pellix::test::runWithoutRoomForThreads(
        [] {
            pthread_attr_t attributes;
            pthread_attr_init(&attributes);
            pthread_attr_setstacksize(&attributes, std::size_t(8) << 20);
            int const defaulted = pthread_setattr_default_np(&attributes);
            pthread_attr_destroy(&attributes);
            if (defaulted != 0)
                return 77;
            k7q::WorkerPool pool(32);
            if (pool.threadCount() == 0 || pool.threadCount() >= 32)
                return 2;
            std::vector<std::atomic<int>> hits(1000);
            pool.parallelFor(hits.size(), 3, [&](size_t b, size_t e) {
                for (size_t i = b; i < e; ++i)
                    hits[i].fetch_add(1);
            });
            for (const auto& h : hits)
                if (h.load() != 1)
                    return 3;
            return 0;
        },
        std::size_t(40) << 20);
    if (code == 77)
        GTEST_SKIP() << "the address space could not be held";
    EXPECT_EQ(code, 0) << "-1: a signal ended the child, 2: no thread or every thread started, 3: a chunk "
                          "ran other than once, 99: the constructor threw";
}
