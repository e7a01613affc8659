/*
 * Runs small images through the unsharp mask component and checks the samples that come back. Each
 * test calls setup with amount, radius and threshold before run, whose result is empty when the
 * component refuses the image. Exact comparisons cover the cases that must leave samples alone,
 * and a separately computed blur serves as the reference for real sharpening.
 */
#include "imaging/cpu/UnsharpMask_SoftwareComponent.h"

#include "DetailTestReference.h"
#include "GradingTestImages.h"
#include "imaging/core/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ZarnImageProcessing;
using namespace gradingtest;

namespace {

using UnsharpMaskTest = ComponentTest<UnsharpMask_SoftwareComponent>;

TEST_F(UnsharpMaskTest, AmountZeroAndFullThresholdChangeNothing)
{
    const auto bytes = noise<unsigned char>(30 * 20 * 3, 5, 256);
    const auto words = noise<unsigned short>(30 * 20 * 3, 6, 65536);
    // Amount 0 adds nothing whatever the threshold, and no 8-bit difference can exceed 255, so
    // even amount 300 has nothing to act on.
    for (auto [amount, threshold] : {std::pair{0.0f, 0.0f}, std::pair{300.0f, 255.0f}}) {
        component->setup(amount, 2.0f, threshold);
        auto out = run(*component, image(PixelType_BGR8, 30, 20, bytes));
        ASSERT_TRUE(out);
        EXPECT_EQ(samplesOf<unsigned char>(*out), bytes);
        auto out16 = run(*component, image(PixelType_RB6I, 30, 20, words));
        ASSERT_TRUE(out16);
        EXPECT_EQ(samplesOf<unsigned short>(*out16), words);
    }
}

TEST_F(UnsharpMaskTest, SharpensAboveTheThresholdAgainstAReference)
{
    const int width = 32, height = 24;
    const auto bytes = noise<unsigned char>(width * height * 3, 9, 256);
    const float amount = 150.0f, threshold = 20.0f;
    component->setup(amount, 1.0f, threshold);
    auto out = run(*component, image(PixelType_BGR8, width, height, bytes));
    ASSERT_TRUE(out);
    const auto blurred = referenceBlur(bytes, width, height, 2, 2.0f / 1.73205f);
    const auto s = samplesOf<unsigned char>(*out);
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Positive where the sample is brighter than its blurred surroundings, so adding a share
        // of it pushes the sample further from them.
        const double d = bytes[i] - blurred[i];
        // Differences at the threshold itself may fall either way in single precision.
        if (std::fabs(std::fabs(d) - threshold) < 0.01)
            continue;
        if (std::fabs(d) <= threshold) {
            ASSERT_EQ(s[i], bytes[i]) << i;
        } else {
            // With amount 150, a sample of 100 over a blur of 70 has d = 30 and becomes 100 + 1.5
            // * 30 = 145; 240 over 210 would be 285 and stops at 255.
            double v = bytes[i] + amount / 100.0 * d;
            v = v < 0 ? 0 : (v > 255 ? 255 : v);
            ASSERT_NEAR(s[i], v, 1.0) << i;
        }
    }
}

TEST_F(UnsharpMaskTest, SmallImagesLimitTheKernelOrPassThrough)
{
    LogCapture log;
    component->setup(100.0f, 5.0f, 0.0f);
    auto out = run(*component, flat<unsigned short>(PixelType_RB6I, 30, 10, {5000, 6000, 7000}));
    ASSERT_TRUE(out);
    EXPECT_EQ(
        log.count("=== UnsharpMask Effect:Radius cannot exceed the minimum of half the width or height."), 1);
    // A flat image equals its own blur, so the limited kernel must still give 5000, 6000, 7000 per
    // pixel.
    for (std::size_t i = 0; const unsigned short s : samplesOf<unsigned short>(*out))
        EXPECT_NEAR(s, 5000 + 1000 * (i++ % 3), 1);
    // Two rows are too few to blur: the input image itself comes back, compared as a pointer and
    // not by samples.
    auto thin = flat<unsigned char>(PixelType_BGR8, 40, 2, {1, 2, 3});
    EXPECT_EQ(run(*component, thin), thin);
}

TEST_F(UnsharpMaskTest, HalfThresholdIsOnTheLargestFiniteHalf)
{
    // Threshold 1 means 1/255 of 65504: a 0..1 image is left as it is.
    component->setup(200.0f, 1.0f, 1.0f);
    // Neighbours differ by at most 1, far below the threshold of about 256.9.
    auto in = image(PixelType_RBHA, 4, 4,
                    halves({0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1,
                            0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}));
    auto out = run(*component, in);
    ASSERT_TRUE(out);
    const auto a = samplesOf<Imath::half>(*in), b = samplesOf<Imath::half>(*out);
    // Comparing bits also tells 0 from -0, which compare equal as numbers.
    for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i].bits(), b[i].bits());
}

TEST_F(UnsharpMaskTest, UnsupportedPixelTypeIsRefused)
{
    LogCapture log;
    component->setup(100.0f, 1.0f, 0.0f);
    EXPECT_FALSE(run(*component, flat<unsigned char>(PixelType_BRA8, 10, 10, {1, 2, 3, 4})));
    EXPECT_EQ(log.count("Unsupported pixel type to image."), 6);
}

} // namespace
