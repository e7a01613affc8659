/*
 * Converts texels between their bytes in memory and four floats in R, G, B, A order.
 * pixelFormatInfo turns a format into a small layout description, and the decoders and encoders
 * work from that alone, channel by channel. Four-channel 8-bit unorm formats take a shorter path
 * when encoded. No mutable state is kept between calls.
 */
#include "platform/metal/PixelFormat.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace MTL {

PixelFormatInfo pixelFormatInfo(PixelFormat format)
{
    switch (format) {
    case PixelFormat::R8Unorm:
        return {1, 1, 1, PixelComponent::Unorm, false};
    case PixelFormat::R16Unorm:
        return {2, 1, 2, PixelComponent::Unorm, false};
    case PixelFormat::R16Uint:
        return {2, 1, 2, PixelComponent::Uint, false};
    case PixelFormat::R16Float:
        return {2, 1, 2, PixelComponent::Float, false};
    case PixelFormat::R32Uint:
        return {4, 1, 4, PixelComponent::Uint, false};
    case PixelFormat::R32Float:
        return {4, 1, 4, PixelComponent::Float, false};
    case PixelFormat::RGBA8Unorm:
        return {4, 4, 1, PixelComponent::Unorm, false};
    case PixelFormat::BGRA8Unorm:
        return {4, 4, 1, PixelComponent::Unorm, true};
    case PixelFormat::RGBA16Unorm:
        return {8, 4, 2, PixelComponent::Unorm, false};
    case PixelFormat::RGBA16Uint:
        return {8, 4, 2, PixelComponent::Uint, false};
    case PixelFormat::RGBA16Float:
        return {8, 4, 2, PixelComponent::Float, false};
    case PixelFormat::RGBA32Uint:
        return {16, 4, 4, PixelComponent::Uint, false};
    case PixelFormat::RGBA32Float:
        return {16, 4, 4, PixelComponent::Float, false};
    case PixelFormat::Invalid:
        break;
    }
    // Invalid and unlisted values give zero channels and zero bytes, so the channel loops do
    // nothing: decoding then yields 0, 0, 0, 1 and encoding writes nothing.
    return {};
}

float halfToFloat(uint16_t half)
{
    const uint32_t sign = uint32_t(half & 0x8000) << 16;
    const uint32_t exponent = (half >> 10) & 0x1F;
    const uint32_t mantissa = half & 0x3FF;
    if (exponent == 0) {
        // Zero or subnormal: mantissa × 2^-24, exact in single precision.
        const float magnitude = std::ldexp(float(mantissa), -24);
        return sign ? -magnitude : magnitude;
    }
    // The exponent bias goes from 15 to 127, hence the 112, and the mantissa widens from 10 bits
    // to 23. So 0x3C00, with exponent 15 and mantissa 0, gets exponent 127 and is 1.0. Exponent 31
    // must become all ones instead, to stay infinity or NaN.
    uint32_t bits;
    if (exponent == 31)
        bits = sign | 0x7F800000u | (mantissa << 13);
    else
        bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
    return std::bit_cast<float>(bits);
}

uint16_t floatToHalf(float value)
{
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    const uint16_t sign = uint16_t((bits >> 16) & 0x8000);
    const uint32_t magnitude = bits & 0x7FFFFFFFu;
    if (magnitude >= 0x7F800000u) // infinity or NaN (NaN keeps a quiet bit)
        return uint16_t(sign | 0x7C00 | (magnitude > 0x7F800000u ? 0x200 : 0));
    // The bound is 65520, halfway between 65504 and 65536. The tie goes to the even side, which is
    // already infinity.
    if (magnitude >= 0x477FF000u) // rounds to beyond 65504
        return uint16_t(sign | 0x7C00);
    // Below 2^-14, the smallest normal half.
    if (magnitude < 0x38800000u) {
        // Subnormal half (or zero): round magnitude × 2^24 to nearest even.
        const float scaled = std::bit_cast<float>(magnitude) * 16777216.0f;
        // A value just under 2^-14 can round up to 1024, which is 0x400, the encoding of that
        // smallest normal half, so the carry needs no special case.
        return uint16_t(sign | uint16_t(std::nearbyint(scaled)));
    }
    // Taking 112 from the exponent turns 1.0, 0x3F800000, into 0x07800000, and dropping 13 bits
    // leaves 0x3C00.
    const uint32_t rebiased = magnitude - (112u << 23);
    uint32_t half = rebiased >> 13;
    const uint32_t rest = rebiased & 0x1FFF;
    // Ties go to the even neighbour. A carry out of the mantissa moves into the exponent, as from
    // 0x3BFF to 0x3C00, and cannot reach infinity because larger inputs returned above.
    if (rest > 0x1000 || (rest == 0x1000 && (half & 1)))
        ++half;
    return uint16_t(sign | half);
}

namespace {

float decodeChannel(const PixelFormatInfo& info, const unsigned char* p)
{
    switch (info.bytesPerChannel) {
    case 1:
        return info.component == PixelComponent::Unorm ? kUnorm8[p[0]] : float(p[0]);
    case 2: {
        uint16_t v;
        // Copied rather than read through a cast pointer, so the texel needs no alignment.
        std::memcpy(&v, p, 2);
        if (info.component == PixelComponent::Float)
            return halfToFloat(v);
        return info.component == PixelComponent::Unorm ? v / 65535.0f : float(v);
    }
    default: {
        if (info.component == PixelComponent::Float) {
            float f;
            std::memcpy(&f, p, 4);
            return f;
        }
        uint32_t v;
        std::memcpy(&v, p, 4);
        // Integers above 2^24 may lose low bits: 16777217 reads as 16777216.
        return float(v);
    }
    }
}

// The limits are doubles because 4294967295 as a float would round up to 2^32 and no longer fit
// uint32_t. Clamping comes before the cast, so negative and infinite inputs stay in range. With
// scale 255, 0.5 gives 127.5 and rounds to the even 128.
template <class T> T quantise(float value, float scale, double maximum)
{
    const double v = std::isnan(value) ? 0.0 : std::clamp(double(value) * scale, 0.0, maximum);
    return T(std::nearbyint(v));
}

// quantise<uint8_t>(value, 255, 255) for four channels at once, R, G, B, A placed as the format keeps
// them. A float times 255 is exact in double; the max with 0 returns its second operand for NaN, so NaN
// gives 0; the conversion rounds to nearest, ties to even, as nearbyint does in the default mode.
inline void quantiseUnorm8x4(const Float4& value, bool bgra, unsigned char* bytes)
{
#if defined(__SSE2__)
    const __m128 v = _mm_loadu_ps(value.data());
    const __m128d scale = _mm_set1_pd(255.0);
    const __m128d zero = _mm_setzero_pd();
    const __m128d low = _mm_min_pd(_mm_max_pd(_mm_mul_pd(_mm_cvtps_pd(v), scale), zero), scale);
    // movehl brings the upper two floats, B and A, down to where the conversion to double reads
    // them.
    const __m128d high =
        _mm_min_pd(_mm_max_pd(_mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(v, v)), scale), zero), scale);
    const __m128i words = _mm_unpacklo_epi64(_mm_cvtpd_epi32(low), _mm_cvtpd_epi32(high));
    // Both packs saturate, but the values are already within 0..255 and pass unchanged. The low 32
    // bits end up holding R, G, B, A from the lowest byte up.
    const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(words, words), _mm_setzero_si128());
    const auto q = uint32_t(_mm_cvtsi128_si32(packed));
    const uint8_t channels[4] = {uint8_t(q), uint8_t(q >> 8), uint8_t(q >> 16), uint8_t(q >> 24)};
#else
    uint8_t channels[4];
    for (int c = 0; c < 4; ++c)
        channels[c] = quantise<uint8_t>(value[size_t(c)], 255.0f, 255.0);
#endif
    // With bgra set, R goes to byte 2 and B to byte 0; G and A keep their places.
    const int r = bgra ? 2 : 0;
    bytes[r] = channels[0];
    bytes[1] = channels[1];
    bytes[2 - r] = channels[2];
    bytes[3] = channels[3];
}

void encodeChannel(const PixelFormatInfo& info, float value, unsigned char* p)
{
    const bool unorm = info.component == PixelComponent::Unorm;
    switch (info.bytesPerChannel) {
    case 1:
        p[0] = quantise<uint8_t>(value, unorm ? 255.0f : 1.0f, 255.0);
        return;
    case 2: {
        // Half floats keep negatives and infinities, while the other 16-bit kinds are clamped:
        // 70000 in a Uint format is stored as 65535.
        const uint16_t v = info.component == PixelComponent::Float
                               ? floatToHalf(value)
                               : quantise<uint16_t>(value, unorm ? 65535.0f : 1.0f, 65535.0);
        std::memcpy(p, &v, 2);
        return;
    }
    default:
        if (info.component == PixelComponent::Float) {
            std::memcpy(p, &value, 4);
        } else {
            const uint32_t v = quantise<uint32_t>(value, 1.0f, 4294967295.0);
            std::memcpy(p, &v, 4);
        }
        return;
    }
}

// Memory position of logical channel c (R, G, B, A).
uint32_t memoryChannel(const PixelFormatInfo& info, uint32_t c)
{
    // Swapping R and B is its own inverse, so decoding and encoding share this mapping.
    if (info.bgra && c < 3)
        return 2 - c;
    return c;
}

} // namespace

Float4 decodeTexel(PixelFormat format, const void* texel)
{
    return decodeTexel(pixelFormatInfo(format), texel);
}

Float4 decodeOtherTexel(const PixelFormatInfo& info, const void* texel)
{
    // Channels the format lacks keep these values: an R8Unorm byte of 255 decodes to 1, 0, 0, 1.
    Float4 value{0.0f, 0.0f, 0.0f, 1.0f};
    const auto* bytes = static_cast<const unsigned char*>(texel);
    for (uint32_t c = 0; c < info.channels; ++c)
        value[c] = decodeChannel(info, bytes + memoryChannel(info, c) * info.bytesPerChannel);
    return value;
}

void encodeTexel(PixelFormat format, const Float4& value, void* texel)
{
    encodeTexel(pixelFormatInfo(format), value, texel);
}

void encodeTexel(const PixelFormatInfo& info, const Float4& value, void* texel)
{
    auto* bytes = static_cast<unsigned char*>(texel);
    // The same test as the inline decodeTexel makes, so both directions treat the same formats
    // specially.
    if (info.channels == 4 && info.bytesPerChannel == 1 && info.component == PixelComponent::Unorm) {
        quantiseUnorm8x4(value, info.bgra, bytes);
        return;
    }
    // Components beyond the format's channel count are dropped.
    for (uint32_t c = 0; c < info.channels; ++c)
        encodeChannel(info, value[c], bytes + memoryChannel(info, c) * info.bytesPerChannel);
}

void encodeTexels(const PixelFormatInfo& info, const Float4* values, size_t count, void* texels)
{
    auto* bytes = static_cast<unsigned char*>(texels);
    // Tested once for the whole run instead of per texel. The texels must lie next to each other,
    // since the pointer moves on by exactly one pixel's bytes.
    if (info.channels == 4 && info.bytesPerChannel == 1 && info.component == PixelComponent::Unorm) {
        for (size_t i = 0; i < count; ++i, bytes += 4)
            quantiseUnorm8x4(values[i], info.bgra, bytes);
        return;
    }
    for (size_t i = 0; i < count; ++i, bytes += info.bytesPerPixel)
        encodeTexel(info, values[i], bytes);
}

} // namespace MTL
