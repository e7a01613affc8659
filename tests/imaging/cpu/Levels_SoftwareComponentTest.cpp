/*
 * Exercises the levels grading step on small literal frames and compares the samples that come
 * back. The tests configure the component through setup, whose arguments run channel type, output
 * black, output white, input black, input white and gamma, with the points on a 0 to 255 scale for
 * 8-bit, 16-bit and half frames alike. A frame then goes through run, which hands back an image
 * that tests false on refusal, and samplesOf reads its samples. A run needs a successful setup
 * first, and a later valid setup brings a refused component back into use.
 */
#include "imaging/cpu/Levels_SoftwareComponent.h"

#include "GradingTestImages.h"
#include "imaging/core/LogCapture.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ZarnImageProcessing;
using namespace gradingtest;

namespace {

using LevelsTest = ComponentTest<Levels_SoftwareComponent>;

// The 8-bit ramp puts each level on all three channels, 768 bytes for 16 x 16 pixels. The 16-bit
// ramp has 65536 values, which 3 does not divide, so 0 and 65535 are appended to fill the last of
// 21846 pixels.
TEST_F(LevelsTest, NeutralSettingsKeepEveryIntegerSample)
{
    ASSERT_TRUE(component->setup(7, 0, 255, 0, 255, 1));
    std::vector<unsigned char> bytes;
    for (int i = 0; i < 256 * 3; ++i)
        bytes.push_back(static_cast<unsigned char>(i / 3));
    auto out8 = run(*component, image(PixelType_BGR8, 16, 16, bytes));
    ASSERT_TRUE(out8);
    EXPECT_EQ(samplesOf<unsigned char>(*out8), bytes);

    std::vector<unsigned short> words;
    for (int i = 0; i < 65536; ++i)
        words.push_back(static_cast<unsigned short>(i));
    words.push_back(0);
    words.push_back(65535);
    auto out16 = run(*component, image(PixelType_RB6I, 65538 / 3, 1, words));
    ASSERT_TRUE(out16);
    EXPECT_EQ(samplesOf<unsigned short>(*out16), words);
}

TEST_F(LevelsTest, NeutralSettingsClipHalfSamplesToTheUnitRange)
{
    ASSERT_TRUE(component->setup(7, 0, 255, 0, 255, 1));
    auto out = run(*component, image(PixelType_RBHA, 1, 1, halves({1.5f, -0.25f, 0.5f})));
    ASSERT_TRUE(out);
    const auto s = samplesOf<Imath::half>(*out);
    EXPECT_EQ(float(s[0]), 1.0f);
    EXPECT_EQ(float(s[1]), 0.0f);
    EXPECT_EQ(float(s[2]), 0.5f);
}

TEST_F(LevelsTest, SingleChannelTypesMapTheirSampleOnly)
{
    struct Case
    {
        int type;
        PixelType pixelType;
        int changed;
    };
    // Input black 100 turns any sample at or below 100 into the output black 0.
    const std::vector<Case> cases = {{1, PixelType_BGR8, 2}, {2, PixelType_BGR8, 1}, {4, PixelType_BGR8, 0},
                                     {3, PixelType_BGR8, 0}, {1, PixelType_RB6I, 0}, {4, PixelType_RB6I, 2},
                                     {9, PixelType_RB6I, 0}};
    // The 8-bit sample 90 is below 100, and 20000 is below 100 x 257 = 25700, so the selected
    // sample becomes 0 at both depths. Type 1 hits index 2 in BGR8 but index 0 in RB6I because the
    // two layouts store their channels in opposite order.
    for (const auto& c : cases) {
        ASSERT_TRUE(component->setup(c.type, 0, 255, 100, 255, 1));
        boost::shared_ptr<HostImageParameter> out;
        if (c.pixelType == PixelType_BGR8)
            out = run(*component, flat<unsigned char>(c.pixelType, 2, 2, {90, 90, 90}));
        else
            out = run(*component, flat<unsigned short>(c.pixelType, 2, 2, {20000, 20000, 20000}));
        ASSERT_TRUE(out);
        for (int k = 0; k < 3; ++k) {
            const float v = c.pixelType == PixelType_BGR8 ? samplesOf<unsigned char>(*out)[k]
                                                          : samplesOf<unsigned short>(*out)[k];
            if (k == c.changed)
                EXPECT_EQ(v, 0.0f) << c.type << " " << k;
            else
                EXPECT_NE(v, 0.0f) << c.type << " " << k;
        }
    }
}

// Type 1 maps index 0 of each pixel here, so the checked indexes 1, 2, 4 and 5 bypass the curve.
// They are still forced into 0 to 65504, the largest finite half, and NaN ends at the upper bound.
TEST_F(LevelsTest, UnmappedHalfSamplesComeBackClamped)
{
    ASSERT_TRUE(component->setup(1, 0, 255, 0, 255, 1));
    const float inf = std::numeric_limits<float>::infinity();
    auto out = run(*component,
                   image(PixelType_RBHF, 2, 1,
                         halves({0.5f, -inf, inf, 0.5f, std::numeric_limits<float>::quiet_NaN(), 0.75f})));
    ASSERT_TRUE(out);
    const auto s = samplesOf<Imath::half>(*out);
    EXPECT_EQ(float(s[1]), 0.0f);
    EXPECT_EQ(float(s[2]), 65504.0f);
    EXPECT_EQ(float(s[4]), 65504.0f);
    EXPECT_EQ(float(s[5]), 0.75f);
}

TEST_F(LevelsTest, OutputPointsBoundTheResult)
{
    struct Case
    {
        float outBlack, outWhite;
        unsigned char dark, bright;
    };
    // Single-precision rounding of (wo - bo) + bo puts output white 3 one code below.
    const std::vector<Case> cases = {{0, 255, 0, 255}, {1, 3, 1, 2}, {0, 128, 0, 128}, {20, 200, 20, 200}};
    for (const auto& c : cases) {
        ASSERT_TRUE(component->setup(7, c.outBlack, c.outWhite, 16, 235, 1.0f));
        // The first pixel lies at or below input black 16 and the second at or above input white
        // 235, so all six samples must land exactly on an output point.
        auto out = run(*component, image<unsigned char>(PixelType_BGR8, 2, 1, {0, 10, 16, 235, 250, 255}));
        ASSERT_TRUE(out);
        const auto s = samplesOf<unsigned char>(*out);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(s[i], c.dark) << c.outWhite;
        for (int i = 3; i < 6; ++i)
            EXPECT_EQ(s[i], c.bright) << c.outWhite;
    }
}

TEST_F(LevelsTest, GammaBendsTheMidtones)
{
    // Gamma 2 acts as the exponent 1/2. The exact result is about 32767.75, and the conversion to
    // an integer truncates, hence 32767 and not 32768.
    ASSERT_TRUE(component->setup(7, 0, 255, 0, 255, 2.0f));
    auto out = run(*component, flat<unsigned short>(PixelType_RB6I, 1, 1, {16384, 16384, 16384}));
    ASSERT_TRUE(out);
    // (16384 / 65535)^(1/2) x 65535
    EXPECT_EQ(samplesOf<unsigned short>(*out)[0], 32767);
}

TEST_F(LevelsTest, EmptyInputRangeOrGammaAtOrBelowZeroIsRefused)
{
    LogCapture log;
    EXPECT_FALSE(component->setup(7, 0, 255, 128, 128, 1));
    // After a refused setup the component must not process a frame either, and the results list
    // stays empty.
    EXPECT_FALSE(run(*component, flat<unsigned char>(PixelType_BGR8, 2, 2, {1, 2, 3})));
    EXPECT_FALSE(component->setup(7, 0, 255, 200, 100, 1));
    EXPECT_FALSE(component->setup(7, 0, 255, 0, 255, 0));
    EXPECT_FALSE(component->setup(7, 0, 255, 0, 255, -1));
    EXPECT_TRUE(component->results.empty());
    ASSERT_TRUE(component->setup(7, 0, 255, 0, 255, 1));
    EXPECT_TRUE(run(*component, flat<unsigned char>(PixelType_BGR8, 2, 2, {1, 2, 3})));
}

TEST_F(LevelsTest, DetailsShowTheStoredValues)
{
    // Points are stored on a 0 to 1 scale, so 255 prints as 1, and gamma is stored as its
    // reciprocal, so 2 prints as 0.5.
    ASSERT_TRUE(component->setup(7, 0, 255, 0, 255, 2));
    EXPECT_EQ(component->details(),
              "-- Levels -- \n Type: 7\n Input Black: 0\n Input White: 1\n Input Gamma: "
              "0.5\n Output Black: 0\n Output White: 1\n");
}

TEST_F(LevelsTest, UnsupportedPixelTypeIsRefusedOncePerJob)
{
    LogCapture log;
    ASSERT_TRUE(component->setup(7, 0, 255, 0, 255, 1));
    EXPECT_FALSE(run(*component, flat<unsigned char>(PixelType_BRA8, 4, 4, {1, 2, 3, 4})));
    // A single run on 16 pixels logs the message three times, so the check fails if the refusal is
    // reported once per frame or once per pixel.
    EXPECT_EQ(log.count("Unsupported pixel type to image."), 3);
}

} // namespace
