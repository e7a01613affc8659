/*
 * Runs the software skin component on generated images and checks its samples against simple
 * properties and against an independent model of the two blurs. Each test calls setup() with an
 * amount first, then hands an image to run() and unpacks the result with samplesOf(). The cases go
 * from the identity at amount zero, through a per-sample comparison, to images smaller than the
 * blur and a pixel type that is refused.
 */
#include "imaging/cpu/Skin_SoftwareComponent.h"

#include "DetailTestReference.h"
#include "GradingTestImages.h"
#include "imaging/core/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace ZarnImageProcessing;
using namespace gradingtest;

namespace {

using SkinTest = ComponentTest<Skin_SoftwareComponent>;

TEST_F(SkinTest, AmountZeroReturnsEveryIntegerSample)
{
    component->setup(0.0f);
    const auto bytes = noise<unsigned char>(40 * 30 * 3, 11, 256);
    auto out = run(*component, image(PixelType_BGR8, 40, 30, bytes));
    ASSERT_TRUE(out);
    EXPECT_EQ(samplesOf<unsigned char>(*out), bytes);
    const auto words = noise<unsigned short>(20 * 20 * 3, 12, 65536);
    auto out16 = run(*component, image(PixelType_RB6I, 20, 20, words));
    ASSERT_TRUE(out16);
    EXPECT_EQ(samplesOf<unsigned short>(*out16), words);
}

TEST_F(SkinTest, SmoothsDetailTowardsTheSurroundings)
{
    // A lone bright pixel on mid-grey: the mask softens it, the hard light pulls it back.
    const int width = 32, height = 32;
    std::vector<unsigned char> bytes(width * height * 3, 100);
    const std::size_t spot = (16 * width + 16) * 3;
    bytes[spot] = bytes[spot + 1] = bytes[spot + 2] = 180;
    component->setup(1.0f);
    auto out = run(*component, image(PixelType_BGR8, width, height, bytes));
    ASSERT_TRUE(out);
    const auto s = samplesOf<unsigned char>(*out);
    EXPECT_LT(s[spot], 180);
    EXPECT_GT(s[spot], 100);
    // Sample 0 lies 16 pixels from the spot on both axes, past the combined reach of 7 + 2 pixels
    // of the two blurs, so it must stay at the background level.
    EXPECT_NEAR(s[0], 100, 2);
}

TEST_F(SkinTest, MatchesAReferenceOfTheWideAndNarrowBlurs)
{
    // 15 taps with sigma 6.027 for the high pass, 5 taps with sigma 1 for the mask.
    const int width = 40, height = 30;
    const auto bytes = noise<unsigned char>(width * height * 3, 21, 256);
    const float amount = 0.8f;
    component->setup(amount);
    auto out = run(*component, image(PixelType_BGR8, width, height, bytes));
    ASSERT_TRUE(out);
    const auto wide = referenceBlur(bytes, width, height, 7, 6.027f);
    std::vector<double> mask(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Inverted high pass held to 0..255: a byte of 200 over a surround of 150 gives 178 and a
        // mask of 77, while 255 over 100 gives 283 and a mask of 0.
        const double v = bytes[i] - wide[i] + 128;
        mask[i] = v > 255 ? 0 : 255 - std::floor(std::max(v, 0.0));
    }
    const auto soft = referenceBlur(mask, width, height, 2, 1.0f);
    const auto s = samplesOf<unsigned char>(*out);
    for (std::size_t i = 0; i < s.size(); ++i) {
        // At amount 0.8 beta runs from 0.3 for a mask of 0 to 0.7 for 255. A flat area has a mask
        // near 127, so beta is close to 0.5, where both hard light branches return alpha.
        const double beta = (soft[i] / 255 - 0.5) * (amount * 0.5) + 0.5, alpha = bytes[i] / 255.0;
        const double rho = beta > 0.5 ? 1 - 2 * (1 - beta) * (1 - alpha) : 2 * beta * alpha;
        ASSERT_NEAR(s[i], rho * 255, 1.5) << i;
    }
}

TEST_F(SkinTest, FlatAndSmallImagesStayInsideTheirBuffers)
{
    component->setup(1.0f);
    // After the first size, each has a side shorter than the 15 taps, so the blur reaches past
    // both ends at once.
    for (auto [w, h] : {std::pair{64, 48}, std::pair{10, 10}, std::pair{3, 20}, std::pair{1, 1}}) {
        auto out = run(*component, flat<unsigned short>(PixelType_RB6I, w, h, {30000, 30000, 30000}));
        ASSERT_TRUE(out) << w << "x" << h;
        for (unsigned short s : samplesOf<unsigned short>(*out))
            ASSERT_NEAR(s, 30000, 2) << w << "x" << h;
    }
}

// Neighbouring halves near 0.4 are about 0.00024 apart, so the five input levels from 0.400 to
// 0.404 stay distinct, and comparing bits() allows no rounding drift.
TEST_F(SkinTest, NearlyFlatHalfImagesComeOutUnchanged)
{
    component->setup(1.0f);
    std::vector<Imath::half> halfs;
    for (int i = 0; i < 20 * 20 * 3; ++i)
        halfs.emplace_back(0.4f + 0.001f * (i % 5));
    auto in = image(PixelType_RBHF, 20, 20, halfs);
    auto out = run(*component, in);
    ASSERT_TRUE(out);
    const auto s = samplesOf<Imath::half>(*out);
    for (std::size_t i = 0; i < s.size(); ++i)
        ASSERT_EQ(s[i].bits(), halfs[i].bits()) << i;
}

TEST_F(SkinTest, UnsupportedPixelTypeTakesNoScratchBuffer)
{
    LogCapture log;
    component->setup(1.0f);
    auto in = flat<unsigned char>(PixelType_BRA8, 20, 20, {1, 2, 3, 4});
    // Two runs leave two output blocks of this size in the pool; a third run needs nothing more.
    run(*component, in);
    run(*component, in);
    const unsigned long allocated = context.memoryPool->bytesAllocated();
    EXPECT_FALSE(run(*component, in));
    EXPECT_EQ(context.memoryPool->bytesAllocated(), allocated);
    EXPECT_EQ(log.count("Unsupported pixel type to image."), 3);
}

} // namespace
