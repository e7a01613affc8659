#include "k7q/ColourPipeline.h"

#include "k7q/CubeLut.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace k7q {

namespace {

constexpr float kToneContrast[4] = {0.15f, 0.30f, 0.45f, 0.0f};
constexpr float kRollOffKnee[5] = {0.0f, 0.9f, 0.8f, 0.7f, 0.6f};

// Monotone cubic (Fritsch-Carlson) through the five points; straight lines beyond the ends. A curve whose
// x values do not rise is treated as the identity.
float evalCurve(const Curve& c, float v)
{
    float x[5], y[5];
    for (int i = 0; i < 5; ++i) {
        x[i] = c[2 * i];
        y[i] = c[2 * i + 1];
    }
    for (int i = 0; i < 4; ++i)
        if (!(x[i + 1] > x[i]))
            return v;
    float d[4], m[5];
    for (int i = 0; i < 4; ++i)
        d[i] = (y[i + 1] - y[i]) / (x[i + 1] - x[i]);
    m[0] = d[0];
    m[4] = d[3];
    for (int i = 1; i < 4; ++i)
        m[i] = d[i - 1] * d[i] <= 0.0f ? 0.0f : 0.5f * (d[i - 1] + d[i]);
    for (int i = 0; i < 4; ++i) {
        if (d[i] == 0.0f) {
            m[i] = m[i + 1] = 0.0f;
            continue;
        }
        const float a = m[i] / d[i], b = m[i + 1] / d[i];
        const float s = a * a + b * b;
        if (s > 9.0f) {
            const float t = 3.0f / std::sqrt(s);
            m[i] = t * a * d[i];
            m[i + 1] = t * b * d[i];
        }
    }
    if (v <= x[0])
        return y[0] + m[0] * (v - x[0]);
    if (v >= x[4])
        return y[4] + m[4] * (v - x[4]);
    int i = 0;
    while (i < 3 && v > x[i + 1])
        ++i;
    const float h = x[i + 1] - x[i];
    const float t = (v - x[i]) / h;
    const float t2 = t * t, t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * y[i] + (t3 - 2 * t2 + t) * h * m[i] + (-2 * t3 + 3 * t2) * y[i + 1] +
           (t3 - t2) * h * m[i + 1];
}

float signedPow(float x, float p)
{
    return x < 0.0f ? -std::pow(-x, p) : std::pow(x, p);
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
    const float tc = kToneContrast[(s.toneMap >= 0 && s.toneMap <= 3) ? s.toneMap : 1];
    const float knee = kRollOffKnee[(s.rollOff >= 0 && s.rollOff <= 4) ? s.rollOff : 3];
    if (tc > 0.0f && x > 0.0f) {
        float t = std::log2(x / 0.18f);
        t = t * (1.0f + tc) / (1.0f + tc * std::abs(t) / 6.0f);
        x = 0.18f * std::exp2(t);
    }
    if (knee > 0.0f && x > knee)
        x = knee + (1.0f - knee) * (1.0f - std::exp(-(x - knee) / (1.0f - knee)));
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

// Step 6 from graded LogM4P values, given the output matrix.
Vec3 outputOf(const DevelopSettings& s, OutputEncoding enc, const Vec3& u, const Mat3& matrix)
{
    if (enc != OutputEncoding::LinearAp0 && s.bypassOutputTransform)
        return {finish(s, enc, u[0]), finish(s, enc, u[1]), finish(s, enc, u[2])};
    Vec3 x;
    for (int c = 0; c < 3; ++c)
        x[c] = colour::logM4PInverse(u[c]);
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
            for (int r = 0; r < e; ++r)
                look->logLut[(size_t(b) * e + g) * e + r] = gradeLog(s, {r * step, g * step, b * step});
    if (!look->bypass && enc != OutputEncoding::LinearAp0)
        for (int c = 0; c < 3; ++c) {
            auto& t = look->channelTables[c];
            t.resize(kTableSize + 1);
            for (int i = 0; i <= kTableSize; ++i) {
                const float x = colour::logM4PInverse(kTableTop * float(i) / kTableSize);
                t[i] = finish(s, enc, outputChannel(s, c, x));
            }
            auto& neg = look->negativeTables[c];
            neg.resize(kNegativeSize + 1);
            for (int i = 0; i <= kNegativeSize; ++i)
                neg[i] = finish(
                    s, enc, outputChannel(s, c, -kNegativeRange * float(kNegativeSize - i) / kNegativeSize));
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

// Inline over a raw table so the per-pixel loop pays no call and no vector indirection.
inline Vec3 tetrahedral(const Vec3* lut, int e, const Vec3& u)
{
    const float n = float(e - 1);
    int i[3];
    float f[3];
    for (int c = 0; c < 3; ++c) {
        const float p = std::clamp(std::isnan(u[c]) ? 0.0f : u[c], 0.0f, 1.0f) * n;
        i[c] = std::min(int(p), e - 2);
        f[c] = p - float(i[c]);
    }
    const size_t sr = 1, sg = size_t(e), sb = size_t(e) * e;
    const size_t base = i[2] * sb + i[1] * sg + i[0] * sr;
    const Vec3& c000 = lut[base];
    const Vec3& c111 = lut[base + sr + sg + sb];
    // The tetrahedron is the order of the fractions, largest first (ties as the comparisons below break
    // them); picked by index rather than by branches, which mispredict on noisy images.
    static constexpr int kOrder[6][3] = {{0, 1, 2}, {0, 2, 1}, {2, 0, 1}, {2, 1, 0}, {1, 2, 0}, {1, 0, 2}};
    const int rg = f[0] > f[1], gb = f[1] > f[2], rb = f[0] > f[2];
    const int bg = f[2] > f[1], br = f[2] > f[0];
    const int whenRg = (1 - gb) * (2 - rb);
    const int otherwise = 3 + (1 - bg) * (2 - br);
    const int* order = kOrder[rg * whenRg + (1 - rg) * otherwise];
    const size_t strides[3] = {sr, sg, sb};
    const float hi = f[order[0]], mid = f[order[1]], lo = f[order[2]];
    const size_t a = strides[order[0]];
    const size_t b = a + strides[order[1]];
    const float w0 = 1 - hi, w1 = hi - mid, w2 = mid - lo, w3 = lo;
    const Vec3& ca = lut[base + a];
    const Vec3& cb = lut[base + b];
    return {w0 * c000[0] + w1 * ca[0] + w2 * cb[0] + w3 * c111[0],
            w0 * c000[1] + w1 * ca[1] + w2 * cb[1] + w3 * c111[1],
            w0 * c000[2] + w1 * ca[2] + w2 * cb[2] + w3 * c111[2]};
}

} // namespace

Vec3 tetrahedralLookup(const std::vector<Vec3>& lut, int e, const Vec3& u)
{
    return tetrahedral(lut.data(), e, u);
}

namespace {

// log2 of [1, 2) in 1024 steps; with linear interpolation it is good to 2e-7, far below the LUT's error.
struct Log2Table
{
    float v[1026];
    Log2Table()
    {
        for (int i = 0; i <= 1025; ++i)
            v[i] = float(std::log2(1.0 + i / 1024.0));
    }
};
const Log2Table kLog2;

// Pixels per block of the row loop: its scratch arrays stay in L1.
constexpr size_t kBlockPixels = 64;
constexpr size_t kBlockValues = 3 * kBlockPixels;

// LogM4P through the table, over n <= kBlockValues values: y = x + 2^-8 = m * 2^e, log2(y) = e + log2(m).
// The bit work runs as its own loop so the compiler vectorises it; values outside the table's reach
// (negative, NaN, huge) take the exact function afterwards.
void fastLogM4P(const float* x, float* out, size_t n)
{
    uint32_t index[kBlockValues];
    float frac[kBlockValues];
    float expo[kBlockValues];
    for (size_t k = 0; k < n; ++k) {
        const uint32_t bits = std::bit_cast<uint32_t>(x[k] + 1.0f / 256.0f);
        const uint32_t mant = bits & 0x7FFFFF;
        expo[k] = float(int(bits >> 23) - 127);
        index[k] = mant >> 13;
        frac[k] = float(mant & 0x1FFF) * (1.0f / 8192.0f);
    }
    for (size_t k = 0; k < n; ++k) {
        const uint32_t i = index[k];
        const float l = kLog2.v[i] + frac[k] * (kLog2.v[i + 1] - kLog2.v[i]);
        out[k] = (expo[k] + l + 8.0f) * (1.0f / 15.0f);
    }
    for (size_t k = 0; k < n; ++k)
        if (!(x[k] >= 0.0f) || x[k] > 1.0e6f)
            out[k] = colour::logM4P(x[k]);
}

// Which tail of the pipeline a look runs; chosen once per row rather than per pixel.
enum class PipelineTail
{
    Bypass, // graded LogM4P values straight to the output
    Linear, // the gamut matrix only (linear AP0)
    Tables, // the gamut matrix and the per-channel output tables
};

} // namespace

template <int Tail> void ColourPipeline::processRowWith(float* rgb, size_t n) const
{
    constexpr PipelineTail tail = PipelineTail(Tail);
    const BakedLook& look = *look_;
    const Vec3* lut = look.logLut.data();
    const auto& m = look.outputMatrix;
    const float* tables[3] = {look.channelTables[0].data(), look.channelTables[1].data(),
                              look.channelTables[2].data()};
    const float* negatives[3] = {look.negativeTables[0].data(), look.negativeTables[1].data(),
                                 look.negativeTables[2].data()};
    constexpr float kScale = float(kTableSize) / kTableTop;
    float linear[kBlockValues];
    float logs[kBlockValues];
    for (size_t start = 0; start < n; start += kBlockPixels, rgb += kBlockValues) {
        const size_t count = std::min(kBlockPixels, n - start);
        const size_t values = 3 * count;
        for (size_t k = 0; k < values; k += 3)
            for (int c = 0; c < 3; ++c)
                linear[k + c] = gains_[c] * rgb[k + c];
        fastLogM4P(linear, logs, values);
        // One step at a time over the block: the steps of one pixel form a long chain of latencies, and
        // independent pixels in a loop let them overlap.
        for (size_t k = 0; k < values; k += 3) {
            const Vec3 graded = tetrahedral(lut, kLutEdge, {logs[k], logs[k + 1], logs[k + 2]});
            for (int c = 0; c < 3; ++c)
                logs[k + c] = graded[c];
        }
        if constexpr (tail == PipelineTail::Bypass) {
            for (size_t k = 0; k < values; ++k)
                rgb[k] = finish(settings_, look.encoding, logs[k]);
            continue;
        }
        for (size_t k = 0; k < values; ++k)
            linear[k] = std::exp2(logs[k] * 15.0f - 8.0f) - 1.0f / 256.0f;
        float* const developed = tail == PipelineTail::Linear ? rgb : linear;
        for (size_t k = 0; k < values; k += 3) {
            const float x[3] = {linear[k], linear[k + 1], linear[k + 2]};
            for (int c = 0; c < 3; ++c)
                developed[k + c] = m[3 * c] * x[0] + m[3 * c + 1] * x[1] + m[3 * c + 2] * x[2];
        }
        if constexpr (tail == PipelineTail::Tables) {
            fastLogM4P(linear, logs, values);
            for (size_t k = 0; k < values; k += 3)
                for (int c = 0; c < 3; ++c) {
                    const float v = linear[k + c];
                    const float p = logs[k + c] * kScale;
                    // Noisy shadows flip between the two tables from value to value, so the table is
                    // selected rather than branched to; each position is zeroed when its table is not
                    // the one taken, which keeps the conversions in range.
                    const bool positive = v >= 0.0f && p < float(kTableSize);
                    const bool negative = v < 0.0f && v >= -kNegativeRange;
                    const float pp = positive ? p : 0.0f;
                    const float q =
                        negative ? (v + kNegativeRange) * (float(kNegativeSize) / kNegativeRange) : 0.0f;
                    const int ip = int(pp);
                    const int iq = std::min(int(q), kNegativeSize - 1);
                    const float fp = pp - float(ip);
                    const float fq = q - float(iq);
                    const int i = positive ? ip : iq;
                    const float f = positive ? fp : fq;
                    const float* t = positive ? tables[c] : negatives[c];
                    if (positive || negative)
                        rgb[k + c] = t[i] + f * (t[i + 1] - t[i]);
                    else
                        rgb[k + c] = finish(settings_, look.encoding, outputChannel(settings_, c, v));
                }
        }
    }
}

void ColourPipeline::processRow(float* rgb, size_t n) const
{
    const BakedLook& look = *look_;
    if (look.bypass)
        processRowWith<int(PipelineTail::Bypass)>(rgb, n);
    else if (look.encoding == OutputEncoding::LinearAp0)
        processRowWith<int(PipelineTail::Linear)>(rgb, n);
    else
        processRowWith<int(PipelineTail::Tables)>(rgb, n);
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
