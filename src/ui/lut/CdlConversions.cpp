/*
 * Converts wheel positions and bias to colour triples and back, and HSV to RGB and back. Within
 * the rim and at a positive level, rgbToXy undoes xyToRgb: both turn the hue by the same HueOffset
 * and half turn, and both keep the bias in the mean of the three channels. The HSV pair shares
 * their hue and sector helpers but knows nothing of bias.
 */
#include "ui/lut/CdlConversions.h"

#include <algorithm>
#include <cmath>

namespace CdlConversions {

namespace {

constexpr float HueOffset = 250.0f;

// Value 1 HSV colour of hue hueDegrees (0..360) and saturation s (0..1), scaled by value.
void sectorRgb(float hueDegrees, float s, float value, float& r, float& g, float& b)
{
    float const h = hueDegrees / 60.0f;
    int const i = static_cast<int>(std::floor(h));
    float const f = h - static_cast<float>(i);
    float const p = value * (1.0f - s);
    float const q = value * (1.0f - s * f);
    float const t = value * (1.0f - s * (1.0f - f));
    // A hue of exactly 360 gives i = 6, which the remainder folds back to the red sector.
    switch (i % 6)
    {
    case 0: r = value, g = t, b = p; break;
    case 1: r = q, g = value, b = p; break;
    case 2: r = p, g = value, b = t; break;
    case 3: r = p, g = q, b = value; break;
    case 4: r = t, g = p, b = value; break;
    default: r = value, g = p, b = q; break;
    }
}

float hueOf(float r, float g, float b, float mx, float mn)
{
    // Grey has no hue; this exit also keeps the divisions below from 0 / 0.
    if (mx == mn)
        return 0.0f;
    float const d = mx - mn;
    if (mx == r)
        return std::fmod((g - b) / d * 60.0f + 360.0f, 360.0f);
    if (mx == g)
        return (b - r) / d * 60.0f + 120.0f;
    return (r - g) / d * 60.0f + 240.0f;
}

} // namespace

void xyToRgb(float x, float y, float bias, float& r, float& g, float& b, bool inverted, Cdl::CdlType type)
{
    float const rho = std::sqrt(x * x + y * y);
    float hue = std::atan2(y, x) / 6.2831855f * 360.0f + HueOffset;
    if (inverted)
        hue = std::fmod(hue + 180.0f, 360.0f);
    hue = std::fmod(hue, 360.0f);
    if (hue < 0.0f)
        hue += 360.0f;
    float const s = 2.0f * rho;
    float R = 1.0f, G = 1.0f, B = 1.0f;
    if (s != 0.0f)
        sectorRgb(hue, s, 1.0f, R, G, B);
    // Shifts the mean to 1, so that the bias alone sets the level. Not inverted, at x 0.25, y 0
    // and bias 0, the hue is 250 and s is 0.5: the sector gives (0.583, 0.5, 1), m is 0.306 and a
    // slope becomes (0.889, 0.806, 1.306).
    float const m = 1.0f - (R + G + B) / 3.0f;
    R += m, G += m, B += m;
    switch (type)
    {
    case Cdl::Slope:
    case Cdl::Power:
        R *= bias + 1.0f, G *= bias + 1.0f, B *= bias + 1.0f;
        break;
    case Cdl::Offset:
        R += bias - 1.0f, G += bias - 1.0f, B += bias - 1.0f;
        break;
    }
    r = R, g = G, b = B;
}

void rgbToXy(float r, float g, float b, float& x, float& y, float& bias, bool inverted, Cdl::CdlType type)
{
    float const a = (r + g + b) / 3.0f;
    switch (type)
    {
    case Cdl::Slope:
    case Cdl::Power:
        // A level of 0 or below has no chroma direction; dividing by it would send NaN to the sliders.
        if (!(a > 0.0f))
        {
            x = 0.0f, y = 0.0f, bias = -1.0f;
            return;
        }
        bias = a - 1.0f;
        r /= a, g /= a, b /= a;
        break;
    case Cdl::Offset:
        bias = a;
        break;
    default:
        bias = 0.0f;
        break;
    }
    // Undoes the mean shift by bringing the largest channel back to 1, where xyToRgb had it;
    // (0.889, 0.806, 1.306) returns to hue 250, sat 127.5 and radius 0.25.
    float const shift = std::max({r, g, b}) - 1.0f;
    r -= shift, g -= shift, b -= shift;
    float const mx = std::max({r, g, b});
    float const mn = std::min({r, g, b});
    float const sat = mx == 0.0f ? 0.0f : (1.0f - mn / mx) * 255.0f;
    float hue = hueOf(r, g, b, mx, mn);
    if (inverted)
        hue = std::fmod(hue + 180.0f, 360.0f);
    float const theta = (hue - HueOffset + 360.0f) * 0.017453292f;
    float const radius = sat / 510.0f;
    x = radius * std::cos(theta);
    y = radius * std::sin(theta);
}

void hsvToRgb(float h, float s, float v, float& r, float& g, float& b)
{
    // The mark of -1 for no hue must be tested before the wrap, which would make it 359.
    if (h == -1.0f || s == 0.0f)
    {
        r = g = b = v / 255.0f;
        return;
    }
    h = std::fmod(h, 360.0f);
    if (h < 0.0f)
        h += 360.0f;
    sectorRgb(h, s / 255.0f, v / 255.0f, r, g, b);
}

void rgbToHsv(float r, float g, float b, float& h, float& s, float& v)
{
    float const mx = std::max({r, g, b});
    float const mn = std::min({r, g, b});
    v = mx;
    s = mx == 0.0f ? 0.0f : 1.0f - mn / mx;
    h = hueOf(r, g, b, mx, mn);
}

} // namespace CdlConversions
