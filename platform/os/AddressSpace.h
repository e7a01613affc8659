// Under a limit on the address space (ulimit -v, a container's), the C library's allocator reserves 64 MB
// for each of its per-thread arenas, up to eight per core: on a machine of many cores that alone outgrows
// a few GB, and threads then cannot get their stacks. A program bounds the arenas to an eighth of the
// limit at the start of main, before any thread runs; a count the user set (MALLOC_ARENA_MAX) stands, and
// without a limit nothing changes. Header-only, so every program can call it.
#pragma once

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>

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

} // namespace zarn::os
