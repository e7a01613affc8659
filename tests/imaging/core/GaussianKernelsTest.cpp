/*
 * Checks the Gaussian kernel builders and the bias bell table through closed-form values, symmetry
 * and limiting cases. The one-dimensional kernel is the base: the 5x5 kernel is compared with
 * products of its taps, and the sharpening kernel with the plain two-dimensional one.
 */
#include "imaging/core/GaussianKernels.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ZarnImageProcessing;

TEST(GaussianKernelsTest, OneDimensional)
{
    float one = 0.0f;
    GND2AGaussian1DKernel(&one, 1, 1.5f);
    EXPECT_FLOAT_EQ(one, 1.0f / (2.5066283f * 1.5f));
    GNDGauss1DKernelNormalized(&one, 1, 1.5f);
    EXPECT_EQ(one, 1.0f);

    // With an even size the centre is index n / 2, so the four taps sit at -2, -1, 0 and 1. The
    // peak is four[2], and its neighbours are equal.
    float four[4];
    GND2AGaussian1DKernel(four, 4, 1.0f);
    EXPECT_FLOAT_EQ(four[0], gaussianValue(-2.0f, 1.0f));
    EXPECT_FLOAT_EQ(four[3], gaussianValue(1.0f, 1.0f));
    EXPECT_GT(four[2], four[1]);
    EXPECT_FLOAT_EQ(four[1], four[3]);
    EXPECT_NEAR(four[2], 1.0 / std::sqrt(2 * M_PI), 1e-6);

    float nan[3];
    GND2AGaussian1DKernel(nan, 3, 0.0f);
    EXPECT_TRUE(std::isnan(nan[0]) || std::isnan(nan[1]));

    float untouched = 7.0f;
    GNDGauss1DKernelNormalized(&untouched, 0, 1.0f);
    EXPECT_EQ(untouched, 7.0f);
}

TEST(GaussianKernelsTest, FiveByFiveIsNormalisedAndSymmetric)
{
    float kernel[5][5];
    GND25x5GaussianKernel(kernel, 0.8f);
    float sum = 0.0f;
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 5; ++c) {
            sum += kernel[r][c];
            EXPECT_EQ(kernel[r][c], kernel[c][r]);
            EXPECT_EQ(kernel[r][c], kernel[4 - r][c]);
            EXPECT_EQ(kernel[r][c], kernel[r][4 - c]);
        }
    }
    EXPECT_NEAR(sum, 1.0f, 1e-6f);
    float row[5];
    GNDGauss1DKernelNormalized(row, 5, 0.8f);
    // The kernel is separable, so each cell is the product of two normalised taps.
    EXPECT_NEAR(kernel[1][2], row[1] * row[2], 1e-7f);
}

TEST(GaussianKernelsTest, SharpeningKernel)
{
    float plain[36], sharp[36];
    GND2AGaussian2DKernel(plain, 6, 1.2f);
    GND2AGaussian2DKernelSharp(sharp, 6, 1.2f, 0.5f, 0.0f);
    for (int i = 0; i < 36; ++i)
        EXPECT_FLOAT_EQ(sharp[i], plain[i]);
    // Either of the last two arguments being 0 switches the sharpening off.
    GND2AGaussian2DKernelSharp(sharp, 6, 1.2f, 0.0f, 3.0f);
    for (int i = 0; i < 36; ++i)
        EXPECT_FLOAT_EQ(sharp[i], plain[i]);
    GND2AGaussian2DKernelSharp(sharp, 6, 1.2f, 0.5f, 1.0f);
    EXPECT_GT(sharp[3 * 6 + 3], plain[3 * 6 + 3]); // the centre is boosted

    float guard[81];
    guard[0] = 5.0f;
    GND2AGaussian2DKernel(guard, 9, 1.0f); // more than 8 taps: refused
    EXPECT_EQ(guard[0], 5.0f);
}

TEST(GaussianKernelsTest, BiasBellTable)
{
    static float table[8192];
    GND2BiasBellFunctionAbsLUT(table, 0.7f, 1.0f);
    for (int i = 0; i < 8192; ++i)
        ASSERT_EQ(table[i], 0.0f);
    GND2BiasBellFunctionAbsLUT(table, 0.7f, 2.0f);
    // The mirror axis lies between 4095 and 4096, so 4096 + i pairs with 4095 - i.
    EXPECT_EQ(table[4095], table[4096]);
    for (int i = 0; i < 4096; i += 97)
        EXPECT_EQ(table[4096 + i], table[4095 - i]);
    // Entry 4196 is 100 steps above 4096.
    const float x = 100.0f / 4095.0f;
    EXPECT_FLOAT_EQ(table[4196], ((std::exp2(-1.4f * x * x) + 0.5f) - x / 2.0f) * 0.5f);
}
