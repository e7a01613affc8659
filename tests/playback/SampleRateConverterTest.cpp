// The rate converter: a tone converted whole and converted frame by frame gives the same samples, each the
// tone at the output sample's time; what lies above the lower rate's half is taken out.
#include "playback/SampleRateConverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// `hz` at `rate` for the samples of `span`, at amplitude `level`.
std::vector<float> tone(SampleRateConverter::Span const& span, double hz, double rate, double level)
{
    std::vector<float> samples(span.count);
    for (std::uint64_t i = 0; i < span.count; ++i)
        samples[i] = float(level * std::sin(2.0 * std::numbers::pi * hz * double(span.first + std::int64_t(i)) / rate));
    return samples;
}

std::vector<float> converted(SampleRateConverter const& converter, std::int64_t outFirst, std::uint64_t rows,
                             std::int64_t origin, double hz, double inRate)
{
    SampleRateConverter::Span const span = converter.inputSpan(outFirst, rows, origin);
    std::vector<float> const input = tone(span, hz, inRate, 1000000.0);
    std::vector<float> out(rows);
    converter.convert(input.data(), span, outFirst, rows, origin, out.data());
    return out;
}

} // namespace

TEST(SampleRateConverterTest, ATonePassesAtItsPitchAndFrameByFrameJoinsWithoutASeam)
{
    struct Case
    {
        std::uint64_t in;
        std::uint64_t out;
        std::uint64_t frame; // output samples of a frame
    };
    // At 24 and 23.976 fps (the frame rule makes 2002 and 2001 alike); down, up and by odd ratios.
    for (Case const c : {Case{96000, 48000, 2000}, Case{44100, 48000, 2002}, Case{48000, 96000, 4000},
                         Case{48000, 44100, 1839}, Case{88200, 48000, 2000}}) {
        SCOPED_TRACE(std::to_string(c.in) + " to " + std::to_string(c.out));
        SampleRateConverter const converter(c.in, c.out);
        std::int64_t const origin = 371; // the audio's sample heard at the stream's first
        std::uint64_t const frames = 12;
        std::vector<float> const whole =
            converted(converter, 5 * std::int64_t(c.frame), frames * c.frame, origin, 1000.0, double(c.in));
        std::vector<float> pieces;
        for (std::uint64_t f = 0; f < frames; ++f) {
            std::vector<float> const part = converted(converter, std::int64_t((5 + f) * c.frame), c.frame, origin,
                                                      1000.0, double(c.in));
            pieces.insert(pieces.end(), part.begin(), part.end());
        }
        ASSERT_EQ(pieces.size(), whole.size());
        for (std::size_t i = 0; i < whole.size(); ++i)
            ASSERT_EQ(pieces[i], whole[i]) << "sample " << i;
        // Each output sample is the tone at its own time: within 0.1 % of the level.
        double worst = 0;
        for (std::size_t i = 0; i < whole.size(); ++i) {
            double const n = double(5 * c.frame + i);
            double const at = double(origin) + n * double(c.in) / double(c.out);
            double const expected = 1000000.0 * std::sin(2.0 * std::numbers::pi * 1000.0 * at / double(c.in));
            worst = std::max(worst, std::fabs(double(whole[i]) - expected));
        }
        EXPECT_LT(worst, 1000.0);
    }
}

TEST(SampleRateConverterTest, WhatTheLowerRateCannotHoldIsTakenOut)
{
    // 30 kHz at 96 kHz would fold back to 18 kHz at 48 kHz.
    SampleRateConverter const converter(96000, 48000);
    std::vector<float> const out = converted(converter, 0, 48000, 0, 30000.0, 96000.0);
    double peak = 0;
    for (float const v : out)
        peak = std::max(peak, double(std::fabs(v)));
    EXPECT_LT(peak, 1000000.0 * 0.001) << "below -60 dB";
}
