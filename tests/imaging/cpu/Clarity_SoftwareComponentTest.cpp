/*
 * Checks the Clarity component against properties of its blend and against a separate
 * double-precision blur. The component blurs the image, takes the difference between sample and
 * blur, and uses it to lighten or darken the sample by a hard-light formula. Tests call setup()
 * with the amount, run an image and compare the samples. Flat areas and amount 0 must leave
 * samples as they are, apart from a code of rounding on flat images, while edges must move in the
 * direction of the amount's sign.
 */
#include "imaging/cpu/Clarity_SoftwareComponent.h"

#include "DetailTestReference.h"
#include "GradingTestImages.h"
#include "imaging/core/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ZarnImageProcessing;
using namespace gradingtest;

namespace {

using ClarityTest = ComponentTest<Clarity_SoftwareComponent>;

// With amount 0 the blend factor is exactly one half, which gives the sample back. Equality is
// exact here, so rounding in the conversion to float and back would show up on the noise.
TEST_F(ClarityTest, AmountZeroReturnsEveryIntegerSample)
{
    component->setup(0.0f);
    const auto bytes = noise<unsigned char>(200 * 30 * 3, 1, 256);
    auto out = run(*component, image(PixelType_BGR8, 200, 30, bytes));
    ASSERT_TRUE(out);
    EXPECT_EQ(samplesOf<unsigned char>(*out), bytes);
    const auto words = noise<unsigned short>(64 * 16 * 3, 2, 65536);
    auto out16 = run(*component, image(PixelType_RB6I, 64, 16, words));
    ASSERT_TRUE(out16);
    EXPECT_EQ(samplesOf<unsigned short>(*out16), words);
}

TEST_F(ClarityTest, FlatImagesStayWithinOneCode)
{
    for (float amount : {-1.0f, -0.4f, 0.3f, 1.0f}) {
        component->setup(amount);
        auto out = run(*component, flat<unsigned char>(PixelType_BGR8, 160, 40, {10, 128, 250}));
        ASSERT_TRUE(out);
        const auto s = samplesOf<unsigned char>(*out);
        const unsigned char expected[3] = {10, 128, 250};
        for (std::size_t i = 0; i < s.size(); ++i)
            ASSERT_NEAR(s[i], expected[i % 3], 1) << amount;
    }
}

TEST_F(ClarityTest, MatchesAReferenceBlurAndHardLight)
{
    // Width 256: sigma 2, radius 3 (seven taps).
    const int width = 256, height = 24;
    const auto bytes = noise<unsigned char>(width * height * 3, 7, 256);
    const float amount = 0.8f;
    component->setup(amount);
    auto out = run(*component, image(PixelType_BGR8, width, height, bytes));
    ASSERT_TRUE(out);
    const auto blurred = referenceBlur(bytes, width, height, 3, 2.0f);
    const auto s = samplesOf<unsigned char>(*out);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double o = bytes[i] / 255.0, m = blurred[i] / 255.0;
        // A difference of zero gives d = 0.5, where both branches return o. For example o = 0.8
        // and m = 0.6 give d = 0.2 x 0.8 x 0.5 + 0.5 = 0.58 and v = 1 - 0.42 x 2 x 0.2 = 0.832,
        // brighter than before.
        const double d = (o - m) * amount * 0.5 + 0.5;
        const double v = d <= 0.5 ? 2 * o * d : 1 - (1 - d) * 2 * (1 - o);
        ASSERT_NEAR(s[i], v * 255.0, 1.0) << i;
    }
}

TEST_F(ClarityTest, BrightEdgeMovesAwayFromOrTowardsTheDarkSide)
{
    // Left half dark, right half bright: the first bright column sits next to the dark region.
    const int width = 128, height = 8;
    std::vector<unsigned short> samples(width * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                samples[(y * width + x) * 3 + c] = x < width / 2 ? 8000 : 50000;
    // Index of the first channel at row 3, column 64. Its blur takes in dark columns to the left,
    // so the sample lies above its surroundings and a positive amount must raise it.
    const std::size_t edge = (3 * width + width / 2) * 3;
    component->setup(1.0f);
    auto up = run(*component, image(PixelType_RB6I, width, height, samples));
    ASSERT_TRUE(up);
    EXPECT_GT(samplesOf<unsigned short>(*up)[edge], 50000);
    component->setup(-1.0f);
    auto down = run(*component, image(PixelType_RB6I, width, height, samples));
    ASSERT_TRUE(down);
    EXPECT_LT(samplesOf<unsigned short>(*down)[edge], 50000);
}

TEST_F(ClarityTest, AmountsBeyondOneAreKeptFromWrapping)
{
    component->setup(50.0f);
    std::vector<unsigned char> bytes(128 * 8 * 3);
    // i / 3 is the pixel number and its remainder by 128 the column. In the reference formula the
    // bright sample beside the edge would reach about 1.26, or code 321, which does not fit a
    // byte.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = (i / 3) % 128 < 64 ? 5 : 250;
    auto out = run(*component, image(PixelType_BGR8, 128, 8, bytes));
    ASSERT_TRUE(out);
    // Bright samples never come out dark (a wrap would), flat ones lose at most a code.
    const auto s = samplesOf<unsigned char>(*out);
    for (std::size_t i = 0; i < s.size(); ++i)
        if (bytes[i] == 250) {
            ASSERT_GE(s[i], 249) << i;
        }
}

TEST_F(ClarityTest, ShortWideImagesAndHalfSamplesAboveOne)
{
    component->setup(0.5f);
    // Width 4096 asks for a blur radius of 33, far more than six rows can mirror, so the radius
    // has to be cut to fit the height.
    auto wide = run(*component, flat<unsigned char>(PixelType_BGR8, 4096, 6, {90, 90, 90}));
    ASSERT_TRUE(wide);
    for (unsigned char s : samplesOf<unsigned char>(*wide))
        ASSERT_NEAR(s, 90, 1);
    auto bright = run(*component, flat<Imath::half>(PixelType_RBHA, 130, 4, halves({2.0f, 3.0f, 0.5f})));
    ASSERT_TRUE(bright);
    const auto h = samplesOf<Imath::half>(*bright);
    // Above 1 the result is only required to be finite, while the channel at 0.5 must keep its
    // value.
    EXPECT_TRUE(std::isfinite(float(h[0])));
    EXPECT_NEAR(float(h[2]), 0.5f, 1e-3f);
}

TEST_F(ClarityTest, UnsupportedPixelTypeIsRefusedInBothPasses)
{
    LogCapture log;
    component->setup(0.5f);
    EXPECT_FALSE(run(*component, flat<unsigned char>(PixelType_BRA8, 200, 4, {1, 2, 3, 4})));
    EXPECT_TRUE(component->results.empty());
    EXPECT_EQ(log.count("Unsupported pixel type to image."), 6);
}

} // namespace
