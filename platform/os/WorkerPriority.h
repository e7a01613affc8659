// Frame workers (decode, development, precache, conversion) run below the thread that answers the window:
// on a machine that other work keeps busy, the window is served first and playback drops frames instead.
// Linux keeps a nice value per thread, so only the calling worker is lowered; a thread it starts inherits
// it. Header-only, so our stand-alone K7Q library can use it too.
#pragma once

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace zarn::os {

// How far below the process's main thread the workers run: a nice step of 10 gives the window's thread
// about ten times a worker's share of a CPU they both want.
inline constexpr int kWorkerNiceSteps = 10;

// The nice value of a thread of this process (its main thread for 0).
inline int threadNiceValue(pid_t thread = 0)
{
    errno = 0;
    const int value = getpriority(PRIO_PROCESS, id_t(thread == 0 ? getpid() : thread));
    return errno == 0 ? value : 0;
}

// Puts the calling thread kWorkerNiceSteps below the main thread; the same when called again. Raising a
// priority needs a privilege, lowering one does not, so this never fails for want of one.
inline void lowerCurrentThreadToWorkerPriority()
{
    const pid_t self = pid_t(syscall(SYS_gettid));
    const int wanted = std::min(19, threadNiceValue() + kWorkerNiceSteps);
    if (threadNiceValue(self) < wanted)
        setpriority(PRIO_PROCESS, id_t(self), wanted);
}

} // namespace zarn::os
