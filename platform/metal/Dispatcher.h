#pragma once

#include "platform/metal/Command.h"

namespace MTL {

// Runs a compute dispatch: every threadgroup of the grid, each whole, threads past the image edge
// included. Groups go to the process's thread pool, or run one after another in grid order on the calling
// thread when synchronous.
class Dispatcher
{
public:
    static constexpr uint64_t MaxThreadsPerThreadgroup = 1024;
    static constexpr uint64_t MaxThreadgroupMemoryLength = 32768;

    // KernelError when the sizes or the threadgroup memory exceed the device's limits, or when the kernel
    // raised one; other exceptions of the kernel pass through.
    static void run(const DispatchCommand& dispatch, bool synchronous);
};

} // namespace MTL
