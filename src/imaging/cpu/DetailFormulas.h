#pragma once

#include "imaging/cpu/SampleConversion.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

// The per-pixel maths and kernel sizing of the CPU detail components (clarity, high pass, skin, unsharp
// mask), one function per formula, single precision, in the order of operations the GPU forms repeat.
namespace ZarnImageProcessing::formulas {

constexpr float kSqrt3 = 1.73205f;

// A column or row index outside 0..n-1 mirrored about the edge without repeating it, then kept inside, so
// that even a kernel wider than the image never reads outside it.
inline int mirrorIndex(int k, int n)
{
    if (k < 0)
        k = -k;
    if (k >= n)
        k = 2 * (n - 1) - k;
    return std::clamp(k, 0, n - 1);
}

// The vertical half of a separable blur: the weighted sum down column x of a transposed float image
// (element (x * height + y) * pixelStride + c), mirrored at the top and bottom.
inline float columnBlurSum(const float* mask, int x, int y, int c, int height, int pixelStride,
                           const float* taps, int radius)
{
    const float* column = mask + static_cast<std::ptrdiff_t>(x) * height * pixelStride + c;
    float sum = 0.0f;
    if (y >= radius && y < height - radius) {
        const float* row = column + static_cast<std::ptrdiff_t>(y - radius) * pixelStride;
        for (int i = 0; i <= 2 * radius; ++i)
            sum += taps[i] * row[static_cast<std::ptrdiff_t>(i) * pixelStride];
        return sum;
    }
    for (int i = 0; i <= 2 * radius; ++i)
        sum +=
            taps[i] * column[static_cast<std::ptrdiff_t>(mirrorIndex(y - radius + i, height)) * pixelStride];
    return sum;
}

// The horizontal half of a separable blur: the weighted sum along a row of samples (element x at
// x * pixelStride + offset, read through load), mirrored at both ends.
template <typename T, typename Load>
inline float rowBlurSumWith(const T* row, int x, int width, int pixelStride, int offset, const float* taps,
                            int radius, Load&& load)
{
    float sum = 0.0f;
    if (x >= radius && x < width - radius) {
        const T* first = row + static_cast<std::ptrdiff_t>(x - radius) * pixelStride + offset;
        for (int i = 0; i <= 2 * radius; ++i)
            sum += taps[i] * load(first[static_cast<std::ptrdiff_t>(i) * pixelStride]);
        return sum;
    }
    for (int i = 0; i <= 2 * radius; ++i)
        sum +=
            taps[i] *
            load(row[static_cast<std::ptrdiff_t>(mirrorIndex(x - radius + i, width)) * pixelStride + offset]);
    return sum;
}

template <typename T>
inline float rowBlurSum(const T* row, int x, int width, int pixelStride, int offset, const float* taps,
                        int radius)
{
    return rowBlurSumWith(row, x, width, pixelStride, offset, taps, radius,
                          [](T s) { return static_cast<float>(s); });
}

// Clarity: blur radius from the image width (sigma = width / 128), kept below the smaller side so that the
// mirrored taps stay inside the image.
struct ClarityBlur
{
    float sigma = 0.0f;
    int radius = 0;
    int taps() const { return 2 * radius + 1; }
};

inline ClarityBlur clarityBlur(std::uint64_t width, std::uint64_t height, float blurScale = 0.5f)
{
    ClarityBlur blur;
    const float s = static_cast<float>(width) * blurScale;
    blur.sigma = s * 0.015625f;
    blur.radius = static_cast<int>(1.0f + blur.sigma);
    const std::uint64_t side = std::min(width, height);
    if (side == 0)
        blur.radius = 0;
    else if (static_cast<std::uint64_t>(blur.radius) > side - 1)
        blur.radius = static_cast<int>(side - 1);
    return blur;
}

// Clarity: hard light of the detail layer over the sample, both on the 0..1 scale; factor = amount / 2.
inline float clarityBlend(float o, float blurred, float factor)
{
    const float d = (o - blurred) * factor + 0.5f;
    if (d <= 0.5f)
        return (o + o) * d;
    return 1.0f - (1.0f - d) * ((1.0f - o) + (1.0f - o));
}

// High pass and unsharp mask: a kernel of 2n + 1 taps (n = floor(2 radius + 0.5), at least three taps)
// limited to the smaller side; sigma follows the radius, or the limit when the limit applies.
struct RadiusKernel
{
    int taps = 0;
    float sigma = 0.0f;
    bool limited = false;
    int radius() const { return (taps - 1) / 2; }
};

inline RadiusKernel radiusKernel(float radius, std::uint64_t width, std::uint64_t height)
{
    RadiusKernel kernel;
    const int n = static_cast<int>(std::floor(2.0 * static_cast<double>(radius) + 0.5));
    kernel.taps = n < 2 ? 3 : 2 * n + 1;
    const std::uint64_t side = std::min(width, height);
    if (static_cast<std::uint64_t>(kernel.taps) > side) {
        const int half = static_cast<int>((side - 1) / 2);
        kernel.taps = 2 * half + 1;
        kernel.sigma = static_cast<float>(half) / kSqrt3;
        kernel.limited = true;
    } else {
        kernel.sigma = (radius + radius) / kSqrt3;
    }
    return kernel;
}

// High pass: integer samples inverted bitwise, halves about 1 (their full scale in the high pass).
template <typename T> inline T invertedSample(T s)
{
    if constexpr (std::is_integral_v<T>)
        return static_cast<T>(~s);
    else
        return T(1.0f - static_cast<float>(s));
}

// High pass: the full scale of the sample type; halves use 1, with 65504 every sample below 16 would come
// out black.
template <typename T> constexpr float highPassScale()
{
    return std::is_integral_v<T> ? static_cast<float>(std::numeric_limits<T>::max()) : 1.0f;
}

// High pass: overlay of the detail layer (from the blur of the inverted image) over the sample o, both on
// the 0..fullScale scale.
inline float highPassOverlay(float o, float invertedBlur, float fullScale)
{
    const float layer = invertedBlur * 0.5f + o * 0.5f;
    if (o >= fullScale * 0.5f)
        return fullScale - ((fullScale - o) * ((fullScale - layer) + (fullScale - layer))) / fullScale;
    return ((o + o) * layer) / fullScale;
}

// Skin: the white and mid levels of the sample type, halves on their largest finite value.
template <typename T> constexpr float skinWhite()
{
    return std::is_integral_v<T> ? static_cast<float>(std::numeric_limits<T>::max()) : sample::kHalfMax;
}
template <typename T> constexpr float skinMid()
{
    if constexpr (!std::is_integral_v<T>)
        return 32752.0f;
    else
        return sizeof(T) == 1 ? 128.0f : 32768.0f;
}

// Skin: the high-pass value of a sample about its wide blur, offset to the mid level, before inversion.
inline float skinHighPass(float s, float blurred, float mid)
{
    return s - blurred + mid;
}

// Skin: the mask sample, the high-pass value inverted in the sample type.
template <typename T> inline T skinMaskSample(float highPass)
{
    constexpr float white = skinWhite<T>();
    if constexpr (!std::is_integral_v<T>)
        return T(white - static_cast<float>(sample::halfClampedSymmetric(highPass)));
    else
        return highPass > white ? T(0) : static_cast<T>(white - sample::truncateClamped<T>(highPass, white));
}

// Skin: hard light of the softened mask (blurred, on the 0..white scale) over the sample.
inline float skinStrength(float amount)
{
    return amount * 0.5f;
}
inline float skinBlend(float s, float maskBlur, float strength, float white)
{
    const float beta = (maskBlur / white - 0.5f) * strength + 0.5f;
    const float alpha = s / white;
    const float rho = beta > 0.5f ? 1.0f - 2.0f * (1.0f - beta) * (1.0f - alpha) : 2.0f * beta * alpha;
    return rho * white;
}

// Unsharp mask: the strength from the amount in percent, the level from the threshold on the 8-bit scale.
inline float unsharpStrength(float amount)
{
    return amount / 100.0f;
}
inline float unsharpLevel(float threshold, float white)
{
    return threshold / 255.0f * white;
}

// Unsharp mask: the sharpened sample, or the sample itself where the difference to its blur is within the
// level.
inline float unsharpSample(float s, float blurred, float strength, float level, bool& changed)
{
    const float d = s - blurred;
    changed = std::fabs(d) > level;
    return changed ? s + strength * d : s;
}

} // namespace ZarnImageProcessing::formulas
