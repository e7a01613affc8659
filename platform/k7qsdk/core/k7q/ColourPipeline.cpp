#include "k7q/ColourPipeline.h"

#include "k7q/CubeLut.h"
#include "k7q/FastMath.h"
#include "k7q/PixelPacker.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <immintrin.h>

namespace k7q {

namespace {

constexpr float kToneContrast[4] = {0.15f, 0.30f, 0.45f, 0.0f};
constexpr float kRollOffKnee[5] = {0.0f, 0.9f, 0.8f, 0.7f, 0.6f};

struct CurvePoint
{
    double x, y;
};

CurvePoint lerp(const CurvePoint& a, const CurvePoint& b, double wa, double wb)
{
    return {wa * a.x + wb * b.x, wa * a.y + wb * b.y};
}

using BezierSegment = std::array<CurvePoint, 4>; // from p[0] to p[3], handles p[1] and p[2]

CurvePoint bezierAt(const BezierSegment& p, double t)
{
    const double u = 1.0 - t;
    const double w0 = u * u * u, w1 = 3.0 * u * u * t, w2 = 3.0 * u * t * t, w3 = t * t * t;
    return {w0 * p[0].x + w1 * p[1].x + w2 * p[2].x + w3 * p[3].x,
            w0 * p[0].y + w1 * p[1].y + w2 * p[2].y + w3 * p[3].y};
}

double bezierSlopeX(const BezierSegment& p, double t)
{
    const double u = 1.0 - t;
    return 3.0 * (u * u * (p[1].x - p[0].x) + 2.0 * u * t * (p[2].x - p[1].x) + t * t * (p[3].x - p[2].x));
}

// The curve the curve widget draws through the five control points: a uniform cubic B-spline clamped at
// both ends, four cubic Bezier segments between its knots, flat from the end points to the edges of the
// square. Beyond the square it goes on with the slope it has at the edge. A curve whose x values do not
// rise is the identity.
float evalCurve(const Curve& c, float v)
{
    if (c == kIdentityCurve)
        return v;
    CurvePoint p[5];
    for (int i = 0; i < 5; ++i)
        p[i] = {c[2 * i], c[2 * i + 1]};
    for (int i = 0; i < 4; ++i)
        if (!(p[i + 1].x > p[i].x))
            return v;
    CurvePoint knot[5];
    knot[0] = p[0];
    knot[4] = p[4];
    for (int i = 1; i < 4; ++i)
        knot[i] = {(p[i - 1].x + 4.0 * p[i].x + p[i + 1].x) / 6.0,
                   (p[i - 1].y + 4.0 * p[i].y + p[i + 1].y) / 6.0};
    // The widget's handles, with its six-digit weights.
    auto segment = [&](int i) {
        return BezierSegment{knot[i], lerp(p[i], p[i + 1], 0.666667, 0.333333),
                             lerp(p[i], p[i + 1], 0.333333, 0.666667), knot[i + 1]};
    };
    const double x = v;
    if (x <= knot[0].x) {
        if (x >= 0.0 || knot[0].x > 0.0)
            return float(knot[0].y);
        const auto s = segment(0);
        return float(knot[0].y + (s[1].y - s[0].y) / (s[1].x - s[0].x) * (x - knot[0].x));
    }
    if (x >= knot[4].x) {
        if (x <= 1.0 || knot[4].x < 1.0)
            return float(knot[4].y);
        const auto s = segment(3);
        return float(knot[4].y + (s[3].y - s[2].y) / (s[3].x - s[2].x) * (x - knot[4].x));
    }
    int i = 0;
    while (i < 3 && x > knot[i + 1].x)
        ++i;
    const BezierSegment s = segment(i);
    // x(t) rises on the segment: Newton's steps kept inside a shrinking bracket.
    double lo = 0.0, hi = 1.0;
    double t = (x - s[0].x) / (s[3].x - s[0].x);
    for (int step = 0; step < 60; ++step) {
        const double f = bezierAt(s, t).x - x;
        if (std::abs(f) < 1e-13)
            break;
        (f > 0.0 ? hi : lo) = t;
        const double d = bezierSlopeX(s, t);
        double next = d > 0.0 ? t - f / d : lo - 1.0;
        if (!(next > lo && next < hi))
            next = 0.5 * (lo + hi);
        t = next;
        if (hi - lo < 1e-15)
            break;
    }
    return float(bezierAt(s, t).y);
}

float signedPow(float x, float p)
{
    return x < 0.0f ? -std::pow(-x, p) : std::pow(x, p);
}

// The positive part of an output table starts at x + 1/256 = 2^-8; the float bits of x + 1/256 above
// those of 2^-8, shifted down by kStepShift, give the entry, and the bits shifted out the fraction.
constexpr uint32_t kTableBase = 0x3B800000u;
static_assert(std::has_single_bit(unsigned(ColourPipeline::kOctaveSteps)));
constexpr int kStepShift = 23 - std::countr_zero(unsigned(ColourPipeline::kOctaveSteps));
constexpr uint32_t kStepMask = (1u << kStepShift) - 1;
constexpr uint32_t kPositiveSpan = uint32_t(ColourPipeline::kTableOctaves) << 23;

// Whether every step of the log-domain grading leaves its value as it is.
bool isNeutralGrade(const DevelopSettings& s)
{
    const bool cdlNeutral = !s.cdlEnabled || (s.slope == Vec3{1, 1, 1} && s.offset == Vec3{0, 0, 0} &&
                                              s.power == Vec3{1, 1, 1} && s.cdlSaturation == 1.0f);
    return s.saturation == 1.0f && s.contrast == 0.0f && s.shadow == 0.0f && cdlNeutral &&
           !(s.creativeLutEnabled && s.creativeLut);
}

template <typename T> void mix(uint64_t& h, const T& v)
{
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &v, sizeof(T));
    for (unsigned char b : bytes) {
        h ^= b;
        h *= 1099511628211ull;
    }
}

} // namespace

Mat3 ColourPipeline::inputMatrix(const DevelopSettings& s, const SensorModel& sensor, const Vec3& matchGains)
{
    const Vec3 w = colour::whiteBalance(s.kelvin, s.tint);
    const double common = std::exp2(double(s.exposureCompensation) + s.exposureAdjust) * s.iso /
                          std::max(1.0f, sensor.isoCalibration) * sensor.saturationLinear *
                          std::exp2(double(s.brightness) / 10.0);
    double m[3];
    for (int c = 0; c < 3; ++c)
        m[c] = s.gains[c] * matchGains[c] * common / std::max(1e-6, double(sensor.response[c]) * w[c]);
    return Mat3::diagonal(m[0], m[1], m[2]);
}

namespace {

// Step 6 after the gamut matrix, for one channel's linear value: all of it works channel by channel.
float outputChannel(const DevelopSettings& s, int c, float x)
{
    bool known;
    const Transfer transfer = transferOfGammaCurve(s.gammaCurve, known);
    // Tone map and roll-off shape the picture for a display: a log output keeps the scene's values, so
    // that a display LUT on the plate gives the graded picture once.
    const bool log = isLogTransfer(transfer);
    const float tc = log ? 0.0f : kToneContrast[(s.toneMap >= 0 && s.toneMap <= 3) ? s.toneMap : 1];
    const float knee = log ? 0.0f : kRollOffKnee[(s.rollOff >= 0 && s.rollOff <= 4) ? s.rollOff : 3];
    if (tc > 0.0f && x > 0.0f) {
        float t = std::log2(x / 0.18f);
        t = t * (1.0f + tc) / (1.0f + tc * std::abs(t) / 6.0f);
        x = 0.18f * std::exp2(t);
    }
    // Highlights roll off towards the display's white: 1.0 (100 nits) for a standard display, the peak
    // asked for on an HDR-2084 one, which the encoding then clips at.
    const float white = transfer == Transfer::Pq ? colour::pqWhiteOf(s.hdrPeakNits) : 1.0f;
    const float from = knee * white;
    if (knee > 0.0f && x > from)
        x = from + (white - from) * (1.0f - std::exp(-(x - from) / (white - from)));
    float e = colour::encode(transfer, x, s.hdrPeakNits, {s.pdLogBlack, s.pdLogWhite, s.pdLogGamma});
    e = evalCurve(s.userCurve, e);
    e = evalCurve(s.curves[c], e);
    const float g = std::max(s.gamma[c], 1e-4f);
    e = signedPow(s.lggGain[c] * (s.lift[c] + e * (1.0f - s.lift[c])), 1.0f / g);
    return e;
}

float finish(const DevelopSettings& s, OutputEncoding enc, float v)
{
    if (enc == OutputEncoding::Display)
        v = std::clamp(std::isnan(v) ? 0.0f : v, 0.0f, 1.0f);
    if (s.restrictColorRange)
        v = 64.0f / 1023.0f + v * 876.0f / 1023.0f;
    return v;
}

Mat3 outputMatrixOf(const DevelopSettings& s, OutputEncoding enc)
{
    if (enc == OutputEncoding::LinearAp0)
        return colour::zwgTo(Gamut::AcesAp0);
    bool known;
    return colour::zwgTo(gamutOfColourSpace(s.colorSpace, known));
}

// Steps 2 to 5: the grading that works on LogM4P values of ZWG.
Vec3 gradeLog(const DevelopSettings& s, Vec3 u)
{
    if (s.saturation != 1.0f) {
        // Saturation works on linear values and may push a channel below zero, so it runs inside the
        // LUT, whose input then stays inside its domain.
        Vec3 x;
        for (int c = 0; c < 3; ++c)
            x[c] = colour::logM4PInverse(u[c]);
        const Vec3 l = colour::zwgLuma();
        const float y = l[0] * x[0] + l[1] * x[1] + l[2] * x[2];
        for (int c = 0; c < 3; ++c)
            u[c] = colour::logM4P(y + s.saturation * (x[c] - y));
    }
    const float u0 = colour::logM4P(0.18f);
    for (int c = 0; c < 3; ++c) {
        u[c] = u0 + (u[c] - u0) * (1.0f + s.contrast);
        // The shadow weight stops at 1: below black (u < 0) the lift would otherwise grow without bound.
        const float k = std::clamp(1.0f - u[c] / u0, 0.0f, 1.0f);
        u[c] += 0.05f * s.shadow * k * k;
    }
    if (s.cdlEnabled) {
        for (int c = 0; c < 3; ++c)
            u[c] = std::pow(std::max(0.0f, u[c] * s.slope[c] + s.offset[c]), s.power[c]);
        const float luma = 0.2126f * u[0] + 0.7152f * u[1] + 0.0722f * u[2];
        for (int c = 0; c < 3; ++c)
            u[c] = luma + s.cdlSaturation * (u[c] - luma);
    }
    if (s.creativeLutEnabled && s.creativeLut)
        u = s.creativeLut->sample(u);
    return u;
}

// The highest graded LogM4P value whose linear value (2^125.5) still goes through the gamut matrix as a
// finite number. A grade past it (a creative LUT entry of 10 is 2^142) is clipped here: left alone it became
// infinite, and the matrix's sums of infinities NaN, which the output clamps to black.
constexpr float kGradedLogCeiling = 8.9f;

// Step 6 from graded LogM4P values, given the output matrix.
Vec3 outputOf(const DevelopSettings& s, OutputEncoding enc, const Vec3& u, const Mat3& matrix)
{
    if (enc != OutputEncoding::LinearAp0 && s.bypassOutputTransform)
        return {finish(s, enc, u[0]), finish(s, enc, u[1]), finish(s, enc, u[2])};
    Vec3 x;
    for (int c = 0; c < 3; ++c)
        x[c] = colour::logM4PInverse(std::min(u[c], kGradedLogCeiling));
    x = matrix.apply(x);
    if (enc == OutputEncoding::LinearAp0)
        return x;
    for (int c = 0; c < 3; ++c)
        x[c] = finish(s, enc, outputChannel(s, c, x[c]));
    return x;
}

} // namespace

Vec3 ColourPipeline::developLog(const DevelopSettings& s, OutputEncoding enc, Vec3 u)
{
    return outputOf(s, enc, gradeLog(s, u), outputMatrixOf(s, enc));
}

Vec3 ColourPipeline::outputTransform(const DevelopSettings& s, const Vec3& u)
{
    return outputOf(s, OutputEncoding::Display, u, outputMatrixOf(s, OutputEncoding::Display));
}

std::shared_ptr<const BakedLook> ColourPipeline::bake(const DevelopSettings& s, OutputEncoding enc)
{
    auto look = std::make_shared<BakedLook>();
    look->encoding = enc;
    look->bypass = enc != OutputEncoding::LinearAp0 && s.bypassOutputTransform;
    const Mat3 m = outputMatrixOf(s, enc);
    for (int i = 0; i < 9; ++i)
        look->outputMatrix[i] = float(m.m[i]);
    constexpr int e = kLutEdge;
    look->logLut.resize(size_t(e) * e * e);
    const float step = 1.0f / float(e - 1);
    for (int b = 0; b < e; ++b)
        for (int g = 0; g < e; ++g)
            for (int r = 0; r < e; ++r) {
                const Vec3 v = gradeLog(s, {r * step, g * step, b * step});
                look->logLut[(size_t(b) * e + g) * e + r] = {{v[0], v[1], v[2], 0.0f}};
            }
    look->neutralGrade = isNeutralGrade(s);
    // 15 u - 8 within [-126, 127], with room for the blend's rounding.
    look->latticeInRange = std::all_of(look->logLut.begin(), look->logLut.end(), [](const LatticePoint& p) {
        return std::all_of(p.v, p.v + 3, [](float v) { return v >= -7.8f && v <= kGradedLogCeiling; });
    });
    if (!look->bypass && enc != OutputEncoding::LinearAp0)
        for (int c = 0; c < 3; ++c) {
            constexpr int positive = kTableOctaves * kOctaveSteps;
            std::vector<float> t(kNegativeSize + 1 + positive + 1);
            for (int i = 0; i <= kNegativeSize; ++i)
                t[i] = finish(
                    s, enc, outputChannel(s, c, -kNegativeRange * float(kNegativeSize - i) / kNegativeSize));
            // x + 1/256 is exact in a float here (at most 20 significant bits), so is x.
            for (int i = 0; i <= positive; ++i) {
                const float y = std::bit_cast<float>(kTableBase + (uint32_t(i) << kStepShift));
                t[kNegativeSize + 1 + i] = finish(s, enc, outputChannel(s, c, y - 1.0f / 256.0f));
            }
            // Each entry carries its step to the next, so a lookup is one 8-byte read.
            auto& entries = look->outputTables[c];
            entries.resize(t.size());
            for (size_t i = 0; i < t.size(); ++i)
                entries[i] = {t[i], i + 1 < t.size() ? t[i + 1] - t[i] : 0.0f};
        }
    return look;
}
uint64_t ColourPipeline::lutKey(const DevelopSettings& s, OutputEncoding enc)
{
    uint64_t h = 14695981039346656037ull;
    mix(h, enc);
    mix(h, s.restrictColorRange);
    mix(h, s.saturation);
    mix(h, s.contrast);
    mix(h, s.shadow);
    mix(h, s.gammaCurve);
    mix(h, s.colorSpace);
    mix(h, s.pdLogBlack);
    mix(h, s.pdLogWhite);
    mix(h, s.pdLogGamma);
    mix(h, s.userCurve);
    for (const Curve& c : s.curves)
        mix(h, c);
    mix(h, s.lift);
    mix(h, s.gamma);
    mix(h, s.lggGain);
    mix(h, s.cdlEnabled);
    mix(h, s.cdlSaturation);
    mix(h, s.slope);
    mix(h, s.offset);
    mix(h, s.power);
    mix(h, s.creativeLutEnabled ? s.creativeLut : nullptr);
    mix(h, s.toneMap);
    mix(h, s.rollOff);
    mix(h, s.hdrPeakNits);
    mix(h, s.bypassOutputTransform);
    return h;
}

ColourPipeline::ColourPipeline(const DevelopSettings& s, const SensorModel& sensor, const Vec3& matchGains,
                               std::shared_ptr<const BakedLook> look)
    : look_(std::move(look)), settings_(s)
{
    const Mat3 m = inputMatrix(s, sensor, matchGains);
    gains_ = {float(m.m[0]), float(m.m[4]), float(m.m[8])};
}

namespace {

// Pixels per block of the row loop: its scratch arrays stay in L1.
constexpr size_t kBlockPixels = 256;

// LogM4P of gain x over n <= kBlockPixels values, as one loop the compiler vectorises: negative values
// take the linear segment, the rest the polynomial log2. Values it cannot take (NaN, infinity) are rare
// and go through the exact function afterwards. The gain is applied on the way, so the gained values are
// never stored.
[[gnu::always_inline]] inline void fastLogM4P(const float* x, float gain, float* out, size_t n)
{
    // The slope of LogM4P at zero, as the exact function has it.
    constexpr float kSlopeAtZero = float(256.0 / (15.0 * 0.69314718055994530942));
    // v - v is +0 (no bit set) for finite values and NaN otherwise, so the bits joined by OR tell whether
    // any value is special: an integer OR vectorises, where a float sum would be added lane by lane.
    uint32_t special = 0;
    for (size_t k = 0; k < n; ++k) {
        const float v = gain * x[k];
        const float positive = v >= 0.0f ? v : 0.0f;
        const float l = (fastmath::log2Positive(positive + 1.0f / 256.0f) + 8.0f) * (1.0f / 15.0f);
        out[k] = v >= 0.0f ? l : v * kSlopeAtZero;
        special |= std::bit_cast<uint32_t>(v - v);
    }
    if (special != 0)
        for (size_t k = 0; k < n; ++k)
            if (const float v = gain * x[k]; !std::isfinite(v))
                out[k] = colour::logM4P(v);
}

// Which tail of the pipeline a look runs; chosen once per row rather than per pixel.
enum class PipelineTail
{
    Bypass, // graded LogM4P values straight to the output
    Linear, // the gamut matrix only (linear AP0)
    Tables, // the gamut matrix and the per-channel output tables
};

} // namespace

namespace {

// One block of pixels as three planes, so that every step but the table reads runs as a vector loop.
struct Planes
{
    alignas(64) float v[3][kBlockPixels];
};

// Which instructions a build of the row loop may use.
enum class RowIsa
{
    Plain,
    Avx2,
    Avx512,
};

// The blends of n pixels (a multiple of four), four at a time in one 512-bit register: each vertex of four
// pixels is four 16-byte loads into its lanes, each weight one load spread over its pixel's lanes, so a
// pixel takes fewer loads and a quarter of the multiply-adds. They run in the order the compiler gives the
// scalar form (the second vertex's product first), so the bits are the same.
[[gnu::target("avx512f,avx512vl,avx512dq,avx512bw,avx2,fma")]] void
blendFourAtATime(const char* lattice, const int32_t* base, const int32_t* first, const int32_t* second,
                 int32_t diagonal, const float (*w)[kBlockPixels], float* blended, size_t n)
{
    const __m512i spread = _mm512_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3);
#define K7Q_POINT(at, i, extra) _mm_loadu_ps(reinterpret_cast<const float*>(lattice + (at)[i] + (extra)))
#define K7Q_VERTICES(at, extra)                                                                              \
    _mm512_insertf32x4(                                                                                      \
        _mm512_insertf32x4(                                                                                  \
            _mm512_insertf32x4(_mm512_zextps128_ps512(K7Q_POINT(at, 0, extra)), K7Q_POINT(at, 1, extra), 1), \
            K7Q_POINT(at, 2, extra), 2),                                                                     \
        K7Q_POINT(at, 3, extra), 3)
#define K7Q_WEIGHTS(at)                                                                                      \
    _mm512_maskz_permutexvar_ps(__mmask16(0xFFFF), spread, _mm512_zextps128_ps512(_mm_loadu_ps(at)))
    for (size_t k = 0; k < n; k += 4) {
        __m512 r = _mm512_mul_ps(K7Q_WEIGHTS(w[1] + k), K7Q_VERTICES(first + k, 0));
        r = _mm512_fmadd_ps(K7Q_WEIGHTS(w[0] + k), K7Q_VERTICES(base + k, 0), r);
        r = _mm512_fmadd_ps(K7Q_WEIGHTS(w[2] + k), K7Q_VERTICES(second + k, 0), r);
        r = _mm512_fmadd_ps(K7Q_WEIGHTS(w[3] + k), K7Q_VERTICES(base + k, diagonal), r);
        _mm512_store_ps(blended + 4 * k, r);
    }
#undef K7Q_POINT
#undef K7Q_VERTICES
#undef K7Q_WEIGHTS
}

// The blends of n pixels (a multiple of eight) with AVX2, straight into three planes: pixels k and k + 4
// share a 256-bit register, so one in-lane shuffle of eight weights spreads a weight over both, a pixel
// takes half the multiply-adds and no weight load of its own, and four registers of eight pixels
// transpose into their planes with in-lane shuffles alone. Same order of operations as the scalar form,
// so the same bits.
[[gnu::target("avx2,fma")]] void blendEightAtATime(const char* lattice, const int32_t* base,
                                                   const int32_t* first, const int32_t* second,
                                                   int32_t diagonal, const float (*w)[kBlockPixels],
                                                   float (*out)[kBlockPixels], size_t n)
{
#define K7Q_POINT(offset) _mm_loadu_ps(reinterpret_cast<const float*>(lattice + (offset)))
#define K7Q_PAIR(at, k, extra)                                                                               \
    _mm256_insertf128_ps(_mm256_castps128_ps256(K7Q_POINT((at)[k] + (extra))),                               \
                         K7Q_POINT((at)[(k) + 4] + (extra)), 1)
    for (size_t k0 = 0; k0 < n; k0 += 8) {
        const __m256 w0 = _mm256_loadu_ps(w[0] + k0), w1 = _mm256_loadu_ps(w[1] + k0);
        const __m256 w2 = _mm256_loadu_ps(w[2] + k0), w3 = _mm256_loadu_ps(w[3] + k0);
        __m256 r[4];
#define K7Q_BLEND(j)                                                                                         \
    {                                                                                                        \
        const size_t k = k0 + (j);                                                                           \
        constexpr int spread = _MM_SHUFFLE(j, j, j, j);                                                      \
        __m256 v = _mm256_mul_ps(_mm256_shuffle_ps(w1, w1, spread), K7Q_PAIR(first, k, 0));                  \
        v = _mm256_fmadd_ps(_mm256_shuffle_ps(w0, w0, spread), K7Q_PAIR(base, k, 0), v);                     \
        v = _mm256_fmadd_ps(_mm256_shuffle_ps(w2, w2, spread), K7Q_PAIR(second, k, 0), v);                   \
        r[j] = _mm256_fmadd_ps(_mm256_shuffle_ps(w3, w3, spread), K7Q_PAIR(base, k, diagonal), v);           \
    }
        K7Q_BLEND(0)
        K7Q_BLEND(1)
        K7Q_BLEND(2)
        K7Q_BLEND(3)
#undef K7Q_BLEND
        // r[j] holds pixels k0 + j and k0 + j + 4 as (r, g, b, pad) each.
        const __m256 rg01 = _mm256_unpacklo_ps(r[0], r[1]), b01 = _mm256_unpackhi_ps(r[0], r[1]);
        const __m256 rg23 = _mm256_unpacklo_ps(r[2], r[3]), b23 = _mm256_unpackhi_ps(r[2], r[3]);
        _mm256_storeu_ps(out[0] + k0, _mm256_shuffle_ps(rg01, rg23, _MM_SHUFFLE(1, 0, 1, 0)));
        _mm256_storeu_ps(out[1] + k0, _mm256_shuffle_ps(rg01, rg23, _MM_SHUFFLE(3, 2, 3, 2)));
        _mm256_storeu_ps(out[2] + k0, _mm256_shuffle_ps(b01, b23, _MM_SHUFFLE(1, 0, 1, 0)));
    }
#undef K7Q_PAIR
#undef K7Q_POINT
}

// The cells, tetrahedra and weights of n pixels (a multiple of eight) with AVX2, as the loop of
// tetrahedralBlock works them out: the clamp to the domain is the processor's max and min, which read
// NaN as 0 whole (as a select the compiler makes a chain of blends of it), and -0 as +0, which changes no
// weight but the sign of a zero.
[[gnu::target("avx2,fma")]] void weighEightAtATime(const float (*u)[kBlockPixels], int32_t* base,
                                                   int32_t* first, int32_t* second, float (*w)[kBlockPixels],
                                                   size_t n)
{
    constexpr int e = ColourPipeline::kLutEdge;
    constexpr int32_t bytes = int32_t(sizeof(LatticePoint));
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f), scale = _mm256_set1_ps(float(e - 1));
    const __m256i top = _mm256_set1_epi32(e - 2);
    const __m256i red = _mm256_set1_epi32(1), green = _mm256_set1_epi32(e), blue = _mm256_set1_epi32(e * e);
    const __m256i diagonal = _mm256_set1_epi32(1 + e + e * e);
    for (size_t k = 0; k < n; k += 8) {
        __m256 f[3];
        __m256i i[3];
        for (int c = 0; c < 3; ++c) {
            const __m256 p =
                _mm256_mul_ps(_mm256_min_ps(_mm256_max_ps(_mm256_loadu_ps(u[c] + k), zero), one), scale);
            i[c] = _mm256_min_epi32(_mm256_cvttps_epi32(p), top);
            f[c] = _mm256_sub_ps(p, _mm256_cvtepi32_ps(i[c]));
        }
        const __m256i cell = _mm256_add_epi32(
            i[0], _mm256_add_epi32(_mm256_mullo_epi32(i[1], green), _mm256_mullo_epi32(i[2], blue)));
        const __m256 hi = _mm256_max_ps(f[0], _mm256_max_ps(f[1], f[2]));
        const __m256 lo = _mm256_min_ps(f[0], _mm256_min_ps(f[1], f[2]));
        const __m256 mid =
            _mm256_max_ps(_mm256_min_ps(f[0], f[1]), _mm256_min_ps(_mm256_max_ps(f[0], f[1]), f[2]));
        const __m256i redLargest = _mm256_castps_si256(
            _mm256_and_ps(_mm256_cmp_ps(f[0], f[1], _CMP_GE_OQ), _mm256_cmp_ps(f[0], f[2], _CMP_GE_OQ)));
        const __m256i greenOverBlue = _mm256_castps_si256(_mm256_cmp_ps(f[1], f[2], _CMP_GE_OQ));
        const __m256i largest =
            _mm256_blendv_epi8(_mm256_blendv_epi8(blue, green, greenOverBlue), red, redLargest);
        const __m256i redSmallest = _mm256_castps_si256(
            _mm256_and_ps(_mm256_cmp_ps(f[0], f[1], _CMP_LE_OQ), _mm256_cmp_ps(f[0], f[2], _CMP_LE_OQ)));
        const __m256i greenUnderBlue = _mm256_castps_si256(_mm256_cmp_ps(f[1], f[2], _CMP_LE_OQ));
        const __m256i smallest =
            _mm256_blendv_epi8(_mm256_blendv_epi8(blue, green, greenUnderBlue), red, redSmallest);
        static_assert(bytes == 16);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(base + k), _mm256_slli_epi32(cell, 4));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(first + k),
                            _mm256_slli_epi32(_mm256_add_epi32(cell, largest), 4));
        _mm256_storeu_si256(
            reinterpret_cast<__m256i*>(second + k),
            _mm256_slli_epi32(_mm256_sub_epi32(_mm256_add_epi32(cell, diagonal), smallest), 4));
        _mm256_storeu_ps(w[0] + k, _mm256_sub_ps(one, hi));
        _mm256_storeu_ps(w[1] + k, _mm256_sub_ps(hi, mid));
        _mm256_storeu_ps(w[2] + k, _mm256_sub_ps(mid, lo));
        _mm256_storeu_ps(w[3] + k, lo);
    }
}

// Tetrahedral lookup of n <= kBlockPixels pixels from planes u into planes out (which may be u). The
// cell, the tetrahedron and the weights are worked out in one vector loop; the lattice is then read with
// scalar loads, which beat hardware gathers here. The tetrahedron follows the order of the fractions;
// where two are equal, the vertex they leave open has weight 0, so either choice gives the same value.
template <RowIsa isa>
[[gnu::always_inline]] inline void tetrahedralBlock(const LatticePoint* lut, const Planes& u, Planes& out,
                                                    size_t n)
{
    constexpr int e = ColourPipeline::kLutEdge;
    constexpr float scale = float(e - 1);
    constexpr int32_t stride[3] = {1, e, e * e};
    // Vertices as byte offsets, so the blend loop needs no shifts to address them.
    constexpr int32_t bytes = int32_t(sizeof(LatticePoint));
    alignas(64) int32_t base[kBlockPixels], first[kBlockPixels], second[kBlockPixels];
    alignas(64) float w[4][kBlockPixels];
    size_t weighed = 0;
    if constexpr (isa != RowIsa::Plain) {
        weighed = n & ~size_t(7);
        weighEightAtATime(u.v, base, first, second, w, weighed);
    }
    for (size_t k = weighed; k < n; ++k) {
        float f[3];
        int32_t cell = 0;
        for (int c = 0; c < 3; ++c) {
            const float x = u.v[c][k];
            const float p = std::min(std::max(x == x ? x : 0.0f, 0.0f), 1.0f) * scale;
            const int32_t i = std::min(int32_t(p), e - 2);
            f[c] = p - float(i);
            cell += i * stride[c];
        }
        const float hi = std::max(f[0], std::max(f[1], f[2]));
        const float lo = std::min(f[0], std::min(f[1], f[2]));
        const float mid = std::max(std::min(f[0], f[1]), std::min(std::max(f[0], f[1]), f[2]));
        const int32_t largest =
            f[0] >= f[1] && f[0] >= f[2] ? stride[0] : (f[1] >= f[2] ? stride[1] : stride[2]);
        const int32_t smallest =
            f[0] <= f[1] && f[0] <= f[2] ? stride[0] : (f[1] <= f[2] ? stride[1] : stride[2]);
        base[k] = cell * bytes;
        first[k] = (cell + largest) * bytes;
        second[k] = (cell + (stride[0] + stride[1] + stride[2]) - smallest) * bytes;
        w[0][k] = 1 - hi;
        w[1][k] = hi - mid;
        w[2][k] = mid - lo;
        w[3][k] = lo;
    }
    // Each vertex is one 16-byte load and the blend runs on all channels at once, in the same order of
    // operations as per channel, so the result is the same to the bit. The blends are stored whole and
    // split into planes by a vector loop afterwards: three scalar stores a pixel cost more.
    using Lanes = float __attribute__((vector_size(16)));
    constexpr int32_t diagonal = (stride[0] + stride[1] + stride[2]) * bytes;
    const char* const lattice = reinterpret_cast<const char*>(lut);
    alignas(64) Lanes blended[kBlockPixels];
    size_t done = 0, planar = 0;
    if constexpr (isa == RowIsa::Avx512) {
        done = n & ~size_t(3);
        blendFourAtATime(lattice, base, first, second, diagonal, w, reinterpret_cast<float*>(blended), done);
    } else if constexpr (isa == RowIsa::Avx2) {
        planar = done = n & ~size_t(7);
        blendEightAtATime(lattice, base, first, second, diagonal, w, out.v, done);
    }
    for (size_t k = done; k < n; ++k) {
        const auto point = [lattice](int32_t offset) {
            Lanes v;
            std::memcpy(&v, lattice + offset, sizeof v);
            return v;
        };
        blended[k] = w[0][k] * point(base[k]) + w[1][k] * point(first[k]) + w[2][k] * point(second[k]) +
                     w[3][k] * point(base[k] + diagonal);
    }
    for (size_t k = planar; k < n; ++k)
        for (int c = 0; c < 3; ++c)
            out.v[c][k] = blended[k][c];
}

// Output table lookups of n values (a multiple of eight) with AVX2: the entries of two values are loaded
// into one 128-bit half, split into values and steps by two shuffles and blended at once, without
// storing them first. The blend is the one multiply-add the compiler makes of the scalar form.
[[gnu::target("avx2,fma")]] void lookUpEightAtATime(const OutputTableEntry* table, const int32_t* index,
                                                    const float* frac, float* out, size_t n)
{
    const auto* entries = reinterpret_cast<const double*>(table);
#define K7Q_TWO(k) _mm_castpd_ps(_mm_loadh_pd(_mm_load_sd(entries + index[k]), entries + index[(k) + 1]))
    for (size_t k = 0; k < n; k += 8) {
        const __m256 low = _mm256_insertf128_ps(_mm256_castps128_ps256(K7Q_TWO(k)), K7Q_TWO(k + 4), 1);
        const __m256 high = _mm256_insertf128_ps(_mm256_castps128_ps256(K7Q_TWO(k + 2)), K7Q_TWO(k + 6), 1);
        const __m256 value = _mm256_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0));
        const __m256 step = _mm256_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1));
        _mm256_storeu_ps(out + k, _mm256_fmadd_ps(_mm256_loadu_ps(frac + k), step, value));
    }
#undef K7Q_TWO
}

// What the row loop reads of a pipeline.
struct RowInputs
{
    const std::array<float, 3>& gains;
    const BakedLook& look;
    const DevelopSettings& settings;
};

// A value clamped to the LUT's domain as its lookup clamps it, NaN read as 0.
[[gnu::always_inline]] inline float clampedToLutDomain(float v, float top)
{
    return std::min(std::max(v == v ? v : 0.0f, 0.0f), top);
}

[[gnu::always_inline]] inline void clampToLutDomain(const Planes& in, Planes& out, float top, size_t n)
{
    for (int c = 0; c < 3; ++c)
        for (size_t k = 0; k < n; ++k)
            out.v[c][k] = clampedToLutDomain(in.v[c][k], top);
}

// The row loop: n pixels from three planes, in blocks; emit(x0, planes, count) takes each block's output
// values as three planes, while they are in L1.
template <PipelineTail tail, RowIsa isa, typename Emit>
[[gnu::always_inline]] inline void developRow(const RowInputs& in, const PlanarRow& src, size_t n,
                                              const Emit& emit)
{
    const auto& gains_ = in.gains;
    const BakedLook& look = in.look;
    const DevelopSettings& settings_ = in.settings;
    constexpr int kNegativeSize = ColourPipeline::kNegativeSize;
    constexpr float kNegativeRange = ColourPipeline::kNegativeRange;
    constexpr float kNegativeScale = float(kNegativeSize) / kNegativeRange;
    constexpr float kStepScale = 1.0f / float(kStepMask + 1);
    // The linear values of LogM4P 0 and 1, the ends of the LUT's domain.
    constexpr float kLinearTop = 128.0f - 1.0f / 256.0f;
    const LatticePoint* lut = look.logLut.data();
    const auto& m = look.outputMatrix;
    Planes linear, graded;
    for (size_t start = 0; start < n; start += kBlockPixels) {
        const size_t count = std::min(kBlockPixels, n - start);
        if (tail != PipelineTail::Bypass && look.neutralGrade) {
            // A neutral grade gives back what the log shaper, the LUT and its inverse would: the linear
            // value, clamped as the LUT clamps. With the gains and the gamut matrix in one pass, the
            // block's values are stored once on their way.
            for (size_t k = 0; k < count; ++k) {
                float g[3];
                for (int c = 0; c < 3; ++c)
                    g[c] = clampedToLutDomain(gains_[c] * src.plane[c][start + k], kLinearTop);
                for (int c = 0; c < 3; ++c)
                    linear.v[c][k] = m[3 * c] * g[0] + m[3 * c + 1] * g[1] + m[3 * c + 2] * g[2];
            }
        } else {
            for (int c = 0; c < 3; ++c)
                fastLogM4P(src.plane[c] + start, gains_[c], graded.v[c], count);
            if (look.neutralGrade)
                clampToLutDomain(graded, graded, 1.0f, count);
            else
                tetrahedralBlock<isa>(lut, graded, graded, count);
            if constexpr (tail == PipelineTail::Bypass) {
                for (int c = 0; c < 3; ++c)
                    for (size_t k = 0; k < count; ++k)
                        graded.v[c][k] = finish(settings_, look.encoding, graded.v[c][k]);
                emit(start, graded, count);
                continue;
            }
            if (look.latticeInRange || look.neutralGrade) {
                // The inverse log and the gamut matrix in one loop: the linear values of a pixel go
                // straight into the matrix rather than through the block's planes.
                for (size_t k = 0; k < count; ++k) {
                    float x[3];
                    for (int c = 0; c < 3; ++c)
                        x[c] = fastmath::exp2InRange(graded.v[c][k] * 15.0f - 8.0f) - 1.0f / 256.0f;
                    for (int c = 0; c < 3; ++c)
                        linear.v[c][k] = m[3 * c] * x[0] + m[3 * c + 1] * x[1] + m[3 * c + 2] * x[2];
                }
            } else {
                for (int c = 0; c < 3; ++c)
                    for (size_t k = 0; k < count; ++k)
                        graded.v[c][k] =
                            fastmath::exp2(std::min(graded.v[c][k], kGradedLogCeiling) * 15.0f - 8.0f) -
                            1.0f / 256.0f;
                for (int c = 0; c < 3; ++c)
                    for (size_t k = 0; k < count; ++k)
                        linear.v[c][k] = m[3 * c] * graded.v[0][k] + m[3 * c + 1] * graded.v[1][k] +
                                         m[3 * c + 2] * graded.v[2][k];
            }
        }
        if constexpr (tail == PipelineTail::Linear) {
            emit(start, linear, count);
            continue;
        }
        if constexpr (tail == PipelineTail::Tables) {
            for (int c = 0; c < 3; ++c) {
                const OutputTableEntry* table = look.outputTables[c].data();
                const float* lx = linear.v[c];
                float* lv = graded.v[c];
                alignas(64) int32_t index[kBlockPixels];
                alignas(64) float frac[kBlockPixels];
                alignas(64) int32_t outside[kBlockPixels];
                // Noisy shadows flip between the positive and the negative part from value to value, so
                // the part is selected rather than branched to (bitwise, so the loop has no branch at all).
                // Values beyond both parts are rare and take the exact function afterwards.
                int32_t anyOutside = 0;
                for (size_t k = 0; k < count; ++k) {
                    const float v = lx[k];
                    const uint32_t d = std::bit_cast<uint32_t>(v + 1.0f / 256.0f) - kTableBase;
                    const bool positive = (v >= 0.0f) & (d < kPositiveSpan);
                    const bool negative = (v < 0.0f) & (v >= -kNegativeRange);
                    // A negative value just below 0 may land on the part's last entry with fraction 0,
                    // which the joined table holds; no clamp is needed.
                    // The fraction is taken of q itself: taken of the selected value, GCC 12 no longer
                    // vectorises the loop.
                    const float q = (v + kNegativeRange) * kNegativeScale;
                    const int32_t i = int32_t(negative ? q : 0.0f);
                    index[k] = positive ? int32_t(d >> kStepShift) + kNegativeSize + 1 : i;
                    frac[k] = positive ? float(int32_t(d & kStepMask)) * kStepScale : q - float(i);
                    outside[k] = !(positive | negative);
                    anyOutside |= outside[k];
                }
                // The entries are fetched whole (one 8-byte load each) and blended by a vector loop: the
                // loads, not the arithmetic, bound this step.
                size_t done = 0;
                if constexpr (isa != RowIsa::Plain) {
                    done = count & ~size_t(7);
                    lookUpEightAtATime(table, index, frac, lv, done);
                }
                alignas(64) OutputTableEntry entries[kBlockPixels];
                for (size_t k = done; k < count; ++k)
                    std::memcpy(&entries[k], &table[index[k]], sizeof entries[k]);
                for (size_t k = done; k < count; ++k)
                    lv[k] = entries[k].value + frac[k] * entries[k].step;
                if (anyOutside)
                    for (size_t k = 0; k < count; ++k)
                        if (outside[k])
                            lv[k] = finish(settings_, look.encoding, outputChannel(settings_, c, lx[k]));
            }
            emit(start, graded, count);
        }
    }
}

// Each tail is built for plain x86-64, for AVX2 with FMA and for AVX-512, picked once by what the
// processor has: the vector loops then run eight or sixteen values wide and the polynomials fuse their
// multiplies and adds. The two vector builds contract the same operations, so they give the same bits.
template <PipelineTail tail, typename Emit>
void developRowPlain(const RowInputs& in, const PlanarRow& src, size_t n, const Emit& emit)
{
    developRow<tail, RowIsa::Plain>(in, src, n, emit);
}

template <PipelineTail tail, typename Emit>
[[gnu::target("avx2,fma")]] void developRowAvx2(const RowInputs& in, const PlanarRow& src, size_t n,
                                                const Emit& emit)
{
    developRow<tail, RowIsa::Avx2>(in, src, n, emit);
}

template <PipelineTail tail, typename Emit>
[[gnu::target("avx512f,avx512vl,avx512dq,avx512bw,avx2,fma")]] void
developRowAvx512(const RowInputs& in, const PlanarRow& src, size_t n, const Emit& emit)
{
    developRow<tail, RowIsa::Avx512>(in, src, n, emit);
}

template <PipelineTail tail, typename Emit>
void developRowOnThisCpu(const RowInputs& in, const PlanarRow& src, size_t n, const Emit& emit)
{
    static const auto row = [] {
        if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
            __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512bw"))
            return &developRowAvx512<tail, Emit>;
        if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
            return &developRowAvx2<tail, Emit>;
        return &developRowPlain<tail, Emit>;
    }();
    row(in, src, n, emit);
}

template <typename Emit>
void developRowOfLook(const RowInputs& in, const PlanarRow& src, size_t n, const Emit& emit)
{
    if (in.look.bypass)
        developRowOnThisCpu<PipelineTail::Bypass>(in, src, n, emit);
    else if (in.look.encoding == OutputEncoding::LinearAp0)
        developRowOnThisCpu<PipelineTail::Linear>(in, src, n, emit);
    else
        developRowOnThisCpu<PipelineTail::Tables>(in, src, n, emit);
}

// Blocks into a row of interleaved RGB triples.
struct InterleaveInto
{
    float* rgb;
    [[gnu::always_inline]] void operator()(size_t x0, const Planes& p, size_t count) const
    {
        float* block = rgb + 3 * x0;
        for (size_t k = 0; k < count; ++k)
            for (int c = 0; c < 3; ++c)
                block[3 * k + c] = p.v[c][k];
    }
};

// Blocks straight into the packed output row.
struct PackInto
{
    const OutputBuffer& out;
    int y;
    void operator()(size_t x0, const Planes& p, size_t count) const
    {
        PixelPacker::packPlanes(out, y, int(x0), {{p.v[0], p.v[1], p.v[2]}}, int(count));
    }
};

} // namespace

void ColourPipeline::processPlanarRow(const PlanarRow& src, float* rgb, size_t n) const
{
    developRowOfLook({gains_, *look_, settings_}, src, n, InterleaveInto{rgb});
}

void ColourPipeline::developPlanarRow(const PlanarRow& src, const OutputBuffer& out, int y) const
{
    developRowOfLook({gains_, *look_, settings_}, src, size_t(std::max(out.width, 0)), PackInto{out, y});
}

void ColourPipeline::processRow(float* rgb, size_t n) const
{
    alignas(64) float planes[3][kBlockPixels];
    const PlanarRow src{{planes[0], planes[1], planes[2]}};
    for (size_t start = 0; start < n; start += kBlockPixels) {
        const size_t count = std::min(kBlockPixels, n - start);
        float* block = rgb + 3 * start;
        for (size_t k = 0; k < count; ++k)
            for (int c = 0; c < 3; ++c)
                planes[c][k] = block[3 * k + c];
        processPlanarRow(src, block, count);
    }
}

std::shared_ptr<const BakedLook> ColourLutCache::get(const DevelopSettings& s, OutputEncoding enc)
{
    const uint64_t key = ColourPipeline::lutKey(s, enc);
    {
        std::lock_guard lock(mutex_);
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->first == key) {
                auto hit = *it;
                entries_.erase(it);
                entries_.push_back(hit);
                return hit.second;
            }
    }
    // Baked outside the lock: two threads may bake the same look once each, which is harmless.
    auto look = ColourPipeline::bake(s, enc);
    std::lock_guard lock(mutex_);
    if (entries_.size() >= kCapacity)
        entries_.erase(entries_.begin());
    entries_.emplace_back(key, look);
    return look;
}
void ColourLutCache::clear()
{
    std::lock_guard lock(mutex_);
    entries_.clear();
}

} // namespace k7q
