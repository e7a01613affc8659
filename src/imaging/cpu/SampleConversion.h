#pragma once

#include <Imath/half.h>

#include <cmath>

// Reading and storing one sample of the CPU component pixel types. The components differ in how they
// bring a result back into a sample, so each rule has its own function; the OpenCL forms follow the same
// rules.
namespace ZarnImageProcessing::sample {

constexpr float kHalfMax = 65504.0f;

inline float toFloat(unsigned char v)
{
    return static_cast<float>(v);
}
inline float toFloat(unsigned short v)
{
    return static_cast<float>(v);
}
inline float toFloat(Imath::half v)
{
    return static_cast<float>(v);
}
inline float toFloat(float v)
{
    return v;
}

// Above the full scale gives the full scale, at or below 0 (and not a number) gives 0, otherwise the value
// truncated toward zero.
template <typename T> inline T truncateClamped(float v, float fullScale)
{
    if (v > fullScale)
        return static_cast<T>(fullScale);
    if (!(v > 0.0f))
        return 0;
    return static_cast<T>(v);
}

// Into [0, fullScale], not a number to 0, then rounded to the nearest half (ties to even).
inline Imath::half halfClampedPositive(float v, float fullScale = kHalfMax)
{
    if (v > fullScale)
        v = fullScale;
    else if (!(v > 0.0f))
        v = 0.0f;
    return Imath::half(v);
}

// Into [-65504, 65504], so that no result becomes an infinity; not a number stays one.
inline Imath::half halfClampedSymmetric(float v)
{
    if (v > kHalfMax)
        return Imath::half(kHalfMax);
    if (v < -kHalfMax)
        return Imath::half(-kHalfMax);
    return Imath::half(v);
}

// Into [0, 65504] with not a number as the top.
inline Imath::half halfClampedNanHigh(float v)
{
    if (v > kHalfMax || std::isnan(v))
        return Imath::half(kHalfMax);
    if (v < 0.0f)
        return Imath::half(0.0f);
    return Imath::half(v);
}

} // namespace ZarnImageProcessing::sample
