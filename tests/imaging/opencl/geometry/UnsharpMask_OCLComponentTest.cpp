// The OpenCL unsharp mask: kernel names and texts, sizing, pass-through of tiny frames, worked values and
// agreement with the CPU twin across strips.
#include "DetailOCLTestSupport.h"
#include "LogCapture.h"

#include "../../cpu/GradingTestImages.h"
#include "imaging/cpu/UnsharpMask_SoftwareComponent.h"
#include "imaging/opencl/CLStore.h"
#include "imaging/opencl/UnsharpMask_OCLComponent.h"

using namespace geometrytest;

namespace {

// The names follow the same scheme as the skin passes: 0 is the fixed looping kernel, 4 names
// width and unroll count, and -1 adds the sigma, 1.1547 becoming s1x1547.
TEST(UnsharpMask_OCLComponentTest, GeneratedBlendNamesAndTexts)
{
    OpenCL::CLStore store(0x5A);
    const float mask5[5] = {0.1f, 0.2f, 0.4f, 0.2f, 0.1f};
    EXPECT_EQ(UnsharpMask_OCLComponent::UnsharpMask_kernel_name(store, 0, 5, 1.1547f, mask5),
              "unsharpMask_BlurAndBlendY_kernel_float");
    const std::string five = UnsharpMask_OCLComponent::UnsharpMask_kernel_name(store, 4, 5, 1.1547f, mask5);
    EXPECT_EQ(five, "unsharpMask_blurAndBlendY_kernel_float_w5_unroll4");
    const std::string text = store.get(five);
    // A mask of 5 has two distances on each side of its centre, and an unroll of 4 covers both.
    // The mask of 13 below has six, more than one unrolled step of 4, so its text must hold a
    // loop. The search is for the bare letters, so an identifier or comment containing them would
    // also fail this line.
    EXPECT_EQ(text.find("for"), std::string::npos) << "two distances need no loop";
    // The partly unrolled text reads its weights from lmask, and its name carries no sigma.
    EXPECT_NE(text.find("lmask[2]"), std::string::npos);
    EXPECT_NE(text.find("isgreater(fabs(delta), threshold)"), std::string::npos);
    EXPECT_EQ(UnsharpMask_OCLComponent::UnsharpMask_kernel_name(store, -1, 5, 1.1547f, mask5),
              "unsharpMask_blurAndBlendY_kernel_float_w5_s1x1547_fullUnroll");
    std::vector<float> mask13(13, 1.0f / 13);
    const std::string thirteen =
        UnsharpMask_OCLComponent::UnsharpMask_kernel_name(store, 4, 13, 3.4641f, mask13.data());
    EXPECT_NE(store.get(thirteen).find("for"), std::string::npos);
    // Asking again keeps the stored text.
    store.add(five, "kept", true);
    EXPECT_EQ(UnsharpMask_OCLComponent::UnsharpMask_kernel_name(store, 4, 5, 1.1547f, mask5), five);
    // A second generation under the same name would have replaced the marker with kernel text.
    EXPECT_EQ(store.get(five), "kept");
}

TEST(UnsharpMask_OCLComponentTest, DescribesItsSettings)
{
    UnsharpMask_OCLComponent usm(nullptr, nullptr);
    // The text lists amount, radius and threshold in that order, here with the values a new
    // component holds before setup. Whole numbers are written without a decimal point.
    EXPECT_EQ(usm.details(), "50,1,0");
    EXPECT_EQ(usm.kernelUnroll, 4);
    usm.setup(false, PixelType_BGR8, 80.5f, 2.0f, 3.0f);
    EXPECT_EQ(usm.details(), "80.5,2,3");
}

// Shares the device lookup and a short way to run one frame among the tests that need no CPU twin.
// The processing context is a member, so each test gets a new one.
class UnsharpMaskOCLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cl = pellix::test::sharedOpenCLContext();
        // Skipping in SetUp keeps googletest from running the test body, so the tests can use cl
        // without checking it.
        if (!cl)
            GTEST_SKIP() << "no OpenCL device";
    }
    // Takes the pixel type from the input, so setup always matches the frame. The component ends
    // with this call and only the Outcome is left to inspect.
    Outcome apply(const boost::shared_ptr<HostImageParameter>& input, float amount, float radius,
                  float threshold)
    {
        UnsharpMask_OCLComponent usm(&processing, cl);
        usm.setup(false, input->pixelType, amount, radius, threshold);
        return run(usm, *cl, input);
    }
    Context processing{2};
    OpenCL::Context* cl = nullptr;
};

TEST_F(UnsharpMaskOCLTest, FlatFramesAndHighThresholdsStayAsTheyAre)
{
    // The blur of a flat frame is the frame itself, so delta is 0. The kernel's comparison is
    // strict, and 0 is not greater than a threshold of 0, so even full amount changes nothing and
    // the tolerance can be 0.
    const auto flat = gradingtest::flat<std::uint8_t>(PixelType_BGR8, 40, 12, {90, 140, 200});
    const Outcome same = apply(flat, 100.0f, 2.0f, 0.0f);
    ASSERT_TRUE(same.ok);
    EXPECT_EQ(same.device()->name, "UnsharpMask Result Image");
    EXPECT_TRUE(agree(*flat, same.bytes[0], 0));
    const auto busy = detailFrame(PixelType_BGR8, 40, 12, 3);
    // No 8-bit sample can differ from its blur by more than 255, and the strict comparison needs
    // more than the threshold, so even a detailed frame comes back unchanged.
    const Outcome kept = apply(busy, 100.0f, 1.0f, 255.0f);
    ASSERT_TRUE(kept.ok);
    EXPECT_TRUE(agree(*busy, kept.bytes[0], 0));
}

TEST_F(UnsharpMaskOCLTest, TinyFramesPassAndLargeRadiiAreClamped)
{
    pellix::test::LogCapture log;
    // Two pixels each way is too small to sharpen: the run succeeds and returns the input exactly
    // instead of failing.
    const auto tiny = detailFrame(PixelType_RB6I, 2, 2, 1);
    const Outcome passed = apply(tiny, 100.0f, 1.0f, 0.0f);
    ASSERT_TRUE(passed.ok);
    EXPECT_TRUE(agree(*tiny, passed.bytes[0], 0));
    // At 4 by 4 the frame is processed, but a radius of 2 is too large and is reduced with a log
    // message. Success and the message are what is checked here, not the samples.
    const Outcome clamped = apply(detailFrame(PixelType_RB6I, 4, 4, 1), 100.0f, 2.0f, 0.0f);
    ASSERT_TRUE(clamped.ok);
    EXPECT_TRUE(log.contains("Radius cannot exceed"));
    EXPECT_FALSE(
        apply(image<std::uint16_t>(PixelType_RGBA, 4, 4, 4, std::vector<std::uint16_t>(64)), 50, 1, 0).ok);
    EXPECT_TRUE(log.contains("Unsupported pixel type to image."));
}

struct UnsharpTwinCase
{
    PixelType type;
    std::uint64_t width, height;
    // These three go in the same order to both components, so a row cannot sharpen the twins
    // differently.
    float amount, radius, threshold;
};

class UnsharpMaskTwinTest : public ::testing::TestWithParam<UnsharpTwinCase>
{
};

TEST_P(UnsharpMaskTwinTest, AgreesWithTheCpuTwin)
{
    OpenCL::Context* cl = pellix::test::sharedOpenCLContext();
    // This fixture does not derive from UnsharpMaskOCLTest, so the device check is repeated here.
    if (!cl)
        GTEST_SKIP() << "no OpenCL device";
    const UnsharpTwinCase c = GetParam();
    Context processing{2};
    const auto input = detailFrame(c.type, c.width, c.height, 5);
    auto cpu = boost::make_shared<UnsharpMask_SoftwareComponent>(&processing);
    cpu->setup(c.amount, c.radius, c.threshold);
    const auto expected = gradingtest::run(*cpu, input);
    ASSERT_TRUE(expected);
    UnsharpMask_OCLComponent gpu(&processing, cl);
    gpu.setup(false, c.type, c.amount, c.radius, c.threshold);
    const Outcome out = run(gpu, *cl, input);
    ASSERT_TRUE(out.ok);
    // One code of difference is allowed for rounding. Unlike the skin comparison, the half-float
    // row passes no wider tolerance of its own.
    EXPECT_TRUE(agree(*expected, out.bytes[0], 1));
}

TEST(UnsharpMask_OCLComponentTest, LoopingBuiltInPassesAgreeToo)
{
    REQUIRE_OPENCL(cl);
    Context processing{2};
    const auto input = detailFrame(PixelType_BGR8, 61, 23, 6);
    auto cpu = boost::make_shared<UnsharpMask_SoftwareComponent>(&processing);
    cpu->setup(100.0f, 3.0f, 0.0f);
    const auto expected = gradingtest::run(*cpu, input);
    ASSERT_TRUE(expected);
    UnsharpMask_OCLComponent gpu(&processing, cl);
    // Zero selects the fixed-name looping kernel. The twin cases above keep the default of 4, so
    // this is the test that runs the looping one.
    gpu.kernelUnroll = 0;
    gpu.setup(false, PixelType_BGR8, 100.0f, 3.0f, 0.0f);
    const Outcome out = run(gpu, *cl, input);
    ASSERT_TRUE(out.ok);
    EXPECT_TRUE(agree(*expected, out.bytes[0], 1));
}

// 1281 columns: strips at 0, 256, ..., 1280, the last one column wide.
INSTANTIATE_TEST_SUITE_P(Frames, UnsharpMaskTwinTest,
                         ::testing::Values(UnsharpTwinCase{PixelType_BGR8, 61, 23, 100.0f, 1.0f, 0.0f},
                                           UnsharpTwinCase{PixelType_RB6I, 61, 23, 150.0f, 3.0f, 2.0f},
                                           UnsharpTwinCase{PixelType_RBHF, 61, 23, 80.0f, 0.5f, 0.0f},
                                           UnsharpTwinCase{PixelType_BGR8, 1281, 9, 120.0f, 2.0f, 1.0f}));

} // namespace
