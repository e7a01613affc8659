#pragma once

#include <sys/types.h>

namespace pellix::test {

// fork() for a child that goes on running this program's code rather than exec'ing another. A thread
// caught inside the allocator at the fork leaves its lock taken in the child for good, and the sanitizers'
// allocator takes no locks around a fork as the C library's does; so this first waits, a few seconds at
// the most, until every other thread of the process sleeps (a logger's thread just started, say). Streams
// are flushed first so that nothing buffered is written twice.
pid_t quietFork();

} // namespace pellix::test
