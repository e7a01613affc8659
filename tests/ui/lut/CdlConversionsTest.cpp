/*
 * Checks the conversions between a colour wheel's position plus bias and a red, green and blue
 * triple, and between HSV and RGB. The table of wheel cases runs xyToRgb and feeds its result
 * straight into rgbToXy, so both directions must agree. The other cases call one direction alone,
 * for an angle, a far-out colour and levels at or below zero.
 */
#include "ui/lut/CdlConversions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct WheelCase
{
    Cdl::CdlType type;
    bool inverted;
    float x, y, bias;
    float r, g, b;
};

class XyToRgb : public ::testing::TestWithParam<WheelCase>
{
};

TEST_P(XyToRgb, GivesTheTripleAndBack)
{
    WheelCase const c = GetParam();
    float r = 0, g = 0, b = 0;
    CdlConversions::xyToRgb(c.x, c.y, c.bias, r, g, b, c.inverted, c.type);
    EXPECT_NEAR(r, c.r, 5e-5);
    EXPECT_NEAR(g, c.g, 5e-5);
    EXPECT_NEAR(b, c.b, 5e-5);

    // The 9s are far from any expected result, so an output that rgbToXy leaves unwritten fails
    // here.
    float x = 9, y = 9, bias = 9;
    CdlConversions::rgbToXy(r, g, b, x, y, bias, c.inverted, c.type);
    EXPECT_NEAR(x, c.x, 1e-4);
    EXPECT_NEAR(y, c.y, 1e-4);
    EXPECT_NEAR(bias, c.bias, 1e-4);
}

// At x 0.5 the slope channels lie -0.2222, -0.3889 and +0.6111 from their mean of 1, a spread of
// twice the radius. The inverted power row at half that radius has half those distances with the
// signs turned, while the bias keeps its sign: -0.5 gives 0.5. For offset the bias is the level
// itself, without the added 1.
INSTANTIATE_TEST_SUITE_P(
    Wheels, XyToRgb,
    ::testing::Values(WheelCase{Cdl::Slope, false, 0.5f, 0.0f, 0.0f, 0.7778f, 0.6111f, 1.6111f},
                      WheelCase{Cdl::Power, true, 0.25f, 0.0f, 0.0f, 1.1111f, 1.1944f, 0.6944f},
                      WheelCase{Cdl::Slope, false, 0.0f, 0.0f, 0.3f, 1.3f, 1.3f, 1.3f},
                      WheelCase{Cdl::Power, true, 0.0f, 0.0f, -0.5f, 0.5f, 0.5f, 0.5f},
                      WheelCase{Cdl::Offset, false, 0.0f, 0.0f, 0.2f, 0.2f, 0.2f, 0.2f},
                      WheelCase{Cdl::Offset, false, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}));

TEST(RgbToXy, RedSlopePointsAHundredAndTenDegreesRound)
{
    float x = 0, y = 0, bias = 0;
    CdlConversions::rgbToXy(1.2f, 1.0f, 1.0f, x, y, bias, false, Cdl::Slope);
    // The mean of 1.2, 1 and 1 is 1.0667, so the bias is 0.0667. The radius is half the spread
    // over that mean: 0.1 / 1.0667 = 0.0938.
    EXPECT_NEAR(bias, 0.0667f, 1e-4);
    EXPECT_NEAR(std::sqrt(x * x + y * y), 0.0938f, 1e-4);
    EXPECT_NEAR(std::atan2(y, x) * 180.0 / M_PI, 110.0, 1e-3);
}

TEST(RgbToXy, TooWideASpreadGivesARadiusBeyondTheRim)
{
    float x = 0, y = 0, bias = 0;
    CdlConversions::rgbToXy(3.0f, 0.0f, 0.0f, x, y, bias, false, Cdl::Slope);
    EXPECT_GT(std::sqrt(x * x + y * y), 0.5f);
    EXPECT_NEAR(bias, 0.0f, 1e-6);
}

TEST(RgbToXy, ALevelOfZeroOrBelowCentresWithoutNaN)
{
    for (Cdl::CdlType type : {Cdl::Slope, Cdl::Power})
    {
        for (float level : {0.0f, -0.4f})
        {
            float x = 9, y = 9, bias = 9;
            // The three channels average to the level while still differing, so a division by the
            // level would show. Slope and power stop at bias -1 even for the level -0.4; offset
            // below keeps its negative level.
            CdlConversions::rgbToXy(level + 0.1f, level - 0.1f, level, x, y, bias, false, type);
            EXPECT_EQ(x, 0.0f);
            EXPECT_EQ(y, 0.0f);
            EXPECT_EQ(bias, -1.0f);
        }
    }
    float x = 9, y = 9, bias = 9;
    CdlConversions::rgbToXy(-0.2f, -0.2f, -0.2f, x, y, bias, false, Cdl::Offset);
    EXPECT_NEAR(bias, -0.2f, 1e-6);
    EXPECT_FALSE(std::isnan(x) || std::isnan(y));
}

TEST(HsvConversions, SectorsAndGrey)
{
    // Hue is in degrees and wraps, so 420 reads as 60, yellow. Saturation and value run to 255
    // here: 102 / 255 gives 0.4. A hue of -1 means grey even at full saturation.
    struct Case
    {
        float h, s, v, r, g, b;
    } const cases[] = {
        {0, 255, 255, 1, 0, 0},     {120, 255, 255, 0, 1, 0},  {240, 255, 255, 0, 0, 1},
        {420, 255, 255, 1, 1, 0},   {-1, 255, 102, 0.4f, 0.4f, 0.4f}, {30, 0, 51, 0.2f, 0.2f, 0.2f},
        {300, 127.5f, 255, 1, 0.5f, 1},
    };
    for (Case const& c : cases)
    {
        float r = 0, g = 0, b = 0;
        CdlConversions::hsvToRgb(c.h, c.s, c.v, r, g, b);
        EXPECT_NEAR(r, c.r, 1e-5) << c.h;
        EXPECT_NEAR(g, c.g, 1e-5) << c.h;
        EXPECT_NEAR(b, c.b, 1e-5) << c.h;
    }
    float h = 0, s = 0, v = 0;
    // This direction returns saturation and value from 0 to 1, not to 255, so its results cannot
    // go back into hsvToRgb unscaled.
    CdlConversions::rgbToHsv(1.0f, 0.5f, 1.0f, h, s, v);
    EXPECT_NEAR(h, 300.0f, 1e-4);
    EXPECT_NEAR(s, 0.5f, 1e-6);
    EXPECT_NEAR(v, 1.0f, 1e-6);
    CdlConversions::rgbToHsv(0.0f, 0.0f, 0.0f, h, s, v);
    EXPECT_EQ(h, 0.0f);
    EXPECT_EQ(s, 0.0f);
}

} // namespace
