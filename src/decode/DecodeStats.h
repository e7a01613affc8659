#pragma once

#include "decode/sdk/k7qsdk_abi.h"

#include <cstdint>

// How the decoders' jobs count their decodes in the logger's statistics.
namespace K7Q::DecodeStats {

// A failed decode adds its status to `errorStat`; a decoded frame adds its time in milliseconds to
// `timeStat` and to the time of all decodes.
void record(K7QSDK::DecodeStatus status, std::uint64_t elapsedMilliseconds, std::uint64_t timeStat,
            std::uint64_t errorStat);

} // namespace K7Q::DecodeStats
