/*
 * Runs the high-pass component on small images and checks the samples it publishes. The tests set
 * a radius, pass an image through run() and read the output back with samplesOf(). Expected values
 * come from the flat input colour, from an overlay worked out in doubles, or from the input itself
 * where it must survive unchanged. The rest covers the radius limit, images too small to filter
 * and a refused pixel type.
 */
#include "imaging/cpu/HighPass_SoftwareComponent.h"

#include "DetailTestReference.h"
#include "GradingTestImages.h"
#include "imaging/core/LogCapture.h"

#include <gtest/gtest.h>

using namespace ZarnImageProcessing;
using namespace gradingtest;

namespace {

using HighPassTest = ComponentTest<HighPass_SoftwareComponent>;

TEST_F(HighPassTest, FlatImagesStayWithinOneCodeForEveryRadius)
{
    // A flat image is a fixed point of the filter: for 20 the inverse is 235, the even mix of both
    // is 127.5, and 2 * 20 * 127.5 / 255 gives 20 again. The one code of slack is for rounding.
    for (float radius : {0.1f, 1.0f, 3.5f, 10.0f}) {
        component->setup(radius);
        auto out = run(*component, flat<unsigned char>(PixelType_BGR8, 50, 30, {20, 128, 240}));
        ASSERT_TRUE(out);
        const auto s = samplesOf<unsigned char>(*out);
        const unsigned char expected[3] = {20, 128, 240};
        for (std::size_t i = 0; i < s.size(); ++i)
            ASSERT_NEAR(s[i], expected[i % 3], 1) << radius;
    }
}

TEST_F(HighPassTest, MatchesAReferenceOverlay)
{
    const int width = 40, height = 30;
    const auto words = noise<unsigned short>(width * height * 3, 3, 65536);
    component->setup(1.0f); // five taps, sigma 1.1547
    auto out = run(*component, image(PixelType_RB6I, width, height, words));
    ASSERT_TRUE(out);
    std::vector<unsigned short> inverted(words.size());
    for (std::size_t i = 0; i < words.size(); ++i)
        inverted[i] = static_cast<unsigned short>(65535 - words[i]);
    const auto blurred = referenceBlur(inverted, width, height, 2, 2.0f / 1.73205f);
    const auto s = samplesOf<unsigned short>(*out);
    for (std::size_t i = 0; i < s.size(); ++i) {
        // The layer is half blurred inverse and half original. The overlay then screens samples
        // from the middle of the range upwards and multiplies those below it.
        const double m = 65535, o = words[i], layer = blurred[i] * 0.5 + o * 0.5;
        double v = o >= m * 0.5 ? m - ((m - o) * 2 * (m - layer)) / m : (2 * o * layer) / m;
        v = v < 0 ? 0 : (v > m ? m : v);
        ASSERT_NEAR(s[i], v, 1.5) << i;
    }
}

TEST_F(HighPassTest, BlackAndWhiteStayWhateverTheSurroundings)
{
    // The overlay has exact fixed points at both ends: o = 0 makes the product 0, and o = full
    // scale makes the subtracted term 0. The blurred neighbours therefore cannot matter, and the
    // comparison allows no tolerance.
    component->setup(2.0f);
    std::vector<unsigned char> bytes(30 * 30 * 3);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = (i / 3) % 2 ? 0 : 255;
    auto out = run(*component, image(PixelType_BGR8, 30, 30, bytes));
    ASSERT_TRUE(out);
    EXPECT_EQ(samplesOf<unsigned char>(*out), bytes);
}

TEST_F(HighPassTest, RadiusBeyondTheSmallerSideIsLimitedAndLogged)
{
    LogCapture log;
    // Half of the smaller side, 20, is 10, so a radius of exactly 10 already draws the message.
    component->setup(10.0f);
    auto out = run(*component, flat<unsigned char>(PixelType_BGR8, 40, 20, {60, 60, 60}));
    ASSERT_TRUE(out);
    EXPECT_EQ(
        log.count("===  High Pass Effect:Radius cannot exceed the minimum of half the width or height."), 1);
    for (unsigned char s : samplesOf<unsigned char>(*out))
        EXPECT_NEAR(s, 60, 1);
}

TEST_F(HighPassTest, SidesOfOneOrTwoPixelsPassTheInputOn)
{
    component->setup(1.0f);
    for (auto [w, h] : {std::pair{1, 1}, std::pair{2, 9}, std::pair{9, 1}}) {
        auto in = flat<unsigned char>(PixelType_BGR8, w, h, {1, 2, 3});
        // This compares pointers: the input object itself is handed on, not a copy of it.
        EXPECT_EQ(run(*component, in), in) << w << "x" << h;
    }
}

TEST_F(HighPassTest, HalfImagesKeepTheirDarkSamples)
{
    // With a full scale of 65504 every sample below 16 would come out black.
    component->setup(1.0f);
    auto out = run(*component, flat<Imath::half>(PixelType_RBHF, 12, 12, halves({0.25f, 0.5f, 0.75f})));
    ASSERT_TRUE(out);
    const auto s = samplesOf<Imath::half>(*out);
    const float expected[3] = {0.25f, 0.5f, 0.75f};
    for (std::size_t i = 0; i < s.size(); ++i)
        ASSERT_NEAR(float(s[i]), expected[i % 3], 2e-3f) << i;
}

TEST_F(HighPassTest, UnsupportedPixelTypeIsRefused)
{
    LogCapture log;
    component->setup(1.0f);
    EXPECT_FALSE(run(*component, flat<unsigned char>(PixelType_BRA8, 10, 10, {1, 2, 3, 4})));
    EXPECT_TRUE(component->results.empty());
    EXPECT_EQ(log.count("Unsupported pixel type to image."), 6);
}

} // namespace
