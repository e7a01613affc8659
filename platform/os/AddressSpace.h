// Under a limit on the address space (ulimit -v, a container's), the C library's allocator reserves 64 MB
// for each of its per-thread arenas, up to eight per core: on a machine of many cores that alone outgrows
// a few GB, and threads then cannot get their stacks. A program bounds the arenas to an eighth of the
// limit at the start of main, before any thread runs; a count the user set (MALLOC_ARENA_MAX) stands, and
// without a limit nothing changes. Header-only, so every program can call it.
#pragma once

#include <malloc.h>
#include <sys/resource.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>

namespace zarn::os {

// The arenas that fit an eighth of the address-space limit, 1 to 8; 0 without a limit.
inline int mallocArenasFor(rlim_t addressSpaceLimit)
{
    if (addressSpaceLimit == RLIM_INFINITY)
        return 0;
    constexpr rlim_t arenaReserve = rlim_t(64) << 20;
    return int(std::clamp<rlim_t>(addressSpaceLimit / 8 / arenaReserve, 1, 8));
}

inline void fitMallocArenasToAddressSpace()
{
    rlimit limit{};
    if (std::getenv("MALLOC_ARENA_MAX") || ::getrlimit(RLIMIT_AS, &limit) != 0)
        return;
    if (int const arenas = mallocArenasFor(limit.rlim_cur); arenas > 0)
        ::mallopt(M_ARENA_MAX, arenas);
}

// What the address-space limit leaves this process now; none without a limit.
inline std::optional<std::size_t> addressSpaceLeft()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::nullopt;
    std::size_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    std::size_t const used = pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return used < limit.rlim_cur ? std::size_t(limit.rlim_cur - used) : 0;
}

// What a main window takes as it is made: its libraries' heaps and, per core, the stacks of the threads
// its pools start (six or so, 8 MB each). The toolkit's widgets cannot unwind an allocation that fails
// while they are made, so a start without this room ends before it, saying so.
inline std::size_t addressSpaceForAWindow(unsigned cores)
{
    return (std::size_t(256) << 20) + std::min(cores, 24u) * (std::size_t(48) << 20);
}

} // namespace zarn::os
