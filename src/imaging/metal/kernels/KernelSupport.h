#pragma once

// What the kernels of the Metal components share: reading their size arguments, checking their buffers
// and walking the pixels of one threadgroup.
#include "platform/metal/KernelContext.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace Metal::kernels {

// A 32-bit integer argument, negative values read as 0.
inline std::uint64_t intArgument(const MTL::ThreadgroupContext& g, std::uint64_t index)
{
    return static_cast<std::uint64_t>(std::max<std::int32_t>(g.value<std::int32_t>(index), 0));
}

inline void requireBytes(const MTL::ThreadgroupContext& g, std::uint64_t index, std::uint64_t bytes)
{
    if (g.bufferLength(index) < bytes)
        throw MTL::KernelError("buffer " + std::to_string(index) + " is too short for the image");
}

// The span [first, last) of one axis that a group covers, within `limit`.
struct Span
{
    std::uint64_t first, last;
};
inline Span span(std::uint64_t group, std::uint64_t threads, std::uint64_t limit)
{
    const std::uint64_t first = std::min(group * threads, limit);
    return {first, std::min(first + threads, limit)};
}

// f(x, y) for every pixel of the group's tile inside width x height; positions past the image do nothing.
template <typename F>
inline void forEachPixel(const MTL::ThreadgroupContext& g, std::uint64_t width, std::uint64_t height, F&& f)
{
    const Span xs = span(g.threadgroupPositionInGrid().width, g.threadsPerThreadgroup().width, width);
    const Span ys = span(g.threadgroupPositionInGrid().height, g.threadsPerThreadgroup().height, height);
    for (std::uint64_t y = ys.first; y < ys.last; ++y)
        for (std::uint64_t x = xs.first; x < xs.last; ++x)
            f(x, y);
}

} // namespace Metal::kernels
