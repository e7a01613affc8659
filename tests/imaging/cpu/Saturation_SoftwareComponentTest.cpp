/*
 * Runs the saturation component on small images and checks the arithmetic, which moves each sample
 * away from or towards the pixel's luma Y as Y + factor x (sample - Y). Each test calls setup()
 * with a factor before run(), and a null result means that the image was refused. The cases cover
 * integer and half samples, clamping, an empty image and an unsupported type.
 */
#include "imaging/cpu/Saturation_SoftwareComponent.h"

#include "GradingTestImages.h"
#include "imaging/core/LogCapture.h"

#include <gtest/gtest.h>

using namespace ZarnImageProcessing;
using namespace gradingtest;

namespace {

using SaturationTest = ComponentTest<Saturation_SoftwareComponent>;

// With factor 0 all three channels collapse to Y. Pure red is used because the luma weights
// differ, so reading the channels in the wrong order would change the result.
TEST_F(SaturationTest, ZeroGivesTheLumaWithBlueFirstFor8Bit)
{
    component->setup(0.0f);
    // BGR8 memory order: B 0, G 0, R 255; luma 0.212671 x 255 = 54.2.
    auto out = run(*component, flat<unsigned char>(PixelType_BGR8, 3, 2, {0, 0, 255}));
    ASSERT_TRUE(out);
    for (unsigned char s : samplesOf<unsigned char>(*out))
        EXPECT_EQ(s, 54);
    // RB6I: R first; 0.212671 x 65535 = 13937.4.
    auto out16 = run(*component, flat<unsigned short>(PixelType_RB6I, 3, 2, {65535, 0, 0}));
    ASSERT_TRUE(out16);
    for (unsigned short s : samplesOf<unsigned short>(*out16))
        EXPECT_EQ(s, 13937);
}

TEST_F(SaturationTest, FactorTwoDoublesTheDistanceAndClamps)
{
    component->setup(2.0f);
    auto out = run(*component, flat<unsigned short>(PixelType_RB6I, 2, 2, {40000, 20000, 20000}));
    ASSERT_TRUE(out);
    // Y = 24253.4; R' = 55746.6, G' = B' = 15746.6.
    const auto s = samplesOf<unsigned short>(*out);
    // The fraction is cut off, not rounded: 55746.6 must give 55746.
    EXPECT_EQ(s[0], 55746);
    EXPECT_EQ(s[1], 15746);
    EXPECT_EQ(s[2], 15746);
    // Y is 53.2, so red would be 446.8 and the others -53.2; they must stop at 255 and 0 and not
    // wrap.
    auto clamped = run(*component, flat<unsigned char>(PixelType_BGR8, 1, 1, {0, 0, 250}));
    ASSERT_TRUE(clamped);
    EXPECT_EQ(samplesOf<unsigned char>(*clamped), (std::vector<unsigned char>{0, 0, 255}));
}

// Factor 1 should change nothing, but a float result just below a whole number loses a code when
// truncated. For 100, both 99 and 100 pass, and 101 does not.
TEST_F(SaturationTest, FactorOneLosesAtMostOneCode)
{
    component->setup(1.0f);
    std::vector<unsigned char> bytes;
    for (int i = 0; i < 300; ++i)
        bytes.push_back(static_cast<unsigned char>((i * 37) % 256));
    auto out = run(*component, image(PixelType_BGR8, 10, 10, bytes));
    ASSERT_TRUE(out);
    const auto s = samplesOf<unsigned char>(*out);
    for (std::size_t i = 0; i < s.size(); ++i) {
        EXPECT_LE(s[i], bytes[i]);
        EXPECT_GE(s[i] + 1, bytes[i]);
    }
}

// With red at 60000, Y is about 12760 and red would reach 107240, beyond the half range, so it
// stops at 65504. The other two become about -12760 and stay negative, since half results are not
// clamped at zero.
TEST_F(SaturationTest, HalfResultsStopAtTheLargestFiniteHalf)
{
    component->setup(2.0f);
    auto out = run(*component, flat<Imath::half>(PixelType_RBHA, 1, 1, halves({60000.0f, 0.0f, 0.0f})));
    ASSERT_TRUE(out);
    const auto s = samplesOf<Imath::half>(*out);
    EXPECT_EQ(float(s[0]), 65504.0f);
    EXPECT_LT(float(s[1]), 0.0f);
    EXPECT_FALSE(s[1].isInfinity());
}

TEST_F(SaturationTest, EmptyImageKeepsItsGeometry)
{
    component->setup(0.5f);
    auto in = image<unsigned char>(PixelType_BGR8, 0, 4, {});
    // Gives the image a non-null buffer although it has no pixels. The deleter casts back to char*
    // because delete[] on a void pointer is undefined.
    in->buffer = boost::shared_ptr<void>(new char[1], [](void* p) { delete[] static_cast<char*>(p); });
    auto out = run(*component, in);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->width, 0u);
    EXPECT_EQ(out->height, 4u);
}

TEST_F(SaturationTest, UnsupportedPixelTypeIsRefusedOncePerJob)
{
    LogCapture log;
    component->setup(0.5f);
    EXPECT_FALSE(run(*component, flat<unsigned char>(PixelType_BRA8, 4, 4, {1, 2, 3, 4})));
    // A single run on this image must leave the message three times, so the count is not one per
    // image.
    EXPECT_EQ(log.count("Unsupported pixel type to image."), 3);
}

} // namespace
