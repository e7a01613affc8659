/*
 * Turns a level into a scheduler priority and applies it to the calling thread, using the range of
 * SCHED_OTHER unless the caller passes one.
 */
#include "core/ThreadPriority.h"

#include <pthread.h>
#include <sched.h>

namespace zarn {

ThreadPriorityRange normalPolicyPriorityRange()
{
    return {sched_get_priority_min(SCHED_OTHER), sched_get_priority_max(SCHED_OTHER)};
}

int threadPriorityFor(ThreadPriority level, ThreadPriorityRange const& range)
{
    int const span = range.max - range.min;
    // Whole-number division: a range of 0 to 15 gives step 2, so level -2 becomes 4 and level 2
    // becomes 12. On Linux the policy allows only 0, which every level then yields.
    int const step = span / 7;
    switch (level) {
    case -3:
        return range.min;
    case -2:
        return range.min + 2 * step;
    case -1:
        return range.min + 3 * step;
    case 1:
        return range.min + 5 * step;
    case 2:
        return range.min + 6 * step;
    case 3:
        return range.max;
    default:
        return range.min + span / 2;
    }
}

bool SetThreadPriority(ThreadPriority level)
{
    return SetThreadPriority(level, normalPolicyPriorityRange());
}

bool SetThreadPriority(ThreadPriority level, ThreadPriorityRange const& range)
{
    sched_param parameters{};
    parameters.sched_priority = threadPriorityFor(level, range);
    return pthread_setschedparam(pthread_self(), SCHED_OTHER, &parameters) == 0;
}

} // namespace zarn
