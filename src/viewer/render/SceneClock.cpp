/*
 * Implements the scene clock on the steady clock, with a condition variable for waits that can end
 * early.
 */
#include "viewer/render/SceneClock.h"

namespace SCENE {

using namespace std::chrono;

int64_t SteadySceneClock::now()
{
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t SteadySceneClock::wallTime(int64_t monotonic)
{
    int64_t const wall = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    // Subtracts the age of the monotonic time from the present wall time.
    return wall - (now() - monotonic);
}

void SteadySceneClock::waitUntil(int64_t deadline, std::function<bool()> const& stop)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_woken.wait_until(lock, steady_clock::time_point(microseconds(deadline)), stop);
}

void SteadySceneClock::wake()
{
    // With the mutex held, the notification cannot slip between a waiter's check of stop and its
    // sleep, provided the caller set its flag first.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_woken.notify_all();
}

} // namespace SCENE
