#pragma once

#include <cstdint>

// The one rule that ties video frames to audio samples, the rule the K7Q audio blocks follow:
//   sample(n) = floor(n * sampleRate * rateDen / rateNum)
// Every conversion between frames and samples goes through these functions, so that no caller rounds
// per frame and drifts (per-frame rounding loses about 0.9 s an hour at 29.97).
namespace TIMELINE {

// A video frame rate as the fraction rateNum / rateDen frames per second (30000/1001 for 29.97).
struct FrameRate
{
    uint32_t num = 24;
    uint32_t den = 1;

    // The fraction for a rate given as a float: whole rates become n/1, the 1000/1001 rates
    // (23.976, 29.97, 47.952, 59.94, ...) n*1000/1001; anything else is kept to a thousandth.
    static FrameRate fromFloat(float rate);
    double toDouble() const { return den == 0 ? 0.0 : double(num) / double(den); }
    bool isValid() const { return num != 0 && den != 0; }
};

// The first sample of video frame `frame` (negative frames give negative samples). 0 for an invalid rate.
int64_t sampleOfFrame(int64_t frame, uint64_t sampleRate, FrameRate rate);
// The number of samples of video frame `frame`: sampleOfFrame(frame + 1) - sampleOfFrame(frame).
int64_t samplesInFrame(int64_t frame, uint64_t sampleRate, FrameRate rate);
// The video frame that holds sample `sample`: the largest n with sampleOfFrame(n) <= sample.
int64_t frameOfSample(int64_t sample, uint64_t sampleRate, FrameRate rate);

} // namespace TIMELINE
