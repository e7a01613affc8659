#pragma once

#include "imaging/core/TransferFormulas.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

// The per-pixel maths of the CPU grading components, one function per formula, in single precision and in
// the order of operations the GPU forms repeat. Values are on the 0..1 scale unless a function says
// otherwise.
namespace ZarnImageProcessing::formulas {

// Alchemy: twice the pixel mean, or two less twice the mean for a negative strength.
inline float alchemyMidpoint(float c0, float c1, float c2, float strength)
{
    const float sum = (c0 + c1) + c2;
    return strength >= 0.0f ? (sum + sum) / 3.0f : (sum + sum) / -3.0f + 2.0f;
}

inline float alchemySample(float c, float midpoint, float strength)
{
    const float a = (c + midpoint) - c * midpoint;
    const float gain = strength >= 0.0f ? a * strength + (1.0f - strength) : (1.0f + strength) - a * strength;
    return gain * c;
}

// CDL slope, offset and power of one channel; the sum is clamped to 0..1 before the power.
inline float cdlSlopeOffsetPower(float v, float slope, float offset, float power)
{
    float t = v * slope + offset;
    if (t > 1.0f)
        t = 1.0f;
    else if (t < 0.0f)
        t = 0.0f;
    return std::pow(t, power);
}

// Rec. 709 luma of the CDL saturation step.
inline float cdlLuma(float r, float g, float b)
{
    return (0.2126f * r + 0.7152f * g) + 0.0722f * b;
}

// One channel after the saturation step, scaled back to the full scale (not clamped).
inline float cdlSaturation(float v, float luma, float saturation, float fullScale)
{
    return ((v - luma) * saturation + luma) * fullScale;
}

// Levels: the input range with its exponent onto the output range, the result clamped to 0..1.
inline float levelsMap(float v, float inBlack, float inWhite, float exponent, float outBlack, float outWhite)
{
    float t = std::max(0.0f, v - inBlack) / (inWhite - inBlack);
    t = std::min(1.0f, t);
    t = std::pow(t, exponent);
    const float u = t * (outWhite - outBlack) + outBlack;
    return u > 1.0f ? 1.0f : std::max(0.0f, u);
}

// Saturation about the luma of the pixel.
inline float weightedLuma(float r, float g, float b, float wr, float wg, float wb)
{
    return wr * r + wg * g + wb * b;
}

constexpr float kSaturationWeightR = 0.212671f;
constexpr float kSaturationWeightG = 0.715160f;
constexpr float kSaturationWeightB = 0.072169f;

inline float saturationLuma(float r, float g, float b)
{
    return weightedLuma(r, g, b, kSaturationWeightR, kSaturationWeightG, kSaturationWeightB);
}

inline float saturate(float c, float luma, float saturation)
{
    return luma + saturation * (c - luma);
}

// 1D LUT: the curve's N entries span positions 0 to N. Positions below 0 or not a number read the first
// entry, positions beyond the table the last, so no read leaves the curve.
inline float lut1DPosition(float v, int entries)
{
    const float p = v * static_cast<float>(entries);
    if (!(p >= 0.0f))
        return 0.0f;
    return std::min(p, static_cast<float>(entries));
}

inline float lut1DValue(const float* curve, int entries, float position)
{
    const int i = static_cast<int>(std::floor(position));
    if (i < entries - 1)
        return curve[i] + (curve[i + 1] - curve[i]) * (position - static_cast<float>(i));
    return curve[entries - 1];
}

// 3D LUT: one axis of the lattice. Each corner index stays inside the lattice, so a channel at full scale
// interpolates the others instead of snapping the pixel to a lattice point; positions below 0 or not a
// number take the first lattice plane.
struct LatticeAxis
{
    int lower = 0;
    int upper = 0;
    float fraction = 0.0f;
};

inline LatticeAxis latticeAxis(float v, int edge)
{
    const int last = edge - 1;
    float p = v * static_cast<float>(last);
    if (!(p >= 0.0f))
        p = 0.0f;
    else if (p > static_cast<float>(last))
        p = static_cast<float>(last);
    LatticeAxis axis;
    axis.lower = static_cast<int>(std::floor(p));
    axis.upper = std::min(axis.lower + 1, last);
    axis.fraction = p - static_cast<float>(axis.lower);
    return axis;
}

// Trilinear interpolation of output channel k of a lattice of `pointFloats` floats per point (R, G, B
// first), R fastest.
inline void lut3DValue(const float* table, std::size_t edge, const LatticeAxis& r, const LatticeAxis& g,
                       const LatticeAxis& b, float out[3], std::size_t pointFloats = 3)
{
    const std::size_t m = edge;
    auto at = [&](int ri, int gi, int bi) {
        return table + pointFloats * (static_cast<std::size_t>(ri) + m * static_cast<std::size_t>(gi) +
                                      m * m * static_cast<std::size_t>(bi));
    };
    const float fr = r.fraction, fg = g.fraction, fb = b.fraction;
    const float w000 = (1.0f - fr) * (1.0f - fg) * (1.0f - fb);
    const float w100 = fr * (1.0f - fg) * (1.0f - fb);
    const float w010 = (1.0f - fr) * fg * (1.0f - fb);
    const float w001 = (1.0f - fr) * (1.0f - fg) * fb;
    const float w101 = fr * (1.0f - fg) * fb;
    const float w011 = (1.0f - fr) * fg * fb;
    const float w110 = fr * fg * (1.0f - fb);
    const float w111 = fr * fg * fb;
    const float* c000 = at(r.lower, g.lower, b.lower);
    const float* c100 = at(r.upper, g.lower, b.lower);
    const float* c010 = at(r.lower, g.upper, b.lower);
    const float* c001 = at(r.lower, g.lower, b.upper);
    const float* c101 = at(r.upper, g.lower, b.upper);
    const float* c011 = at(r.lower, g.upper, b.upper);
    const float* c110 = at(r.upper, g.upper, b.lower);
    const float* c111 = at(r.upper, g.upper, b.upper);
    for (int k = 0; k < 3; ++k) {
        float v = c000[k] * w000;
        v += c100[k] * w100;
        v += c010[k] * w010;
        v += c001[k] * w001;
        v += c101[k] * w101;
        v += c011[k] * w011;
        v += c110[k] * w110;
        v += c111[k] * w111;
        out[k] = v;
    }
}

// Film grain: the two roll-off weights and the overlay of one sample x on the 0..fullScale scale with the
// grain value w (centred on 0.5).
inline float grainShadowDenominator(float v, float centre, float steepness)
{
    return 1.0f + std::exp((centre - v) * steepness);
}

inline float grainHighlightWeight(float v, float centre, float steepness)
{
    return 1.0f - 1.0f / (1.0f + std::exp((centre - v) * steepness));
}

inline float grainOverlay(float x, float w, float fullScale, float shadowCentre, float highlightCentre,
                          float shadowSteepness, float highlightSteepness)
{
    const float v = x / fullScale;
    const float highlight = grainHighlightWeight(v, highlightCentre, highlightSteepness);
    const float g =
        (w - 0.5f) * (fullScale / grainShadowDenominator(v, shadowCentre, shadowSteepness)) * highlight;
    if (g > 0.0f)
        return x + g;
    return x * (1.0f + g / (fullScale / 2.0f));
}

// Colour-space conversion: one row of the 4 x 4 gamut matrix on the linear R, G, B.
inline float gamutRow(const float* row, float r, float g, float b)
{
    return ::colorspace::formulas::tcGamutRow(row[0], row[1], row[2], row[3], r, g, b);
}

// Restricted range: a full-range sample into the legal range (the caller truncates it into the sample).
inline float legalRange(float v, float scale, float black)
{
    return v * scale + black;
}

// Colour-space conversion: a matrix result as an index into the encoding curve.
inline int conversionIndex(float v, float fullScale)
{
    return static_cast<int>(::colorspace::formulas::tcGamutCode(v, fullScale));
}

} // namespace ZarnImageProcessing::formulas
