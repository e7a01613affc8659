/*
 * Checks the colour matrix functions in cs against known offsets, mapped colours, round trips and
 * a separate double precision derivation from primaries. Matrices are flat row-major float arrays,
 * with 16 elements when they carry offsets and 9 when they do not, and the function fills its
 * first argument. A test obtains a matrix, then either sends a colour through it with apply() or
 * compares its elements with expectMatrixNear(). The tests share only constants, so they can run
 * in any order.
 */
#include "imaging/core/GamutMatrices.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace cs = colorspace;
using pixel::ColorSpaceGamut;

namespace {

// Compares flat arrays, so one helper serves 3x3 and 4x4 matrices and a single row. Both arrays
// need at least n elements; a tolerance of 0 demands equal values.
void expectMatrixNear(const float* actual, const float* expected, int n, float tolerance)
{
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
}

const float kIdentity4[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// out = M * [r, g, b, 1]
void apply(const float* m, const float* in, float* out)
{
    // Element (r, c) sits at 4 * r + c, so indices 3, 7 and 11 hold the offsets, and they take
    // effect only because in[3] is 1. Rows are written one by one, so out must not overlap in.
    for (int r = 0; r < 4; ++r)
        out[r] = m[4 * r] * in[0] + m[4 * r + 1] * in[1] + m[4 * r + 2] * in[2] + m[4 * r + 3] * in[3];
}

} // namespace

TEST(GamutMatricesTest, GamutToGamut)
{
    float m[16];
    ASSERT_TRUE(cs::getColorSpaceConversionMatrix(m, ColorSpaceGamut::REC709, ColorSpaceGamut::REC709, 1.0f));
    expectMatrixNear(m, kIdentity4, 16, 1e-5f);
    ASSERT_TRUE(cs::getColorSpaceConversionMatrix(m, ColorSpaceGamut::SRGB, ColorSpaceGamut::REC709, 1.0f));
    expectMatrixNear(m, kIdentity4, 16, 2e-4f);

    // P3 white becomes D65 white in Rec.709: (1, 1, 1) stays (1, 1, 1) only through the adaptation.
    ASSERT_TRUE(cs::getColorSpaceConversionMatrix(m, ColorSpaceGamut::DCI_P3, ColorSpaceGamut::REC709, 1.0f));
    const float white[4] = {1, 1, 1, 1};
    float out[4];
    apply(m, white, out);
    EXPECT_NEAR(out[0], 1.0f, 2e-3f);
    EXPECT_NEAR(out[1], 1.0f, 2e-3f);
    EXPECT_NEAR(out[2], 1.0f, 2e-3f);
    EXPECT_GT(m[0], 1.1f); // P3 red lies outside Rec.709
}

TEST(GamutMatricesTest, UnsupportedPairsWriteNothing)
{
    const ColorSpaceGamut pairs[][2] = {{ColorSpaceGamut::YCBCR, ColorSpaceGamut::ZARNGAMUT},
                                        {ColorSpaceGamut::CAMERARGB, ColorSpaceGamut::REC709},
                                        {ColorSpaceGamut::ZARNGAMUT, ColorSpaceGamut::ZARNGAMUT},
                                        {ColorSpaceGamut::CIELAB, ColorSpaceGamut::SRGB},
                                        {ColorSpaceGamut::YCBCR, ColorSpaceGamut::SRGB}};
    for (const auto& pair : pairs) {
        float m[16];
        // The filler shows whether a refused call touched the output. It is renewed for each pair,
        // and the first and last elements stand for the whole array.
        std::fill(m, m + 16, 42.0f);
        EXPECT_FALSE(cs::getColorSpaceConversionMatrix(m, pair[0], pair[1], 255.0f));
        EXPECT_EQ(m[0], 42.0f);
        EXPECT_EQ(m[15], 42.0f);
    }
}

TEST(GamutMatricesTest, YCbCrOffsetsFollowTheCodeMaximum)
{
    struct Case
    {
        float scale;
        float luma;
        float chroma;
    };
    // Scale 1 expects the 16 bit offsets divided by 65535: 4096 / 65535 = 0.06250095 and 32768 /
    // 65535 = 0.5000076. Scale 0 expects exactly 1/16 and 1/2.
    const Case cases[] = {
        {255, 16, 128}, {65535, 4096, 32768}, {1, 0.06250095f, 0.5000076f}, {0, 0.0625f, 0.5f}};
    for (const Case& c : cases) {
        float m[16];
        ASSERT_TRUE(
            cs::getColorSpaceConversionMatrix(m, ColorSpaceGamut::REC709, ColorSpaceGamut::YCBCR, c.scale));
        // The luma weights must not vary with the scale. They add up to 0.8588235, which is 219 /
        // 255, so 8 bit white gets luma 219 + 16 = 235.
        EXPECT_FLOAT_EQ(m[0], 0.18258432f);
        EXPECT_FLOAT_EQ(m[1], 0.6142314f);
        EXPECT_FLOAT_EQ(m[2], 0.06200785f);
        // The tolerance is relative because the offsets span several magnitudes: about 0.004 for
        // 4096 but only 6e-8 for 0.0625.
        EXPECT_NEAR(m[3], c.luma, c.luma * 1e-6f);
        EXPECT_NEAR(m[7], c.chroma, c.chroma * 1e-6f);
        EXPECT_NEAR(m[11], c.chroma, c.chroma * 1e-6f);
        const float lastRow[4] = {0, 0, 0, 1};
        expectMatrixNear(m + 12, lastRow, 4, 0.0f);
    }
    float back[16];
    ASSERT_TRUE(
        cs::getColorSpaceConversionMatrix(back, ColorSpaceGamut::YCBCR, ColorSpaceGamut::REC709, 255.0f));
    // Black in 8 bit codes is exactly the offset column of the forward matrix, so the way back has
    // to cancel it to zero in all three channels.
    const float black[4] = {16, 128, 128, 1};
    float out[4];
    apply(back, black, out);
    EXPECT_NEAR(out[0], 0.0f, 1e-3f);
    EXPECT_NEAR(out[1], 0.0f, 1e-3f);
    EXPECT_NEAR(out[2], 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(out[3], 1.0f);

    // Full range round trip at 16 bits.
    float forward[16], inverse[16], product[16];
    cs::matrixREC709toYCbCrFR(forward, 65535.0f);
    cs::matrixYCbCrFRtoREC709(inverse, 65535.0f);
    cs::matrixMultiply4x4(product, inverse, forward);
    // Every fourth element belongs to the offset column, which is in code units up to 65535. Float
    // rounding is larger there than in the coefficients, hence 0.05 instead of 1e-5.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(product[i], kIdentity4[i], i % 4 == 3 ? 0.05f : 1e-5f) << i;
}

TEST(GamutMatricesTest, WideGamutRangeEncoding)
{
    float m[16];
    ASSERT_TRUE(
        cs::getColorSpaceConversionMatrix(m, ColorSpaceGamut::SRGB, ColorSpaceGamut::ZARNGAMUT, 65535.0f));
    // sRGB goes to the wide gamut's own primaries unchanged, so the range encoding alone remains.
    const float low[4] = {-0.570182f * 65535, -0.570182f * 65535, -0.570182f * 65535, 1};
    // Two grey points pin down the encoding. The range spans 1.622866 + 0.570182 = 2.193048 code
    // maxima, so a grey input of 0 is stored near 0.570182 / 2.193048 * 65535 = 17039.
    const float high[4] = {1.622866f * 65535, 1.622866f * 65535, 1.622866f * 65535, 1};
    float out[4];
    apply(m, low, out);
    EXPECT_NEAR(out[0], 0.0f, 2.0f);
    apply(m, high, out);
    EXPECT_NEAR(out[0], 65535.0f, 2.0f);
    float sixteen[16];
    ASSERT_TRUE(cs::ZARNGamutEncoderMatrixFromInputColourSpace_16(sixteen, ColorSpaceGamut::SRGB));
    // Zero tolerance: the 16 bit shortcut must agree with the general function called with 65535,
    // element for element.
    expectMatrixNear(sixteen, m, 16, 0.0f);
}

TEST(GamutMatricesTest, MatricesFromPrimaries)
{
    float m[9];
    cs::XYZto709(m);
    // Weighted with the D65 white (0.9504, 1, 1.0889), the first row gives 3.0802 - 1.5373 -
    // 0.5429 = 1.0000, so white keeps a red of 1.
    const float rec709[9] = {3.24081f, -1.53731f, -0.49859f, -0.96924f, 1.87597f,
                             0.04156f, 0.05564f,  -0.20401f, 1.05713f};
    expectMatrixNear(m, rec709, 9, 2e-4f);
    cs::XYZtoSorvelPureD65(m);
    const float sorvel[9] = {1.77796f, -0.39659f, -0.26932f, -0.62445f, 1.57120f,
                             0.02049f, 0.01212f,  -0.04133f, 0.94573f};
    expectMatrixNear(m, sorvel, 9, 2e-4f);
}

TEST(GamutMatricesTest, SmallTools)
{
    const float zeros[9] = {};
    float inverse[9];
    // An all-zero matrix has no inverse; the function answers with the identity instead of
    // dividing by a zero determinant.
    cs::matrixInverse3x3(inverse, zeros);
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    expectMatrixNear(inverse, identity, 9, 0.0f);

    // A chromaticity with y = 0 would divide by zero, so it has to yield all zeros.
    const cs::XYZ_colour xyz = cs::XYZfrom_xyColour({0.3f, 0.0f});
    EXPECT_EQ(xyz.X, 0.0f);
    EXPECT_EQ(xyz.Y, 0.0f);
    EXPECT_EQ(xyz.Z, 0.0f);

    const float a[9] = {1, 2, 3, 0, 1, 4, 5, 6, 0};
    const float* one[] = {a};
    float out[9];
    cs::matrixMultiplyMany(out, one, 1);
    expectMatrixNear(out, a, 9, 0.0f);
    // The determinant of a is -24 + 40 - 15 = 1, so its inverse is well conditioned enough for a *
    // inverse * a to return a within 1e-4.
    cs::matrixInverse3x3(inverse, a);
    const float* chain[] = {a, inverse, a};
    cs::matrixMultiplyMany(out, chain, 3);
    expectMatrixNear(out, a, 9, 1e-4f);
    EXPECT_FLOAT_EQ(cs::matrixDeterminant3x3(a), 1.0f);

    // Adapting a white to itself changes nothing.
    float adaptation[9];
    const cs::XYZ_colour d65 = cs::XYZfrom_xyColour(cs::WhitePointD65());
    cs::whiteBalanceMatrixFromXYZ(adaptation, d65, d65);
    expectMatrixNear(adaptation, identity, 9, 1e-5f);
}

namespace {

// RGB to XYZ of three primaries and a white, in double precision.
void rgbToXYZ(const double (&xy)[4][2], double (&out)[3][3])
{
    // Column c is the XYZ of primary c scaled to Y = 1, that is (x / y, 1, (1 - x - y) / y). No y
    // may be 0.
    double p[3][3];
    for (int c = 0; c < 3; ++c) {
        p[0][c] = xy[c][0] / xy[c][1];
        p[1][c] = 1.0;
        p[2][c] = (1.0 - xy[c][0] - xy[c][1]) / xy[c][1];
    }
    const double w[3] = {xy[3][0] / xy[3][1], 1.0, (1.0 - xy[3][0] - xy[3][1]) / xy[3][1]};
    // Solve p * s = w by Cramer's rule.
    auto det = [](const double(&m)[3][3]) {
        return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
               m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    };
    // The determinant is non-zero as long as the three primaries do not lie on one line in the
    // chromaticity plane.
    const double d = det(p);
    for (int c = 0; c < 3; ++c) {
        double q[3][3];
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                q[r][k] = k == c ? w[r] : p[r][k];
        // s is the gain of primary c. With these gains the three columns of out add up to the
        // white point w.
        const double s = det(q) / d;
        for (int r = 0; r < 3; ++r)
            out[r][c] = p[r][c] * s;
    }
}

} // namespace

// The camera's wide gamut has its own entry: the ZWG primaries with a D65 white, converted to Rec.709 as
// XYZ-to-709 times ZWG-to-XYZ (both whites D65, so no adaptation).
TEST(GamutMatricesTest, WideGamutToRec709FollowsItsPrimaries)
{
    const double zwg[4][2] = {{0.710, 0.290}, {0.170, 0.800}, {0.100, 0.010}, {0.312713, 0.329016}};
    const double rec709[4][2] = {{0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}, {0.312713, 0.329016}};
    double zwgToXYZ[3][3], rec709ToXYZ[3][3];
    rgbToXYZ(zwg, zwgToXYZ);
    rgbToXYZ(rec709, rec709ToXYZ);
    float m[16];
    ASSERT_TRUE(
        cs::getColorSpaceConversionMatrix(m, ColorSpaceGamut::ZARNGAMUT, ColorSpaceGamut::REC709, 65535.0f));
    // Rec.709-to-XYZ times the matrix is ZWG-to-XYZ.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // Multiplying back avoids having to invert rec709ToXYZ here. m is 4x4, so its upper
            // left 3x3 part is read with a stride of 4.
            double v = 0.0;
            for (int k = 0; k < 3; ++k)
                v += rec709ToXYZ[r][k] * m[4 * k + c];
            EXPECT_NEAR(v, zwgToXYZ[r][c], 2e-4) << r << ", " << c;
        }
    // This direction is purely linear: even with a code maximum of 65535 the offsets must be
    // exactly 0.
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(m[4 * r + 3], 0.0f);
    const float white[4] = {1, 1, 1, 1};
    float out[4];
    apply(m, white, out);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(out[k], 1.0f, 1e-3f);
    EXPECT_GT(m[0], 1.2f); // ZWG red lies far outside Rec.709
}
