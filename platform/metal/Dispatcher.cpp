/*
 * Checks a dispatch against the device's limits, then calls its kernel once per threadgroup. The
 * grid is flattened to a single index, which either a plain loop or the thread pool counts
 * through, and each group turns its index back into a position. A dispatch that breaks a limit
 * throws before any group has run.
 */
#include "platform/metal/Dispatcher.h"

#include "platform/metal/ThreadPool.h"

#include <algorithm>
#include <numeric>
#include <string>

namespace MTL {

namespace {

void checkLimits(const DispatchCommand& dispatch)
{
    if (!dispatch.pipeline)
        throw KernelError("dispatch without a compute pipeline state");
    const Size& t = dispatch.threadsPerThreadgroup;
    // Each side is compared before the product, so volume() multiplies numbers of at most 1024 and
    // cannot overflow. 32x32x1 makes 1024 threads and passes; 64x32x1 makes 2048 and throws.
    if (t.width == 0 || t.height == 0 || t.depth == 0 || t.width > Dispatcher::MaxThreadsPerThreadgroup ||
        t.height > Dispatcher::MaxThreadsPerThreadgroup || t.depth > Dispatcher::MaxThreadsPerThreadgroup ||
        t.volume() > Dispatcher::MaxThreadsPerThreadgroup)
        throw KernelError("threadgroup of " + std::to_string(t.width) + "x" + std::to_string(t.height) + "x" +
                          std::to_string(t.depth) + " threads exceeds the device's limit of " +
                          std::to_string(Dispatcher::MaxThreadsPerThreadgroup));
    const Size& g = dispatch.threadgroups;
    uint64_t groups;
    // run() uses this product as its group count, so a wrapped value would silently run too few
    // groups. A side of 0 is allowed and runs nothing.
    if (__builtin_mul_overflow(g.width, g.height, &groups) ||
        __builtin_mul_overflow(groups, g.depth, &groups))
        throw KernelError("the grid has more threadgroups than can be counted");
    const auto& lengths = dispatch.arguments.threadgroupMemoryLengths;
    if (std::accumulate(lengths.begin(), lengths.end(), uint64_t(0)) > Dispatcher::MaxThreadgroupMemoryLength)
        throw KernelError("threadgroup memory exceeds the device's " +
                          std::to_string(Dispatcher::MaxThreadgroupMemoryLength) + " bytes");
}

// Runs group i of the grid with threadgroup memory of this CPU thread, zeroed for the group.
void runGroup(const DispatchCommand& dispatch, uint64_t i)
{
    // One buffer per CPU thread, grown when needed and reused, so groups running side by side
    // never share memory.
    thread_local std::vector<unsigned char> scratch;
    const auto& lengths = dispatch.arguments.threadgroupMemoryLengths;
    const uint64_t total = std::accumulate(lengths.begin(), lengths.end(), uint64_t(0));
    if (scratch.size() < total)
        scratch.resize(total);
    // No memset: with no threadgroup memory the buffer's data() is null, which memset may not take.
    std::fill_n(scratch.begin(), total, static_cast<unsigned char>(0));
    std::array<unsigned char*, MaxThreadgroupMemoryArguments> memory{};
    uint64_t offset = 0;
    // Packs the reserved blocks end to end; an index of length 0 keeps a null pointer. Lengths
    // starting 16, 0, 32 give offset 0, null and offset 16.
    for (uint64_t m = 0; m < MaxThreadgroupMemoryArguments; ++m) {
        if (lengths[m] == 0)
            continue;
        memory[m] = scratch.data() + offset;
        offset += lengths[m];
    }
    const Size& g = dispatch.threadgroups;
    // Width varies fastest. In a 4x3x2 grid, group 17 is at x = 17 % 4 = 1, y = (17 / 4) % 3 = 1,
    // z = 17 / 12 = 1.
    const Size position(i % g.width, (i / g.width) % g.height, i / (g.width * g.height));
    const ThreadgroupContext group(dispatch.arguments, position, dispatch.threadsPerThreadgroup, g,
                                   memory.data());
    dispatch.pipeline->kernel()(group);
}

} // namespace

void Dispatcher::run(const DispatchCommand& dispatch, bool synchronous)
{
    checkLimits(dispatch);
    const uint64_t groups = dispatch.threadgroups.volume();
    if (synchronous) {
        for (uint64_t i = 0; i < groups; ++i)
            runGroup(dispatch, i);
        return;
    }
    ThreadPool::instance().parallelFor(groups, [&](uint64_t i) { runGroup(dispatch, i); });
}

} // namespace MTL
