/*
 * Gives templated pixel code one way to handle 8-bit, 16-bit, half and float samples: read widens
 * a sample to float, and store limits a float result to the caller's bounds and narrows it back.
 * The primary template is declared but not defined, so using another sample type fails to compile.
 */
#pragma once

#include <Imath/half.h>

#include <algorithm>
#include <cstdint>

namespace ZarnImageProcessing {

// Reading a sample as float and storing a float result, per channel type: integers are clamped and
// truncated toward zero, halves rounded to nearest, ties to even.
template <typename T> struct SampleTraits;

template <> struct SampleTraits<std::uint8_t>
{
    static constexpr float white = 255.0f;
    static constexpr bool isHalf = false;
    static float read(std::uint8_t v) { return static_cast<float>(v); }
    static std::uint8_t store(float v, float low, float high)
    {
        // The clamp comes before the cast because converting a float outside the target's range is
        // undefined, so low and high must themselves lie within 0 to 255. With those bounds 300.7
        // gives 255 and 99.9 gives 99.
        return static_cast<std::uint8_t>(std::min(std::max(v, low), high));
    }
};

template <> struct SampleTraits<std::uint16_t>
{
    static constexpr float white = 65535.0f;
    static constexpr bool isHalf = false;
    static float read(std::uint16_t v) { return static_cast<float>(v); }
    static std::uint16_t store(float v, float low, float high)
    {
        return static_cast<std::uint16_t>(std::min(std::max(v, low), high));
    }
};

template <> struct SampleTraits<Imath::half>
{
    // The largest finite half; integer types use their maximum code here instead.
    static constexpr float white = 65504.0f;
    static constexpr bool isHalf = true;
    static float read(Imath::half v) { return static_cast<float>(v); }
    static Imath::half store(float v, float low, float high)
    {
        return Imath::half(std::min(std::max(v, low), high));
    }
};

template <> struct SampleTraits<float>
{
    static constexpr float white = 3.40282347e+38f;
    static constexpr bool isHalf = false;
    static float read(float v) { return v; }
    static float store(float v, float low, float high) { return std::min(std::max(v, low), high); }
};

} // namespace ZarnImageProcessing
