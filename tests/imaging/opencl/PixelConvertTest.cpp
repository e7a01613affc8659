/*
 * Checks the colour conversion step that is generated as OpenCL C for a pair of colour spaces.
 * Most tests need no device: they ask for the program names or the source text of a pair and
 * search the result for the calls it must or must not hold, and for their order. Asking for the
 * names also puts the generated text in the store, which is why the names are requested before the
 * text is read. The last test passes such a list to a real device and compares the pixels with the
 * CPU formula.
 */
#include "OpenCLTestContext.h"

#include "imaging/core/ColorSpace.h"
#include "imaging/core/TransferFormulas.h"
#include "imaging/opencl/CLStore.h"
#include "imaging/opencl/PixelConvert.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using pixel::ColorSpace;
using pixel::ColorSpaceGamma;
using pixel::ColorSpaceGamut;
namespace pc = Effect::pixel_convert;

// The sRGB gamut on the 2.2 curve: the sRGB curve itself has no table on the CPU twin, so neither converts
// it.
const ColorSpace srgb{ColorSpaceGamut::SRGB, ColorSpaceGamma::GAMMA22};
const ColorSpace srgbLinear{ColorSpaceGamut::SRGB, ColorSpaceGamma::LINEAR};
const ColorSpace rec709{ColorSpaceGamut::REC709, ColorSpaceGamma::REC709};
const ColorSpace linear709{ColorSpaceGamut::REC709, ColorSpaceGamma::LINEAR};

TEST(PixelConvertTest, NamesOfTheConversionPrograms)
{
    OpenCL::CLStore store(0x5A);
    // Code 0 still yields one program name, so an empty list is left free to mean that a pair is
    // refused.
    EXPECT_EQ(pc::conversion_kernel_name(store, 0), (std::vector<std::string>{"no_colorspace_conversion"}));
    const std::uint32_t code = pixel::colorSpaceConversionCode(srgb, rec709);
    const auto names = pc::conversion_kernel_name(store, code);
    // The order matters: the two helper texts come first because the generated step, last in the
    // list, calls functions from them.
    EXPECT_EQ(names, (std::vector<std::string>{"gamma_conversions", "gamut_conversions",
                                               "gmtSRGB_gamGAMMA22_To_gmtREC709_gamREC709"}));
    EXPECT_FALSE(store.get(names.back()).empty());
}

TEST(PixelConvertTest, LogSourceToAnotherGamut)
{
    OpenCL::CLStore store(0x5A);
    const ColorSpace log{ColorSpaceGamut::REC709, ColorSpaceGamma::ZARNLOG};
    const std::uint32_t code = pixel::colorSpaceConversionCode(log, srgb);
    // Four small numbers are packed one per byte, from the low byte up 4, 9, 3 and 2, which makes
    // 0x02030904.
    EXPECT_EQ(code, 4u | 9u << 8 | 3u << 16 | 2u << 24);
    const auto names = pc::conversion_kernel_name(store, code);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names.back(), "gmtREC709_gamZARNLOG_To_gmtSRGB_gamGAMMA22");
    const std::string text = store.get(names.back());
    const auto decode = text.find("ZARNLOGToLINEAR(pixelRGB)");
    const auto matrix = text.find("matrixMultiply4x3_3x1(REC709ToSRGB_Matrix, pixelRGB)");
    const auto encode = text.find("LINEARToGAMMA22(pixelRGB)");
    // A failed search gives npos, the largest value of its type, so a missing encode call would
    // satisfy the order check below. Each position is therefore tested first.
    ASSERT_NE(decode, std::string::npos);
    ASSERT_NE(matrix, std::string::npos);
    ASSERT_NE(encode, std::string::npos);
    // The gamut matrix belongs in linear light: after the source curve is undone and before the
    // target curve is applied.
    EXPECT_LT(decode, matrix);
    EXPECT_LT(matrix, encode);
}

TEST(PixelConvertTest, GeneratedStepCallsWhatThePairNeeds)
{
    const std::string sameGamut = pc::conversion_kernel_source(srgb, srgbLinear);
    // With equal gamuts the step has only curve work to do, so no matrix table may appear in the
    // text.
    EXPECT_EQ(sameGamut.find("_Matrix"), std::string::npos);
    EXPECT_NE(sameGamut.find("static void convertColorspace(float4* pixelRGB)"), std::string::npos);
    EXPECT_NE(sameGamut.find("    GAMMA22ToLINEAR(pixelRGB);"), std::string::npos);

    const std::string fromLinear = pc::conversion_kernel_source(linear709, srgb);
    EXPECT_NE(fromLinear.find("constant float REC709ToSRGB_Matrix[36] = {"), std::string::npos);
    const auto matrixCall = fromLinear.find("matrixMultiply4x3_3x1(REC709ToSRGB_Matrix, pixelRGB)");
    ASSERT_NE(matrixCall, std::string::npos);
    // A linear source has no curve to undo, and a linear target, further down, has none to apply.
    EXPECT_EQ(fromLinear.find("ToLINEAR("), std::string::npos);
    EXPECT_GT(fromLinear.find("LINEARToGAMMA22(pixelRGB)"), matrixCall);

    const std::string toLinear = pc::conversion_kernel_source(srgb, linear709);
    EXPECT_EQ(toLinear.find("LINEARTo"), std::string::npos);

    const std::string ycbcr =
        pc::conversion_kernel_source(rec709, ColorSpace{ColorSpaceGamut::YCBCR, ColorSpaceGamma::REC709});
    EXPECT_NE(ycbcr.find("void convertYCBCR(float4* pixelRGB)"), std::string::npos);
    // The search above would also match a static definition, because it starts at "void"; this one
    // rules that out.
    EXPECT_EQ(ycbcr.find("static void convertYCBCR"), std::string::npos);
}

TEST(PixelConvertTest, UncoveredCurvesAreRefused)
{
    OpenCL::CLStore store(0x5A);
    const ColorSpace log{ColorSpaceGamut::REC709, ColorSpaceGamma::BUMP};
    EXPECT_TRUE(pc::add_conversion_kernel(store, log, rec709).empty());
    EXPECT_TRUE(pc::conversion_kernel_name(store, pixel::colorSpaceConversionCode(log, rec709)).empty());
}

// The generated step and the built-in curves build and convert on the device like the CPU helpers.
TEST(PixelConvertTest, ConversionRunsOnTheDevice)
{
    REQUIRE_OPENCL(ctx);
    OpenCL::CLStore& store = *ctx->store();
    std::vector<std::string> sources =
        pc::conversion_kernel_name(store, pixel::colorSpaceConversionCode(srgb, srgbLinear));
    ASSERT_EQ(sources.size(), 3u);
    // Work items at or past n return before they touch the buffer, so a global size above n does
    // no harm.
    store.add("convert_test_kernel",
              "kernel void convert_test_kernel(global float4* d, const int n)\n"
              "{ const int i = get_global_id(0); if (i >= n) return; float4 p = d[i]; convertColorspace(&p); "
              "d[i] = p; }\n",
              true);
    // Goes last because the kernel calls convertColorspace, which the sources before it must
    // already have defined.
    sources.emplace_back("convert_test_kernel");
    std::int32_t status = -1;
    OpenCL::Context::KERNEL* kernel = ctx->createKernel(sources, 0, status);
    ASSERT_NE(kernel, nullptr) << status;

    // 64 pixels of four floats make 256 values. Colour sample i is i / 255, so they run from 0 to
    // 254 / 255, index 255 being a w.
    const int n = 64;
    std::vector<float> values(n * 4);
    // A float pixel carries 0 in w: the curves are not truncated to codes.
    for (int i = 0; i < n * 4; ++i)
        values[i] = i % 4 == 3 ? 0.0f : static_cast<float>(i) / (n * 4 - 1);
    cl_int s = -1;
    auto buffer = ctx->createBuffer(CL_MEM_READ_WRITE, values.size() * sizeof(float), nullptr, 0, s);
    ASSERT_EQ(ctx->writeBuffer(buffer, values.data(), values.size() * sizeof(float), 0), CL_SUCCESS);
    cl_mem mem = buffer->clMem();
    ctx->api().clSetKernelArg(kernel->kernel, 0, sizeof(cl_mem), &mem);
    ctx->api().clSetKernelArg(kernel->kernel, 1, sizeof(int), &n);
    ASSERT_EQ(ctx->execute(kernel->kernel, {n}, 0), CL_SUCCESS);
    std::vector<float> back(values.size());
    ASSERT_EQ(ctx->readBuffer(buffer, back.data(), back.size() * sizeof(float), 0), CL_SUCCESS);
    for (int i = 0; i < n * 4; ++i) {
        // Compared for equality, not within a tolerance: the device has to give the same float as
        // the CPU helper, and w has to come back unchanged.
        const float expected = i % 4 == 3 ? values[i] : colorspace::formulas::tcLinearFromGAMMA22(values[i]);
        ASSERT_EQ(back[i], expected) << i;
    }
}

} // namespace
