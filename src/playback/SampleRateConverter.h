#pragma once

#include <cstdint>
#include <vector>

// Converts samples from one rate to another without state: output sample n (counted at the output rate)
// is the input heard at `origin + n * inRate / outRate`, so that stretches converted one by one, frame by
// frame or chunk by chunk, join sample-exactly. A windowed-sinc filter that also low-passes below the
// lower rate's half.
class SampleRateConverter
{
public:
    SampleRateConverter(std::uint64_t inRate, std::uint64_t outRate);

    // The input samples [first, first + count) that output samples [outFirst, outFirst + rows) read.
    struct Span
    {
        std::int64_t first = 0;
        std::uint64_t count = 0;
    };
    Span inputSpan(std::int64_t outFirst, std::uint64_t rows, std::int64_t origin) const;

    // Writes `rows` output samples from `outFirst` into `out`; `input` holds the samples of `span` (as
    // inputSpan gave it for the same stretch).
    void convert(float const* input, Span const& span, std::int64_t outFirst, std::uint64_t rows,
                 std::int64_t origin, float* out) const;

private:
    // The input sample at or before output sample n's position, and the position's phase (of mPhases).
    void position(std::int64_t n, std::int64_t origin, std::int64_t& base, std::uint64_t& phase) const;

    std::uint64_t mInRate;
    std::uint64_t mOutRate;
    std::uint64_t mPhases = 1;
    std::int64_t mHalfWidth = 1;
    // mPhases rows of 2 x mHalfWidth weights, for input samples base - mHalfWidth + 1 to base + mHalfWidth.
    std::vector<float> mWeights;
};
