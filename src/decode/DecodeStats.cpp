/*
 * Books one decode's outcome in the logger's shared statistics; a decode leaves either a status or
 * times there, never both.
 */
#include "decode/DecodeStats.h"

#include "core/Logger.h"

namespace K7Q::DecodeStats {

namespace {
constexpr std::uint64_t kDecodeTimeStat = 0;
} // namespace

void record(K7QSDK::DecodeStatus status, std::uint64_t elapsedMilliseconds, std::uint64_t timeStat,
            std::uint64_t errorStat)
{
    auto& stats = Logger::Instance().stats();
    // The elapsed time of a failed decode is not counted.
    if (status != K7QSDK::DecodeOK) {
        stats.addStat(errorStat, static_cast<std::uint64_t>(status));
    } else {
        stats.addStat(timeStat, elapsedMilliseconds);
        stats.addStat(kDecodeTimeStat, elapsedMilliseconds);
    }
}

} // namespace K7Q::DecodeStats
