/*
 * Plain settings that Context::initialize copies, sizing its pool and host cache from maxMemory.
 */
#pragma once

#include <cstdint>

namespace ZarnImageProcessing {

struct ContextOptions
{
    std::int64_t simultaneousRenders = 0;
    std::uint64_t maxMemory = 0;
    float effectsThreadPct = 0.25f;
    std::uint64_t maxGpuMemory = 0;
};

} // namespace ZarnImageProcessing
