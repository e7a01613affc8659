// log2 and exp2 of floats as straight-line arithmetic, so the per-sample loops that call them vectorise
// (libm calls and table lookups do not). Both are good to a few units in the last place.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>

namespace k7q::fastmath {

// log2 of a positive, finite, normal y.
[[gnu::always_inline]] inline float log2Positive(float y)
{
    const uint32_t bits = std::bit_cast<uint32_t>(y);
    // Centre the mantissa on 1, where the series below converges fastest: one above sqrt(2) (0x3FB504F3)
    // is halved, in its exponent bits. Chosen in the integer bits, the compiler runs the series once
    // rather than for both mantissas with a select at the end.
    const uint32_t mantissa = bits & 0x7FFFFFu;
    const uint32_t high = mantissa > 0x3504F3u ? 1u : 0u;
    const float m = std::bit_cast<float>(mantissa | (0x3F800000u - (high << 23))); // [0.707, 1.414]
    const float e = float(int(bits >> 23) - 127 + int(high));
    // ln(m) = 2 atanh(t) with |t| <= 0.1716: five odd terms leave an error below 1e-9.
    const float t = (m - 1.0f) / (m + 1.0f);
    const float t2 = t * t;
    const float series = 1.0f + t2 * (1.0f / 3 + t2 * (1.0f / 5 + t2 * (1.0f / 7 + t2 * (1.0f / 9))));
    constexpr float kTwoOverLn2 = 2.88539008177792681f;
    return e + kTwoOverLn2 * t * series;
}

// 2^x for x in [-126, 127], where the float's range needs no check: exp2's value there, to the bit.
[[gnu::always_inline]] inline float exp2InRange(float c)
{
    // Round to nearest through the float's own rounding: no call, vectorises on plain SSE2.
    constexpr float kRound = 12582912.0f; // 1.5 * 2^23
    const float n = (c + kRound) - kRound;
    const float f = c - n; // [-0.5, 0.5]
    const float p =
        1.0f + f * (0.693147181f +
                    f * (0.240226507f +
                         f * (0.0555041087f +
                              f * (0.00961812911f +
                                   f * (0.00133335581f + f * (1.54035304e-4f + f * 1.52527338e-5f))))));
    const float scale = std::bit_cast<float>(uint32_t(int(n) + 127) << 23);
    return p * scale;
}

// 2^x; x beyond the float range gives 0 or infinity.
[[gnu::always_inline]] inline float exp2(float x)
{
    const float r = exp2InRange(std::min(std::max(x, -126.0f), 127.0f));
    return x >= 128.0f ? std::bit_cast<float>(0x7F800000u) : (x < -126.0f ? 0.0f : r);
}

} // namespace k7q::fastmath
