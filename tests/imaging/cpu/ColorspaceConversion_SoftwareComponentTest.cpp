/*
 * Runs small images through the colour space conversion and compares them with the curve tables
 * and gamut matrices that the core library builds. Three routes are covered for integer samples:
 * equal spaces share the input block, a change of curve alone reads one direct table, and a change
 * of gamut decodes to linear light, applies the matrix and encodes again. Half-float samples use
 * formulas without clamping. A conversion with no table, matrix or formula must log a message and
 * publish nothing. Each test calls setup() with the pixel type and both spaces before it runs an
 * image.
 */
#include "imaging/cpu/ColorspaceConversion_SoftwareComponent.h"

#include "GradingTestImages.h"
#include "imaging/core/GamutMatrices.h"
#include "imaging/core/LogCapture.h"
#include "imaging/core/TransferCurves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace ZarnImageProcessing;
using namespace gradingtest;
using pixel::ColorSpace;
using Gamma = pixel::ColorSpaceGamma;
using Gamut = pixel::ColorSpaceGamut;

namespace {

using ColorspaceConversionTest = ComponentTest<ColorspaceConversion_SoftwareComponent>;

// The matrix step of the conversion as a formula, both curves linear.
unsigned short matrixSample(const float* m, int k, const std::vector<float>& rgb, float scale)
{
    // Row k of a row-major 4x4 matrix: k = 1 reads m[4] to m[6] as factors and m[7] as the offset.
    // The offset is added to code values, so the matrix must be built with the same scale as the
    // samples.
    const float v = m[4 * k] * rgb[0] + m[4 * k + 1] * rgb[1] + m[4 * k + 2] * rgb[2] + m[4 * k + 3];
    // Both limits are tested before the cast, since converting a float outside the range of
    // unsigned short is undefined. In between, the fraction is dropped.
    if (v > scale)
        return static_cast<unsigned short>(scale);
    return v <= 0 ? 0 : static_cast<unsigned short>(v);
}

TEST_F(ColorspaceConversionTest, SameColourSpaceSharesTheInputBlock)
{
    const ColorSpace space{Gamut::REC709, Gamma::REC709};
    component->setup(PixelType_RB6I, space, space);
    auto in = flat<unsigned short>(PixelType_RB6I, 8, 8, {1, 2, 3});
    in->name = "frame";
    // Read after the input exists and before the run, so a block taken from the pool for the
    // output would raise the later figure.
    const unsigned long used = context.memoryPool->bytesInUse();
    auto out = run(*component, in);
    ASSERT_TRUE(out);
    // The result is a new image object that keeps the name and shares ownership of the pixel
    // block; writing to either image's samples would change both.
    EXPECT_NE(out, in);
    EXPECT_EQ(out->buffer.get(), in->buffer.get());
    EXPECT_EQ(out->name, "frame");
    EXPECT_EQ(context.memoryPool->bytesInUse(), used);
}

TEST_F(ColorspaceConversionTest, GammaOnlyConversionReadsTheDirectCurve)
{
    component->setup(PixelType_RB6I, ColorSpace{Gamut::REC709, Gamma::GAMMA22},
                     ColorSpace{Gamut::REC709, Gamma::REC709});
    std::vector<std::uint16_t> curve(65536);
    ASSERT_TRUE(colorspace::getGammaConversionLUT(curve.data(), Gamma::GAMMA22, Gamma::REC709, 16));
    std::vector<unsigned short> samples;
    // The products go up to 191 x 1031 = 196921 and wrap in the cast, which spreads 192 distinct
    // codes over the whole 16-bit range.
    for (int i = 0; i < 64 * 3; ++i)
        samples.push_back(static_cast<unsigned short>(i * 1031));
    auto out = run(*component, image(PixelType_RB6I, 8, 8, samples));
    ASSERT_TRUE(out);
    const auto result = samplesOf<unsigned short>(*out);
    for (std::size_t i = 0; i < samples.size(); ++i)
        ASSERT_EQ(result[i], curve[samples[i]]) << i;
}

TEST_F(ColorspaceConversionTest, FullConversionClampsTheMatrixResult)
{
    // Linear curves on both sides leave the matrix as the only step that changes values, so exact
    // equality with matrixSample() is possible.
    component->setup(PixelType_RB6I, ColorSpace{Gamut::YCBCR, Gamma::LINEAR},
                     ColorSpace{Gamut::REC709, Gamma::LINEAR});
    float m[16];
    ASSERT_TRUE(colorspace::getColorSpaceConversionMatrix(m, Gamut::YCBCR, Gamut::REC709, 65535.0f));
    const std::vector<std::vector<float>> pixels = {{0, 0, 0}, {65535, 32768, 65535}, {30000, 20000, 45000}};
    for (const auto& p : pixels) {
        auto out = run(*component, image<unsigned short>(PixelType_RB6I, 1, 1,
                                                         {static_cast<unsigned short>(p[0]),
                                                          static_cast<unsigned short>(p[1]),
                                                          static_cast<unsigned short>(p[2])}));
        ASSERT_TRUE(out);
        const auto s = samplesOf<unsigned short>(*out);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(s[k], matrixSample(m, k, p, 65535.0f)) << p[0] << " channel " << k;
    }
    // No luma and no colour difference: red far below 0; full luma and red difference: red beyond the top.
    auto low = run(*component, image<unsigned short>(PixelType_RB6I, 1, 1, {0, 0, 0}));
    auto high = run(*component, image<unsigned short>(PixelType_RB6I, 1, 1, {65535, 32768, 65535}));
    ASSERT_TRUE(low && high);
    EXPECT_EQ(samplesOf<unsigned short>(*low)[0], 0);
    EXPECT_EQ(samplesOf<unsigned short>(*high)[0], 65535);
}

TEST_F(ColorspaceConversionTest, EightBitFullConversionReadsRedFromTheThirdByte)
{
    component->setup(PixelType_BGR8, ColorSpace{Gamut::REC709, Gamma::LINEAR},
                     ColorSpace{Gamut::YCBCR, Gamma::LINEAR});
    float m[16];
    ASSERT_TRUE(colorspace::getColorSpaceConversionMatrix(m, Gamut::REC709, Gamut::YCBCR, 255.0f));
    auto out = run(*component, image<unsigned char>(PixelType_BGR8, 1, 1, {10, 60, 200}));
    ASSERT_TRUE(out);
    const auto s = samplesOf<unsigned char>(*out);
    // The image holds blue, green, red, while the matrix takes red first. The output keeps that
    // byte order as well, so matrix row 0 lands in the third byte and row 2 in the first.
    const std::vector<float> rgb = {200, 60, 10};
    EXPECT_EQ(s[2], matrixSample(m, 0, rgb, 255.0f));
    EXPECT_EQ(s[1], matrixSample(m, 1, rgb, 255.0f));
    EXPECT_EQ(s[0], matrixSample(m, 2, rgb, 255.0f));
}

TEST_F(ColorspaceConversionTest, TablesFollowThePixelTypeOfTheImage)
{
    // Set up for 8-bit, given 16-bit samples: 256-entry tables must not be indexed with them.
    component->setup(PixelType_BGR8, ColorSpace{Gamut::REC709, Gamma::GAMMA22},
                     ColorSpace{Gamut::REC709, Gamma::REC709});
    std::vector<std::uint16_t> curve(65536);
    ASSERT_TRUE(colorspace::getGammaConversionLUT(curve.data(), Gamma::GAMMA22, Gamma::REC709, 16));
    auto out = run(*component, image<unsigned short>(PixelType_RB6I, 1, 1, {65535, 40000, 300}));
    ASSERT_TRUE(out);
    EXPECT_EQ(samplesOf<unsigned short>(*out),
              (std::vector<unsigned short>{curve[65535], curve[40000], curve[300]}));
}

// The first refusal is for a curve: with equal gamuts a direct table from ZARNLOG to REC709 is
// needed and there is none. The same pair of curves does convert when the gamuts differ, because
// that route goes through linear light. The second refusal is for a gamut without a matrix.
TEST_F(ColorspaceConversionTest, MissingTableIsRefused)
{
    LogCapture log;
    component->setup(PixelType_RB6I, ColorSpace{Gamut::REC709, Gamma::ZARNLOG},
                     ColorSpace{Gamut::REC709, Gamma::REC709});
    EXPECT_FALSE(run(*component, flat<unsigned short>(PixelType_RB6I, 2, 2, {1, 2, 3})));
    EXPECT_TRUE(component->results.empty());
    component->setup(PixelType_RB6I, ColorSpace{Gamut::NONE, Gamma::REC709},
                     ColorSpace{Gamut::REC709, Gamma::REC709});
    EXPECT_FALSE(run(*component, flat<unsigned short>(PixelType_RB6I, 2, 2, {1, 2, 3})));
    EXPECT_GE(log.count("=== Colorspace Conversion: no conversion"), 2);
}

// Half-float samples, as a still's frames for a linear file carry a float file's light: each plain curve's
// formula continued past white and mirrored below black, and the gamut matrix unclamped, so that scene light
// above 1 and a wider gamut's colours below 0 stay; equal spaces hand the block on; a curve without such a
// form is refused, said once. They were refused whatever the spaces.
TEST_F(ColorspaceConversionTest, HalfImagesConvertPastWhiteAndBelowBlack)
{
    const ColorSpace rec709{Gamut::REC709, Gamma::REC709};
    component->setup(PixelType_RBHF, rec709, rec709);
    auto in = flat<Imath::half>(PixelType_RBHF, 2, 2, halves({0.1f, 0.2f, 0.3f}));
    auto shared = run(*component, in);
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->buffer.get(), in->buffer.get());

    // Inverse of the Rec. 709 curve, applied to the magnitude with the sign put back. 0.5 gives
    // (0.599 / 1.099) ^ 2.222 = 0.26, and -0.1 gives -0.022. Without the fabs, pow would get a
    // negative base and return NaN for values far enough below black.
    auto const decode709 = [](double v) {
        double const a = std::fabs(v);
        return std::copysign(a < 0.081 ? a / 4.5 : std::pow((a + 0.099) / 1.099, 1 / 0.45), v);
    };
    // Built with scale 1 because half samples hold light directly, not integer codes.
    float p3ToRec709[16];
    ASSERT_TRUE(colorspace::getColorSpaceConversionMatrix(p3ToRec709, Gamut::DCI_P3, Gamut::REC709, 1.0f));
    struct Case
    {
        const char* name;
        ColorSpace from, to;
        // An initializer_list does not own its floats. They live as long as the cases array
        // because its entries are initialised in place; held in a vector of cases instead, the
        // lists would point at floats already gone.
        std::initializer_list<float> in;
        std::vector<double> expected;
    } const cases[] = {
        {"Rec. 709 codes past white and below black to light",
         rec709,
         {Gamut::REC709, Gamma::LINEAR},
         {1.5f, 0.5f, -0.1f},
         {decode709(1.5), decode709(0.5), decode709(-0.1)}},
        {"scene light to the 2.6 power",
         {Gamut::REC709, Gamma::LINEAR},
         {Gamut::REC709, Gamma::GAMMA26},
         {4.0f, 8.0f, 0.25f},
         {std::pow(4.0, 1 / 2.6), std::pow(8.0, 1 / 2.6), std::pow(0.25, 1 / 2.6)}},
        {"DCI-P3 green into Rec. 709, its red below black",
         {Gamut::DCI_P3, Gamma::LINEAR},
         {Gamut::REC709, Gamma::LINEAR},
         {0.0f, 1.0f, 0.0f},
         {p3ToRec709[1], p3ToRec709[5], p3ToRec709[9]}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        component->setup(PixelType_RBHF, c.from, c.to);
        auto out = run(*component, flat<Imath::half>(PixelType_RBHF, 2, 2, halves(c.in)));
        ASSERT_TRUE(out);
        const auto samples = samplesOf<Imath::half>(*out);
        ASSERT_EQ(samples.size(), 12u);
        // The tolerance is absolute up to 1 and relative above it, as the steps between
        // neighbouring halves grow with the value: between 2 and 4 they are already about 0.002.
        for (std::size_t i = 0; i < samples.size(); ++i)
            EXPECT_NEAR(float(samples[i]), c.expected[i % 3],
                        0.002 * std::max(1.0, std::fabs(c.expected[i % 3])))
                << i;
    }
    // Guards the premise of the last case: if the matrix gave red no clearly negative value, a
    // converter that clamps at black could pass it.
    EXPECT_LT(p3ToRec709[1], -0.1f) << "the case's green lies outside Rec. 709";

    // Capture starts after the successful conversions, so the count of one belongs to the refused
    // run alone.
    LogCapture log;
    component->setup(PixelType_RBHF, ColorSpace{Gamut::REC709, Gamma::ZARNLOG}, rec709);
    EXPECT_FALSE(run(*component, flat<Imath::half>(PixelType_RBHF, 2, 2, halves({0.1f, 0.2f, 0.3f}))));
    EXPECT_EQ(log.count("no conversion of float samples from REC709/ZARNLOG to REC709/REC709"), 1);
}

} // namespace

namespace {

// The camera's wide gamut on its log curve to Rec.709: decoded to linear light, through the ZWG matrix, on
// to the Rec.709 curve. Saturated ZWG red lies outside Rec.709 and clips its green and blue.
TEST_F(ColorspaceConversionTest, WideGamutLogToRec709Converts)
{
    component->setup(PixelType_RB6I, ColorSpace{Gamut::ZARNGAMUT, Gamma::ZARNLOG},
                     ColorSpace{Gamut::REC709, Gamma::REC709});
    auto out =
        run(*component, image<unsigned short>(PixelType_RB6I, 2, 1, {40000, 40000, 40000, 50000, 0, 0}));
    ASSERT_TRUE(out);
    std::vector<std::uint16_t> decode(65536), encode(65536);
    ASSERT_TRUE(colorspace::getGammaConversionLUT(decode.data(), Gamma::ZARNLOG, Gamma::LINEAR, 16));
    ASSERT_TRUE(colorspace::getGammaConversionLUT(encode.data(), Gamma::LINEAR, Gamma::REC709, 16));
    const auto s = samplesOf<unsigned short>(*out);
    // Grey stays grey: both whites are D65.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(s[c], encode[decode[40000]], 8) << c;
    // Red outside Rec.709 needs more than the decoded amount of Rec.709 red, so the result lies
    // above the plain curve value. Green and blue come out of the matrix negative, are clipped to
    // 0 and then encoded.
    EXPECT_GT(s[3], encode[decode[50000]]);
    EXPECT_EQ(s[4], encode[0]);
    EXPECT_EQ(s[5], encode[0]);
}

} // namespace
