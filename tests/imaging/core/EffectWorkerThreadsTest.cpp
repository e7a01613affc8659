#include "imaging/core/EffectWorkerThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <new>
#include <set>
#include <thread>
#include <vector>

namespace {

using Effect::WorkerThreads;

// Every task runs exactly once, task 0 on the caller, for counts around the thread count, and the same
// threads serve the next runs.
TEST(EffectWorkerThreadsTest, EveryTaskRunsOnceAndTaskZeroOnTheCaller)
{
    WorkerThreads workers;
    for (int count : {0, 1, 2, 7, 15, 64, 3}) {
        std::vector<std::atomic<int>> runs(static_cast<size_t>(std::max(count, 1)));
        std::thread::id first;
        workers.run(count, [&](int k) {
            if (k == 0)
                first = std::this_thread::get_id();
            runs[static_cast<size_t>(k)].fetch_add(1);
        });
        for (int k = 0; k < count; ++k) {
            EXPECT_EQ(runs[static_cast<size_t>(k)].load(), 1) << "count " << count << " task " << k;
        }
        if (count > 0) {
            EXPECT_EQ(first, std::this_thread::get_id());
        }
    }
}

// Callers on several threads share one set, and a task may run a pass of its own on the same set (a
// caller always works on its own job, so neither waits for a free thread).
TEST(EffectWorkerThreadsTest, ConcurrentAndNestedCallersAllFinish)
{
    WorkerThreads workers;
    std::atomic<int> total{0};
    std::vector<std::thread> callers;
    for (int c = 0; c < 6; ++c)
        callers.emplace_back([&] {
            for (int r = 0; r < 50; ++r)
                workers.run(8, [&](int k) {
                    if (k == 3)
                        workers.run(4, [&](int) { total.fetch_add(1); });
                    total.fetch_add(1);
                });
        });
    for (std::thread& caller : callers)
        caller.join();
    EXPECT_EQ(total.load(), 6 * 50 * (8 + 4));
}

} // namespace

// A task that finds no memory, on the caller or on a worker, is thrown to the caller once every other task
// has run; the threads then take the next pass whole.
TEST(EffectWorkerThreadsTest, ATaskThatFindsNoMemoryIsThrownToTheCallerAfterTheRest)
{
    constexpr int kCount = 8;
    struct Road
    {
        char const* where;
        int failing;
    };
    Road const roads[] = {{"on the caller", 0}, {"on a worker", kCount - 1}};
    Effect::WorkerThreads threads;
    for (Road const& road : roads) {
        SCOPED_TRACE(road.where);
        std::mutex lock;
        std::set<int> ran;
        auto const task = [&](int k) {
            if (k == road.failing)
                throw std::bad_alloc();
            // Long enough that the others are still running when the failing one ends.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::lock_guard hold(lock);
            ran.insert(k);
        };
        EXPECT_THROW(threads.run(kCount, task), std::bad_alloc);
        {
            std::lock_guard hold(lock);
            EXPECT_EQ(ran.size(), std::size_t(kCount - 1));
        }
        std::atomic<int> again{0};
        threads.run(kCount, [&](int) { ++again; });
        EXPECT_EQ(again.load(), kCount);
    }
}
