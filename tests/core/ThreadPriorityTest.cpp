/*
 * Checks how levels -3 to 3 become scheduler priorities, first as plain arithmetic on given
 * ranges, then on the running thread. The second test changes the real scheduling of the thread
 * that runs the tests, so it saves policy and priority at the start and puts them back at the end.
 */
#include "core/ThreadPriority.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

namespace {

struct PriorityCase
{
    zarn::ThreadPriorityRange range;
    zarn::ThreadPriority level;
    int expected;
};

TEST(ThreadPriorityTest, SevenLevelsMapOntoTheRange)
{
    // The outer levels give min and max, and level 0 the midpoint. The others fit min + (level +
    // 4) * step, where step is (max - min) / 7 rounded down: for 15..47 that is 32 / 7 = 4, so
    // level -2 gives 15 + 2 * 4 = 23. Levels beyond the seven, such as 7 and -4, count as 0.
    PriorityCase const cases[] = {
        // step 4: sevenths of 15..47, none at one and four sevenths
        {{15, 47}, -3, 15},
        {{15, 47}, -2, 23},
        {{15, 47}, -1, 27},
        {{15, 47}, 0, 31},
        {{15, 47}, 1, 35},
        {{15, 47}, 2, 39},
        {{15, 47}, 3, 47},
        {{15, 47}, 7, 31},
        {{15, 47}, -4, 31},
        // narrower than 7: step 0
        {{10, 14}, -3, 10},
        {{10, 14}, -2, 10},
        {{10, 14}, -1, 10},
        {{10, 14}, 0, 12},
        {{10, 14}, 1, 10},
        {{10, 14}, 2, 10},
        {{10, 14}, 3, 14},
        // this system's normal policy
        {{0, 0}, -3, 0},
        {{0, 0}, 3, 0},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(zarn::threadPriorityFor(c.level, c.range), c.expected)
            << "range " << c.range.min << ".." << c.range.max << " level " << c.level;
    }
}

TEST(ThreadPriorityTest, AppliesWhatTheSystemAcceptsAndKeepsThePriorityOtherwise)
{
    int savedPolicy = 0;
    sched_param saved{};
    ASSERT_EQ(pthread_getschedparam(pthread_self(), &savedPolicy, &saved), 0);
    auto const range = zarn::normalPolicyPriorityRange();
    EXPECT_EQ(range.min, sched_get_priority_min(SCHED_OTHER));
    EXPECT_EQ(range.max, sched_get_priority_max(SCHED_OTHER));
    for (zarn::ThreadPriority level = zarn::kLowestThreadPriority; level <= zarn::kHighestThreadPriority;
         ++level)
        EXPECT_TRUE(zarn::SetThreadPriority(level)) << level;

    // A priority outside the normal policy's range is refused and changes nothing.
    int policy = 0;
    sched_param before{};
    ASSERT_EQ(pthread_getschedparam(pthread_self(), &policy, &before), 0);
    // Both bounds lie above the system's own maximum, so the mapped priority is out of range on
    // any machine.
    EXPECT_FALSE(zarn::SetThreadPriority(3, {range.max + 10, range.max + 80}));
    sched_param after{};
    ASSERT_EQ(pthread_getschedparam(pthread_self(), &policy, &after), 0);
    EXPECT_EQ(after.sched_priority, before.sched_priority);
    EXPECT_EQ(policy, SCHED_OTHER);
    EXPECT_EQ(pthread_setschedparam(pthread_self(), savedPolicy, &saved), 0);
}

} // namespace
