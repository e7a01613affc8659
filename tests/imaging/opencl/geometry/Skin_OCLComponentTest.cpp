// The OpenCL skin smoothing: pass names and texts, a flat frame, and agreement with the CPU twin across
// strips.
#include "DetailOCLTestSupport.h"
#include "LogCapture.h"

#include "../../cpu/GradingTestImages.h"
#include "imaging/cpu/Skin_SoftwareComponent.h"
#include "imaging/opencl/CLStore.h"
#include "imaging/opencl/Skin_OCLComponent.h"

using namespace geometrytest;

namespace {

// The second argument selects the kind of pass. 0 returns the fixed name of a looping kernel, 4
// puts the mask width and the unroll count into the name, and -1 adds the sigma with its decimal
// point written as x, so 6.027 gives s6x027 and 1.0 gives s1. The mask weights themselves show in
// no name.
TEST(Skin_OCLComponentTest, GeneratedPassNames)
{
    OpenCL::CLStore store(0x5A);
    std::vector<float> wide(15, 1.0f / 15), narrow(5, 0.2f);
    EXPECT_EQ(Skin_OCLComponent::invertKernelName(store, 0, 15, 6.027f, wide.data()),
              "skin_BlurAndInvertY_kernel_float");
    EXPECT_EQ(Skin_OCLComponent::blendKernelName(store, 0, 5, 1.0f, narrow.data()),
              "skin_BlurAndBlendY_kernel_float");
    EXPECT_EQ(Skin_OCLComponent::invertKernelName(store, 4, 15, 6.027f, wide.data()),
              "skin_blurAndInvertY_kernel_float_w15_unroll4");
    EXPECT_EQ(Skin_OCLComponent::invertKernelName(store, -1, 15, 6.027f, wide.data()),
              "skin_blurAndInvertY_kernel_float_w15_s6x027_fullUnroll");
    const std::string blend = Skin_OCLComponent::blendKernelName(store, -1, 5, 1.0f, narrow.data());
    EXPECT_EQ(blend, "skin_blurAndBlendY_kernel_float_w5_s1_fullUnroll");
    // The text is stored under the name just returned. It has to pick the hard light branch at
    // 0.5, and being fully unrolled it must not look weights up in lmask.
    EXPECT_NE(store.get(blend).find("isgreater(result, 0.5f)"), std::string::npos);
    EXPECT_EQ(store.get(blend).find("lmask"), std::string::npos);

    // Null contexts are enough because only setup and details are called and no frame is run.
    Skin_OCLComponent skin(nullptr, nullptr);
    EXPECT_EQ(skin.kernelUnroll, 4);
    skin.setup(false, PixelType_BGR8, 0.5f);
    EXPECT_EQ(skin.details(), "0.5");
}

TEST(Skin_OCLComponentTest, FlatFrameKeepsItsLevel)
{
    REQUIRE_OPENCL(cl);
    Context processing{2};
    // No detail: the mask is mid grey, and a hard light of mid grey leaves every sample (within a code).
    const auto flat = gradingtest::flat<std::uint16_t>(PixelType_RB6I, 30, 10, {12000, 30000, 50000});
    Skin_OCLComponent skin(&processing, cl);
    skin.setup(false, PixelType_RB6I, 0.8f);
    // The run is asserted before the device image and bytes are looked at, since a failed run may
    // have neither.
    const Outcome out = run(skin, *cl, flat);
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(out.device()->name, "Skin Result Image");
    EXPECT_TRUE(agree(*flat, out.bytes[0], 1));
}

TEST(Skin_OCLComponentTest, RefusesOtherLayouts)
{
    REQUIRE_OPENCL(cl);
    Context processing{2};
    pellix::test::LogCapture log;
    Skin_OCLComponent skin(&processing, cl);
    skin.setup(false, PixelType_RGBA, 0.5f);
    // Four channels of a 4 by 4 frame make 64 samples, so the buffer fits the frame and the layout
    // alone is the reason to refuse it.
    EXPECT_FALSE(
        run(skin, *cl, image<std::uint16_t>(PixelType_RGBA, 4, 4, 4, std::vector<std::uint16_t>(64))).ok);
    EXPECT_TRUE(log.contains("Unsupported pixel type to image."));
}

TEST(Skin_OCLComponentTest, LoopingBuiltInPassesAgreeToo)
{
    REQUIRE_OPENCL(cl);
    Context processing{2};
    const auto input = detailFrame(PixelType_RB6I, 61, 37, 9);
    auto cpu = boost::make_shared<Skin_SoftwareComponent>(&processing);
    cpu->setup(0.7f);
    const auto expected = gradingtest::run(*cpu, input);
    ASSERT_TRUE(expected);
    Skin_OCLComponent gpu(&processing, cl);
    // Zero replaces the default of 4 and so selects the two fixed-name kernels, which the twin
    // cases below never run.
    gpu.kernelUnroll = 0;
    gpu.setup(false, PixelType_RB6I, 0.7f);
    const Outcome out = run(gpu, *cl, input);
    ASSERT_TRUE(out.ok);
    EXPECT_TRUE(agree(*expected, out.bytes[0], 1));
}

struct SkinTwinCase
{
    // The same type builds the input frame and goes to setup, so the two cannot disagree.
    PixelType type;
    std::uint64_t width, height;
    float amount;
};

class SkinTwinTest : public ::testing::TestWithParam<SkinTwinCase>
{
};

TEST_P(SkinTwinTest, AgreesWithTheCpuTwin)
{
    OpenCL::Context* cl = pellix::test::sharedOpenCLContext();
    // The device is checked in the test body, where GTEST_SKIP also returns, so nothing below runs
    // with a null cl.
    if (!cl)
        GTEST_SKIP() << "no OpenCL device";
    const SkinTwinCase c = GetParam();
    Context processing{2};
    const auto input = detailFrame(c.type, c.width, c.height, 8);
    auto cpu = boost::make_shared<Skin_SoftwareComponent>(&processing);
    cpu->setup(c.amount);
    const auto expected = gradingtest::run(*cpu, input);
    // The CPU result is dereferenced in the comparison, so a null one has to end the test here.
    ASSERT_TRUE(expected);
    Skin_OCLComponent gpu(&processing, cl);
    gpu.setup(false, c.type, c.amount);
    const Outcome out = run(gpu, *cl, input);
    ASSERT_TRUE(out.ok);
    // Halves are blended on the scale of the largest half, where the hard light of a sample far below it
    // keeps only about 2^-24 x 65504 of absolute precision.
    EXPECT_TRUE(agree(*expected, out.bytes[0], 1, c.type == PixelType_RBHF ? 0.03 : 1e-3));
}

// The first three rows give each pixel type its own amount at 61 by 37, sizes that no power of two
// divides. The last row repeats BGR8 on a much wider frame to reach the strips.
INSTANTIATE_TEST_SUITE_P(Frames, SkinTwinTest,
                         ::testing::Values(SkinTwinCase{PixelType_BGR8, 61, 37, 0.6f},
                                           SkinTwinCase{PixelType_RB6I, 61, 37, 1.0f},
                                           SkinTwinCase{PixelType_RBHF, 61, 37, 0.4f},
                                           SkinTwinCase{PixelType_BGR8, 1300, 20, 0.8f}));

} // namespace
