#include "platform/metal/ThreadPool.h"

#include "support/PinnedCpus.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

// The process-wide pool takes a thread per CPU the process is given, not per CPU of the machine: under
// "taskset -c 0-1" it has two. A fresh process, since the pool starts once.
TEST(ThreadPoolTest, TheProcessPoolTakesTheCpusOfItsAffinityMask)
{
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

