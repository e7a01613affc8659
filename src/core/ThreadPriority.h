#pragma once

namespace zarn {

// A thread's scheduling level: -3 lowest, 0 normal, 3 highest. Other values count as normal.
using ThreadPriority = int;

constexpr ThreadPriority kLowestThreadPriority = -3;
constexpr ThreadPriority kNormalThreadPriority = 0;
constexpr ThreadPriority kHighestThreadPriority = 3;

// The priorities the normal time-sharing policy allows.
struct ThreadPriorityRange
{
    int min = 0;
    int max = 0;
};

ThreadPriorityRange normalPolicyPriorityRange();

// The scheduler priority of a level: sevenths of the range, with none at one and four sevenths.
int threadPriorityFor(ThreadPriority level, ThreadPriorityRange const& range);

// Sets the calling thread's priority under the normal policy; false when the system refused, the
// priority then being unchanged.
bool SetThreadPriority(ThreadPriority level);
bool SetThreadPriority(ThreadPriority level, ThreadPriorityRange const& range);

} // namespace zarn
