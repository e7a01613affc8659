/*
 * Checks the pure functions behind the detail filters with tables of expected values, without
 * images or components. They cover the size of the two blurs, the mirrored index used at image
 * borders and the blends that must leave a flat area alone.
 */
#include "imaging/cpu/DetailFormulas.h"

#include <gtest/gtest.h>

using namespace ZarnImageProcessing::formulas;

namespace {

TEST(DetailFormulasTest, ClarityBlurFollowsTheWidthAndFitsTheImage)
{
    struct Case
    {
        std::uint64_t width, height;
        float sigma;
        int radius;
    };
    // Sigma is the width over 128, so 1920 gives 15. The radius is the next whole number above
    // sigma, at most the height less one in these rows: 4096 x 20 gives 19, not 33.
    const std::vector<Case> cases = {
        {1920, 1080, 15.0f, 16}, {4096, 2160, 32.0f, 33}, {200, 100, 1.5625f, 2},
        {128, 128, 1.0f, 2},     {800, 600, 6.25f, 7},    {255, 255, 1.9921875f, 2},
        {4096, 50, 32.0f, 33},   {4096, 20, 32.0f, 19},   {1, 1, 0.0078125f, 0}};
    for (const auto& c : cases) {
        const ClarityBlur blur = clarityBlur(c.width, c.height);
        EXPECT_FLOAT_EQ(blur.sigma, c.sigma) << c.width;
        EXPECT_EQ(blur.radius, c.radius) << c.width << "x" << c.height;
        EXPECT_EQ(blur.taps(), 2 * c.radius + 1);
    }
}

TEST(DetailFormulasTest, RadiusKernelTapsAndSigma)
{
    struct Case
    {
        float radius;
        std::uint64_t width, height;
        int taps;
        float sigma;
        bool limited;
    };
    // Twice the radius, rounded and at least 1, is the number of taps on each side: 0.74 gives 1
    // and 0.75 gives 2. Sigma is the radius times 1.1547. When the image is too low, the taps drop
    // to the largest odd number that fits and sigma shrinks with them: 20 rows give 19 taps and 9
    // x 0.57735 = 5.196.
    const std::vector<Case> cases = {
        {0.1f, 100, 100, 3, 0.11547f, false},   {0.5f, 100, 100, 3, 0.57735f, false},
        {0.74f, 100, 100, 3, 0.854478f, false}, {0.75f, 100, 100, 5, 0.866027f, false},
        {1.0f, 100, 100, 5, 1.1547f, false},    {3.5f, 100, 100, 15, 4.04145f, false},
        {5.0f, 100, 100, 21, 5.7735f, false},   {10.0f, 100, 100, 41, 11.547f, false},
        {10.0f, 40, 21, 21, 5.7735f, true},     {10.0f, 40, 20, 19, 5.19616f, true},
        {5.0f, 40, 10, 9, 2.309401f, true},
    };
    for (const auto& c : cases) {
        const RadiusKernel k = radiusKernel(c.radius, c.width, c.height);
        EXPECT_EQ(k.taps, c.taps) << c.radius << " on " << c.width << "x" << c.height;
        EXPECT_NEAR(k.sigma, c.sigma, 2e-5f) << c.radius;
        EXPECT_EQ(k.limited, c.limited) << c.radius;
        EXPECT_EQ(k.radius(), (c.taps - 1) / 2);
    }
}

TEST(DetailFormulasTest, MirrorDoesNotRepeatTheEdgeAndStaysInside)
{
    // Index 11 of 10 reflects to 2 x 9 - 11 = 7. One reflection is made, then the index is
    // clamped: -7 of 3 becomes 7, then -3, then 0.
    const std::vector<std::array<int, 3>> cases = {{-1, 10, 1}, {-2, 10, 2}, {10, 10, 8}, {11, 10, 7},
                                                   {5, 10, 5},  {-7, 3, 0},  {9, 3, 0},   {1, 1, 0}};
    for (const auto& [k, n, expected] : cases)
        EXPECT_EQ(mirrorIndex(k, n), expected) << k << " of " << n;
}

TEST(DetailFormulasTest, BlendsKeepASampleOnAFlatSurrounding)
{
    for (float o : {0.0f, 0.1f, 0.5f, 0.9f, 1.0f}) {
        EXPECT_FLOAT_EQ(clarityBlend(o, o, 0.5f), o);
        EXPECT_FLOAT_EQ(clarityBlend(o, 0.2f, 0.0f), o);
        EXPECT_NEAR(highPassOverlay(o * 255.0f, 255.0f - o * 255.0f, 255.0f), o * 255.0f, 1e-3f);
        EXPECT_NEAR(skinBlend(o * 255.0f, 127.5f, 1.0f, 255.0f), o * 255.0f, 1e-3f);
    }
}

} // namespace
