/*
 * Converts between a wheel dot with a bias and an RGB triple, in both directions. xyToRgb reads
 * the dot as hue and saturation, shifts the colour to a mean of 1 and applies the bias; rgbToXy
 * takes the bias off first and then finds the dot. A change to one must be mirrored in the other,
 * or a dot would move on a round trip.
 */
#include "ui/grading/lgg/LiftGammaGainConversions.h"

#include <algorithm>
#include <cmath>

namespace LiftGammaGainConversions {

void xyToRgb(float x, float y, float bias, float& r, float& g, float& b, Lgg::LggType type)
{
    // atan2 gives -180 to 180 degrees, so adding 250 keeps the sum positive before fmod wraps it
    // at 360.
    float const hue = std::fmod(std::atan2(y, x) / 6.2831855f * 360.0f + 250.0f, 360.0f);
    // Radius 0.5 is full saturation; a dot farther out is not clamped and makes p negative.
    float const s = 2.0f * std::sqrt(x * x + y * y);
    float R = 1.0f, G = 1.0f, B = 1.0f;
    if (s != 0.0f) {
        float const h = hue / 60.0f;
        float const i = std::floor(h);
        float const f = h - i;
        float const p = 1.0f - s;
        float const q = 1.0f - s * f;
        float const t = 1.0f - (1.0f - f) * s;
        switch (static_cast<int>(i)) {
        case 0:
            R = 1;
            G = t;
            B = p;
            break;
        case 1:
            R = q;
            G = 1;
            B = p;
            break;
        case 2:
            R = p;
            G = 1;
            B = t;
            break;
        case 3:
            R = p;
            G = q;
            B = 1;
            break;
        case 4:
            R = t;
            G = p;
            B = 1;
            break;
        case 5:
            R = 1;
            G = p;
            B = q;
            break;
        default:
            R = G = B = 0;
            break;
        }
    }
    // Pure red 1, 0, 0 has mean 1/3, so m is 2/3 and the triple becomes 1.667, 0.667, 0.667. With
    // the mean now 1, lift ends with a mean of bias, gamma and gain with bias + 1.
    float const m = 1.0f - (R + G + B) / 3.0f;
    R += m;
    G += m;
    B += m;
    switch (type) {
    case Lgg::Lift:
        r = R + (bias - 1.0f);
        g = G + (bias - 1.0f);
        b = B + (bias - 1.0f);
        return;
    case Lgg::Gamma:
    case Lgg::Gain:
        r = R * (bias + 1.0f);
        g = G * (bias + 1.0f);
        b = B * (bias + 1.0f);
        return;
    }
    r = R;
    g = G;
    b = B;
}

void rgbToXy(float r, float g, float b, float& x, float& y, float& bias, Lgg::LggType type)
{
    float const mean = (r + g + b) / 3.0f;
    switch (type) {
    case Lgg::Gamma:
    case Lgg::Gain:
        bias = mean - 1.0f;
        // A mean of 0 has no direction: the wheel shows the centre.
        if (mean == 0.0f) {
            x = 0.0f;
            y = 0.0f;
            return;
        }
        r /= mean;
        g /= mean;
        b /= mean;
        break;
    case Lgg::Lift:
        bias = mean;
        r -= 1.0f + mean;
        g -= 1.0f + mean;
        b -= 1.0f + mean;
        break;
    default:
        bias = 0.0f;
        break;
    }
    // Moves the maximum to 1, which cancels any common offset: 1.667, 0.667, 0.667 turns back into
    // 1, 0, 0.
    float const shift = std::max({r, g, b}) - 1.0f;
    r -= shift;
    g -= shift;
    b -= shift;
    float const hi = std::max({r, g, b});
    float const lo = std::min({r, g, b});
    float const saturation = hi == 0.0f ? 0.0f : (1.0f - lo / hi) * 255.0f;
    float hue = 0.0f;
    if (hi != lo) {
        if (hi == r)
            hue = std::fmod((g - b) / (hi - lo) * 60.0f + 360.0f, 360.0f);
        else if (hi == g)
            hue = (b - r) / (hi - lo) * 60.0f + 120.0f;
        else
            hue = (r - g) / (hi - lo) * 60.0f + 240.0f;
    }
    float const radius = saturation / 510.0f;
    // Undoes the 250 degree turn of xyToRgb: red, hue 0, lies at 110 degrees.
    float const angle = (hue - 250.0f + 360.0f) * 0.017453292f;
    x = radius * std::cos(angle);
    y = radius * std::sin(angle);
}

} // namespace LiftGammaGainConversions
