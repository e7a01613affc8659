/*
 * Checks the arithmetic between a wheel's dot with its bias and a colour triple, first against
 * fixed tables in each direction, then by going there and back. The functions return their results
 * through reference arguments, and the type decides the neutral level: 0 for lift, 1 for gamma and
 * gain.
 */
#include "ui/grading/lgg/LiftGammaGainConversions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace LiftGammaGainConversions;

TEST(LiftGammaGainConversionsTest, WheelPositionsGiveTheirTriples)
{
    // At the rim, angle 0 is the full hue 250, about (0.1667, 0, 1), less its mean 0.3889:
    // (-0.2222, -0.3889, 0.6111). Gamma and gain add 1 to each channel, and a bias shifts all
    // three alike.
    struct Case
    {
        char const* name;
        Lgg::LggType type;
        float x, y, bias;
        float r, g, b;
    } const cases[] = {
        {"lift on the rim", Lgg::Lift, 0.5f, 0.0f, 0.0f, -0.2222f, -0.3889f, 0.6111f},
        {"gamma on the rim", Lgg::Gamma, 0.5f, 0.0f, 0.0f, 0.7778f, 0.6111f, 1.6111f},
        {"gain on the rim", Lgg::Gain, 0.5f, 0.0f, 0.0f, 0.7778f, 0.6111f, 1.6111f},
        {"lift centre", Lgg::Lift, 0.0f, 0.0f, 0.25f, 0.25f, 0.25f, 0.25f},
        {"gamma centre", Lgg::Gamma, 0.0f, 0.0f, 0.25f, 1.25f, 1.25f, 1.25f},
        {"gain centre", Lgg::Gain, 0.0f, 0.0f, 0.25f, 1.25f, 1.25f, 1.25f},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        float r = 0, g = 0, b = 0;
        xyToRgb(c.x, c.y, c.bias, r, g, b, c.type);
        EXPECT_NEAR(r, c.r, 1e-4f);
        EXPECT_NEAR(g, c.g, 1e-4f);
        EXPECT_NEAR(b, c.b, 1e-4f);
    }
}

TEST(LiftGammaGainConversionsTest, NeutralTriplesSitAtTheCentre)
{
    struct Case
    {
        char const* name;
        Lgg::LggType type;
        float r, g, b;
        float bias;
    } const cases[] = {
        {"gain neutral", Lgg::Gain, 1, 1, 1, 0},
        {"lift neutral", Lgg::Lift, 0, 0, 0, 0},
        // A mean of 0 has no direction: the centre, and the bias still -1.
        {"gamma all zero", Lgg::Gamma, 0, 0, 0, -1},
        {"gain cancelling", Lgg::Gain, 1, -1, 0, -1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting at 9 makes an output that the call never writes fail the checks.
        float x = 9, y = 9, bias = 9;
        rgbToXy(c.r, c.g, c.b, x, y, bias, c.type);
        EXPECT_FLOAT_EQ(x, 0.0f);
        EXPECT_FLOAT_EQ(y, 0.0f);
        EXPECT_FLOAT_EQ(bias, c.bias);
        EXPECT_FALSE(std::isnan(x) || std::isnan(y));
    }
}

TEST(LiftGammaGainConversionsTest, TheTwoDirectionsAreInverse)
{
    for (Lgg::LggType type : {Lgg::Lift, Lgg::Gamma, Lgg::Gain}) {
        for (float radius : {0.05f, 0.2f, 0.45f}) {
            for (int degrees = 0; degrees < 360; degrees += 30) {
                // A bias of -1 has no place here: for gamma and gain it makes the mean 0, which
                // reads back as the centre wherever the dot was.
                for (float bias : {-0.5f, 0.0f, 0.75f}) {
                    float const a = static_cast<float>(degrees) * 3.14159265f / 180.0f;
                    float const x = radius * std::cos(a);
                    float const y = radius * std::sin(a);
                    float r = 0, g = 0, b = 0;
                    xyToRgb(x, y, bias, r, g, b, type);
                    float x2 = 0, y2 = 0, bias2 = 0;
                    rgbToXy(r, g, b, x2, y2, bias2, type);
                    EXPECT_NEAR(x2, x, 1e-4f) << type << " " << radius << " " << degrees << " " << bias;
                    EXPECT_NEAR(y2, y, 1e-4f) << type << " " << radius << " " << degrees << " " << bias;
                    EXPECT_NEAR(bias2, bias, 1e-4f) << type << " " << radius << " " << degrees;
                }
            }
        }
    }
}

} // namespace
