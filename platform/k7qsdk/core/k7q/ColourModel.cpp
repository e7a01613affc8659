/*
 * Turns chromaticity tables into 3x3 matrices and scene-linear values into encoded signals.
 * rgbToXyz builds each gamut's matrix from its primaries and white, and zwgTo, zwgLuma and
 * whiteBalance are all derived from it, so an edit to one table row reaches them too. encode
 * evaluates one channel at a time and leaves clamping to its caller. Matrices are worked out in
 * double, while Vec3 results are rounded to float. No function keeps state between calls, so they
 * may run in any order.
 */
#include "k7q/ColourModel.h"

#include <algorithm>
#include <cmath>

namespace k7q {

Mat3 Mat3::diagonal(double a, double b, double c)
{
    Mat3 r;
    r.m = {a, 0, 0, 0, b, 0, 0, 0, c};
    return r;
}

// Since matrices act on column vectors, the product applies `o` first and this matrix second.
Mat3 Mat3::operator*(const Mat3& o) const
{
    Mat3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double s = 0;
            for (int k = 0; k < 3; ++k)
                s += m[i * 3 + k] * o.m[k * 3 + j];
            r.m[i * 3 + j] = s;
        }
    return r;
}

Vec3 Mat3::apply(const Vec3& v) const
{
    return {float(m[0] * v[0] + m[1] * v[1] + m[2] * v[2]), float(m[3] * v[0] + m[4] * v[1] + m[5] * v[2]),
            float(m[6] * v[0] + m[7] * v[1] + m[8] * v[2])};
}

Mat3 Mat3::inverse() const
{
    const auto& a = m;
    const double det = a[0] * (a[4] * a[8] - a[5] * a[7]) - a[1] * (a[3] * a[8] - a[5] * a[6]) +
                       a[2] * (a[3] * a[7] - a[4] * a[6]);
    Mat3 r;
    // A singular matrix yields the identity that Mat3 starts with, not infinities from dividing by
    // zero.
    if (std::abs(det) < 1e-300)
        return r;
    const double d = 1.0 / det;
    r.m = {(a[4] * a[8] - a[5] * a[7]) * d, (a[2] * a[7] - a[1] * a[8]) * d, (a[1] * a[5] - a[2] * a[4]) * d,
           (a[5] * a[6] - a[3] * a[8]) * d, (a[0] * a[8] - a[2] * a[6]) * d, (a[2] * a[3] - a[0] * a[5]) * d,
           (a[3] * a[7] - a[4] * a[6]) * d, (a[1] * a[6] - a[0] * a[7]) * d, (a[0] * a[4] - a[1] * a[3]) * d};
    return r;
}

// ColourPipeline takes the result without looking at `known`, so the fallback returned for an
// unlisted number such as 7 is what its output matrix uses.
Gamut gamutOfColourSpace(int cs, bool& known)
{
    known = true;
    switch (cs) {
    case 0:
    case 3:
    case 6:
    case 8:
    case 9:
    case 11:
    case 12:
    case 15:
        return Gamut::ZWG;
    case 1:
    case 2:
    case 4:
        return Gamut::Rec709;
    case 5:
        return Gamut::AdobeRgb;
    case 10:
        return Gamut::AcesAp0;
    case 13:
        return Gamut::Rec2020;
    case 16:
        return Gamut::DciP3;
    case 17:
        return Gamut::ProPhoto;
    case 18:
        return Gamut::P3D65;
    default:
        known = false;
        return Gamut::Rec709;
    }
}

Transfer transferOfGammaCurve(int gc, bool& known)
{
    known = true;
    switch (gc) {
    case 0:
        return Transfer::Linear;
    case 1:
    case 2:
    case 7:
    case 10:
    case 11:
    case 12:
        return Transfer::Bt709;
    case 3:
    case 9:
    case 16:
    case 18:
        return Transfer::LogM4P;
    case 4:
        return Transfer::PrintingDensity685;
    case 5:
        return Transfer::PrintingDensity985;
    case 6:
        return Transfer::PrintingDensityCustom;
    case 8:
        return Transfer::Srgb;
    case 14:
        return Transfer::Pq;
    case 15:
        return Transfer::Bt1886;
    case 19:
        return Transfer::Hlg;
    case 20:
        return Transfer::Power22;
    case 21:
        return Transfer::Power26;
    default:
        known = false;
        return Transfer::Bt1886;
    }
}

// outputChannel skips tone mapping and highlight roll-off for these curves, so a new log curve has
// to be listed here to keep its scene values.
bool isLogTransfer(Transfer t)
{
    return t == Transfer::LogM4P || t == Transfer::PrintingDensity685 || t == Transfer::PrintingDensity985 ||
           t == Transfer::PrintingDensityCustom;
}

namespace colour {

namespace {

struct Chromaticities
{
    double r[2], g[2], b[2], w[2];
};

constexpr double kD65[2] = {0.3127, 0.3290};

// DciP3 and P3D65 share primaries and differ only in white, so only DciP3 needs adaptation from
// ZWG. The switch has no default label, which lets compilers report a Gamut added without a row.
Chromaticities chromaticitiesOf(Gamut g)
{
    switch (g) {
    case Gamut::ZWG:
        return {{0.710, 0.290}, {0.170, 0.800}, {0.100, 0.010}, {kD65[0], kD65[1]}};
    case Gamut::Rec709:
        return {{0.640, 0.330}, {0.300, 0.600}, {0.150, 0.060}, {kD65[0], kD65[1]}};
    case Gamut::AdobeRgb:
        return {{0.640, 0.330}, {0.210, 0.710}, {0.150, 0.060}, {kD65[0], kD65[1]}};
    case Gamut::AcesAp0:
        return {{0.7347, 0.2653}, {0.0, 1.0}, {0.0001, -0.0770}, {0.32168, 0.33767}};
    case Gamut::Rec2020:
        return {{0.708, 0.292}, {0.170, 0.797}, {0.131, 0.046}, {kD65[0], kD65[1]}};
    case Gamut::DciP3:
        return {{0.680, 0.320}, {0.265, 0.690}, {0.150, 0.060}, {0.314, 0.351}};
    case Gamut::ProPhoto:
        return {{0.7347, 0.2653}, {0.1596, 0.8404}, {0.0366, 0.0001}, {0.3457, 0.3585}};
    case Gamut::P3D65:
        return {{0.680, 0.320}, {0.265, 0.690}, {0.150, 0.060}, {kD65[0], kD65[1]}};
    }
    return {};
}

// Gives the XYZ of a chromaticity at luminance Y = 1; y must not be 0. D65 becomes about 0.9505,
// 1, 1.0891. The negative y of the AP0 blue primary divides without trouble.
std::array<double, 3> xyToXyz(double x, double y)
{
    return {x / y, 1.0, (1.0 - x - y) / y};
}

Mat3 bradford(const double* from, const double* to)
{
    Mat3 b;
    b.m = {0.8951, 0.2664, -0.1614, -0.7502, 1.7135, 0.0367, 0.0389, -0.0685, 1.0296};
    const auto src = xyToXyz(from[0], from[1]);
    const auto dst = xyToXyz(to[0], to[1]);
    const Vec3 s = b.apply({float(src[0]), float(src[1]), float(src[2])});
    const Vec3 d = b.apply({float(dst[0]), float(dst[1]), float(dst[2])});
    // Read right to left: into Bradford's cone-like space, scale each axis by the ratio of the
    // whites, then back to XYZ. The white `from` therefore lands on `to`.
    return b.inverse() * Mat3::diagonal(d[0] / s[0], d[1] / s[1], d[2] / s[2]) * b;
}

} // namespace

Mat3 rgbToXyz(Gamut g)
{
    const Chromaticities c = chromaticitiesOf(g);
    const auto r = xyToXyz(c.r[0], c.r[1]);
    const auto gr = xyToXyz(c.g[0], c.g[1]);
    const auto b = xyToXyz(c.b[0], c.b[1]);
    Mat3 p;
    // Each primary fills one column at Y = 1; their true strengths are still unknown here.
    p.m = {r[0], gr[0], b[0], r[1], gr[1], b[1], r[2], gr[2], b[2]};
    const auto w = xyToXyz(c.w[0], c.w[1]);
    const Mat3 inv = p.inverse();
    // Solves p * s = w, so that RGB 1, 1, 1 gives exactly the white point with Y = 1. Written out
    // rather than calling apply, which would round the scales to float.
    const double s[3] = {inv.m[0] * w[0] + inv.m[1] * w[1] + inv.m[2] * w[2],
                         inv.m[3] * w[0] + inv.m[4] * w[1] + inv.m[5] * w[2],
                         inv.m[6] * w[0] + inv.m[7] * w[1] + inv.m[8] * w[2]};
    return p * Mat3::diagonal(s[0], s[1], s[2]);
}

Mat3 zwgTo(Gamut g)
{
    const Chromaticities src = chromaticitiesOf(Gamut::ZWG);
    const Chromaticities dst = chromaticitiesOf(g);
    Mat3 adapt;
    // The exact comparison works because the D65 gamuts all copy kD65; for them `adapt` stays the
    // identity.
    if (src.w[0] != dst.w[0] || src.w[1] != dst.w[1])
        adapt = bradford(src.w, dst.w);
    return rgbToXyz(g).inverse() * adapt * rgbToXyz(Gamut::ZWG);
}

Vec3 zwgLuma()
{
    const Mat3 m = rgbToXyz(Gamut::ZWG);
    return {float(m.m[3]), float(m.m[4]), float(m.m[5])};
}

namespace {
constexpr float kLogOffset = 1.0f / 256.0f;
// Derivative of the log segment at x = 0, about 24.62, so the straight line for negatives joins it
// without a kink. fastLogM4P computes the same slope and offset itself, so both must change
// together.
const float kLogSlopeAtZero = float(256.0 / (15.0 * std::log(2.0)));
} // namespace

// The offset makes 0 encode to 0, as log2(1/256) is -8. 0.18 gives about 0.37, and 128 - 1/256
// gives 1. Negatives take the line, where the logarithm would soon be undefined.
float logM4P(float x)
{
    if (x < 0.0f)
        return x * kLogSlopeAtZero;
    return (std::log2(x + kLogOffset) + 8.0f) / 15.0f;
}

float logM4PInverse(float y)
{
    if (y < 0.0f)
        return y / kLogSlopeAtZero;
    return std::exp2(y * 15.0f - 8.0f) - kLogOffset;
}

// Returns the colour of the light, not a gain: inputMatrix divides by it, so light with red above
// 1 lowers the red gain. At 6504 K and tint 0 the locus gives x near 0.3127 and y near 0.3291,
// hence a result close to 1, 1, 1.
Vec3 whiteBalance(double kelvin, double tint)
{
    const double t = std::clamp(kelvin, 1000.0, 1.0e6);
    double x, y;
    if (t >= 4000.0) {
        // CIE daylight locus.
        if (t <= 7000.0)
            x = -4.6070e9 / (t * t * t) + 2.9678e6 / (t * t) + 0.09911e3 / t + 0.244063;
        else
            x = -2.0064e9 / (t * t * t) + 1.9018e6 / (t * t) + 0.24748e3 / t + 0.237040;
        y = -3.0 * x * x + 2.87 * x - 0.275;
    } else {
        // Planckian locus, cubic approximation.
        x = -0.2661239e9 / (t * t * t) - 0.2343589e6 / (t * t) + 0.8776956e3 / t + 0.179910;
        if (t <= 2222.0)
            y = -1.1063814 * x * x * x - 1.34811020 * x * x + 2.18555832 * x - 0.20219683;
        else
            y = -0.9549476 * x * x * x - 1.37418593 * x * x + 2.09137015 * x - 0.16748867;
    }
    // Tint moves CIE 1960 v; positive is greener light.
    const double d = -2.0 * x + 12.0 * y + 3.0;
    const double u = 4.0 * x / d;
    const double v = 6.0 * y / d + 0.0002 * tint;
    const double e = 2.0 * u - 8.0 * v + 4.0;
    x = 3.0 * u / e;
    y = 2.0 * v / e;
    const Mat3 toZwg = rgbToXyz(Gamut::ZWG).inverse();
    const auto xyz = xyToXyz(x, y);
    const Vec3 w = toZwg.apply({float(xyz[0]), float(xyz[1]), float(xyz[2])});
    // ZWG's own white (D65) maps to 1, 1, 1, so this is already the ratio to D65.
    return {w[0] / w[1], 1.0f, w[2] / w[1]};
}

namespace {
// std::pow of a negative base with a fractional exponent is NaN, so negatives are mirrored through
// zero and keep their sign.
float signedPow(float x, float p)
{
    return x < 0.0f ? -std::pow(-x, p) : std::pow(x, p);
}

float printingDensity(float x, double black, double white, double gamma)
{
    gamma = std::max(gamma, 1e-3);
    // The offset is the linear level whose code is `black`. With 95, 685 and 0.6 it is about
    // 0.0108: x = 0 then yields 95/1023 and x = 1 yields 685/1023.
    const double offset = std::pow(10.0, (black - white) * 0.002 / gamma);
    // The floor keeps log10 finite for inputs well below black; the result may still be negative.
    const double arg = std::max(double(x) * (1.0 - offset) + offset, 1e-10);
    return float((white + std::log10(arg) * gamma / 0.002) / 1023.0);
}
} // namespace

float pqWhiteOf(float peakNits)
{
    // NaN and infinity count as 10000 nits, so the result stays within 0.01 to 100; a 1000-nit
    // peak gives 10.
    return std::clamp(std::isfinite(peakNits) ? peakNits : 10000.0f, 1.0f, 10000.0f) / 100.0f;
}

float encode(Transfer t, float x, float peakNits, const PrintingDensity& custom)
{
    switch (t) {
    case Transfer::Linear:
        return x;
    case Transfer::Bt709:
        // Negative x takes the linear branch, here and for sRGB, so std::pow never receives a
        // negative base.
        return x < 0.018f ? 4.5f * x : 1.099f * std::pow(x, 0.45f) - 0.099f;
    case Transfer::LogM4P:
        return logM4P(x);
    case Transfer::PrintingDensity685:
        return printingDensity(x, 95, 685, 0.6);
    case Transfer::PrintingDensity985:
        return printingDensity(x, 95, 985, 0.6);
    case Transfer::PrintingDensityCustom:
        return printingDensity(x, custom.black, custom.white, custom.gamma);
    case Transfer::Srgb:
        return x <= 0.0031308f ? 12.92f * x : 1.055f * std::pow(x, 1.0f / 2.4f) - 0.055f;
    case Transfer::Pq: {
        // 1.0 is 100 nits; the signal clips at the peak.
        const float l = std::clamp(x, 0.0f, pqWhiteOf(peakNits)) / 100.0f;
        const float m1 = 0.1593017578125f, m2 = 78.84375f;
        const float c1 = 0.8359375f, c2 = 18.8515625f, c3 = 18.6875f;
        const float p = std::pow(l, m1);
        return std::pow((c1 + c2 * p) / (1.0f + c3 * p), m2);
    }
    case Transfer::Bt1886:
        return signedPow(x, 1.0f / 2.4f);
    case Transfer::Hlg: {
        const float a = 0.17883277f, b = 0.28466892f, c = 0.55991073f;
        // Both branches meet at 0.5 when x is 1/12. The inner max turns negative input into 0
        // before the square root.
        if (x <= 1.0f / 12.0f)
            return std::sqrt(std::max(3.0f * x, 0.0f));
        return a * std::log(12.0f * x - b) + c;
    }
    case Transfer::Power22:
        return signedPow(x, 1.0f / 2.2f);
    case Transfer::Power26:
        return signedPow(x, 1.0f / 2.6f);
    }
    return x;
}

} // namespace colour
} // namespace k7q
