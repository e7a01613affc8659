// Each OpenCL component against its CPU twin on the same random frames, per pixel type and odd sizes.
#include "OCLComponentFixture.h"

#include "imaging/core/DemosaicCache.h"
#include "imaging/cpu/Alchemy_SoftwareComponent.h"
#include "imaging/cpu/CDL_Component.h"
#include "imaging/cpu/Flip_Component.h"
#include "imaging/cpu/Hdr_SimpleBlend_Component.h"
#include "imaging/cpu/Histogram_SoftwareComponent.h"
#include "imaging/cpu/LUT1D_Component.h"
#include "imaging/cpu/LUT3D_Component.h"
#include "imaging/cpu/Levels_SoftwareComponent.h"
#include "imaging/opencl/Alchemy_OCLComponent.h"
#include "imaging/opencl/CDL_OCLComponent.h"
#include "imaging/opencl/Flip_OCLComponent.h"
#include "imaging/opencl/Histogram_OCLComponent.h"
#include "imaging/opencl/LUT1D_OCLComponent.h"
#include "imaging/opencl/LUT3D_OCLComponent.h"
#include "imaging/opencl/Levels_OCLComponent.h"
#include "imaging/opencl/OCLHdr_SimpleBlend_Component.h"

#include <cmath>

using namespace ocltest;

namespace {

// One parameter value of the suite: the pixel type and size of the input frame. The printed test
// name is built from these three fields.
struct Frame
{
    PixelType type;
    std::uint64_t width, height;
};

// At 37x23 both sides are odd, 851 pixels in all, while 1920x8 gives 15360 pixels, a multiple of
// 256. Each size comes in all three pixel types.
const Frame kFrames[] = {{PixelType_BGR8, 37, 23},  {PixelType_RB6I, 37, 23},  {PixelType_RBHF, 37, 23},
                         {PixelType_BGR8, 1920, 8}, {PixelType_RB6I, 1920, 8}, {PixelType_RBHF, 1920, 8}};

// Each test gives the CPU component and its OpenCL twin the same arguments, runs both on the same
// input and passes both results to expectTwins with the tolerance that the arithmetic allows. A
// tolerance of 0 codes is used where both sides must compute identical samples.
class TwinsTest : public ::testing::TestWithParam<Frame>
{
protected:
    void SetUp() override
    {
        // Without a device the skip returns from SetUp, so input stays null; GoogleTest then does
        // not run the test body.
        cl = pellix::test::sharedOpenCLContext();
        if (!cl)
            GTEST_SKIP() << "no OpenCL device";
        // The fixed last argument gives the same frame in each run. Both sides, and each pass of a
        // loop, read this one object, so a component that wrote into its input would spoil the
        // comparisons after it.
        input = randomImage(GetParam().type, GetParam().width, GetParam().height, 7);
    }

    // The OpenCL result read back unconverted (the output type is the input's).
    boost::shared_ptr<HostImageParameter> device(OpenCLComponent& component,
                                                 std::vector<ParameterSet> sets = {})
    {
        // No sets stands for the usual case of one set holding input. The blend test passes two
        // sets because it takes two exposures.
        if (sets.empty())
            sets.push_back({input});
        return firstHost(run(component, sets));
    }

    void expectTwins(const boost::shared_ptr<HostImageParameter>& cpu,
                     const boost::shared_ptr<HostImageParameter>& gpu, int codes, float relative = 1e-3f,
                     double floor = 1e-4)
    {
        // A failed assertion returns from this helper only: it protects the dereferences below,
        // while a loop in the calling test still goes on to its next case.
        ASSERT_TRUE(cpu);
        ASSERT_TRUE(gpu);
        EXPECT_EQ(gpu->pixelType, cpu->pixelType);
        EXPECT_TRUE(samplesAgree(*cpu, *gpu, codes, relative, floor));
    }

    Context processing{0};
    OpenCL::Context* cl = nullptr;
    boost::shared_ptr<HostImageParameter> input;
};

TEST_P(TwinsTest, AlchemyAgreesExactlyForBothSigns)
{
    for (float amount : {0.6f, -0.35f}) {
        auto cpu = boost::make_shared<Alchemy_SoftwareComponent>(&processing);
        cpu->setup(amount);
        Alchemy_OCLComponent gpu(&processing, cl);
        gpu.setup(true, GetParam().type, amount);
        expectTwins(gradingtest::run(*cpu, input), device(gpu), 0);
    }
}

TEST_P(TwinsTest, CdlAgreesWithinACodeWhereThePowerActs)
{
    // The first channel is raised, the second is neutral and the third is lowered. By the CDL
    // formula a sample of 0.5 becomes (0.5 * 1.2 + 0.02)^1.1, about 0.59, in the first and (0.5 *
    // 0.8 - 0.05)^0.9, about 0.39, in the third, before saturation.
    const boost::array<float, 3> slope{1.2f, 1.0f, 0.8f}, offset{0.02f, 0.0f, -0.05f},
        power{1.1f, 1.0f, 0.9f};
    auto cpu = boost::make_shared<CDL_Component>(&processing);
    cpu->setup(slope, offset, power, 1.3f);
    CDL_OCLComponent gpu(&processing, cl);
    gpu.setup(true, GetParam().type, slope, offset, power, 1.3f);
    // The two-kernel form keeps the slope-offset-power result in the sample type between its kernels; the
    // saturation above 1 widens that rounding (a few half steps), and the luma carries the rounding of the
    // brighter channels into darker ones: within 1e-3 on the 0..1 scale of half samples.
    expectTwins(gradingtest::run(*cpu, input), device(gpu), 2, 4e-3f, 1e-3);
}

TEST_P(TwinsTest, CdlWithNeutralSopAgreesExactly)
{
    // Slope 1, offset 0 and power 1 change nothing, which leaves the saturation of 0.4 as the only
    // step that alters samples. No power function adds rounding, hence the tolerance of 0.
    const boost::array<float, 3> one{1, 1, 1}, zero{0, 0, 0};
    auto cpu = boost::make_shared<CDL_Component>(&processing);
    cpu->setup(one, zero, one, 0.4f);
    CDL_OCLComponent gpu(&processing, cl);
    gpu.setup(true, GetParam().type, one, zero, one, 0.4f);
    expectTwins(gradingtest::run(*cpu, input), device(gpu), 0);
}

TEST_P(TwinsTest, LevelsAgreeForAllAndSingleChannels)
{
    // The type is a channel mask: 1, 2 and 4 pick a single channel and 7 = 1 + 2 + 4 picks all
    // three.
    for (int type : {7, 1, 2, 4}) {
        auto cpu = boost::make_shared<Levels_SoftwareComponent>(&processing);
        ASSERT_TRUE(cpu->setup(type, 16, 235, 20, 230, 1.8f));
        Levels_OCLComponent gpu(&processing, cl);
        gpu.setup(true, GetParam().type, type, 16, 235, 20, 230, 1.8f);
        // The device's pow may differ from the C library's in the last bit.
        expectTwins(gradingtest::run(*cpu, input), device(gpu), 2);
    }
}

TEST_P(TwinsTest, LevelsWithoutGammaAgreeExactly)
{
    auto cpu = boost::make_shared<Levels_SoftwareComponent>(&processing);
    // The first pair is the output range and the second the input range. With gamma 1 the mapping
    // is linear: an 8-bit sample of 125 lies at (125 - 20) / 210 = 0.5 and goes to 16 + 0.5 * 219
    // = 125.5 before it becomes a whole code.
    ASSERT_TRUE(cpu->setup(7, 16, 235, 20, 230, 1.0f));
    Levels_OCLComponent gpu(&processing, cl);
    gpu.setup(true, GetParam().type, 7, 16, 235, 20, 230, 1.0f);
    expectTwins(gradingtest::run(*cpu, input), device(gpu), 0);
}

TEST_P(TwinsTest, HdrBlendAgreesExactly)
{
    // The last argument differs from the 7 used for input, so that the two exposures hold
    // different samples and a mix-up of their order can show.
    auto second = randomImage(GetParam().type, GetParam().width, GetParam().height, 11);
    Hdr_SimpleBlend_Component_Settings settings;
    settings.bias = 0.3f;
    Hdr_SimpleBlend_Component cpu(&processing);
    cpu.setup(settings);
    // Each exposure is a set of its own, and the order must match the one given to the device
    // below.
    cpu.addParameters({input});
    cpu.addParameters({second});
    ASSERT_TRUE(cpu.process());
    OCLHdr_SimpleBlend_Component gpu(&processing, cl);
    gpu.setup(settings);
    // The component's own setup(settings) hides the base overload, so the base must be named. This
    // call requests the read-back to the host in the input's type.
    gpu.OpenCLComponent::setup(true, GetParam().type);
    expectTwins(firstHost(cpu.results), device(gpu, {{input}, {second}}), 0);
}

TEST_P(TwinsTest, FlipAgreesExactlyInEveryDirection)
{
    // In the 37x23 frames the middle column 18 and middle row 11 map onto themselves (36 - 18 and
    // 22 - 11), an edge case that even sizes do not have. The case without any flip is not a
    // device run and is tested apart from these.
    for (auto [h, v] : {std::pair{true, false}, std::pair{false, true}, std::pair{true, true}}) {
        Flip_Component cpu(&processing);
        cpu.setup(h, v);
        Flip_OCLComponent gpu(&processing, cl);
        gpu.setup(true, GetParam().type, h, v);
        expectTwins(gradingtest::run(cpu, input), device(gpu), 0);
    }
}

TEST_P(TwinsTest, OneDimensionalLutAgrees)
{
    const int entries = 1024;
    auto store = boost::make_shared<LUT1DCacheStore>();
    store->entryCount = entries;
    store->loaded = true;
    // The table is planar, one whole curve after another: entry 5 of channel 1 lies at 1 * 1024 +
    // 5 = 1029. Memory from new[] needs the array deleter, as the default one would call plain
    // delete.
    store->table = boost::shared_ptr<float>(new float[3 * entries], std::default_delete<float[]>());
    // The exponents 0.5, 0.8 and 1.1 give each channel its own curve, so swapped channels would
    // show. Values run from -0.02 at entry 0 to about 1.03 at the last, so both sides must also
    // treat results outside 0..1 alike.
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < entries; ++i)
            store->table.get()[c * entries + i] =
                std::pow(float(i) / entries, 0.5f + 0.3f * c) * 1.05f - 0.02f;
    auto cpu = boost::make_shared<LUT1D_Component>(&processing);
    cpu->setup(store);
    LUT1D_OCLComponent gpu(&processing, cl);
    gpu.setup(true, GetParam().type, store);
    expectTwins(gradingtest::run(*cpu, input), device(gpu), 1);
}

TEST_P(TwinsTest, ThreeDimensionalLutAgrees)
{
    const int s = 17;
    // The same colours are stored twice because the CPU component reads three floats per grid
    // point and the OpenCL one four.
    boost::shared_ptr<float> rgb(new float[3 * s * s * s], std::default_delete<float[]>());
    boost::shared_ptr<float> rgba(new float[4 * s * s * s], std::default_delete<float[]>());
    for (int b = 0; b < s; ++b)
        for (int g = 0; g < s; ++g)
            for (int r = 0; r < s; ++r) {
                // Red runs fastest, then green, then blue: r = 3, g = 2, b = 1 gives (1 * 17 + 2)
                // * 17 + 3 = 326.
                const int at = (b * s + g) * s + r;
                // Each output channel follows a different function of the grid position, and green
                // also depends a little on blue, so swapped axes or channels cannot cancel out.
                const float colour[3] = {std::sqrt(float(r) / (s - 1)),
                                         float(g) / (s - 1) * 0.9f + 0.05f * b / (s - 1),
                                         float(b * b) / ((s - 1) * (s - 1))};
                for (int k = 0; k < 3; ++k) {
                    rgb.get()[3 * at + k] = colour[k];
                    rgba.get()[4 * at + k] = colour[k];
                }
                rgba.get()[4 * at + 3] = 1.0f;
            }
    auto cpu = boost::make_shared<LUT3D_Component>(&processing);
    cpu->setup(rgb, s);
    LUT3D_OCLComponent gpu(&processing, cl);
    gpu.setup(true, GetParam().type, rgba, s);
    expectTwins(gradingtest::run(*cpu, input), device(gpu), 1);
}

// Builds names such as BGR8_37x23, since GoogleTest accepts only letters, digits and underscores
// and wants them unique. RBHF is the fallback: another pixel type added to kFrames needs its own
// label here, or it would be called RBHF and could clash.
INSTANTIATE_TEST_SUITE_P(Frames, TwinsTest, ::testing::ValuesIn(kFrames), [](const auto& info) {
    const Frame& f = info.param;
    const char* type = f.type == PixelType_BGR8 ? "BGR8" : f.type == PixelType_RB6I ? "RB6I" : "RBHF";
    return std::string(type) + "_" + std::to_string(f.width) + "x" + std::to_string(f.height);
});

// Histograms count BGR8 frames only.
TEST(HistogramTwinsTest, CountsMatchTheCpuOnes)
{
    REQUIRE_OPENCL(cl);
    Context processing(0);
    for (auto [width, height] : {std::pair{37, 23}, std::pair{1920, 8}}) {
        auto input = randomImage(PixelType_BGR8, width, height, 7);
        auto cpu = boost::make_shared<Histogram_SoftwareComponent>(&processing);
        cpu->setup();
        Histogram_OCLComponent gpu(&processing, cl);
        gpu.setup(true);
        auto expected = gradingtest::run(*cpu, input);
        auto counted = firstHost(run(gpu, {{input}}));
        ASSERT_TRUE(expected);
        ASSERT_TRUE(counted);
        EXPECT_EQ(counted->name, "Histogram");
        // The read-back block is rounded up to whole pages; the counts are its first 768 words.
        const auto* a = static_cast<const std::uint32_t*>(expected->buffer.get());
        const auto* b = static_cast<const std::uint32_t*>(counted->buffer.get());
        // The 768 words are three channels of 256 bins, 3072 bytes. Comparing this fixed range
        // keeps the padding behind the counts out of the result.
        EXPECT_EQ(std::vector<std::uint32_t>(b, b + 768), std::vector<std::uint32_t>(a, a + 768));
    }
}

} // namespace
