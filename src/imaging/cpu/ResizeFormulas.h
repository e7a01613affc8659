#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

// The per-pixel maths of the shared-settings resizers (CPU and GPU), one function per formula, single
// precision, in the order of operations every back end repeats.
namespace ZarnImageProcessing::formulas {

// Bias of the log-domain filter sum, which keeps log10 finite at black.
constexpr float kResizeLogBias = 0.0108f;

// The two source samples of one bilinear output position along an axis and the weight of the second.
struct BilinearTap
{
    int first, second;
    float fraction;
};

// Output position `position` of an axis scaled by `scale` after the sub-pixel `offset`, over `extent`
// source samples; nearest uses `first` alone.
inline BilinearTap bilinearTap(int position, float offset, float scale, int extent)
{
    const float s = (static_cast<float>(position) + offset) * scale;
    const int first = std::clamp(static_cast<int>(s), 0, extent - 1);
    return {first, std::min(first + 1, extent - 1), s - static_cast<float>(first)};
}

inline float bilinearValue(float p00, float p01, float p10, float p11, float fx, float fy)
{
    return (1.0f - fx) * (1.0f - fy) * p00 + fx * (1.0f - fy) * p01 + (1.0f - fx) * fy * p10 + fx * fy * p11;
}

// The weighted sum of the taps of one output sample over N channels; read(j, c) is channel c of tap j.
// With `logDomain` (PPP) a negative sum is redone on log10 of the samples, where a filter's negative lobes
// cannot push the result below zero.
template <int N, typename Read>
inline void filterTapSum(const float* weights, int taps, bool logDomain, Read&& read, float v[N])
{
    for (int c = 0; c < N; ++c)
        v[c] = 0.0f;
    for (int j = 0; j < taps; ++j)
        for (int c = 0; c < N; ++c)
            v[c] += weights[j] * read(j, c);
    bool negative = false;
    for (int c = 0; c < N; ++c)
        negative = negative || v[c] < 0.0f;
    if (!logDomain || !negative)
        return;
    for (int c = 0; c < N; ++c) {
        float s = 0.0f;
        for (int j = 0; j < taps; ++j)
            s += weights[j] * std::log10(std::max(read(j, c), 0.0f) + kResizeLogBias);
        v[c] = std::pow(10.0f, s) - kResizeLogBias;
    }
}

// The first pass keeps no negative value for the second to build on.
inline float horizontalFilterResult(float v)
{
    return std::max(0.0f, v);
}

// The first pass without a size change: the sample kept within black and white.
inline float horizontalCopyResult(float v, float white)
{
    return std::clamp(v, 0.0f, white);
}

// The lowest value of the second pass: a signed type keeps the filter's undershoot unless nothing was
// filtered or the log-domain sum already kept it positive.
inline float verticalLowest(float minimum, bool identity, bool logDomain)
{
    return identity || logDomain ? std::max(minimum, 0.0f) : minimum;
}

} // namespace ZarnImageProcessing::formulas
