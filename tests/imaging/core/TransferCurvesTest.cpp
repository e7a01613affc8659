/*
 * Tests the tables that convert code values from one transfer curve to another, and the scalar
 * functions for the curves. Most tests build a table of 2^bits entries through one helper and
 * compare it with the identity, with a few known entries or with the formula computed here in
 * double precision. Index and entry use the same scale, 0 to 2^bits - 1, and results are
 * truncated, not rounded, so most comparisons allow a difference of a code or two. The tests also
 * fix which pairs of curves are refused and which sources give the same table.
 */
#include "imaging/core/TransferCurves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <vector>

using pixel::ColorSpaceGamma;

namespace {

// Builds the table for one pair of curves. It comes back even if the conversion was refused, so a
// caller that cares must pass ok.
std::vector<std::uint16_t> table(ColorSpaceGamma source, ColorSpaceGamma destination, int bits,
                                 bool* ok = nullptr)
{
    // The filler shows whether an entry was written: an 8-bit table holds codes up to 255, far
    // below 0xBEEF. Over 16 bits the filler is itself a possible code.
    std::vector<std::uint16_t> entries(std::size_t(1) << bits, 0xBEEF);
    const bool result = colorspace::getGammaConversionLUT(entries.data(), source, destination, bits);
    if (ok)
        *ok = result;
    return entries;
}

bool isIdentity(const std::vector<std::uint16_t>& entries)
{
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i] != i)
            return false;
    return true;
}

const ColorSpaceGamma kPlainSources[] = {ColorSpaceGamma::LINEAR, ColorSpaceGamma::GAMMA22,
                                         ColorSpaceGamma::GAMMA26, ColorSpaceGamma::REC709};

} // namespace

TEST(TransferCurvesTest, UnsupportedPairsLeaveTheTableUntouched)
{
    const ColorSpaceGamma unsupportedDestinations[] = {ColorSpaceGamma::DCI_P3, ColorSpaceGamma::SORVEL};
    for (ColorSpaceGamma destination : unsupportedDestinations) {
        for (ColorSpaceGamma source : kPlainSources) {
            bool ok = true;
            const auto entries = table(source, destination, 8, &ok);
            EXPECT_FALSE(ok);
            EXPECT_EQ(entries[10], 0xBEEF);
        }
    }
    const ColorSpaceGamma unsupportedSources[] = {ColorSpaceGamma::DCI_P3,
                                                  ColorSpaceGamma::SORVEL,
                                                  ColorSpaceGamma::HALFLOG,
                                                  ColorSpaceGamma::BUMP,
                                                  ColorSpaceGamma::LIMITED_CONTRAST4,
                                                  ColorSpaceGamma::NONE,
                                                  static_cast<ColorSpaceGamma>(17)};
    for (ColorSpaceGamma source : unsupportedSources) {
        bool ok = true;
        table(source, ColorSpaceGamma::REC709, 8, &ok);
        EXPECT_FALSE(ok) << static_cast<int>(source);
    }
    bool ok = true;
    table(ColorSpaceGamma::ZARNLOG, ColorSpaceGamma::REC709, 8, &ok);
    EXPECT_FALSE(ok);
    // Equal curves are not enough for an identity table: HALFLOG and BUMP are refused as sources
    // even onto themselves, while ZARNLOG onto itself is accepted.
    table(ColorSpaceGamma::HALFLOG, ColorSpaceGamma::HALFLOG, 8, &ok);
    EXPECT_FALSE(ok);
    table(ColorSpaceGamma::BUMP, ColorSpaceGamma::BUMP, 8, &ok);
    EXPECT_FALSE(ok);

    // One entry is enough storage, because bit counts of 17 and -1 must be refused before anything
    // is written. Codes of 17 bits would not fit the 16-bit entries.
    std::uint16_t sentinel = 0xBEEF;
    EXPECT_FALSE(
        colorspace::getGammaConversionLUT(&sentinel, ColorSpaceGamma::LINEAR, ColorSpaceGamma::REC709, 17));
    EXPECT_FALSE(
        colorspace::getGammaConversionLUT(&sentinel, ColorSpaceGamma::LINEAR, ColorSpaceGamma::REC709, -1));
    EXPECT_EQ(sentinel, 0xBEEF);
}

TEST(TransferCurvesTest, IdentityPairs)
{
    EXPECT_TRUE(isIdentity(table(ColorSpaceGamma::ZARNLOG, ColorSpaceGamma::ZARNLOG, 16)));
    EXPECT_TRUE(isIdentity(table(ColorSpaceGamma::ZARNGAMUT, ColorSpaceGamma::ZARNGAMUT, 16)));
    EXPECT_TRUE(isIdentity(table(ColorSpaceGamma::REC709, ColorSpaceGamma::REC709, 16)));
    EXPECT_TRUE(isIdentity(table(ColorSpaceGamma::LINEAR, ColorSpaceGamma::LINEAR, 10)));
    std::vector<std::uint16_t> entries(65536);
    colorspace::GAMMA_LUT(entries.data(), 1.0f, 65536);
    EXPECT_TRUE(isIdentity(entries));
}

TEST(TransferCurvesTest, WorkedEntries)
{
    const auto gamma22ToLinear = table(ColorSpaceGamma::GAMMA22, ColorSpaceGamma::LINEAR, 8);
    // (128 / 255)^2.2 * 255 is about 55.98, which truncates to 55; rounding would give 56.
    // Likewise 254 gives about 252.8 and so 252.
    EXPECT_EQ(gamma22ToLinear[128], 55);
    EXPECT_EQ(gamma22ToLinear[254], 252);
    EXPECT_EQ(gamma22ToLinear[255], 255);

    const auto rec709ToLog = table(ColorSpaceGamma::REC709, ColorSpaceGamma::ZARNLOG, 16);
    // Full scale lands just below 1 here, and truncation then costs one code. Checks of the last
    // entry elsewhere accept 65534 or more for the same reason.
    EXPECT_EQ(rec709ToLog[65535], 65534);
    EXPECT_EQ(rec709ToLog[0], 0);

    std::vector<std::uint16_t> gamut(65536);
    colorspace::LINEARToZARNGAMUT_LUT(gamut.data(), 65536);
    EXPECT_EQ(gamut[0], 0);
    EXPECT_GE(gamut[65535], 65534);
}

// The 2.6 power as a target from each plain source, through linear light, over 16 bits.
TEST(TransferCurvesTest, TheGamma26TargetIsItsPowerOfTheSourcesLight)
{
    // Rec.709 has a straight part near black and a power above it. Light of 0.018 encodes to 4.5 *
    // 0.018 = 0.081, which is why decoding switches at 0.081.
    auto decode709 = [](double v) { return v < 0.081 ? v / 4.5 : std::pow((v + 0.099) / 1.099, 1 / 0.45); };
    // Paired by index with the sources array below, so a curve added to one needs its decoder at
    // the same place in the other.
    const std::function<double(double)> lights[] = {[](double v) { return v; },
                                                    [](double v) { return std::pow(v, 2.2); }, decode709};
    const ColorSpaceGamma sources[] = {ColorSpaceGamma::LINEAR, ColorSpaceGamma::GAMMA22,
                                       ColorSpaceGamma::REC709};
    for (std::size_t s = 0; s < std::size(sources); ++s) {
        SCOPED_TRACE(static_cast<int>(sources[s]));
        bool ok = false;
        const auto entries = table(sources[s], ColorSpaceGamma::GAMMA26, 16, &ok);
        ASSERT_TRUE(ok);
        // The allowance is two codes; the 1/2.6 power is steepest near black, where a tiny error
        // in the light moves the result furthest.
        for (int i = 0; i < 65536; i += 7)
            EXPECT_NEAR(entries[i], std::floor(std::pow(lights[s](i / 65535.0), 1 / 2.6) * 65535.0), 2.0)
                << i;
    }
    EXPECT_TRUE(isIdentity(table(ColorSpaceGamma::GAMMA26, ColorSpaceGamma::GAMMA26, 16)));
}

// The sRGB curve both ways over 16 bits, against IEC 61966-2-1 computed here in double.
TEST(TransferCurvesTest, TheSrgbCurveFollowsItsStandardBothWays)
{
    // The two thresholds are one point seen from both sides: 12.92 * 0.0031308 is about 0.04045.
    // Changing one without the other would leave a gap between encode and decode.
    auto encode = [](double l) {
        return l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1.0 / 2.4) - 0.055;
    };
    auto decode = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    bool ok = false;
    const auto toSrgb = table(ColorSpaceGamma::LINEAR, ColorSpaceGamma::SRGB, 16, &ok);
    ASSERT_TRUE(ok);
    const auto fromSrgb = table(ColorSpaceGamma::SRGB, ColorSpaceGamma::LINEAR, 16, &ok);
    ASSERT_TRUE(ok);
    // Steps of 7 end at 65534, so the last entry is never reached in this loop and gets its own
    // check afterwards.
    for (int i = 0; i < 65536; i += 7) {
        const double x = i / 65535.0;
        EXPECT_NEAR(toSrgb[i], std::floor(encode(x) * 65535.0), 1.0) << i;
        EXPECT_NEAR(fromSrgb[i], std::floor(decode(x) * 65535.0), 1.0) << i;
    }
    EXPECT_EQ(toSrgb[0], 0);
    EXPECT_GE(toSrgb[65535], 65534);
    // Through linear light to the other curves, and the identity on itself.
    const auto toRec709 = table(ColorSpaceGamma::SRGB, ColorSpaceGamma::REC709, 8, &ok);
    ASSERT_TRUE(ok);
    // Code 128 is about 0.216 in linear light. From there Rec.709 gives about 115 and gamma 2.2
    // about 127, so the two targets are easy to tell apart.
    const double mid = decode(128 / 255.0);
    EXPECT_NEAR(toRec709[128], std::floor((1.099 * std::pow(mid, 0.45) - 0.099) * 255.0), 1.0);
    const auto toGamma22 = table(ColorSpaceGamma::SRGB, ColorSpaceGamma::GAMMA22, 8, &ok);
    ASSERT_TRUE(ok);
    EXPECT_NEAR(toGamma22[128], std::floor(std::pow(mid, 1.0 / 2.2) * 255.0), 1.0);
    EXPECT_TRUE(isIdentity(table(ColorSpaceGamma::SRGB, ColorSpaceGamma::SRGB, 16)));
}

TEST(TransferCurvesTest, TablesMatchAnIndependentDoublePrecisionReference)
{
    // Linear to Rec.709 over 8 bits, computed here in double; truncation may differ by one code.
    const auto entries = table(ColorSpaceGamma::LINEAR, ColorSpaceGamma::REC709, 8);
    for (int i = 0; i < 256; ++i) {
        const double x = i / 255.0;
        const double v = x == 0 ? 0 : (x < 0.018 ? 4.5 * x : 1.099 * std::pow(x, 0.45) - 0.099);
        EXPECT_NEAR(entries[i], std::floor(v * 255.0), 1.0) << i;
    }
    // Linear to the maker's log: 0.5 log10(1 + 99 x).
    const auto log = table(ColorSpaceGamma::LINEAR, ColorSpaceGamma::ZARNLOG, 10);
    for (int i = 0; i < 1024; i += 37) {
        // The log is not taken of the table's input directly. The input is first encoded with a
        // 1/2.2 power, and that signal is decoded as Rec.709, so 0.18 reaches the logarithm as
        // about 0.221. Black and full scale pass through these two steps unchanged.
        const double d = std::pow(i / 1023.0, 1 / 2.2);
        const double inv709 = d < 0.081 ? d / 4.5 : std::pow((d + 0.099) / 1.099, 1 / 0.45);
        // At full scale this is 0.5 * log10(100) = 1; the limit keeps a rounding error from going
        // past the last code.
        const double expected = std::min(1.0, 0.5 * std::log10(1 + 99 * inv709));
        EXPECT_NEAR(log[i], std::floor(expected * 1023.0), 1.0) << i;
    }
}

// For the first group of targets the two sources count as the same display signal, so all 4096
// entries must agree. For the second group the source's own curve matters: REC709 to REC709 is the
// identity, for example, while GAMMA22 to REC709 is not.
TEST(TransferCurvesTest, Gamma22AndRec709SourcesAgreeOnlyForDisplayTargets)
{
    const ColorSpaceGamma displayTargets[] = {ColorSpaceGamma::ZARNLOG,
                                              ColorSpaceGamma::HALFLOG,
                                              ColorSpaceGamma::BUMP,
                                              ColorSpaceGamma::LIMITED_CONTRAST,
                                              ColorSpaceGamma::LIMITED_CONTRAST3,
                                              ColorSpaceGamma::LIMITED_CONTRAST4,
                                              ColorSpaceGamma::LIMITED_CONTRAST5,
                                              ColorSpaceGamma::LIMITED_CONTRAST6};
    for (ColorSpaceGamma target : displayTargets)
        EXPECT_EQ(table(ColorSpaceGamma::GAMMA22, target, 12), table(ColorSpaceGamma::REC709, target, 12))
            << static_cast<int>(target);
    const ColorSpaceGamma linearTargets[] = {ColorSpaceGamma::LINEAR, ColorSpaceGamma::GAMMA22,
                                             ColorSpaceGamma::REC709, ColorSpaceGamma::ZARNGAMUT};
    for (ColorSpaceGamma target : linearTargets)
        EXPECT_NE(table(ColorSpaceGamma::GAMMA22, target, 12), table(ColorSpaceGamma::REC709, target, 12))
            << static_cast<int>(target);
}

TEST(TransferCurvesTest, ScalarCurves)
{
    // Input above 1 is held at 1, but negative input is not cut off: it follows the straight part,
    // 4.5 * -0.01 = -0.045.
    EXPECT_EQ(colorspace::VQgammaFunction709(1.5f), 1.0f);
    EXPECT_FLOAT_EQ(colorspace::VQgammaFunction709(-0.01f), -0.045f);
    // Below zero the curve is mirrored through the origin: -(10^(2 * 0.5) - 1) / 99 = -9 / 99.
    // Putting -0.5 straight into the positive formula would give -0.9 / 99.
    EXPECT_NEAR(colorspace::VQgammaFunctionZarnLogToLinear(-0.5f), -9.0f / 99.0f, 1e-7f);
    // 0.5 * log10(1 + 99 * 0.18) is about 0.637. The scalar function takes linear light as it is,
    // without the display step that the table adds.
    EXPECT_NEAR(colorspace::VQgammaFunctionLinearToZarnLog(0.18f), 0.637f, 5e-4f);
    EXPECT_NEAR(colorspace::VQgammaFunctionLinearToZarnLog(1.0f), 1.0f, 1e-6f);
    // The negative side is the positive one turned over and scaled to a quarter, and this holds
    // beyond 1 too, as 1.2 shows.
    for (float u : {0.1f, 0.5f, 1.2f})
        EXPECT_FLOAT_EQ(colorspace::gammaFunctionLogG_ZARNGamut1(-u),
                        -0.25f * colorspace::gammaFunctionLogG_ZARNGamut1(u));
    // The extents are the inputs at which the curve reaches 1 and its negative output limit, so
    // these constants have to change together with the formula.
    EXPECT_NEAR(colorspace::gammaFunctionLogG_ZARNGamut1(colorspace::ZARNGamut1_posExtent()), 1.0f, 1e-6f);
    EXPECT_NEAR(colorspace::gammaFunctionLogG_ZARNGamut1(colorspace::ZARNGamut1_negExtent()),
                colorspace::ZARNGamut1_negOutput(), 1e-6f);
    // The inputs lie above 0.018 and below 1, so this round trip covers the power part. Values
    // above 1 could not come back, since encoding holds them at 1.
    for (float v : {0.05f, 0.3f, 0.9f})
        EXPECT_NEAR(colorspace::VQgammaFunctionInverse709(colorspace::VQgammaFunction709(v)), v, 1e-5f);
    EXPECT_NEAR(colorspace::VQgammaFunctionHalfLogTo709(colorspace::VQgammaFunction709ToHalfLog(0.4f)), 0.4f,
                1e-5f);
}

TEST(TransferCurvesTest, GeneratorCounts)
{
    std::uint16_t entries[2] = {0xBEEF, 0xBEEF};
    colorspace::LINEARToREC709_LUT(entries, 0);
    EXPECT_EQ(entries[0], 0xBEEF);
    // Indices are scaled by the count minus one, which is zero for a single entry. That entry must
    // still come out as 0, and nothing may be written after it.
    colorspace::LINEARToREC709_LUT(entries, 1);
    EXPECT_EQ(entries[0], 0);
    EXPECT_EQ(entries[1], 0xBEEF);
    // Zero bits means 1 << 0 = 1 entry, so the single-entry case is also reached through the
    // general function.
    const auto one = table(ColorSpaceGamma::GAMMA22, ColorSpaceGamma::BUMP, 0);
    EXPECT_EQ(one[0], 0);
}

// The log curve converts back to linear light (through its display signal), so that a log frame of one
// gamut can be converted to another; to any other curve it still does not.
TEST(TransferCurvesTest, LogCurveDecodesToLinearLight)
{
    bool ok = false;
    const auto decode = table(ColorSpaceGamma::ZARNLOG, ColorSpaceGamma::LINEAR, 16, &ok);
    ASSERT_TRUE(ok);
    std::vector<std::uint16_t> named(65536);
    colorspace::ZARNLOGToLINEAR_LUT(named.data(), 65536);
    // Asking for the pair and calling its generator by name must give the same table, entry for
    // entry.
    EXPECT_EQ(decode, named);
    EXPECT_EQ(decode[0], 0);
    EXPECT_GE(decode[65535], 65534);
    // Linear 0.18 encoded to the log curve decodes back to about 0.18.
    const auto encode = table(ColorSpaceGamma::LINEAR, ColorSpaceGamma::ZARNLOG, 16);
    const int grey = static_cast<int>(0.18f * 65535.0f);
    // The output of one table serves as the index into the other, which works because both cover
    // 16 bits. Undoing the logarithm alone would return about 0.221, so decoding has to reverse
    // the display step as well. The tolerance of 0.002 is about 131 codes.
    EXPECT_NEAR(decode[encode[grey]] / 65535.0, 0.18, 0.002);
    for (ColorSpaceGamma other :
         {ColorSpaceGamma::GAMMA22, ColorSpaceGamma::REC709, ColorSpaceGamma::HALFLOG}) {
        table(ColorSpaceGamma::ZARNLOG, other, 8, &ok);
        EXPECT_FALSE(ok) << static_cast<int>(other);
    }
}
