/*
 * Checks the synthetic picture and sound against values computed in the tests from the same
 * formulas. Pictures go from a scene image through undevelop to mosaic samples, or get text drawn
 * into them; sound is written as interleaved stereo and compared sample by sample. Each test
 * builds its own input.
 */
#include "platform/k7qsdk/writer/Synth.h"

#include "k7q/ColourModel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace k7q::synth;

constexpr double kPi = 3.14159265358979323846;

TEST(Synth, UndevelopFollowsTheSensorModel)
{
    k7q::ClipSpec spec;
    spec.width = 4;
    spec.height = 2;
    SceneImage grey(4, 2, 0.18f);
    // Column 3, row 1 of a 4-wide mosaic is sample 7, a blue site, so only m[7] sees this value.
    grey.at(3, 1)[2] = 100.0f; // far above white: clips
    SensorModel sensor;
    sensor.noise = 0;
    const auto m = undevelop(grey, spec, sensor, 0);
    const k7q::Vec3 w = k7q::colour::whiteBalance(5600, 0);
    // Zero light gives 2048 and full scale 65535. With a white balance factor of 1, green would be
    // 2048 + 63487 · 0.18 / 16, about 2762.
    const double range = 65535.0 - 2048.0;
    // RGGB: (0,0) R, (1,0) G, (1,1) B; camera = scene · S · w · ISOcal/ISO / k_sat.
    EXPECT_NEAR(m[0], 2048 + range * 0.18 * 0.55 * w[0] / 16, 0.5);
    EXPECT_NEAR(m[1], 2048 + range * 0.18 * 1.0 * w[1] / 16, 0.5);
    EXPECT_NEAR(m[5], 2048 + range * 0.18 * 0.75 * w[2] / 16, 0.5);
    EXPECT_EQ(m[7], 65535);

    sensor.noise = 0.01;
    EXPECT_EQ(undevelop(grey, spec, sensor, 3), undevelop(grey, spec, sensor, 3)); // seeded
    EXPECT_NE(undevelop(grey, spec, sensor, 3), undevelop(grey, spec, sensor, 4));
}

TEST(Synth, BurnInDrawsTheFrameNumber)
{
    SceneImage a(200, 40, 0.3f), b(200, 40, 0.3f);
    burnInFrame(a, 1, "10:00:00:01");
    burnInFrame(b, 2, "10:00:00:02");
    EXPECT_NE(a.rgb, b.rgb);
    SceneImage blank(200, 40, 0.3f);
    burnIn(blank, "   ", 2, 2, 1);
    EXPECT_FLOAT_EQ(blank.at(4, 4)[0], 0.005f); // the box, no ink
}

TEST(Synth, ToneHasPipsOnTimeCodeSeconds)
{
    k7q::ClipSpec spec;
    spec.audio = true;
    spec.absTimecodeStart = 10 * 3600 * 24; // on a second
    std::vector<int32_t> pcm(48000 * 2);
    audioTone(pcm.data(), 0, 48000, spec);
    // About 1,056,063, which is 18 dB below the largest 24-bit sample.
    const double amplitude = std::pow(10.0, -18.0 / 20.0) * 8388607.0;
    int32_t peak = 0;
    for (size_t i = 0; i < pcm.size(); ++i) {
        peak = std::max(peak, std::abs(pcm[i]));
    }
    EXPECT_NEAR(peak, amplitude, amplitude * 0.01);
    // Channel 1 at 1 kHz outside the pip: sample 1000 + 12 is sin(2π·1000·1012/48000).
    const double t = 1012.0 / 48000.0;
    // Sample 1012 lies about 21 ms into the second, past the 10 ms pip; its two channels sit at
    // indexes 2024 and 2025.
    EXPECT_NEAR(pcm[1012 * 2], amplitude * std::sin(2 * kPi * 1000 * t), 2);
    EXPECT_NEAR(pcm[1012 * 2 + 1], amplitude * std::sin(2 * kPi * 440 * t), 2);
    // Inside the first 10 ms: the 2 kHz pip on both channels.
    const double tp = 100.0 / 48000.0;
    EXPECT_NEAR(pcm[200], amplitude * std::sin(2 * kPi * 2000 * tp), 2);
    EXPECT_EQ(pcm[200], pcm[201]);
}

} // namespace
