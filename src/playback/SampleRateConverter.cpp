/*
 * Resamples float audio through a table of filter weights that the constructor builds once. The
 * place of each output sample in the input splits into a whole input sample, the base, and a phase
 * that picks one row of weights. Both inputSpan and convert take that split from position, so the
 * samples asked for are the ones weighted. Nothing is kept between calls and each place is
 * computed from the sample number itself, so rounding errors do not build up.
 */
#include "playback/SampleRateConverter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace {

// Zero crossings of the filter on each side, and the most phases a table holds (rates whose ratio needs
// more are placed to the nearest of these, far below a sample's worth of error).
constexpr double kZeroCrossings = 16.0;
constexpr std::uint64_t kMostPhases = 4096;

// Rounds down, where plain division rounds towards zero, so the remainder stays in 0 to den - 1
// for a positive den. For -44100 over 48000 it gives -1 and 3900, which keeps output samples
// before the origin on a valid phase.
std::int64_t floorDiv(__int128 num, std::int64_t den, std::int64_t& remainder)
{
    __int128 q = num / den;
    __int128 r = num % den;
    if (r < 0) {
        --q;
        r += den;
    }
    remainder = std::int64_t(r);
    return std::int64_t(q);
}

double sinc(double x)
{
    // At phase 0 the base sample lands exactly on x = 0, where the quotient would be 0/0.
    if (std::fabs(x) < 1e-12)
        return 1.0;
    double const a = std::numbers::pi * x;
    return std::sin(a) / a;
}

double blackman(double u)
{
    if (std::fabs(u) >= 1.0)
        return 0.0;
    return 0.42 + 0.5 * std::cos(std::numbers::pi * u) + 0.08 * std::cos(2.0 * std::numbers::pi * u);
}

} // namespace

SampleRateConverter::SampleRateConverter(std::uint64_t inRate, std::uint64_t outRate)
    : mInRate(std::max<std::uint64_t>(inRate, 1)), mOutRate(std::max<std::uint64_t>(outRate, 1))
{
    // From 44100 to 48000 the common divisor is 300, so places repeat after 160 phases.
    std::uint64_t const exact = mOutRate / std::gcd(mInRate, mOutRate);
    mPhases = std::min(exact, kMostPhases);
    // Below both rates' halves, a little inside so that the band's edge is not folded back.
    double const cutoff = std::min(1.0, double(mOutRate) / double(mInRate)) * 0.95;
    // A lower cutoff needs a wider filter: 17 samples a side from 44100 to 48000, 19 from 48000 to
    // 44100.
    mHalfWidth = std::int64_t(std::ceil(kZeroCrossings / cutoff));
    std::int64_t const taps = 2 * mHalfWidth;
    mWeights.resize(std::size_t(mPhases) * std::size_t(taps));
    for (std::uint64_t p = 0; p < mPhases; ++p) {
        double const frac = double(p) / double(mPhases);
        float* const row = mWeights.data() + p * std::uint64_t(taps);
        double sum = 0.0;
        for (std::int64_t j = 0; j < taps; ++j) {
            // Distance from input sample base - mHalfWidth + 1 + j to the output position; convert
            // must walk the input in the same order.
            double const t = frac + double(mHalfWidth - 1 - j);
            double const w = cutoff * sinc(cutoff * t) * blackman(t / double(mHalfWidth));
            row[j] = float(w);
            sum += w;
        }
        // Unity gain at every phase: a constant stays that constant.
        for (std::int64_t j = 0; j < taps && sum != 0.0; ++j)
            row[j] = float(double(row[j]) / sum);
    }
}

void SampleRateConverter::position(std::int64_t n, std::int64_t origin, std::int64_t& base,
                                   std::uint64_t& phase) const
{
    std::int64_t remainder = 0;
    // The product is taken in 128 bits because a large n times the rate can pass 64.
    base = origin + floorDiv(__int128(n) * __int128(mInRate), std::int64_t(mOutRate), remainder);
    std::uint64_t const exact = mOutRate / std::gcd(mInRate, mOutRate);
    if (exact == mPhases) {
        // Output sample 1 from 44100 to 48000 leaves 44100, and 44100 / 300 is phase 147 of 160.
        phase = std::uint64_t(remainder) / (mOutRate / mPhases);
        return;
    }
    phase = (std::uint64_t(remainder) * mPhases + mOutRate / 2) / mOutRate;
    // Rounding up to a whole sample is phase 0 of the next one.
    if (phase >= mPhases) {
        phase = 0;
        ++base;
    }
}

SampleRateConverter::Span SampleRateConverter::inputSpan(std::int64_t outFirst, std::uint64_t rows,
                                                         std::int64_t origin) const
{
    if (rows == 0)
        return {};
    std::int64_t first = 0;
    std::int64_t last = 0;
    std::uint64_t phase = 0;
    position(outFirst, origin, first, phase);
    position(outFirst + std::int64_t(rows) - 1, origin, last, phase);
    // One more on the right: a phase rounded up moves the position to the next sample.
    return {first - mHalfWidth + 1, std::uint64_t(last - first + 2 * mHalfWidth + 1)};
}

void SampleRateConverter::convert(float const* input, Span const& span, std::int64_t outFirst,
                                  std::uint64_t rows, std::int64_t origin, float* out) const
{
    std::int64_t const taps = 2 * mHalfWidth;
    for (std::uint64_t r = 0; r < rows; ++r) {
        std::int64_t base = 0;
        std::uint64_t phase = 0;
        position(outFirst + std::int64_t(r), origin, base, phase);
        std::int64_t const from = base - mHalfWidth + 1 - span.first;
        float const* const row = mWeights.data() + phase * std::uint64_t(taps);
        double sum = 0.0;
        for (std::int64_t j = 0; j < taps; ++j) {
            std::int64_t const at = from + j;
            // Input outside the span counts as silence.
            if (at >= 0 && std::uint64_t(at) < span.count)
                sum += double(input[at]) * double(row[j]);
        }
        out[r] = float(sum);
    }
}
