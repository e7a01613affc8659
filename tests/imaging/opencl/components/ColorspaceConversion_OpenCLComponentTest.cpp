// The colour-space conversion on the device against the CPU component, and its kernel names.
#include "OCLComponentFixture.h"

#include "imaging/cpu/ColorspaceConversion_SoftwareComponent.h"
#include "imaging/opencl/CLStore.h"
#include "imaging/opencl/ColorspaceConversion_OpenCLComponent.h"

using namespace ocltest;
using pixel::ColorSpace;
using Gamut = pixel::ColorSpaceGamut;
using Gamma = pixel::ColorSpaceGamma;

namespace {

TEST(ColorspaceConversion_OpenCLComponentTest, SourceListAndKernelNames)
{
    REQUIRE_OPENCL(cl);
    const ColorSpace rec709{Gamut::REC709, Gamma::REC709}, srgb{Gamut::SRGB, Gamma::SRGB};
    const std::uint32_t code = pixel::colorSpaceConversionCode(rec709, srgb);
    EXPECT_EQ(code, 67306756u);
    EXPECT_EQ(Effect::pixel_convert::csc_kernel_name<unsigned short>(*cl->store(), false, code, 0),
              (std::vector<std::string>{"gamma_conversions", "gamut_conversions",
                                        "gmtREC709_gamREC709_To_gmtSRGB_gamSRGB",
                                        "cscBufferRGB_kernel_unsigned_short"}));
    const auto withSecond =
        Effect::pixel_convert::csc_kernel_name<unsigned char>(*cl->store(), true, code, code);
    EXPECT_EQ(std::count(withSecond.begin(), withSecond.end(), "gamma_conversions"), 1);
    EXPECT_EQ(withSecond.back(), "cscBufferBGRToYUV420_kernel_unsigned_char");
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
    component.setup(rec709, ColorSpace{Gamut::SRGB, Gamma::SRGB});
    EXPECT_THROW(run(component, {{randomImage(PixelType_RBHF, 5, 4, 1)}}), OpenCLException);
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
        Conversion{PixelType_BGR8, {Gamut::REC709, Gamma::LINEAR}, {Gamut::DCI_P3, Gamma::LINEAR}, 1}));

} // namespace
