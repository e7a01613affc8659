// The Metal detail components against their CPU twins on the same frames, and the blur geometry, kernel
// names and arguments they dispatch.
#include "../cpu/TwinImages.h"
#include "MetalTestSupport.h"

#include "imaging/core/LogCapture.h"
#include "imaging/cpu/Clarity_SoftwareComponent.h"
#include "imaging/cpu/HighPass_SoftwareComponent.h"
#include "imaging/cpu/Skin_SoftwareComponent.h"
#include "imaging/cpu/UnsharpMask_SoftwareComponent.h"
#include "imaging/metal/components/Clarity_MetalComponent.h"
#include "imaging/metal/components/HighPass_MetalComponent.h"
#include "imaging/metal/components/Skin_MetalComponent.h"
#include "imaging/metal/components/UnsharpMask_MetalComponent.h"
#include "platform/metal/DispatchRecorder.h"

#include <cstring>
#include <functional>

namespace {

using namespace metaltest;

using DetailFrame = TestFrame;

// Each pixel type meets two shapes. 37 x 23 is a multiple of 16 in neither direction, so the 3 x 2
// groups that cover it overhang the right and bottom edges. 1920 x 8 is wide but has only eight
// rows, so the height, not the width, bounds the blur kernel.
const DetailFrame kDetailFrames[] = {{PixelType_BGR8, 37, 23},  {PixelType_RB6I, 37, 23},
                                     {PixelType_RBHF, 37, 23},  {PixelType_BGR8, 1920, 8},
                                     {PixelType_RB6I, 1920, 8}, {PixelType_RBHF, 1920, 8}};

// Shared by the twin tests and the argument tests. The tests build their components as locals that
// point at both contexts, so the components are gone before the fixture's members are.
struct DetailFixture
{
    boost::shared_ptr<MetalMemImageParameter> device(const HostImageParameter& host)
    {
        return onDevice(e.metal, host);
    }

    // The component's one result after a run (empty when it failed), and the dispatches it made.
    boost::shared_ptr<MetalMemImageParameter> run(MetalComponent& component,
                                                  const boost::shared_ptr<MetalMemImageParameter>& input,
                                                  std::vector<MTL::CommandRecord>* dispatches = nullptr)
    {
        // The recorder has to exist before the chain runs, or the component's dispatches would be
        // missed. Each call makes its own, so a second run does not add to the first one's list.
        MTL::DispatchRecorder recorder(e.metal.getDevice());
        ParameterSet out;
        const bool ok = runChain({&component}, {input}, out);
        // Copied before the success check, so a test of a refused frame can also assert that
        // nothing was dispatched.
        if (dispatches)
            *dispatches = recorder.dispatches();
        if (!ok || out.size() != 1)
            return {};
        return boost::dynamic_pointer_cast<MetalMemImageParameter>(out[0]);
    }

    // Null passes straight through, so a failed run reaches the caller's ASSERT_TRUE instead of
    // being dereferenced here.
    boost::shared_ptr<HostImageParameter> onHost(const boost::shared_ptr<MetalMemImageParameter>& image,
                                                 std::uint32_t channels)
    {
        if (!image)
            return {};
        auto host = hostImage(image->pixelType, image->width, image->height, image->pixelSize,
                              bytesOf(image, image->bufferSize));
        // The channel count comes from the caller, which hands over the input's count, so both
        // twins are compared with the same number of channels.
        host->numChannels = channels;
        return host;
    }

    // A grey frame of the type on the device.
    boost::shared_ptr<MetalMemImageParameter> grey(PixelType type, std::uint64_t width, std::uint64_t height)
    {
        // Types other than BGR8 and RGBA are taken to have 16-bit samples and three channels, so a
        // 32-bit type would get too small a buffer. A 1920 x 40 RB6I frame gets 1920 * 40 * 6 =
        // 460800 bytes, all 0x40, which makes every sample equal.
        const std::uint64_t sampleBytes = type == PixelType_BGR8 ? 1 : type == PixelType_RGBA ? 1 : 2;
        const std::uint64_t channels = type == PixelType_RGBA ? 4 : 3;
        return metalImage(e.metal, type, width, height, channels * sampleBytes,
                          std::vector<unsigned char>(width * height * channels * sampleBytes, 0x40));
    }

    Context processing{2};
    EnabledContext e;
};

class MetalDetailTwins : public ::testing::TestWithParam<DetailFrame>, public DetailFixture
{
protected:
    // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests can use
    // the device without checking again.
    void SetUp() override
    {
        ASSERT_TRUE(e.enabled);
        input = gradingtest::randomImage(GetParam().type, GetParam().width, GetParam().height, 23);
    }

    // Runs both components on the one input and compares on the host. The ASSERTs leave only this
    // helper: the calling loop goes on to its next setting, and the caller's SCOPED_TRACE tells
    // which one failed.
    void expectTwins(ImageProcessingComponent& cpu, MetalComponent& gpu, int codes)
    {
        auto cpuResult = gradingtest::run(cpu, input);
        auto gpuResult = onHost(run(gpu, device(*input)), input->numChannels);
        ASSERT_TRUE(cpuResult);
        ASSERT_TRUE(gpuResult);
        EXPECT_TRUE(gradingtest::samplesAgree(*cpuResult, *gpuResult, codes, 1e-3f, 1e-4));
    }

    boost::shared_ptr<HostImageParameter> input;
};

TEST_P(MetalDetailTwins, ClarityAgreesWithinACode)
{
    // One amount on each side of zero, so strengthening and weakening are both compared.
    for (float amount : {0.7f, -0.5f}) {
        SCOPED_TRACE(amount);
        auto cpu = boost::make_shared<Clarity_SoftwareComponent>(&processing);
        cpu->setup(amount);
        Clarity_MetalComponent gpu(&processing, &e.metal);
        // The Metal component is told the pixel type in setup, while the CPU twin gets only the
        // amount. The type has to match the frame that expectTwins uploads.
        gpu.setup(false, GetParam().type, amount);
        expectTwins(*cpu, gpu, 1);
    }
}

TEST_P(MetalDetailTwins, HighPassAgreesWithinACode)
{
    // The radii run from a small kernel to one that cannot fit: 40 is more than half of 23 rows
    // and of 8 rows, so both twins must limit it to the same kernel to agree.
    for (float radius : {1.0f, 2.5f, 40.0f}) {
        SCOPED_TRACE(radius);
        auto cpu = boost::make_shared<HighPass_SoftwareComponent>(&processing);
        cpu->setup(radius);
        HighPass_MetalComponent gpu(&processing, &e.metal);
        gpu.setup(false, GetParam().type, radius);
        expectTwins(*cpu, gpu, 1);
    }
}

TEST_P(MetalDetailTwins, UnsharpMaskAgreesWithinACode)
{
    // The cases vary all three settings, with the threshold both off and on. A radius of 0.5 is
    // also one that gives the smallest blur, three taps.
    struct Case
    {
        float amount, radius, threshold;
    } const cases[] = {{80.0f, 1.5f, 4.0f}, {50.0f, 1.0f, 0.0f}, {200.0f, 0.5f, 30.0f}};
    for (const Case& c : cases) {
        // The radius alone identifies a case in the trace because no two cases share one; a new
        // case with a repeated radius would need more here.
        SCOPED_TRACE(c.radius);
        auto cpu = boost::make_shared<UnsharpMask_SoftwareComponent>(&processing);
        cpu->setup(c.amount, c.radius, c.threshold);
        UnsharpMask_MetalComponent gpu(&processing, &e.metal);
        gpu.setup(false, GetParam().type, c.amount, c.radius, c.threshold);
        expectTwins(*cpu, gpu, 1);
    }
}

TEST_P(MetalDetailTwins, SkinAgreesWithinACode)
{
    for (float amount : {0.8f, -0.4f}) {
        SCOPED_TRACE(amount);
        auto cpu = boost::make_shared<Skin_SoftwareComponent>(&processing);
        cpu->setup(amount);
        Skin_MetalComponent gpu(&processing, &e.metal);
        gpu.setup(false, GetParam().type, amount);
        expectTwins(*cpu, gpu, 1);
    }
}

// GoogleTest needs a unique name for each parameter, made of letters, digits and underscores, so a
// frame added to the table must not produce the name of an existing one.
INSTANTIATE_TEST_SUITE_P(Frames, MetalDetailTwins, ::testing::ValuesIn(kDetailFrames),
                         [](const ::testing::TestParamInfo<DetailFrame>& info) {
                             return testFrameName(info.param);
                         });

struct MetalDetailArguments : ::testing::Test, DetailFixture
{
    void SetUp() override { ASSERT_TRUE(e.enabled); }

    // Both passes of a blur component: their kernels, the radius at `radiusIndex` of each, the weights
    // reaching them by value and as threadgroup memory, and a whole-image grid of 16 x 16 groups.
    static void expectBlurPasses(const std::vector<MTL::CommandRecord>& d, const std::string& label,
                                 const std::string& first, const std::string& second, int radius,
                                 std::uint64_t width, std::uint64_t height)
    {
        // Guards the indexing below, but returns from this helper only. Tests that index the list
        // themselves afterwards repeat the size check.
        ASSERT_EQ(d.size(), 2u);
        EXPECT_EQ(d[0].function, first);
        EXPECT_EQ(d[1].function, second);
        // One 4-byte float per tap: a radius of 16 has 33 taps and so 132 bytes.
        const std::uint64_t weightBytes = std::uint64_t(2 * radius + 1) * 4;
        for (const auto& pass : d) {
            EXPECT_EQ(pass.commandBufferLabel, label);
            // Width and radius sit one index later in the second kernel: 2 and 4 in the first
            // pass, 3 and 5 in the second. The pass is recognised by its name, so `first` and
            // `second` must differ.
            EXPECT_EQ(pass.argument<std::int32_t>(pass.function == second ? 3 : 2), std::int32_t(width));
            EXPECT_EQ(pass.threadsPerThreadgroup.width, 16u);
            EXPECT_EQ(pass.threadsPerThreadgroup.height, 16u);
            // Rounded up so that a partial group still covers the edge: 40 rows need (40 + 15) /
            // 16 = 3 groups, which span 48 rows.
            EXPECT_EQ(pass.threadgroups.width, (width + 15) / 16);
            EXPECT_EQ(pass.threadgroups.height, (height + 15) / 16);
            // A lower bound, not an exact size, since Metal takes threadgroup memory in multiples
            // of 16 bytes: 132 bytes of weights may be reserved as 144.
            EXPECT_GE(pass.arguments.threadgroupMemoryLengths[0], weightBytes);
        }
        EXPECT_EQ(d[0].argument<std::int32_t>(4), radius);
        EXPECT_EQ(d[1].argument<std::int32_t>(5), radius);
    }
};

TEST_F(MetalDetailArguments, ClarityBlurFollowsTheWidth)
{
    Clarity_MetalComponent clarity(&processing, &e.metal);
    clarity.setup(false, PixelType_RB6I, 0.6f);
    std::vector<MTL::CommandRecord> d;
    // 40 rows leave room for all 33 taps, so the radius seen here is the one derived from the
    // width and not a limited one.
    auto input = grey(PixelType_RB6I, 1920, 40);
    auto result = run(clarity, input, &d);
    // sigma 15, r 16, 33 taps.
    expectBlurPasses(d, "Clarity", "gaussian_blur_kernel_ushort", "clarity_kernel_ushort", 16, 1920, 40);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].arguments.buffers[5].bytes.size(), 33u * 4);
    // The kernel receives half the amount, 0.6 / 2, and then the largest 16-bit sample value.
    EXPECT_EQ(d[1].argument<float>(6), 0.3f);
    EXPECT_EQ(d[1].argument<float>(7), 65535.0f);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->name, "Clarity Result Image");
    // The effect writes to a buffer of its own, leaving the input as it was for other users.
    EXPECT_NE(result->buffer, input->buffer);
    // The first element fixes the pair type and the braced ones convert to it, which is why the
    // narrower fields and the enum are cast to 64 bits.
    for (auto [a, b] : {std::pair{result->width, input->width},
                        {result->height, input->height},
                        {result->stride, input->stride},
                        {result->bufferSize, input->bufferSize},
                        {std::uint64_t(result->numChannels), std::uint64_t(input->numChannels)},
                        {std::uint64_t(result->bitDepth), std::uint64_t(input->bitDepth)},
                        {std::uint64_t(result->pixelType), std::uint64_t(input->pixelType)}})
        EXPECT_EQ(a, b);
    // The text shows the amount as it was set, not the halved value sent to the kernel.
    EXPECT_EQ(clarity.details(), "0.6");
    EXPECT_EQ(clarity.friendlyName(), "Clarity Metal");
}

TEST_F(MetalDetailArguments, ARadiusTooLargeIsLimitedToTheLargestOddKernelThatFits)
{
    LogCapture log;
    HighPass_MetalComponent highPass(&processing, &e.metal);
    highPass.setup(false, PixelType_BGR8, 10.0f);
    std::vector<MTL::CommandRecord> d;
    // A radius of 10 asks for 2 * 20 + 1 = 41 taps. The smaller side decides, so 12 rows give 11
    // taps, a radius of 5 in both passes although the width of 16 would allow more.
    ASSERT_TRUE(run(highPass, grey(PixelType_BGR8, 16, 12), &d));
    // 41 taps do not fit in 12 rows: 11 do.
    expectBlurPasses(d, "High Pass", "gaussian_blur_inverted_kernel_uchar",
                     "highPass_blurAndBlendY_kernel_uchar", 5, 16, 12);
    EXPECT_EQ(log.count("=== USM Effect:Radius cannot exceed the minimum of half the width or height."), 1);
    // In this first kernel index 5 holds the sample maximum, where the plain blur of Clarity has
    // its weights. The second pass gets the mid level, 255 / 2 = 127.5, and the maximum.
    EXPECT_EQ(d[0].argument<float>(5), 255.0f);
    EXPECT_EQ(d[1].argument<float>(6), 127.5f);
    EXPECT_EQ(d[1].argument<float>(7), 255.0f);
    // Limiting the kernel leaves the setting alone: the requested radius is still reported.
    EXPECT_EQ(highPass.details(), "10");
}

TEST_F(MetalDetailArguments, SmallRadiiUseThreeTapsAndNoBlurPassesTheFrameOn)
{
    for (float radius : {0.25f, 0.5f}) {
        UnsharpMask_MetalComponent usm(&processing, &e.metal);
        usm.setup(false, PixelType_RBHF, 50.0f, radius, 0.0f);
        std::vector<MTL::CommandRecord> d;
        ASSERT_TRUE(run(usm, grey(PixelType_RBHF, 8, 8), &d));
        expectBlurPasses(d, "Unsharp Mask", "gaussian_blur_kernel_half",
                         "unsharpMask_blurAndBlendY_kernel_half", 1, 8, 8);
    }
    // A radius of 0 has no blur; a frame two pixels high has no room for three taps.
    struct Case
    {
        float radius;
        std::uint64_t width, height;
    } const cases[] = {{0.0f, 8, 8}, {1.0f, 8, 2}};
    for (const Case& c : cases) {
        for (bool sharpen : {true, false}) {
            HighPass_MetalComponent highPass(&processing, &e.metal);
            highPass.setup(false, PixelType_RB6I, c.radius);
            UnsharpMask_MetalComponent usm(&processing, &e.metal);
            usm.setup(false, PixelType_RB6I, 50.0f, c.radius, 0.0f);
            // The two classes have no common type for the conditional operator, so one side is
            // cast to the base. The reference binds to the chosen object itself, without a copy.
            MetalComponent& component = sharpen ? static_cast<MetalComponent&>(usm) : highPass;
            auto input = grey(PixelType_RB6I, c.width, c.height);
            std::vector<MTL::CommandRecord> d;
            auto result = run(component, input, &d);
            // Compares pointers: the very same image object is handed on, not an equal copy.
            EXPECT_EQ(result, input);
            EXPECT_TRUE(d.empty());
        }
    }
    Clarity_MetalComponent clarity(&processing, &e.metal);
    clarity.setup(false, PixelType_BGR8, 1.0f);
    // Five rows would hold three taps but one column does not, so the width can rule out the blur
    // as well.
    auto input = grey(PixelType_BGR8, 1, 5);
    std::vector<MTL::CommandRecord> d;
    EXPECT_EQ(run(clarity, input, &d), input);
    EXPECT_TRUE(d.empty());
}

TEST_F(MetalDetailArguments, UnsharpMaskStrengthAndLevel)
{
    UnsharpMask_MetalComponent usm(&processing, &e.metal);
    // Without a setup call the component has a usable default: amount 50, radius 1, threshold 0.
    // The run below relies on it.
    EXPECT_EQ(usm.details(), "50,1,0");
    std::vector<MTL::CommandRecord> d;
    ASSERT_TRUE(run(usm, grey(PixelType_BGR8, 16, 16), &d));
    ASSERT_EQ(d.size(), 2u);
    // The amount is a percentage: 50 reaches the kernel as 0.5, and 120 further down as 1.2.
    EXPECT_EQ(d[1].argument<float>(6), 0.5f);
    EXPECT_EQ(d[1].argument<float>(7), 0.0f);
    usm.setup(false, PixelType_RB6I, 120.0f, 1.0f, 255.0f);
    ASSERT_TRUE(run(usm, grey(PixelType_RB6I, 16, 16), &d));
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[1].argument<float>(6), 1.2f);
    // The threshold is given on an 8-bit scale and converted to the sample range, so 255 becomes
    // 65535 for 16-bit samples and equals the maximum in the next argument.
    EXPECT_EQ(d[1].argument<float>(7), 65535.0f);
    EXPECT_EQ(d[1].argument<float>(8), 65535.0f);
    EXPECT_EQ(usm.details(), "120,1,255");
}

TEST_F(MetalDetailArguments, SkinRunsTheWideAndNarrowBlurs)
{
    Skin_MetalComponent skin(&processing, &e.metal);
    skin.setup(false, PixelType_BGR8, 0.6f);
    std::vector<MTL::CommandRecord> d;
    // 20 rows hold the 15 taps of the wide blur, radius 7, and the 5 taps of the narrow one,
    // radius 2, so neither is limited. Each blur takes two passes, which makes four dispatches.
    auto result = run(skin, grey(PixelType_BGR8, 40, 20), &d);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->name, "Skin Result Image");
    ASSERT_EQ(d.size(), 4u);
    expectBlurPasses({d[0], d[1]}, "Skin Blend", "gaussian_blur_kernel_uchar", "skin_highPassY_kernel_uchar",
                     7, 40, 20);
    expectBlurPasses({d[2], d[3]}, "Skin Blend", "gaussian_blur_kernel_uchar",
                     "skin_BlurAndBlendY_kernel_uchar", 2, 40, 20);
    // The mask lies in B, which the narrow blur reads.
    EXPECT_EQ(d[1].arguments.buffers[2].buffer, d[2].arguments.buffers[0].buffer);
    EXPECT_EQ(d[3].argument<float>(6), 0.3f);
    EXPECT_EQ(d[3].argument<float>(7), 255.0f);
    EXPECT_EQ(skin.details(), "0.6");
}

TEST_F(MetalDetailArguments, OtherPixelTypesAreRefused)
{
    LogCapture log;
    Clarity_MetalComponent clarity(&processing, &e.metal);
    HighPass_MetalComponent highPass(&processing, &e.metal);
    UnsharpMask_MetalComponent usm(&processing, &e.metal);
    Skin_MetalComponent skin(&processing, &e.metal);
    for (MetalComponent* component :
         std::initializer_list<MetalComponent*>{&clarity, &highPass, &usm, &skin}) {
        std::vector<MTL::CommandRecord> d;
        // The pixel type is rejected before anything is encoded: no result and no dispatch. The
        // log capture spans the loop, so one message per component adds up to the four counted
        // below.
        EXPECT_FALSE(run(*component, grey(PixelType_RGBA, 16, 16), &d));
        EXPECT_TRUE(d.empty());
    }
    EXPECT_EQ(log.count("Unsupported pixel type to image."), 4);
}

} // namespace
