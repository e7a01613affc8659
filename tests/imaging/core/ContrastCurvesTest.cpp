/*
 * Checks the contrast curves and the gamma functions they resemble against fixed points, worked
 * values and their inverses. Curves with an inverse sit in a table of function pointers, and one
 * loop puts each through the same checks. Piecewise functions are sampled on both sides of their
 * joint.
 */
#include "imaging/core/ContrastCurves.h"

#include <gtest/gtest.h>

#include <cmath>

namespace cs = colorspace;

namespace {

struct CurvePair
{
    const char* name;
    float (*forward)(float);
    float (*inverse)(float);
};

// A pair added here gets the end-point and round-trip checks; it has to map 0 to 0 and 1 to 1.
const CurvePair kCurves[] = {
    {"lowContrast", cs::lowContrast, cs::lowContrastInverse},
    {"lowContrast3", cs::lowContrast3, cs::lowContrastInverse3},
    {"lowContrast4", cs::lowContrast4, cs::lowContrastInverse4},
    {"lowContrast5", cs::lowContrast5, cs::lowContrastInverse5},
    {"lowContrast6", cs::lowContrast6, cs::lowContrastInverse6},
    {"bump", cs::bump, cs::bumpInverse},
};

} // namespace

TEST(ContrastCurvesTest, CurvesFixTheirEndsAndInversesUndoThem)
{
    for (const CurvePair& curve : kCurves) {
        EXPECT_NEAR(curve.forward(0.0f), 0.0f, 2e-6f) << curve.name;
        EXPECT_NEAR(curve.forward(1.0f), 1.0f, 2e-6f) << curve.name;
        // A step of 1/64 is exact in binary, so the loop reaches 1.0 itself and takes 65 samples.
        for (float d = 0.0f; d <= 1.0f; d += 1.0f / 64.0f)
            EXPECT_NEAR(curve.inverse(curve.forward(d)), d, 2e-5f) << curve.name << " at " << d;
    }
}

TEST(ContrastCurvesTest, WorkedValues)
{
    EXPECT_EQ(cs::lowContrast(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(cs::lowContrast(0.75f), 0.5f + 0.5f * std::pow(0.5f, 1.25f));
    EXPECT_NEAR(cs::lowContrast3(0.5f), 0.5f, 1e-6f);
    // The joint of the two segments: 20 * 0.00125 and 0.5 * sqrt(2 * 0.00125) both give 0.025, so
    // the curve has no jump there.
    EXPECT_FLOAT_EQ(cs::bump(0.00125f), 0.025f);
    EXPECT_NEAR(cs::bump(0.00126f), 0.025f, 1e-4f);
    EXPECT_FLOAT_EQ(cs::bump(0.00126f), 0.5f * std::sqrt(0.00252f));
    EXPECT_EQ(cs::bump(0.5f), 0.5f);
    EXPECT_NEAR(cs::lowContrast5(0.5f), 0.6f, 1e-6f);
    EXPECT_NEAR(cs::lowContrastInverse5(0.6f), 0.5f, 1e-6f);
    EXPECT_LT(cs::bump(-0.01f), 0.0f); // negative input stays on the linear segment
}

TEST(ContrastCurvesTest, BuildingBlocks)
{
    for (float x : {0.0f, 0.3f, 1.0f}) {
        EXPECT_EQ(cs::reformedGamma(x, 1.0f), x);
        // A gamma of 1 or less leaves the input as it is.
        EXPECT_EQ(cs::reformedGamma(x, 0.8f), x);
    }
    EXPECT_NEAR(cs::reformedGamma(0.0f, 1.2f), 0.0f, 1e-6f);
    EXPECT_NEAR(cs::reformedGamma(1.0f, 1.2f), 1.0f, 1e-6f);
    EXPECT_NEAR(cs::reformedGammaInverse(cs::reformedGamma(0.4f, 1.7f), 1.7f), 0.4f, 1e-6f);
    EXPECT_NEAR(cs::gammaLikeLog(0.18f, 0.18f), 0.5f, 1e-6f);
    EXPECT_NEAR(cs::gammaLikeLogInv(cs::gammaLikeLog(0.7f, 0.3f), 0.3f), 0.7f, 1e-5f);
    EXPECT_FLOAT_EQ(cs::modifiedDeGammaGeneral(0.5f, 2.0f, 0.1f), 0.25f);
    EXPECT_FLOAT_EQ(cs::modifiedDeGammaGeneral(0.05f, 2.0f, 0.1f), 0.1f * 0.05f);
    EXPECT_NEAR(cs::modifiedReGammaGeneral(cs::modifiedDeGammaGeneral(0.05f, 2.0f, 0.1f), 2.0f, 0.1f), 0.05f,
                1e-6f);
    EXPECT_NEAR(cs::modifiedReGammaGeneral(0.25f, 2.0f, 0.1f), 0.5f, 1e-6f);
}
