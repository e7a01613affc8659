/*
 * Paces playback and measures it, in microseconds of the clock. For each pass, markPassEnd stamps
 * the end, delayBetweenFrames compares it with the schedule and may sleep, and endPass keeps the
 * stamp as the start of the next pass's duration, so it has to come last of the three. The same
 * counters feed the displayed rate and the playback report. A separate stepper raises or lowers
 * the target rate. Rate, statistics and stepper each have a mutex, and no two of them are held at
 * once.
 */
#include "viewer/render/FramePacing.h"

#include "core/Logger.h"

#include <boost/date_time/c_local_time_adjustor.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>

#include <algorithm>
#include <locale>
#include <sstream>

namespace SCENE {

FramePacing::FramePacing(std::shared_ptr<SceneClock> clock) : m_clock(std::move(clock))
{
    setFramerateLock(DefaultFrameRate);
}

void FramePacing::setFramerateLock(float fps)
{
    if (fps == 0.0f)
        fps = DefaultFrameRate;
    // At 24 fps the interval is 41666, its half 20833 and its tenth 4166, all cut to whole
    // microseconds.
    auto const interval = uint64_t(1000000.0f / fps);
    std::lock_guard<std::mutex> lock(m_rateMutex);
    m_rate = {fps, interval, interval / 2, interval / 10};
}

// Returns a copy, so a caller that needs several of the values gets them from the same rate.
FramePacing::Rate FramePacing::rate() const
{
    std::lock_guard<std::mutex> lock(m_rateMutex);
    return m_rate;
}

float FramePacing::frameRateLock() const
{
    return rate().lock;
}
uint64_t FramePacing::frameInterval() const
{
    return rate().interval;
}
uint64_t FramePacing::halfFrameInterval() const
{
    return rate().half;
}
uint64_t FramePacing::tenthFrameInterval() const
{
    return rate().tenth;
}

void FramePacing::setDisplayFrameRate(float fps)
{
    // Only a rate equal to the target is shown as given; for another, the last measured rate is
    // shown.
    m_displayFrameRate.store(fps == frameRateLock() ? fps : m_actualFrameRate.load());
}

// The caller holds m_statsMutex. With every time stamp set to now, the next durations start from
// zero.
void FramePacing::resetLocked(int64_t now)
{
    m_c = Counters{};
    // No frame count reaches this value, so the first repeat after a reset counts as a newly
    // repeated frame.
    m_lastRepeatedFrame = ~uint64_t(0);
    m_previousPassEnd = m_c.passEnd = m_c.playStart = m_c.nextDue = m_lastNewFrameEnd = m_fpsWindowStart =
        now;
    m_fpsFrameCount = 0;
}

void FramePacing::resetTimingInfo()
{
    int64_t const now = m_clock->now();
    std::lock_guard<std::mutex> lock(m_statsMutex);
    resetLocked(now);
}

void FramePacing::scheduleFromThisPass()
{
    std::lock_guard<std::mutex> lock(m_statsMutex);
    // delayBetweenFrames adds the interval to nextDue, so the next new frame is due one interval
    // after this pass.
    m_c.nextDue = m_c.passEnd;
}

void FramePacing::markPassEnd()
{
    int64_t const now = m_clock->now();
    std::lock_guard<std::mutex> lock(m_statsMutex);
    m_c.passEnd = now;
}

void FramePacing::endPass()
{
    std::lock_guard<std::mutex> lock(m_statsMutex);
    m_previousPassEnd = m_c.passEnd;
}

void FramePacing::sleepUntil(int64_t deadline, std::function<bool()> const& stop)
{
    // Asking stop first saves the wait when the pass is already called off. An empty function is
    // replaced by one that never stops, since calling it would throw.
    if (!stop || !stop())
        m_clock->waitUntil(
            deadline, stop ? stop : [] { return false; });
}

// A repeated pass only updates the repeat counters and perhaps sleeps briefly; a new frame is held
// against the schedule and moves it on.
void FramePacing::delayBetweenFrames(bool repeated, std::function<bool()> const& stop)
{
    Rate const r = rate();
    auto const interval = int64_t(r.interval);
    std::unique_lock<std::mutex> lock(m_statsMutex);
    // A clock that ran backwards gives no negative durations.
    int64_t const duration = std::max<int64_t>(0, m_c.passEnd - m_previousPassEnd);
    m_lastFrameDuration.store(uint64_t(duration));
    m_pacedFrameInterval.store(r.interval);

    if (repeated) {
        ++m_c.repeatRun;
        ++m_c.repeatCount;
        m_c.repeatTime += duration;
        // framesShown stands still while one frame is repeated, so three repeats of a frame add 3
        // to repeatCount but 1 to repeatedFrames.
        if (m_c.framesShown != m_lastRepeatedFrame) {
            ++m_c.repeatedFrames;
            m_lastRepeatedFrame = m_c.framesShown;
        }
        // At 24 fps, a repeated pass of more than 2083 is followed by a sleep of 4166; a shorter
        // one goes on at once.
        if (uint64_t(duration) > r.tenth / 2) {
            int64_t const deadline = m_clock->now() + int64_t(r.tenth);
            lock.unlock();
            sleepUntil(deadline, stop);
        }
        return;
    }

    ++m_c.framesShown;
    // Counted from the previous due time and not from the pass end, so small delays do not add up.
    int64_t const due = m_c.nextDue + interval;
    int64_t const period = m_c.passEnd - m_lastNewFrameEnd;
    // Lateness is measured between new frames: 50000 between two at 24 fps adds 8334 to lateTime.
    if (period > interval) {
        ++m_c.lateFrames;
        m_c.lateTime += period - interval;
    }
    int64_t const wait = due - m_c.passEnd;
    // At 24 fps, with the frame due at 41666, a pass ending at 10000 has 31666 left and sleeps;
    // one ending at 25000 has 16666 left, under half an interval, and does not.
    if (wait > int64_t(r.half)) {
        ++m_c.delayCount;
        m_c.delayRequested += wait;
        // Copied before the lock is released, because a reset from another thread may change
        // passEnd during the sleep.
        int64_t const sleptFrom = m_c.passEnd;
        lock.unlock();
        sleepUntil(sleptFrom + wait, stop);
        int64_t const t = m_clock->now();
        lock.lock();
        m_c.delayActual += std::max<int64_t>(0, t - sleptFrom);
        // The stamp moves to the end of the sleep, so that endPass does not count the sleep into
        // the next pass's duration.
        m_c.passEnd = std::max(t, sleptFrom);
    } else {
        ++m_c.framesWithoutDelay;
    }
    m_c.nextDue = due;
    // More than one interval behind after repeats, the schedule starts afresh from this pass.
    // Without repeats the old one stays, and the next frames go undelayed until they have caught
    // up.
    if (due + interval < m_c.passEnd && m_c.repeatRun > 0)
        m_c.nextDue = m_c.passEnd;
    m_lastNewFrameEnd = m_c.passEnd;
    m_c.repeatRun = 0;
}

// Averages over m_fpsPeriod new frames; repeats are not counted, and a pause throws the running
// window away.
void FramePacing::updateFpsDisplayValues(bool repeated, SceneState appliedState)
{
    if (appliedState == Paused) {
        resetTimingInfo();
        return;
    }
    if (appliedState != Playing || repeated)
        return;
    std::lock_guard<std::mutex> lock(m_statsMutex);
    ++m_fpsFrameCount;
    if (m_fpsFrameCount % m_fpsPeriod != 0)
        return;
    int64_t const window = m_c.passEnd - m_fpsWindowStart;
    // A window of no time measures nothing.
    if (window > 0) {
        // 12 frames in 500000 microseconds give 24 fps.
        float const fps = float(m_fpsFrameCount) / (float(window) / 1000000.0f);
        m_actualFrameRate.store(fps);
        m_displayFrameRate.store(fps);
    }
    m_fpsFrameCount = 0;
    m_fpsWindowStart = m_c.passEnd;
}

FramePacing::Counters FramePacing::counters() const
{
    std::lock_guard<std::mutex> lock(m_statsMutex);
    return m_c;
}

std::string FramePacing::formatPosixTime(boost::posix_time::ptime time)
{
    std::ostringstream text;
    // The locale owns the facet and deletes it, so there is no delete here.
    text.imbue(std::locale(text.getloc(), new boost::posix_time::time_facet("%H:%M:%S.%f")));
    text << time;
    return text.str();
}

boost::posix_time::ptime FramePacing::localTime(int64_t monotonic)
{
    using namespace boost::posix_time;
    // wallTime is added to the Unix epoch as microseconds, which gives UTC; the adjustor then
    // applies the system's time zone.
    ptime const utc = from_time_t(0) + microseconds(m_clock->wallTime(monotonic));
    return boost::date_time::c_local_adjustor<ptime>::utc_to_local(utc);
}

// Returns the average rate since the last reset, or nothing if there is none to measure, and logs
// the details for runs of 4 frames or more.
std::optional<float> FramePacing::playbackReport(int pixelWidth, int pixelHeight)
{
    int64_t const now = m_clock->now();
    Counters c;
    float fps = 0.0f;
    {
        std::lock_guard<std::mutex> lock(m_statsMutex);
        if (m_c.playStart == Unset)
            return std::nullopt;
        m_c.playDuration = now - m_c.playStart;
        // One frame, the one a pause or a seek put on screen, has no pace: it measures no rate.
        if (m_c.framesShown < 2 || m_c.playDuration <= 0)
            return std::nullopt;
        // 48 frames in 2000000 microseconds give 24 fps.
        fps = float(m_c.framesShown) / (float(m_c.playDuration) / 1000000.0f);
        m_actualFrameRate.store(fps);
        m_displayFrameRate.store(fps);
        // Works on from a copy, so that formatting and logging do not hold the lock that pacing
        // needs.
        c = m_c;
    }
    if (c.framesShown < 4)
        return fps;
    float const duration = float(c.playDuration);
    Logger::Instance().log(
        5,
        "Played %lu %dx%d frames in %f seconds, actual FPS = %f (target FPS = %f, started:%s, stopped: %s"
        "\n\tframes without delays %lu, delayed between frames %lu times, for a total of %f seconds "
        "(requested %f seconds, %f seconds different), %.4f%% of the time delaying"
        "\n\t%lu frames repeated a total of %lu times, total of %f seconds of repeated frames, repeated "
        "frames "
        "that took too long %lu, for a total of %f seconds"
        "\n\ttotal frames that weren't ready when required %d, total of %f seconds waiting for frames that "
        "weren't ready, %.4f%% of the time waiting for frames that weren't ready).",
        (unsigned long)c.framesShown, pixelWidth, pixelHeight, double(duration / 1e6f), double(fps),
        double(frameRateLock()), formatPosixTime(localTime(c.playStart)).c_str(),
        formatPosixTime(localTime(now)).c_str(), (unsigned long)c.framesWithoutDelay,
        (unsigned long)c.delayCount, double(float(c.delayActual) / 1e6f),
        double(float(c.delayRequested) / 1e6f), double(float(c.delayActual - c.delayRequested) / 1e6f),
        double(float(c.delayActual) * 100.0f / duration), (unsigned long)c.repeatedFrames,
        (unsigned long)c.repeatCount, double(float(c.repeatTime) / 1e6f), (unsigned long)c.slowRepeatCount,
        double(float(c.slowRepeatTime) / 1e6f), int(c.lateFrames), double(float(c.lateTime) / 1e6f),
        double(float(c.lateTime) * 100.0f / duration));
    return fps;
}

void FramePacing::autoAdjustFramerateEnable(bool autoAdjustFrameRate, bool autoAdjustFrameRateFromMax,
                                            float requestedFrameRate)
{
    m_autoAdjustEnabled.store(autoAdjustFrameRate);
    {
        std::lock_guard<std::mutex> lock(m_autoAdjustMutex);
        // Only the whole part of the requested rate counts: 59.94 gives 59000.
        m_autoAdjustNumerator = float(int64_t(requestedFrameRate) * 1000);
        m_autoAdjustDenominatorIndex = 0;
    }
    // Called with the mutex released, since autoAdjustFramerate takes it itself. It replaces the
    // numerator just stored.
    if (autoAdjustFrameRateFromMax)
        autoAdjustFramerate(AutoAdjustFromMax);
    std::lock_guard<std::mutex> lock(m_autoAdjustMutex);
    // Set back by 60 seconds so that the first step in either direction need not wait. It has to
    // follow the call above, which sets the time to now.
    m_lastAutoAdjust = m_clock->now() - 60000000;
}

void FramePacing::autoAdjustFramerate(AutoAdjustFrameRate step)
{
    if (!m_autoAdjustEnabled.load())
        return;
    float fps = 0.0f;
    {
        std::lock_guard<std::mutex> lock(m_autoAdjustMutex);
        int64_t const now = m_clock->now();
        // Before the first enable there is no change to measure from: nothing holds a step back. A time
        // that runs backwards holds it back.
        int64_t const elapsed =
            m_lastAutoAdjust == Unset ? INT64_MAX : std::max<int64_t>(0, (now - m_lastAutoAdjust) / 1000);
        switch (step) {
        case AutoAdjustReset:
            m_autoAdjustNumerator = 1000.0f;
            m_autoAdjustDenominatorIndex = 1;
            break;
        case AutoAdjustStepDown:
            // Milliseconds. A step that comes too early returns with the rate and the time of the
            // last change untouched.
            if (elapsed < 500)
                return;
            // Each numerator is used with both denominators in turn: from 60000 with index 0,
            // steps down give 59000 with index 1, then 59000 with index 0. Steps up run the same
            // path backwards.
            m_autoAdjustDenominatorIndex ^= 1;
            if (m_autoAdjustDenominatorIndex == 1)
                m_autoAdjustNumerator -= 1000.0f;
            break;
        case AutoAdjustStepUp:
            if (elapsed < 60000)
                return;
            m_autoAdjustDenominatorIndex ^= 1;
            if (m_autoAdjustDenominatorIndex == 0)
                m_autoAdjustNumerator += 1000.0f;
            break;
        case AutoAdjustFromMax:
            m_autoAdjustNumerator = 140000.0f;
            m_autoAdjustDenominatorIndex = 0;
            break;
        default:
            break;
        }
        // The lower bound also keeps the rate from reaching 0, which setFramerateLock would take
        // as the default rate.
        m_autoAdjustNumerator = std::clamp(m_autoAdjustNumerator, 1000.0f, 200000.0f);
        m_lastAutoAdjust = now;
        fps = m_autoAdjustNumerator / Denominators[m_autoAdjustDenominatorIndex];
    }
    // Runs after the block has released the stepper's mutex, because setFramerateLock takes the
    // rate mutex.
    setFramerateLock(fps);
}

float FramePacing::getAutoAdjustFramerate() const
{
    std::lock_guard<std::mutex> lock(m_autoAdjustMutex);
    return m_autoAdjustNumerator / Denominators[m_autoAdjustDenominatorIndex];
}

float FramePacing::autoAdjustNumerator() const
{
    std::lock_guard<std::mutex> lock(m_autoAdjustMutex);
    return m_autoAdjustNumerator;
}

int FramePacing::autoAdjustDenominatorIndex() const
{
    std::lock_guard<std::mutex> lock(m_autoAdjustMutex);
    return m_autoAdjustDenominatorIndex;
}

float FramePacing::getAutoAdjustFramerateStableSeconds() const
{
    std::lock_guard<std::mutex> lock(m_autoAdjustMutex);
    if (m_lastAutoAdjust == Unset)
        return 0.0f;
    // Whole milliseconds first, then seconds: 1234567 microseconds give 1.234. Right after
    // autoAdjustFramerateEnable the result starts at about 60.
    return float((m_clock->now() - m_lastAutoAdjust) / 1000) / 1000.0f;
}

} // namespace SCENE
