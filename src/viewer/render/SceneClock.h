#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace SCENE {

// The pacing's time source: monotonic microseconds for the arithmetic, the wall clock for the report,
// and waits that a stop ends at once. Tests put in a clock whose waits advance its time.
class SceneClock
{
public:
    virtual ~SceneClock() = default;
    virtual int64_t now() = 0;
    // Microseconds since the epoch that correspond to a monotonic time.
    virtual int64_t wallTime(int64_t monotonic) = 0;
    // Returns at the deadline, or earlier once stop() is true after a wake().
    virtual void waitUntil(int64_t deadline, std::function<bool()> const& stop) = 0;
    virtual void wake() = 0;
};

class SteadySceneClock final : public SceneClock
{
public:
    int64_t now() override;
    int64_t wallTime(int64_t monotonic) override;
    void waitUntil(int64_t deadline, std::function<bool()> const& stop) override;
    void wake() override;

private:
    std::mutex m_mutex;
    std::condition_variable m_woken;
};

} // namespace SCENE
