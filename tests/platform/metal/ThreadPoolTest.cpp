#include "platform/metal/ThreadPool.h"

#include "platform/os/WorkerPriority.h"
#include "support/PinnedCpus.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

// The process-wide pool takes a thread per CPU the process is given, not per CPU of the machine: under
// "taskset -c 0-1" it has two. A fresh process, since the pool starts once.
TEST(ThreadPoolTest, TheProcessPoolTakesTheCpusOfItsAffinityMask)
{
    if (pellix::test::processCpuCount() < 2)
        GTEST_SKIP() << "the process is given fewer than two CPUs";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (!pellix::test::pinToFirstCpus(2))
                std::_Exit(77);
            MTL::ThreadPool& pool = MTL::ThreadPool::instance();
            std::atomic<int> ran{0};
            pool.parallelFor(64, [&](uint64_t) { ++ran; });
            std::_Exit(pool.threadCount() == 2 && ran == 64 ? 0 : 10 + int(pool.threadCount()));
        },
        ::testing::ExitedWithCode(0), "");
}

// Its threads run a frame's kernels below the window's thread; the caller's own share keeps its priority.
TEST(ThreadPoolTest, ItsThreadsRunBelowTheCaller)
{
    MTL::ThreadPool pool(3);
    std::mutex mutex;
    std::set<int> helperNice;
    int callerNice = -100;
    std::thread::id const caller = std::this_thread::get_id();
    pool.parallelFor(256, [&](uint64_t) {
        int const nice = zarn::os::threadNiceValue(pid_t(syscall(SYS_gettid)));
        std::lock_guard lock(mutex);
        if (std::this_thread::get_id() == caller)
            callerNice = nice;
        else
            helperNice.insert(nice);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    });
    int const main = zarn::os::threadNiceValue();
    ASSERT_FALSE(helperNice.empty());
    EXPECT_EQ(helperNice, std::set<int>{std::min(19, main + zarn::os::kWorkerNiceSteps)});
    if (callerNice != -100) {
        EXPECT_EQ(callerNice, main);
    }
}
