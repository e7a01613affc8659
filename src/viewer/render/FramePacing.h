#pragma once

#include "viewer/render/SceneClock.h"
#include "viewer/render/SceneTypes.h"

#include <boost/date_time/posix_time/ptime.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace SCENE {

// The timing half of the scene: paces each render pass to the frame-rate lock, throttles passes that
// repeat a frame, measures the frame rate, steps the automatic frame-rate ladder and makes the playback
// report. Times are microseconds of the injected clock.
class FramePacing
{
public:
    static constexpr int64_t Unset = INT64_MIN;
    static constexpr float Denominators[2] = {1001.0f, 1000.0f};

    // What the pacing has counted since the last reset, read in one piece.
    struct Counters
    {
        uint64_t framesShown = 0;
        uint64_t repeatRun = 0;
        uint64_t repeatedFrames = 0;
        uint64_t framesWithoutDelay = 0;
        uint64_t lateFrames = 0;
        int64_t lateTime = 0;
        uint64_t delayCount = 0;
        int64_t delayRequested = 0;
        int64_t delayActual = 0;
        uint64_t repeatCount = 0;
        int64_t repeatTime = 0;
        uint64_t slowRepeatCount = 0;
        int64_t slowRepeatTime = 0;
        int64_t playDuration = 0;
        int64_t passEnd = 0;
        int64_t nextDue = 0;
        int64_t playStart = Unset;
    };

    explicit FramePacing(std::shared_ptr<SceneClock> clock);

    SceneClock& clock() { return *m_clock; }

    // 0 stands for 23.976025. The lock and its three intervals change together.
    void setFramerateLock(float fps);
    void localSetFramerateLock(float fps) { setFramerateLock(fps); }
    float frameRateLock() const;
    uint64_t frameInterval() const;
    uint64_t halfFrameInterval() const;
    uint64_t tenthFrameInterval() const;
    void setDisplayFrameRate(float fps);

    void resetTimingInfo();
    // The new frame of this pass opens the schedule: the next one is due an interval after it, however
    // long the frame took to come (a schedule kept from earlier would show the frames after it at once).
    void scheduleFromThisPass();
    // The render thread's side of a pass: the end of its drawing, the pacing step (whose sleeps end early
    // once stop() is true), the measurement, and the pass end handed on to the next pass.
    void markPassEnd();
    void delayBetweenFrames(bool repeated, std::function<bool()> const& stop);
    void updateFpsDisplayValues(bool repeated, SceneState appliedState);
    void endPass();

    // The report of pause(): the measured rate when frames were shown (for frameRateMeasured), and the
    // statistics in the log from four frames on.
    std::optional<float> playbackReport(int pixelWidth, int pixelHeight);

    void autoAdjustFramerateEnable(bool autoAdjustFrameRate, bool autoAdjustFrameRateFromMax,
                                   float requestedFrameRate);
    void autoAdjustFramerate(AutoAdjustFrameRate step);
    float getAutoAdjustFramerate() const;
    float getAutoAdjustFramerateStableSeconds() const;
    bool isAutoAdjustFramerateEnabled() const { return m_autoAdjustEnabled.load(); }
    float autoAdjustNumerator() const;
    int autoAdjustDenominatorIndex() const;

    float actualFrameRate() const { return m_actualFrameRate.load(); }
    float displayFrameRate() const { return m_displayFrameRate.load(); }
    uint64_t pacedFrameInterval() const { return m_pacedFrameInterval.load(); }
    uint64_t lastFrameDuration() const { return m_lastFrameDuration.load(); }
    Counters counters() const;

    static std::string formatPosixTime(boost::posix_time::ptime time);

private:
    struct Rate
    {
        float lock;
        uint64_t interval;
        uint64_t half;
        uint64_t tenth;
    };
    Rate rate() const;
    void resetLocked(int64_t now);
    void sleepUntil(int64_t deadline, std::function<bool()> const& stop);
    boost::posix_time::ptime localTime(int64_t monotonic);

    std::shared_ptr<SceneClock> m_clock;

    mutable std::mutex m_rateMutex;
    Rate m_rate{};

    mutable std::mutex m_statsMutex;
    Counters m_c;
    int64_t m_previousPassEnd = Unset;
    int64_t m_lastNewFrameEnd = Unset;
    int64_t m_fpsWindowStart = Unset;
    uint64_t m_fpsFrameCount = 0;
    uint64_t m_fpsPeriod = 30;
    uint64_t m_lastRepeatedFrame = ~uint64_t(0);

    std::atomic<float> m_actualFrameRate{0.0f};
    std::atomic<float> m_displayFrameRate{0.0f};
    std::atomic<uint64_t> m_lastFrameDuration{0};
    std::atomic<uint64_t> m_pacedFrameInterval{0};

    std::atomic<bool> m_autoAdjustEnabled{false};
    mutable std::mutex m_autoAdjustMutex;
    float m_autoAdjustNumerator = 24000.0f;
    int m_autoAdjustDenominatorIndex = 1;
    int64_t m_lastAutoAdjust = Unset;
};

} // namespace SCENE
