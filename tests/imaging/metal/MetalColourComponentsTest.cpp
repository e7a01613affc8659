// The Metal colour components against their CPU twins on the same frames, and the arguments their
// kernels receive.
#include "../cpu/TwinImages.h"
#include "MetalTestSupport.h"

#include "imaging/core/DemosaicCache.h"
#include "imaging/core/LogCapture.h"
#include "imaging/cpu/Alchemy_SoftwareComponent.h"
#include "imaging/cpu/CDL_Component.h"
#include "imaging/cpu/LUT1D_Component.h"
#include "imaging/cpu/LUT3D_Component.h"
#include "imaging/cpu/Levels_SoftwareComponent.h"
#include "imaging/cpu/Saturation_SoftwareComponent.h"
#include "imaging/metal/components/Alchemy_MetalComponent.h"
#include "imaging/metal/components/CDL_MetalComponent.h"
#include "imaging/metal/components/LUT1D_MetalComponent.h"
#include "imaging/metal/components/LUT3D_MetalComponent.h"
#include "imaging/metal/components/Levels_MetalComponent.h"
#include "imaging/metal/components/Saturation_MetalComponent.h"
#include "platform/metal/DispatchRecorder.h"
#include "platform/metal/Texture.h"

#include <cmath>
#include <limits>

namespace {

using namespace metaltest;

using Frame = TestFrame;

// 37 by 23 is no multiple of a 16 by 16 threadgroup, so the last groups hang over the right and
// bottom edges of the frame; 1920 is exactly 120 such groups wide.
const Frame kFrames[] = {{PixelType_BGR8, 37, 23},  {PixelType_RB6I, 37, 23},  {PixelType_RBHF, 37, 23},
                         {PixelType_BGR8, 1920, 8}, {PixelType_RB6I, 1920, 8}, {PixelType_RBHF, 1920, 8}};

// The result of a Metal component on the device, copied into a host image.
boost::shared_ptr<HostImageParameter> onHost(const ParameterSet& results)
{
    if (results.size() != 1)
        return {};
    auto device = boost::dynamic_pointer_cast<MetalMemImageParameter>(results[0]);
    if (!device)
        return {};
    return hostImage(device->pixelType, device->width, device->height, device->pixelSize,
                     bytesOf(device, device->bufferSize));
}

// A plain struct without a gtest base, so that the parameterised and the ordinary fixture can both
// inherit it next to their own test class.
struct ColourFixture
{
    boost::shared_ptr<HostImageParameter> runMetal(MetalComponent& component,
                                                   const boost::shared_ptr<HostImageParameter>& input)
    {
        ParameterSet out;
        if (!runChain({&component}, {onDevice(e.metal, *input)}, out))
            return {};
        auto host = onHost(out);
        if (host)
            host->numChannels = input->numChannels;
        return host;
    }

    // Members are destroyed in reverse order, so the Metal context goes before the processing
    // context. Components are locals of the test bodies and are gone before either, which matters
    // because they are given pointers to both.
    Context processing{2};
    EnabledContext e;
};

class MetalColourTwins : public ::testing::TestWithParam<Frame>, public ColourFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(e.enabled);
        input = gradingtest::randomImage(GetParam().type, GetParam().width, GetParam().height, 11);
    }

    // Callers that give only codes, even 0, still pass the relative 1e-3 and floor 1e-4 along. The
    // null checks come first because both pointers are dereferenced for the comparison. A failed
    // ASSERT leaves just this helper, so a test that loops over settings carries on with the next
    // one.
    void expectTwins(const boost::shared_ptr<HostImageParameter>& cpu,
                     const boost::shared_ptr<HostImageParameter>& gpu, int codes, float relative = 1e-3f,
                     double floor = 1e-4)
    {
        ASSERT_TRUE(cpu);
        ASSERT_TRUE(gpu);
        EXPECT_TRUE(gradingtest::samplesAgree(*cpu, *gpu, codes, relative, floor));
    }

    boost::shared_ptr<HostImageParameter> input;
};

TEST_P(MetalColourTwins, CdlAgreesWithinTwoCodesWhereThePowerActs)
{
    const boost::array<float, 3> slope{1.2f, 1.0f, 0.8f}, offset{0.02f, 0.0f, -0.05f},
        power{1.1f, 1.0f, 0.9f};
    auto cpuPtr = boost::make_shared<CDL_Component>(&processing);
    auto& cpu = *cpuPtr;
    cpu.setup(slope, offset, power, 1.3f);
    CDL_MetalComponent gpu(&processing, &e.metal);
    gpu.setup(false, GetParam().type, slope, offset, power, 1.3f);
    // The slope-offset-power result is kept in the sample type between the two kernels; saturation
    // above 1 widens that rounding.
    expectTwins(gradingtest::run(cpu, input), runMetal(gpu, input), 2, 4e-3f, 1e-3);
}

TEST_P(MetalColourTwins, CdlWithNeutralSopAgreesExactly)
{
    // With slope 1, offset 0 and power 1 the first step hands the samples on unchanged, so keeping
    // its result in the sample type loses nothing. Only the saturation of 0.4 acts, and the
    // tolerance can drop from 2 codes to 0.
    const boost::array<float, 3> one{1, 1, 1}, zero{0, 0, 0};
    auto cpuPtr = boost::make_shared<CDL_Component>(&processing);
    auto& cpu = *cpuPtr;
    cpu.setup(one, zero, one, 0.4f);
    CDL_MetalComponent gpu(&processing, &e.metal);
    gpu.setup(false, GetParam().type, one, zero, one, 0.4f);
    expectTwins(gradingtest::run(cpu, input), runMetal(gpu, input), 0);
}

TEST_P(MetalColourTwins, LevelsAgreeForAllAndSingleChannels)
{
    // The mask has a bit for each channel: 7 = 1 + 2 + 4 selects all three, the others one at a
    // time, where the two channels left out must agree as well.
    for (int mask : {7, 1, 2, 4}) {
        SCOPED_TRACE(mask);
        auto cpuPtr = boost::make_shared<Levels_SoftwareComponent>(&processing);
        auto& cpu = *cpuPtr;
        // The levels are given on the 0 to 255 scale whatever the pixel type, so the same numbers
        // serve 16-bit and half frames.
        ASSERT_TRUE(cpu.setup(mask, 16, 235, 20, 230, 1.8f));
        Levels_MetalComponent gpu(&processing, &e.metal);
        ASSERT_TRUE(gpu.setup(false, GetParam().type, mask, 16, 235, 20, 230, 1.8f));
        expectTwins(gradingtest::run(cpu, input), runMetal(gpu, input), 2);
    }
}

TEST_P(MetalColourTwins, SaturationAgreesWithinACode)
{
    for (float amount : {0.0f, 0.6f, 1.7f}) {
        SCOPED_TRACE(amount);
        auto cpuPtr = boost::make_shared<Saturation_SoftwareComponent>(&processing);
        auto& cpu = *cpuPtr;
        cpu.setup(amount);
        Saturation_MetalComponent gpu(&processing, &e.metal);
        gpu.setup(false, GetParam().type, amount);
        expectTwins(gradingtest::run(cpu, input), runMetal(gpu, input), 1);
    }
}

TEST_P(MetalColourTwins, AlchemyAgreesExactlyForBothSigns)
{
    for (float amount : {0.6f, -0.35f}) {
        SCOPED_TRACE(amount);
        auto cpuPtr = boost::make_shared<Alchemy_SoftwareComponent>(&processing);
        cpuPtr->setup(amount);
        Alchemy_MetalComponent gpu(&processing, &e.metal);
        gpu.setup(false, GetParam().type, amount);
        expectTwins(gradingtest::run(*cpuPtr, input), runMetal(gpu, input), 0);
    }
    // Before its setup the amount is 0: the frame comes out as it went in.
    Alchemy_MetalComponent fresh(&processing, &e.metal);
    EXPECT_EQ(fresh.amount(), 0.0f);
}

// A curve that is not the identity on each channel.
boost::shared_ptr<LUT1DCacheStore> curves(int entries)
{
    auto store = boost::make_shared<LUT1DCacheStore>();
    store->entryCount = entries;
    // The table is planar: the entries of one channel, then those of the next, so with 1024
    // entries channel 1 starts at index 1024. The array needs its own deleter, because the default
    // one would call delete instead of delete[].
    store->table = boost::shared_ptr<float>(new float[3 * entries], [](float* p) { delete[] p; });
    // The exponents are 0.5, 0.9 and 1.3, so each channel has its own curve while the ends stay at
    // 0 and 1. entries must be at least 2, as the position is divided by entries - 1.
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < entries; ++i)
            store->table.get()[c * entries + i] = std::pow(float(i) / float(entries - 1), 0.5f + 0.4f * c);
    store->loaded = true;
    return store;
}

TEST_P(MetalColourTwins, Lut1DAgreesExactly)
{
    auto store = curves(1024);
    auto cpuPtr = boost::make_shared<LUT1D_Component>(&processing);
    auto& cpu = *cpuPtr;
    cpu.setup(store);
    LUT1D_MetalComponent gpu(&processing, &e.metal);
    gpu.setup(false, GetParam().type, store);
    expectTwins(gradingtest::run(cpu, input), runMetal(gpu, input), 0);
}

// A lattice that swaps and bends the channels: three floats a point for the CPU, four for the device.
struct Lattice
{
    explicit Lattice(unsigned long edge) : edge(edge)
    {
        const std::size_t n = edge * edge * edge;
        rgb = boost::shared_ptr<void>(new float[3 * n], [](void* p) { delete[] static_cast<float*>(p); });
        // Metal has no three-channel 32-bit float texture format, so the device table carries a
        // fourth float.
        rgba = boost::shared_ptr<void>(new float[4 * n], [](void* p) { delete[] static_cast<float*>(p); });
        auto* a = static_cast<float*>(rgb.get());
        auto* b = static_cast<float*>(rgba.get());
        const float last = float(edge - 1);
        for (std::size_t i = 0; i < n; ++i) {
            // Red runs fastest and blue slowest: i = r + edge * g + edge * edge * b. For edge 17,
            // point 20 is r = 3, g = 1, b = 0, or 3/16, 1/16 and 0 on the unit scale. An edge of 1
            // would make last 0, so at least 2 is needed.
            const float r = float(i % edge) / last, g = float(i / edge % edge) / last,
                        bl = float(i / edge / edge) / last;
            // No output uses its own input channel, so a table read with red and blue swapped
            // gives different colours.
            const float v[3] = {g * g, 0.5f * (r + bl), std::sqrt(r)};
            for (int c = 0; c < 3; ++c)
                a[3 * i + c] = b[4 * i + c] = v[c];
            b[4 * i + 3] = 1.0f;
        }
    }
    unsigned long edge;
    boost::shared_ptr<void> rgb, rgba;
};

TEST_P(MetalColourTwins, Lut3DAgreesWithinACode)
{
    // Both twins get the same lattice, packed in threes for the CPU and in fours for the device;
    // handing over the wrong one would misplace the points after the first.
    const Lattice lattice(17);
    auto cpuPtr = boost::make_shared<LUT3D_Component>(&processing);
    auto& cpu = *cpuPtr;
    cpu.setup(lattice.rgb, lattice.edge);
    LUT3D_MetalComponent gpu(&processing, &e.metal);
    gpu.setup(false, GetParam().type, lattice.rgba, lattice.edge);
    expectTwins(gradingtest::run(cpu, input), runMetal(gpu, input), 1);
}

INSTANTIATE_TEST_SUITE_P(Frames, MetalColourTwins, ::testing::ValuesIn(kFrames),
                         [](const ::testing::TestParamInfo<Frame>& info) {
                             return testFrameName(info.param, "Half");
                         });

struct MetalColourArguments : ::testing::Test, ColourFixture
{
    void SetUp() override { ASSERT_TRUE(e.enabled); }

    // The dispatches of one run of the component on a grey frame of the type.
    std::vector<MTL::CommandRecord> dispatchesOf(MetalComponent& component, PixelType type,
                                                 std::uint64_t width = 37, std::uint64_t height = 23,
                                                 bool* ran = nullptr)
    {
        // Types other than these two are taken to have 2-byte samples, which holds for the RB6I
        // and RBHF frames used below. A new type with another size needs its own case, or the
        // image gets the wrong byte count.
        const std::uint64_t sampleBytes = type == PixelType_BGR8 ? 1 : type == PixelType_RGBF ? 4 : 2;
        const std::vector<unsigned char> bytes(width * height * 3 * sampleBytes, 0);
        auto image = metalImage(e.metal, type, width, height, 3 * sampleBytes, bytes);
        // Created after the upload and before the run, so that the list holds what the component
        // dispatches and nothing from preparing the image.
        MTL::DispatchRecorder recorder(e.metal.getDevice());
        ParameterSet out;
        const bool ok = runChain({&component}, {image}, out);
        // An empty list alone does not prove a refusal, so the chain's result is handed out too.
        if (ran)
            *ran = ok;
        return recorder.dispatches();
    }
};

TEST_F(MetalColourArguments, CdlRunsBothKernelsAndFlagsTheChangedChannels)
{
    // NaN compares unequal to 1, so it counts as a changed power for green, where a less-than or
    // greater-than test would miss it. A set flag is -1, all bits on, not 1. The neutral case
    // still runs both kernels.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        boost::array<float, 3> power;
        std::int32_t flags[3];
    } const cases[] = {{{1.0f, 1.0f, 1.0f}, {0, 0, 0}}, {{1.0f, nan, 1.0f}, {0, -1, 0}}};
    for (const Case& c : cases) {
        CDL_MetalComponent cdl(&processing, &e.metal);
        cdl.setup(false, PixelType_RB6I, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, c.power, 1.0f);
        const auto d = dispatchesOf(cdl, PixelType_RB6I);
        ASSERT_EQ(d.size(), 2u);
        EXPECT_EQ(d[0].function, "cdl_sop_kernel_unsigned_short");
        EXPECT_EQ(d[1].function, "cdl_sat_kernel_unsigned_short");
        EXPECT_EQ(d[0].commandBufferLabel, "CDL");
        const auto& flagBytes = d[0].arguments.buffers[5].bytes;
        ASSERT_EQ(flagBytes.size(), 12u);
        std::int32_t flags[3];
        std::memcpy(flags, flagBytes.data(), 12);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(flags[k], c.flags[k]) << k;
        // 36 bytes are nine floats, the size of slope, offset and power for three channels.
        EXPECT_EQ(d[0].arguments.buffers[4].bytes.size(), 36u);
        EXPECT_EQ(d[0].argument<float>(6), 65535.0f);
        EXPECT_EQ(d[1].bufferArgument(0), d[1].bufferArgument(1)) << "in place";
        // The saturation kernel reads and overwrites the buffer the first kernel wrote, so the two
        // dispatches depend on their order.
        EXPECT_EQ(d[1].bufferArgument(0), d[0].bufferArgument(1));
        EXPECT_EQ(d[1].argument<float>(5), 65535.0f);
        EXPECT_EQ(d[0].threadsPerThreadgroup.width, 16u);
        EXPECT_EQ(d[0].threadgroups.width, 3u); // 37 wide in whole groups of 16
        EXPECT_EQ(d[0].threadgroups.height, 2u);
    }
}

TEST_F(MetalColourArguments, LevelsPassTheLevelsOnTheUnitScale)
{
    Levels_MetalComponent levels(&processing, &e.metal);
    ASSERT_TRUE(levels.setup(false, PixelType_RGBF, 7, 0, 255, 0, 255, 2.0f));
    const auto d = dispatchesOf(levels, PixelType_RGBF);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].function, "levels_kernel_float");
    EXPECT_EQ(d[0].argument<std::int32_t>(4), 3);
    EXPECT_EQ(d[0].argument<std::int32_t>(5), 7);
    // Float frames have no top code, so the limit passed is the largest float and no finite sample
    // is cut off at the top.
    EXPECT_EQ(d[0].argument<float>(6), std::numeric_limits<float>::max());
    // Arguments 7 to 11: 0 / 255 and 255 / 255 give 0 and 1 for each pair, and the gamma of 2.0
    // arrives as its reciprocal 0.5 between them.
    const float want[5] = {0.0f, 1.0f, 0.5f, 0.0f, 1.0f};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(d[0].argument<float>(7 + i), want[i]) << 7 + i;
    EXPECT_NE(levels.details().find(" Input Gamma: 0.5\n"), std::string::npos);
}

TEST_F(MetalColourArguments, LevelsRefuseAnEmptyRangeOrNoGamma)
{
    // Equal black and white would leave a zero range to divide by, and a gamma of 0 has no finite
    // reciprocal.
    for (auto [black, white, gamma] : {std::tuple{100.0f, 100.0f, 1.0f}, {0.0f, 255.0f, 0.0f}}) {
        Levels_MetalComponent levels(&processing, &e.metal);
        EXPECT_FALSE(levels.setup(false, PixelType_RB6I, 7, 0, 255, black, white, gamma));
        // Starts true, so the false below must come from the run. After a refused setup the
        // component has to refuse to run as well.
        bool ran = true;
        EXPECT_TRUE(dispatchesOf(levels, PixelType_RB6I, 8, 4, &ran).empty());
        EXPECT_FALSE(ran);
    }
}

TEST_F(MetalColourArguments, SaturationPassesTheWeightsInMemoryOrder)
{
    struct Case
    {
        PixelType type;
        const char* kernel;
        // BGR8 stores blue first, so its first weight is blue's 0.072169; the RB6I and RBHF frames
        // start with red's 0.212671. Green's 0.71516 stays in the middle, and the three add up to
        // 1.
        float minimum, maximum, first, last;
    } const cases[] = {{PixelType_BGR8, "saturation_kernel_uchar", 0.0f, 255.0f, 0.072169f, 0.212671f},
                       {PixelType_RB6I, "saturation_kernel_ushort", 0.0f, 65535.0f, 0.212671f, 0.072169f},
                       {PixelType_RBHF, "saturation_kernel_half", -65504.0f, 65504.0f, 0.212671f, 0.072169f}};
    for (const Case& c : cases) {
        Saturation_MetalComponent saturation(&processing, &e.metal);
        saturation.setup(false, c.type, 1.5f);
        const auto d = dispatchesOf(saturation, c.type);
        ASSERT_EQ(d.size(), 1u);
        EXPECT_EQ(d[0].function, c.kernel);
        EXPECT_EQ(d[0].argument<float>(5), c.minimum);
        EXPECT_EQ(d[0].argument<float>(6), c.maximum);
        EXPECT_EQ(d[0].argument<float>(7), 1.5f);
        EXPECT_EQ(d[0].argument<float>(8), c.first);
        EXPECT_EQ(d[0].argument<float>(9), 0.71516f);
        EXPECT_EQ(d[0].argument<float>(10), c.last);
    }
    Saturation_MetalComponent saturation(&processing, &e.metal);
    saturation.setup(false, PixelType_RB6I, 1.5f);
    EXPECT_EQ(saturation.details(), "1.5");
}

TEST_F(MetalColourArguments, LutTablesReachTheDevice)
{
    LUT1D_MetalComponent lut1d(&processing, &e.metal);
    lut1d.setup(false, PixelType_BGR8, curves(1024));
    auto d = dispatchesOf(lut1d, PixelType_BGR8);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].function, "lut1d_kernel_uchar");
    EXPECT_EQ(d[0].argument<std::int32_t>(5), 1024);
    // 3 channels * 1024 entries * 4 bytes = 12288.
    EXPECT_EQ(d[0].arguments.buffers[2].bufferLength, 12288u);

    const Lattice lattice(32);
    LUT3D_MetalComponent lut3d(&processing, &e.metal);
    lut3d.setup(false, PixelType_RBHF, lattice.rgba, 32);
    d = dispatchesOf(lut3d, PixelType_RBHF);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].function, "lut3d_kernel_half");
    // The lattice arrives as a 3D texture with one texel for each point, and its edge is passed
    // again as argument 2.
    const MTL::Texture* texture = d[0].textureArgument(0);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width(), 32u);
    EXPECT_EQ(texture->height(), 32u);
    EXPECT_EQ(texture->depth(), 32u);
    EXPECT_EQ(d[0].argument<std::int32_t>(2), 32);
    EXPECT_EQ(d[0].argument<float>(5), 65504.0f);
}

TEST_F(MetalColourArguments, AlchemyRangeFollowsThePixelType)
{
    // Half floats can hold negatives, so the range is symmetric up to the largest finite half,
    // 65504; unsigned 16-bit samples start at 0.
    for (auto [type, minimum, maximum] :
         {std::tuple{PixelType_RBHF, -65504.0f, 65504.0f}, {PixelType_RB6I, 0.0f, 65535.0f}}) {
        Alchemy_MetalComponent alchemy(&processing, &e.metal);
        alchemy.setup(false, type, 0.25f);
        const auto d = dispatchesOf(alchemy, type);
        ASSERT_EQ(d.size(), 1u);
        EXPECT_EQ(d[0].commandBufferLabel, "Alchemy");
        EXPECT_EQ(d[0].argument<float>(5), minimum);
        EXPECT_EQ(d[0].argument<float>(6), maximum);
        EXPECT_EQ(d[0].argument<float>(7), 0.25f);
    }
}

TEST_F(MetalColourArguments, RefusalsNameTheComponent)
{
    // The capture starts before the setups, so a message counts whether it is logged in setup or
    // in the run.
    LogCapture log;
    const boost::array<float, 3> one{1, 1, 1}, zero{0, 0, 0};
    CDL_MetalComponent cdl(&processing, &e.metal);
    // RGBF is a pixel type that Levels accepts above, while the four components here must refuse
    // it.
    cdl.setup(false, PixelType_RGBF, one, zero, one, 1.0f);
    LUT1D_MetalComponent lut1d(&processing, &e.metal);
    lut1d.setup(false, PixelType_RGBF, curves(16));
    const Lattice lattice(2);
    LUT3D_MetalComponent lut3d(&processing, &e.metal);
    lut3d.setup(false, PixelType_RGBF, lattice.rgba, 2);
    Saturation_MetalComponent saturation(&processing, &e.metal);
    saturation.setup(false, PixelType_RGBF, 2.0f);
    const std::pair<MetalComponent*, const char*> cases[] = {
        {&cdl, "Invalid pixel type for CDL"},
        {&lut1d, "Invalid pixel type for 1D LUT"},
        {&lut3d, "Invalid pixel type for 3D LUT"},
        {&saturation, "Unsupported pixel type to image."}};
    for (auto [component, message] : cases) {
        bool ran = true;
        EXPECT_TRUE(dispatchesOf(*component, PixelType_RGBF, 8, 4, &ran).empty());
        EXPECT_FALSE(ran);
        EXPECT_GE(log.count(message), 1) << message;
    }
    // No table: refused rather than read.
    LUT1D_MetalComponent empty(&processing, &e.metal);
    // The pixel type is one the 1D LUT accepts, so the missing table is the reason left to refuse.
    empty.setup(false, PixelType_RB6I, nullptr);
    bool ran = true;
    EXPECT_TRUE(dispatchesOf(empty, PixelType_RB6I, 8, 4, &ran).empty());
    EXPECT_FALSE(ran);
}

} // namespace
