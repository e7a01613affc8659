// An independent, per-pixel development of scene values, written from the documented colour model in
// double precision (no code shared with the library), to check the decoder's baked pipeline against.
// Covers what the tests set: identity curves, no creative LUT, gamuts with the D65 white.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>

namespace reference {

using V3 = std::array<double, 3>;
using M3 = std::array<double, 9>;

// Matrices are row-major, and mul(a, b) applied to a vector applies b first. The sums build up in
// r, so it has to start at zero.
inline M3 mul(const M3& a, const M3& b)
{
    M3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                r[i * 3 + j] += a[i * 3 + k] * b[k * 3 + j];
    return r;
}

inline V3 applyM(const M3& m, const V3& v)
{
    return {m[0] * v[0] + m[1] * v[1] + m[2] * v[2], m[3] * v[0] + m[4] * v[1] + m[5] * v[2],
            m[6] * v[0] + m[7] * v[1] + m[8] * v[2]};
}

// The matrix must be invertible, since every element is divided by the determinant. Three
// primaries that do not lie on one line give such a matrix.
inline M3 inverse(const M3& m)
{
    // Adjugate over the determinant.
    const double c00 = m[4] * m[8] - m[5] * m[7], c01 = m[5] * m[6] - m[3] * m[8],
                 c02 = m[3] * m[7] - m[4] * m[6];
    // The first-row cofactors serve twice: for the determinant here and as the first column of the
    // result.
    const double det = m[0] * c00 + m[1] * c01 + m[2] * c02;
    return {c00 / det, (m[2] * m[7] - m[1] * m[8]) / det, (m[1] * m[5] - m[2] * m[4]) / det,
            c01 / det, (m[0] * m[8] - m[2] * m[6]) / det, (m[2] * m[3] - m[0] * m[5]) / det,
            c02 / det, (m[1] * m[6] - m[0] * m[7]) / det, (m[0] * m[4] - m[1] * m[3]) / det};
}

// Chromaticity to XYZ at a luminance of 1; y must not be 0.
inline V3 xyz(double x, double y)
{
    return {x / y, 1.0, (1 - x - y) / y};
}

// RGB to XYZ from primaries and a D65 white.
inline M3 npm(double rx, double ry, double gx, double gy, double bx, double by)
{
    const V3 r = xyz(rx, ry), g = xyz(gx, gy), b = xyz(bx, by);
    const M3 p = {r[0], g[0], b[0], r[1], g[1], b[1], r[2], g[2], b[2]};
    // Solves for the amount of each primary that makes RGB 1, 1, 1 land on the white. Scaling the
    // columns by it leaves the luminance weights in the middle row, which develop uses for its
    // luma.
    const V3 s = applyM(inverse(p), xyz(0.3127, 0.3290));
    return {p[0] * s[0], p[1] * s[1], p[2] * s[2], p[3] * s[0], p[4] * s[1],
            p[5] * s[2], p[6] * s[0], p[7] * s[1], p[8] * s[2]};
}

inline M3 zwgToXyz()
{
    return npm(0.710, 0.290, 0.170, 0.800, 0.100, 0.010);
}
inline M3 rec709ToXyz()
{
    return npm(0.64, 0.33, 0.30, 0.60, 0.15, 0.06);
}

// The offset of 1/256 makes 0 map to 0, and the line for negative input has the curve's own slope
// at 0, so the two parts join smoothly. 0.18 gives about 0.3705.
inline double logM4P(double x)
{
    if (x >= 0)
        return (std::log2(x + 1.0 / 256) + 8) / 15;
    return x * 256 / (15 * std::log(2.0));
}
// The branch can be chosen on the sign of y because logM4P keeps the sign. A y of 1 gives 128 -
// 1/256.
inline double logM4PInverse(double y)
{
    if (y >= 0)
        return std::pow(2.0, y * 15 - 8) - 1.0 / 256;
    return y * 15 * std::log(2.0) / 256;
}

// w(K, T) in ZWG, green 1.
inline V3 whiteBalance(double k, double tint)
{
    double x, y;
    // From 4000 K up the white follows the CIE daylight locus, below that an approximation of the
    // black-body locus. Each has its own polynomials, split at 7000 K and 2222 K.
    if (k >= 4000) {
        x = k <= 7000 ? -4.6070e9 / (k * k * k) + 2.9678e6 / (k * k) + 0.09911e3 / k + 0.244063
                      : -2.0064e9 / (k * k * k) + 1.9018e6 / (k * k) + 0.24748e3 / k + 0.237040;
        y = -3 * x * x + 2.87 * x - 0.275;
    } else {
        x = -0.2661239e9 / (k * k * k) - 0.2343589e6 / (k * k) + 0.8776956e3 / k + 0.179910;
        y = k <= 2222 ? -1.1063814 * x * x * x - 1.34811020 * x * x + 2.18555832 * x - 0.20219683
                      : -0.9549476 * x * x * x - 1.37418593 * x * x + 2.09137015 * x - 0.16748867;
    }
    // The tint shifts v in CIE 1960 coordinates, 0.0002 per unit, so a tint of 10 adds 0.002; the
    // result then goes back to x, y.
    const double u = 4 * x / (-2 * x + 12 * y + 3);
    const double v = 6 * y / (-2 * x + 12 * y + 3) + 0.0002 * tint;
    const double xt = 3 * u / (2 * u - 8 * v + 4), yt = 2 * v / (2 * u - 8 * v + 4);
    const M3 a = inverse(zwgToXyz());
    const V3 w = applyM(a, xyz(xt, yt));
    const V3 d = applyM(a, xyz(0.3127, 0.3290));
    // Each channel is taken relative to D65, then all are divided by green, so a white at D65
    // would give 1, 1, 1.
    return {w[0] / d[0] / (w[1] / d[1]), 1.0, w[2] / d[2] / (w[1] / d[1])};
}

struct Sensor
{
    V3 response{0.55, 1.0, 0.75};
    double kSat = 16, isoCal = 800;
};

enum class Gamma
{
    Bt1886,
    Srgb,
    Linear,
    LogM4P,
};
enum class Space
{
    Rec709,
    ZWG,
};

struct Look
{
    double kelvin = 5600, tint = 0, exposure = 0, iso = 320, saturation = 1, contrast = 0, shadow = 0;
    V3 gains{1, 1, 1};
    bool cdl = true;
    V3 slope{1, 1, 1}, offset{0, 0, 0}, power{1, 1, 1};
    double cdlSaturation = 1;
    // Direct indices into the tables in develop, so toneMap must stay within 0..3 and rollOff
    // within 0..4. A toneMap of 3 and a rollOff of 0 switch their step off.
    int toneMap = 1, rollOff = 3;
    Gamma gamma = Gamma::Bt1886;
    Space space = Space::Rec709;
    V3 lift{0, 0, 0}, lggGamma{1, 1, 1}, lggGain{1, 1, 1};
    bool bypass = false;
};

// The sensor's normalised value of a scene colour shot at (kelvin, tint, iso).
inline V3 sensorValue(const V3& scene, const Sensor& s, double kelvin, double tint, double iso)
{
    const V3 w = whiteBalance(kelvin, tint);
    V3 out;
    for (int c = 0; c < 3; ++c)
        out[c] = scene[c] * s.response[c] * w[c] * s.isoCal / iso / s.kSat;
    return out;
}

// Normalised camera RGB to the output value of the look, clamped to 0..1.
inline V3 develop(const V3& cam, const Sensor& s, const Look& l)
{
    const V3 w = whiteBalance(l.kelvin, l.tint);
    V3 x;
    // Undoes sensorValue: with the same kelvin, tint and ISO, unit gains and no exposure, the
    // scene value comes back. One stop of exposure, or twice the ISO, doubles it.
    for (int c = 0; c < 3; ++c)
        x[c] = cam[c] / (s.response[c] * w[c]) * l.gains[c] * std::pow(2.0, l.exposure) * l.iso / s.isoCal *
               s.kSat;
    const M3 toXyz = zwgToXyz();
    const double luma = toXyz[3] * x[0] + toXyz[4] * x[1] + toXyz[5] * x[2];
    V3 u;
    const double u0 = logM4P(0.18);
    for (int c = 0; c < 3; ++c) {
        x[c] = luma + l.saturation * (x[c] - luma);
        u[c] = logM4P(x[c]);
        // Contrast pivots on the log value of 0.18, so mid grey stays put.
        u[c] = u0 + (u[c] - u0) * (1 + l.contrast);
        // The weight falls from 1 at u = 0 to 0 at mid grey and above. Halfway, k * k is 0.25 and
        // a shadow of 1 adds 0.0125.
        const double k = std::clamp(1 - u[c] / u0, 0.0, 1.0); // weight capped at 1 below black
        u[c] += 0.05 * l.shadow * k * k;
    }
    if (l.cdl) {
        // The floor at 0 keeps pow from returning NaN for a negative base. The saturation below
        // mixes all three channels, so this loop has to finish first.
        for (int c = 0; c < 3; ++c)
            u[c] = std::pow(std::max(0.0, u[c] * l.slope[c] + l.offset[c]), l.power[c]);
        const double y709 = 0.2126 * u[0] + 0.7152 * u[1] + 0.0722 * u[2];
        for (int c = 0; c < 3; ++c)
            u[c] = y709 + l.cdlSaturation * (u[c] - y709);
    }
    V3 v = u;
    if (!l.bypass) {
        V3 lin;
        for (int c = 0; c < 3; ++c)
            lin[c] = logM4PInverse(u[c]);
        if (l.space == Space::Rec709)
            lin = applyM(mul(inverse(rec709ToXyz()), zwgToXyz()), lin);
        const double tc[4] = {0.15, 0.30, 0.45, 0};
        const double knee[5] = {0, 0.9, 0.8, 0.7, 0.6};
        // A log output carries neither the tone map nor the roll-off.
        const bool log = l.gamma == Gamma::LogM4P;
        for (int c = 0; c < 3; ++c) {
            double t = lin[c];
            if (!log && tc[l.toneMap] > 0 && t > 0) {
                double e = std::log2(t / 0.18);
                // In stops around 0.18, the slope is 1 + tc at mid grey, and values six stops away
                // stay where they are. With tc 0.30, two stops become 2.6 / 1.1, about 2.36.
                e = e * (1 + tc[l.toneMap]) / (1 + tc[l.toneMap] * std::abs(e) / 6);
                t = 0.18 * std::pow(2.0, e);
            }
            const double kk = log ? 0.0 : knee[l.rollOff];
            // Starts at the knee with slope 1 and approaches 1 without passing it. With a knee of
            // 0.7, an input of 1 gives about 0.89.
            if (kk > 0 && t > kk)
                t = kk + (1 - kk) * (1 - std::exp(-(t - kk) / (1 - kk)));
            double e;
            switch (l.gamma) {
            case Gamma::Bt1886:
                // Colours outside the target gamut can be negative here. The power is mirrored
                // around 0, as pow of a negative base with a fractional exponent is NaN.
                e = t < 0 ? -std::pow(-t, 1 / 2.4) : std::pow(t, 1 / 2.4);
                break;
            case Gamma::Srgb:
                e = t <= 0.0031308 ? 12.92 * t : 1.055 * std::pow(t, 1 / 2.4) - 0.055;
                break;
            case Gamma::Linear:
                e = t;
                break;
            default:
                e = logM4P(t);
                break;
            }
            // Lift raises black and leaves e = 1 in place: a lift of 0.1 turns 0 into 0.1 and 1
            // into 1. Gain then scales both.
            const double base = l.lggGain[c] * (l.lift[c] + e * (1 - l.lift[c]));
            v[c] = base < 0 ? -std::pow(-base, 1 / l.lggGamma[c]) : std::pow(base, 1 / l.lggGamma[c]);
        }
    }
    // The clamp also covers the bypassed path, where v still holds the log values.
    for (double& c : v)
        c = std::clamp(c, 0.0, 1.0);
    return v;
}

} // namespace reference
