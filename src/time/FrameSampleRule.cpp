/*
 * Converts between video frames and audio samples with exact integer fractions, flooring once per
 * conversion so errors never add up.
 */
#include "time/FrameSampleRule.h"

#include <cmath>

namespace TIMELINE {

namespace {

// Floor division; the products are formed in 128 bits so that no frame or sample count overflows.
int64_t floorDiv(__int128 numerator, __int128 denominator)
{
    // Division truncates toward zero, so a negative inexact quotient is lowered by one: -1 / 2
    // gives 0, then -1.
    __int128 q = numerator / denominator;
    if ((numerator % denominator != 0) && ((numerator < 0) != (denominator < 0)))
        --q;
    return static_cast<int64_t>(q);
}

} // namespace

FrameRate FrameRate::fromFloat(float rate)
{
    if (!(rate > 0.0f) || !std::isfinite(rate))
        return FrameRate{0, 1};
    const double r = rate;
    const double whole = std::round(r);
    if (std::fabs(r - whole) < 0.0005 * whole)
        return FrameRate{static_cast<uint32_t>(whole), 1};
    // 29.97 * 1.001 rounds to 30, and 30000 / 1001 matches it, giving 30000/1001. A rate of 12.5
    // fails both tests and becomes 12500/1000.
    const double nominal = std::round(r * 1.001);
    if (std::fabs(nominal * 1000.0 / 1001.0 - r) < 0.0005 * nominal)
        return FrameRate{static_cast<uint32_t>(nominal) * 1000, 1001};
    return FrameRate{static_cast<uint32_t>(std::round(r * 1000.0)), 1000};
}

int64_t sampleOfFrame(int64_t frame, uint64_t sampleRate, FrameRate rate)
{
    if (!rate.isValid())
        return 0;
    return floorDiv(static_cast<__int128>(frame) * sampleRate * rate.den, rate.num);
}

int64_t samplesInFrame(int64_t frame, uint64_t sampleRate, FrameRate rate)
{
    // At 48000 Hz and 30000/1001, frames 0 to 4 hold 1601, 1602, 1601, 1602 and 1602 samples, 8008
    // in all.
    return sampleOfFrame(frame + 1, sampleRate, rate) - sampleOfFrame(frame, sampleRate, rate);
}

int64_t frameOfSample(int64_t sample, uint64_t sampleRate, FrameRate rate)
{
    if (!rate.isValid() || sampleRate == 0)
        return 0;
    // sampleOfFrame(n) <= s  <=>  n * rate * den < (s + 1) * num
    const __int128 step = static_cast<__int128>(sampleRate) * rate.den;
    // The -1 makes the strict inequality a floor.
    return floorDiv((static_cast<__int128>(sample) + 1) * rate.num - 1, step);
}

} // namespace TIMELINE
