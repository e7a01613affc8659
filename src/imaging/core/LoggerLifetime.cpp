#include "imaging/core/LoggerLifetime.h"

#include "core/Logger.h"

#include <atomic>

namespace ZarnImageProcessing {

namespace {

// Constant-initialised and trivially destroyed, so it can be read at any point of the exit.
std::atomic<bool> alive{false};

// Made after the logger (it asks for it first), so static destruction takes it down before the logger.
struct LoggerWatch
{
    LoggerWatch()
    {
        Logger::Instance();
        alive.store(true, std::memory_order_release);
    }
    ~LoggerWatch() { alive.store(false, std::memory_order_release); }
};

} // namespace

bool loggerAlive()
{
    static LoggerWatch watch;
    return alive.load(std::memory_order_acquire);
}

ZarnPerformanceMonitoring::ApplicationStats* liveStats()
{
    return loggerAlive() ? &Logger::Instance().stats() : nullptr;
}

} // namespace ZarnImageProcessing
