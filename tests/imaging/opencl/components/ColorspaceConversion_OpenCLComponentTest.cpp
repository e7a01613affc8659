// The colour-space conversion on the device against the CPU component, and its kernel names.
#include "OCLComponentFixture.h"

#include "LogCapture.h"
#include "imaging/core/TransferCurves.h"
#include "imaging/core/TransferFormulas.h"
#include "imaging/cpu/ColorspaceConversion_SoftwareComponent.h"
#include "imaging/opencl/CLStore.h"
#include "imaging/opencl/ColorspaceConversion_OpenCLComponent.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

using namespace ocltest;
using pixel::ColorSpace;
using Gamut = pixel::ColorSpaceGamut;
using Gamma = pixel::ColorSpaceGamma;

namespace {

TEST(ColorspaceConversion_OpenCLComponentTest, SourceListAndKernelNames)
{
    REQUIRE_OPENCL(cl);
    const ColorSpace rec709{Gamut::REC709, Gamma::REC709}, srgb{Gamut::SRGB, Gamma::SRGB};
    EXPECT_EQ(pixel::colorSpaceConversionCode(rec709, srgb), 67306756u);
    const std::uint32_t code = pixel::colorSpaceConversionCode(rec709, srgb);
    EXPECT_EQ(Effect::pixel_convert::csc_kernel_name<unsigned short>(*cl->store(), false, code, 0),
              (std::vector<std::string>{"gamma_conversions", "gamut_conversions",
                                        "gmtREC709_gamREC709_To_gmtSRGB_gamSRGB",
                                        "cscBufferRGB_kernel_unsigned_short"}));
    const auto withSecond =
        Effect::pixel_convert::csc_kernel_name<unsigned char>(*cl->store(), true, code, code);
    EXPECT_EQ(std::count(withSecond.begin(), withSecond.end(), "gamma_conversions"), 1);
    EXPECT_EQ(withSecond.back(), "cscBufferBGRToYUV420_kernel_unsigned_char");
    const std::uint32_t toYCbCr =
        pixel::colorSpaceConversionCode(rec709, ColorSpace{Gamut::YCBCR, Gamma::REC709});
    EXPECT_EQ(Effect::pixel_convert::csc_kernel_name<unsigned short>(*cl->store(), false, toYCbCr, 0).back(),
              "cscBufferRGBToYCBCR_kernel_unsigned_short");
}

TEST(ColorspaceConversion_OpenCLComponentTest, EqualSpacesShareTheBufferAndOthersAreRefused)
{
    REQUIRE_OPENCL(cl);
    Context processing(0);
    ColorspaceConversion_OpenCLComponent component(&processing, cl);
    const ColorSpace rec709{Gamut::REC709, Gamma::REC709};
    component.setup(rec709, rec709);
    component.OpenCLComponent::setup(false, PixelType_RB6I);
    auto results = run(component, {{randomImage(PixelType_RB6I, 5, 4, 1)}});
    ASSERT_EQ(results.size(), 1u);
    auto out = boost::dynamic_pointer_cast<CLMemImageParameter>(results[0]);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->width, 5u);
    EXPECT_EQ(out->pixelType, PixelType_RB6I);
    component.setup(rec709, ColorSpace{Gamut::REC709, Gamma::GAMMA22});
    EXPECT_THROW(run(component, {{randomImage(PixelType_RBHF, 5, 4, 1)}}), OpenCLException);
}

// A pair neither twin converts is refused when it is set up: logged once, and no frame builds a kernel.
TEST(ColorspaceConversion_OpenCLComponentTest, RefusedPairBuildsNothing)
{
    REQUIRE_OPENCL(cl);
    Context processing(0);
    ColorspaceConversion_OpenCLComponent component(&processing, cl);
    const ColorSpace from{Gamut::REC709, Gamma::REC709}, to{Gamut::REC709, Gamma::DCI_P3};
    pellix::test::LogCapture log;
    component.setup(from, to);
    component.OpenCLComponent::setup(false, PixelType_RB6I);
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_THROW(run(component, {{randomImage(PixelType_RB6I, 5, 4, 1)}}), OpenCLException);
    EXPECT_EQ(log.count("no conversion from"), 1u);
    EXPECT_FALSE(log.contains("Failed to create OCL Kernel"));
    const std::string name = from.name() + "_To_" + to.name();
    EXPECT_TRUE(cl->store()->get(name).empty());
}

// A random 16-bit frame with the codes where the curves are steepest or clamp.
// Edge codes, a grey ramp over the whole range in steps of 64 codes (as YCbCr, a colour with both chroma
// offsets, whose sums land between codes), then noise.
boost::shared_ptr<HostImageParameter> walkFrame()
{
    auto frame = randomImage(PixelType_RB6I, 48, 32, 19);
    auto* s = static_cast<std::uint16_t*>(frame->buffer.get());
    const std::uint16_t edges[] = {0, 1, 2, 3, 100, 1000, 32767, 32768, 65534, 65535};
    std::size_t i = 0;
    for (; i < std::size(edges); ++i)
        s[3 * i] = s[3 * i + 1] = s[3 * i + 2] = edges[i];
    for (int code = 0; code < 65536; code += 64, ++i)
        s[3 * i] = s[3 * i + 1] = s[3 * i + 2] = static_cast<std::uint16_t>(code);
    return frame;
}

struct WalkResult
{
    int converted = 0;
    int refused = 0;
};

// Converts the frame on both twins: both refuse it, or both convert it within a code.
void expectSameConversion(OpenCL::Context* cl, Context& processing, const HostImageParameter& frame,
                          const ColorSpace& from, const ColorSpace& to, WalkResult& result)
{
    auto input = boost::make_shared<HostImageParameter>(frame);
    auto cpu = boost::make_shared<ColorspaceConversion_SoftwareComponent>(&processing);
    cpu->setup(PixelType_RB6I, from, to);
    auto expected = gradingtest::run(*cpu, input);
    ColorspaceConversion_OpenCLComponent gpu(&processing, cl);
    gpu.setup(from, to);
    gpu.OpenCLComponent::setup(true, PixelType_RB6I);
    boost::shared_ptr<HostImageParameter> converted;
    try {
        converted = firstHost(run(gpu, {{input}}));
    } catch (const OpenCLException&) {
    }
    const std::string pair = from.name() + " to " + to.name();
    EXPECT_EQ(bool(expected), bool(converted)) << pair;
    EXPECT_EQ(bool(expected), pixel::isConversionSupported(from, to)) << pair;
    if (!expected || !converted) {
        ++result.refused;
        return;
    }
    ++result.converted;
    EXPECT_TRUE(samplesAgree(*expected, *converted, 1)) << pair;
}

const int kLastGamma = static_cast<int>(Gamma::LIMITED_CONTRAST6);
const int kLastGamut = static_cast<int>(Gamut::CAMERARGB);

// The pairs of the walk below that start from one curve (with one gamut and across two gamuts) and from
// one gamut (with fixed curves).
std::vector<std::pair<ColorSpace, ColorSpace>> pairsFromCurve(int a)
{
    std::vector<std::pair<ColorSpace, ColorSpace>> pairs;
    for (int b = 0; b <= kLastGamma; ++b)
        for (Gamut target : {Gamut::REC709, Gamut::DCI_P3})
            pairs.push_back({{Gamut::REC709, Gamma(a)}, {target, Gamma(b)}});
    return pairs;
}
std::vector<std::pair<ColorSpace, ColorSpace>> pairsFromGamut(int a)
{
    std::vector<std::pair<ColorSpace, ColorSpace>> pairs;
    for (int b = 0; b <= kLastGamut; ++b)
        pairs.push_back({{Gamut(a), Gamma::GAMMA22}, {Gamut(b), Gamma::ZARNLOG}});
    // Into the steep foot of the Rec.709 curve, where a code of the matrix sum is several of the output.
    for (Gamma curve : {Gamma::GAMMA22, Gamma::ZARNLOG})
        pairs.push_back({{Gamut(a), curve}, {Gamut::REC709, Gamma::REC709}});
    return pairs;
}

// Not an empty walk: most curve pairs and the gamuts with a matrix convert.
TEST(ColorspaceConversion_OpenCLComponentTest, TheWalkOfEveryPairHoldsConversionsAndRefusals)
{
    WalkResult curves, gamuts;
    for (int a = 0; a <= kLastGamma; ++a)
        for (auto const& [from, to] : pairsFromCurve(a))
            ++(pixel::isConversionSupported(from, to) ? curves.converted : curves.refused);
    for (int a = 0; a <= kLastGamut; ++a)
        for (auto const& [from, to] : pairsFromGamut(a))
            ++(pixel::isConversionSupported(from, to) ? gamuts.converted : gamuts.refused);
    EXPECT_GT(curves.converted, 100);
    EXPECT_GT(gamuts.converted, 40);
    EXPECT_GT(curves.refused, 100);
}

// Every pair of the enumerations (0, none, included), a case for each source curve and each source gamut:
// each case builds its own programs, which a cold kernel cache compiles one by one.
struct WalkStart
{
    bool gamut;
    int value;
};

class ColorspaceWalkTest : public ::testing::TestWithParam<WalkStart>
{
};

TEST_P(ColorspaceWalkTest, EveryPairConvertsOnBothTwinsOrOnNeither)
{
    REQUIRE_OPENCL(cl);
    Context processing(3);
    pellix::test::LogCapture quiet;
    const auto frame = walkFrame();
    WalkResult result;
    auto const start = GetParam();
    for (auto const& [from, to] : start.gamut ? pairsFromGamut(start.value) : pairsFromCurve(start.value))
        expectSameConversion(cl, processing, *frame, from, to, result);
}

std::vector<WalkStart> walkStarts()
{
    std::vector<WalkStart> starts;
    for (int a = 0; a <= kLastGamma; ++a)
        starts.push_back({false, a});
    for (int a = 0; a <= kLastGamut; ++a)
        starts.push_back({true, a});
    return starts;
}

INSTANTIATE_TEST_SUITE_P(Starts, ColorspaceWalkTest, ::testing::ValuesIn(walkStarts()),
                         [](const ::testing::TestParamInfo<WalkStart>& info) {
                             return std::string(info.param.gamut ? "FromGamut" : "FromCurve") +
                                    std::to_string(info.param.value);
                         });

double srgbEncode(double l)
{
    return l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1.0 / 2.4) - 0.055;
}
double srgbDecode(double v)
{
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
double rec709Encode(double l)
{
    return l < 0.018 ? 4.5 * l : 1.099 * std::pow(l, 0.45) - 0.099;
}
double rec709Decode(double v)
{
    return v < 0.081 ? v / 4.5 : std::pow((v + 0.099) / 1.099, 1.0 / 0.45);
}

// Targets in the sRGB curve and the 2.6 power, and sources in sRGB, through both twins on one grey frame:
// each converted pair gives the same codes on both and the curve's formula (IEC 61966-2-1 for sRGB) computed
// here in double; a pair that stays without a curve is refused when it is set up, and says so.
TEST(ColorspaceConversion_OpenCLComponentTest, DisplayCurvesConvertOnBothTwinsAsTheirFormulas)
{
    REQUIRE_OPENCL(cl);
    Context processing(3);
    const auto frame = walkFrame();
    struct Case
    {
        ColorSpace from, to;
        double (*expected)(double);
        double codes; // the tolerance, in 16-bit codes of the result
    } const cases[] = {
        {{Gamut::REC709, Gamma::LINEAR},
         {Gamut::REC709, Gamma::SRGB},
         [](double x) { return srgbEncode(x); },
         1},
        {{Gamut::REC709, Gamma::SRGB},
         {Gamut::REC709, Gamma::LINEAR},
         [](double x) { return srgbDecode(x); },
         1},
        {{Gamut::REC709, Gamma::SRGB},
         {Gamut::REC709, Gamma::REC709},
         [](double x) { return rec709Encode(srgbDecode(x)); },
         2},
        {{Gamut::REC709, Gamma::REC709},
         {Gamut::REC709, Gamma::SRGB},
         [](double x) { return srgbEncode(rec709Decode(x)); },
         2},
        // Across gamuts, as a look with an sRGB target asks: linear light is held in whole codes, truncated
        // once by the decoding table and once by the matrix, and the curve's foot makes each 12.92 codes.
        {{Gamut::REC709, Gamma::REC709},
         {Gamut::SRGB, Gamma::SRGB},
         [](double x) { return srgbEncode(rec709Decode(x)); },
         2 * 12.92 + 1},
        {{Gamut::REC709, Gamma::LINEAR}, {Gamut::DCI_P3, Gamma::SRGB}, nullptr, 0},
        {{Gamut::REC709, Gamma::LINEAR},
         {Gamut::REC709, Gamma::GAMMA26},
         [](double x) { return std::pow(x, 1 / 2.6); },
         1},
        {{Gamut::REC709, Gamma::REC709},
         {Gamut::REC709, Gamma::GAMMA26},
         [](double x) { return std::pow(rec709Decode(x), 1 / 2.6); },
         2},
        {{Gamut::REC709, Gamma::SRGB}, {Gamut::DCI_P3, Gamma::GAMMA26}, nullptr, 0},
    };
    for (const Case& c : cases) {
        const std::string pair = c.from.name() + " to " + c.to.name();
        SCOPED_TRACE(pair);
        EXPECT_TRUE(pixel::isConversionSupported(c.from, c.to));
        auto input = boost::make_shared<HostImageParameter>(*frame);
        auto cpu = boost::make_shared<ColorspaceConversion_SoftwareComponent>(&processing);
        cpu->setup(PixelType_RB6I, c.from, c.to);
        auto expected = gradingtest::run(*cpu, input);
        ColorspaceConversion_OpenCLComponent gpu(&processing, cl);
        gpu.setup(c.from, c.to);
        gpu.OpenCLComponent::setup(true, PixelType_RB6I);
        auto converted = firstHost(run(gpu, {{input}}));
        ASSERT_TRUE(expected);
        ASSERT_TRUE(converted);
        EXPECT_TRUE(samplesAgree(*expected, *converted, 1));
        if (!c.expected)
            continue;
        // The grey pixels of the frame: its edge codes and its ramp.
        const auto in = gradingtest::samplesOf<std::uint16_t>(*frame);
        const auto out = gradingtest::samplesOf<std::uint16_t>(*expected);
        int greys = 0;
        for (std::size_t p = 0; p + 2 < in.size() && p < 3 * (10 + 1024); p += 3) {
            ++greys;
            const double want = std::floor(std::clamp(c.expected(in[p] / 65535.0), 0.0, 1.0) * 65535.0);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(out[p + k], want, c.codes) << "code " << in[p];
        }
        EXPECT_EQ(greys, 10 + 1024);
    }

    // The DCI-P3 curve has no target: both twins refuse the pair, the device when it is set up.
    const ColorSpace from{Gamut::REC709, Gamma::SRGB}, to{Gamut::REC709, Gamma::DCI_P3};
    EXPECT_FALSE(pixel::isConversionSupported(from, to));
    pellix::test::LogCapture log;
    ColorspaceConversion_OpenCLComponent gpu(&processing, cl);
    gpu.setup(from, to);
    EXPECT_EQ(
        log.count("OCLCSC: no conversion from gmtREC709_gamSRGB to gmtREC709_gamDCI-P3, frames refused"), 1u);
    gpu.OpenCLComponent::setup(true, PixelType_RB6I);
    EXPECT_THROW(run(gpu, {{boost::make_shared<HostImageParameter>(*frame)}}), OpenCLException);
    auto cpu = boost::make_shared<ColorspaceConversion_SoftwareComponent>(&processing);
    cpu->setup(PixelType_RB6I, from, to);
    EXPECT_FALSE(gradingtest::run(*cpu, boost::make_shared<HostImageParameter>(*frame)));
    EXPECT_EQ(log.count("no conversion from REC709/SRGB to REC709/DCI-P3, frame refused"), 1u);
}

// The camera's wide gamut with its log curve, to Rec.709: linear light through the ZWG matrix.
TEST(ColorspaceConversion_OpenCLComponentTest, WideGamutLogToRec709Converts)
{
    REQUIRE_OPENCL(cl);
    Context processing(3);
    const ColorSpace from{Gamut::ZARNGAMUT, Gamma::ZARNLOG}, to{Gamut::REC709, Gamma::REC709};
    WalkResult result;
    const auto frame = walkFrame();
    expectSameConversion(cl, processing, *frame, from, to, result);
    EXPECT_EQ(result.converted, 1);

    // Grey stays grey (both whites are D65), on the Rec.709 curve of the log code's linear light.
    auto cpu = boost::make_shared<ColorspaceConversion_SoftwareComponent>(&processing);
    cpu->setup(PixelType_RB6I, from, to);
    auto grey = gradingtest::run(
        *cpu, gradingtest::image<std::uint16_t>(PixelType_RB6I, 1, 1, {40000, 40000, 40000}));
    ASSERT_TRUE(grey);
    const float linear = colorspace::formulas::tcLinearFromZARNLOG(40000.0f / 65535.0f);
    const float expected =
        colorspace::VQgammaFunction709(std::floor(linear * 65535.0f) / 65535.0f) * 65535.0f;
    for (std::uint16_t v : gradingtest::samplesOf<std::uint16_t>(*grey))
        EXPECT_NEAR(v, expected, 40.0f);
}

struct Conversion
{
    PixelType type;
    ColorSpace from, to;
    int codes;
};

class ColorspaceTwinsTest : public ::testing::TestWithParam<Conversion>
{
};

TEST_P(ColorspaceTwinsTest, AgreesWithTheCpuComponent)
{
    REQUIRE_OPENCL(cl);
    const Conversion& c = GetParam();
    Context processing(3);
    auto input = randomImage(c.type, 37, 23, 9);
    auto cpu = boost::make_shared<ColorspaceConversion_SoftwareComponent>(&processing);
    cpu->setup(c.type, c.from, c.to);
    auto expected = gradingtest::run(*cpu, input);
    ColorspaceConversion_OpenCLComponent gpu(&processing, cl);
    gpu.setup(c.from, c.to);
    gpu.OpenCLComponent::setup(true, c.type);
    auto converted = firstHost(run(gpu, {{input}}));
    ASSERT_TRUE(expected);
    ASSERT_TRUE(converted);
    EXPECT_TRUE(samplesAgree(*expected, *converted, c.codes));
}

INSTANTIATE_TEST_SUITE_P(
    Spaces, ColorspaceTwinsTest,
    ::testing::Values(
        Conversion{PixelType_RB6I, {Gamut::REC709, Gamma::GAMMA22}, {Gamut::REC709, Gamma::REC709}, 1},
        Conversion{PixelType_RB6I, {Gamut::REC709, Gamma::LINEAR}, {Gamut::DCI_P3, Gamma::LINEAR}, 1},
        Conversion{PixelType_BGR8, {Gamut::REC709, Gamma::GAMMA22}, {Gamut::REC709, Gamma::REC709}, 1},
        Conversion{PixelType_BGR8, {Gamut::REC709, Gamma::LINEAR}, {Gamut::DCI_P3, Gamma::LINEAR}, 1},
        // 8-bit frames through the log curves and the wide gamut, on 256-entry tables.
        Conversion{PixelType_BGR8, {Gamut::REC709, Gamma::LINEAR}, {Gamut::REC709, Gamma::ZARNLOG}, 1},
        Conversion{PixelType_BGR8, {Gamut::ZARNGAMUT, Gamma::ZARNLOG}, {Gamut::REC709, Gamma::REC709}, 1},
        Conversion{PixelType_BGR8, {Gamut::SRGB, Gamma::GAMMA26}, {Gamut::ZARNGAMUT, Gamma::ZARNGAMUT}, 1},
        Conversion{
            PixelType_BGR8, {Gamut::REC709, Gamma::REC709}, {Gamut::REC709, Gamma::LIMITED_CONTRAST5}, 1}));

} // namespace
