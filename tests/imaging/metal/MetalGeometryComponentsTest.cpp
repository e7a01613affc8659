// The Metal flip, rotate and pad components against their CPU twins on the same frames, and the kernels,
// grids and blits they encode.
#include "../cpu/TwinImages.h"
#include "MetalTestSupport.h"

#include "imaging/core/LogCapture.h"
#include "imaging/cpu/Flip_Component.h"
#include "imaging/cpu/Pad_Component.h"
#include "imaging/cpu/Rotate_Component.h"
#include "imaging/metal/components/Flip_MetalComponent.h"
#include "imaging/metal/components/Pad_MetalComponent.h"
#include "imaging/metal/components/Rotate_MetalComponent.h"
#include "platform/metal/DispatchRecorder.h"

namespace metalgeometrytest {

using namespace metaltest;

using GeometryFrame = TestFrame;

// The odd size has a middle row and column, which flips must leave in place, and differences that
// cannot be split evenly when padding. The wide, low frame makes a mix-up of width and height in a
// turn obvious.
const GeometryFrame kGeometryFrames[] = {{PixelType_BGR8, 37, 23},  {PixelType_RB6I, 37, 23},
                                         {PixelType_RBHF, 37, 23},  {PixelType_BGR8, 1920, 8},
                                         {PixelType_RB6I, 1920, 8}, {PixelType_RBHF, 1920, 8}};

struct GeometryFixture
{
    boost::shared_ptr<MetalMemImageParameter> toDevice(const HostImageParameter& host)
    {
        return onDevice(e.metal, host);
    }

    // The component's single result, copied to the host.
    boost::shared_ptr<HostImageParameter> runOnDevice(MetalComponent& component,
                                                      const boost::shared_ptr<HostImageParameter>& input)
    {
        ParameterSet out;
        // A failed chain, a missing result and a result that is not a device image all come back
        // as null, which expectSame reports as a fatal failure.
        if (!runChain({&component}, {toDevice(*input)}, out) || out.size() != 1)
            return {};
        auto device = boost::dynamic_pointer_cast<MetalMemImageParameter>(out[0]);
        if (!device)
            return {};
        auto host = hostImage(device->pixelType, device->width, device->height, device->pixelSize,
                              bytesOf(device, device->bufferSize));
        host->numChannels = input->numChannels;
        // The device image's own stride is carried over so that expectSame can compare the row
        // layout with the CPU twin's, not just the samples.
        host->stride = device->stride;
        return host;
    }

    // The dispatches and blits of one run on a zero frame; `out` receives the results.
    std::vector<MTL::CommandRecord> recordsOf(MetalComponent& component, PixelType type, std::uint64_t width,
                                              std::uint64_t height, std::uint64_t bitDepth,
                                              ParameterSet* out = nullptr,
                                              boost::shared_ptr<MetalMemImageParameter>* input = nullptr)
    {
        // The pixel size comes from the bit depth, not from the type: three samples of bitDepth /
        // 8 bytes, so 16 bits give 6 bytes per pixel and 24 bits give 9.
        const std::uint64_t sampleBytes = bitDepth / 8;
        auto image = metalImage(e.metal, type, width, height, 3 * sampleBytes,
                                std::vector<unsigned char>(width * height * 3 * sampleBytes, 0));
        // Set by hand so that a test can pair a type with a depth that has no kernels, such as
        // RB6I with 24 bits.
        image->bitDepth = bitDepth;
        if (input)
            *input = image;
        // Created after the upload, so whatever the upload encodes stays out of the records.
        MTL::DispatchRecorder recorder(e.metal.getDevice());
        ParameterSet results;
        // The chain's success flag is not passed on; callers judge a run by its records and by
        // `out`. As `out` is overwritten, it can be reused from one run to the next.
        runChain({&component}, {image}, results);
        if (out)
            *out = results;
        std::vector<MTL::CommandRecord> kept;
        // Synchronisations only make device data visible to the host. Dropping them lets the tests
        // count and index the dispatches and blits alone.
        for (const auto& r : recorder.records())
            if (r.kind != MTL::CommandRecord::Kind::Synchronize)
                kept.push_back(r);
        return kept;
    }

    Context processing{2};
    EnabledContext e;
};

class MetalGeometryTwins : public ::testing::TestWithParam<GeometryFrame>, public GeometryFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(e.enabled);
        input = gradingtest::randomImage(GetParam().type, GetParam().width, GetParam().height, 23);
    }

    // The strides are compared first, as equal samples could still lie in rows of different
    // length. The tolerance is 0 because these components move samples without computing new
    // values.
    void expectSame(const boost::shared_ptr<HostImageParameter>& cpu,
                    const boost::shared_ptr<HostImageParameter>& gpu)
    {
        ASSERT_TRUE(cpu);
        ASSERT_TRUE(gpu);
        EXPECT_EQ(gpu->stride, cpu->stride);
        EXPECT_TRUE(gradingtest::samplesAgree(*cpu, *gpu, 0));
    }

    boost::shared_ptr<HostImageParameter> input;
};

TEST_P(MetalGeometryTwins, FlipsAgreeExactly)
{
    // The pair without any flip is left out, since the Metal component finds no kernel for it on a
    // device image.
    const std::pair<bool, bool> cases[] = {{true, false}, {false, true}, {true, true}};
    for (const auto& [horizontal, vertical] : cases) {
        // The flags print as digits, so "10" in a failure means horizontal only.
        SCOPED_TRACE(std::to_string(horizontal) + std::to_string(vertical));
        auto cpu = boost::make_shared<Flip_Component>(&processing);
        cpu->setup(horizontal, vertical);
        Flip_MetalComponent gpu(&processing, &e.metal);
        gpu.setup(false, GetParam().type, horizontal, vertical);
        expectSame(gradingtest::run(*cpu, input), runOnDevice(gpu, input));
    }
}

TEST_P(MetalGeometryTwins, TurnsAgreeExactly)
{
    // -90 is the same turn as 270, so both twins have to map negative angles alike.
    for (int degrees : {90, 180, 270, -90}) {
        SCOPED_TRACE(degrees);
        auto cpu = boost::make_shared<Rotate_Component>(&processing);
        cpu->setup(degrees);
        Rotate_MetalComponent gpu(&processing, &e.metal);
        // The angle comes before the pixel type here, unlike in the setup of the flip and pad
        // components.
        gpu.setup(false, degrees, GetParam().type);
        expectSame(gradingtest::run(*cpu, input), runOnDevice(gpu, input));
    }
}

TEST_P(MetalGeometryTwins, PadsAndCutsAgreeExactly)
{
    // Signed sizes suit the subtractions below. The smallest target is 8 - 3 = 5 rows, so each one
    // stays positive when it is cast to the unsigned settings.
    const std::int64_t w = GetParam().width, h = GetParam().height;
    // Growing, cutting, odd cuts in both directions, and one of each at once.
    const std::pair<std::int64_t, std::int64_t> targets[] = {{w + 128, h},   {w, h + 7},     {w - 1, h},
                                                             {w - 3, h - 3}, {w + 2, h - 2}, {w + 1, h + 1}};
    // A difference of 1, 3 or 7 cannot be centred evenly, so both twins must put the spare row or
    // column on the same side. {w + 2, h - 2} grows one direction while cutting the other in a
    // single run.
    for (const auto& [tw, th] : targets) {
        SCOPED_TRACE(std::to_string(tw) + "x" + std::to_string(th));
        const Pad_Component_Settings settings{std::uint64_t(tw), std::uint64_t(th)};
        auto cpu = boost::make_shared<Pad_Component>(&processing);
        cpu->setup(settings);
        Pad_MetalComponent gpu(&processing, &e.metal);
        gpu.setup(false, GetParam().type, settings);
        expectSame(gradingtest::run(*cpu, input), runOnDevice(gpu, input));
    }
}

// Without a name generator GoogleTest numbers the instances 0 to 5 in table order, so reordering
// the frames renames the tests.
INSTANTIATE_TEST_SUITE_P(Frames, MetalGeometryTwins, ::testing::ValuesIn(kGeometryFrames));

struct MetalGeometryArguments : ::testing::Test, GeometryFixture
{
    void SetUp() override { ASSERT_TRUE(e.enabled); }
};

TEST_F(MetalGeometryArguments, RotationsAreNormalisedToQuarterTurns)
{
    // Negative quarter turns become their positive counterparts, -270 becoming 90. Angles are not
    // reduced by whole turns: 450 is stored as 0 rather than 90, the same as 45, which is no
    // quarter turn.
    const std::pair<int, int> cases[] = {{90, 90},   {-270, 90}, {180, 180}, {-180, 180}, {270, 270},
                                         {-90, 270}, {0, 0},     {45, 0},    {450, 0},    {360, 0}};
    for (const auto& [degrees, stored] : cases) {
        Rotate_MetalComponent rotate(&processing, &e.metal);
        rotate.setup(false, degrees, PixelType_RB6I);
        EXPECT_EQ(rotate.rotation(), stored) << degrees;
        EXPECT_EQ(rotate.details(), "Rotate by " + std::to_string(stored) + " degrees.");
    }
    // A component that was not set up has no rotation.
    Rotate_MetalComponent fresh(&processing, &e.metal);
    EXPECT_EQ(fresh.rotation(), 0);
    EXPECT_EQ(fresh.friendlyName(), "Rotate");
}

TEST_F(MetalGeometryArguments, QuarterTurnSwapsTheSizeAndPacksTheRows)
{
    Rotate_MetalComponent rotate(&processing, &e.metal);
    rotate.setup(false, 90, PixelType_RB6I);
    ParameterSet out;
    const auto d = recordsOf(rotate, PixelType_RB6I, 1920, 1080, 16, &out);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].function, "rotate_90_unsigned_short");
    EXPECT_EQ(d[0].commandBufferLabel, "Rotate");
    EXPECT_EQ(d[0].argument<std::int32_t>(2), 1920);
    EXPECT_EQ(d[0].argument<std::int32_t>(3), 1080);
    EXPECT_EQ(d[0].argument<std::int32_t>(4), 3);
    // The grid follows the input, not the turned result: 1920 / 16 = 120 groups across.
    EXPECT_EQ(d[0].threadgroups.width, 120u);
    EXPECT_EQ(d[0].threadgroups.height, 68u); // 1080 in whole groups of 16
    ASSERT_EQ(out.size(), 1u);
    auto result = boost::dynamic_pointer_cast<MetalMemImageParameter>(out[0]);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->width, 1080u);
    EXPECT_EQ(result->height, 1920u);
    // The rows are packed to the new width: 1080 * 6 = 6480 bytes, where the input's rows took
    // 11520.
    EXPECT_EQ(result->stride, 1080u * 6);

    Rotate_MetalComponent half(&processing, &e.metal);
    half.setup(false, 180, PixelType_RB6I);
    // Run for its result alone. A half turn keeps width and height, unlike the quarter turn above.
    recordsOf(half, PixelType_RB6I, 64, 32, 16, &out);
    ASSERT_EQ(out.size(), 1u);
    result = boost::dynamic_pointer_cast<MetalMemImageParameter>(out[0]);
    EXPECT_EQ(result->width, 64u);
    EXPECT_EQ(result->height, 32u);
}

TEST_F(MetalGeometryArguments, NothingToDoPassesHostImagesAndFindsNoKernelForDeviceImages)
{
    Rotate_MetalComponent rotate(&processing, &e.metal);
    rotate.setup(false, 0, PixelType_RB6I);
    auto host = hostImage(PixelType_RB6I, 4, 2, 6, std::vector<unsigned char>(48, 7));
    // Fed directly instead of through runChain, with a host image. With a rotation of 0 the
    // component hands on the same object; its parameters must be added before process.
    rotate.addParameters({host});
    rotate.process();
    ASSERT_FALSE(rotate.results.empty());
    EXPECT_EQ(rotate.results[0], host);
    rotate.clearResults();

    auto empty = hostImage(PixelType_RB6I, 4, 2, 6, {});
    // An image object without a buffer makes process fail and leaves no result, even though there
    // is nothing to rotate.
    empty->buffer.reset();
    Rotate_MetalComponent rotateEmpty(&processing, &e.metal);
    rotateEmpty.setup(false, 0, PixelType_RB6I);
    rotateEmpty.addParameters({empty});
    EXPECT_FALSE(rotateEmpty.process());
    EXPECT_TRUE(rotateEmpty.results.empty());

    // Capturing starts here, so the counts below cover the device images and not the two host
    // cases above.
    LogCapture log;
    Rotate_MetalComponent still(&processing, &e.metal);
    still.setup(false, 0, PixelType_RB6I);
    ParameterSet out;
    // A device image takes another path from the host image above: a rotation of 0 matches no
    // kernel, so there is no dispatch, no result and one log line.
    EXPECT_TRUE(recordsOf(still, PixelType_RB6I, 8, 8, 16, &out).empty());
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(log.count("Failed to find appropriate kernel."), 1);

    Flip_MetalComponent flip(&processing, &e.metal);
    flip.setup(false, PixelType_RB6I, false, false);
    EXPECT_TRUE(recordsOf(flip, PixelType_RB6I, 8, 8, 16, &out).empty());
    EXPECT_EQ(log.count("Failed to find correct flip kernel."), 1);
    // A bit depth without kernels.
    Flip_MetalComponent deep(&processing, &e.metal);
    // One flip is requested, so this time the 24-bit depth is what rules out a kernel. The message
    // is the same as for no flip at all, which brings the count to 2.
    deep.setup(false, PixelType_RB6I, true, false);
    EXPECT_TRUE(recordsOf(deep, PixelType_RB6I, 8, 8, 24, &out).empty());
    EXPECT_EQ(log.count("Failed to find correct flip kernel."), 2);
}

TEST_F(MetalGeometryArguments, FlipKernelsFollowTheFlagsAndTheSampleType)
{
    // The name joins the direction and the sample type. RBHF and RB6I both have 16 bits but need
    // the half and unsigned short kernels, so the bit depth alone cannot choose.
    struct Case
    {
        bool horizontal, vertical;
        PixelType type;
        std::uint64_t bitDepth;
        const char* kernel;
    } const cases[] = {{true, true, PixelType_RBHF, 16, "flip_both_half"},
                       {false, true, PixelType_BGR8, 8, "flip_vertical_unsigned_char"},
                       {true, false, PixelType_RB6I, 16, "flip_horizontal_unsigned_short"},
                       {false, true, PixelType_RGBF, 32, "flip_vertical_float"}};
    for (const Case& c : cases) {
        Flip_MetalComponent flip(&processing, &e.metal);
        flip.setup(false, c.type, c.horizontal, c.vertical);
        const auto d = recordsOf(flip, c.type, 37, 23, c.bitDepth);
        ASSERT_EQ(d.size(), 1u);
        EXPECT_EQ(d[0].function, c.kernel);
        EXPECT_EQ(d[0].argument<std::int32_t>(2), 37);
        EXPECT_EQ(d[0].argument<std::int32_t>(3), 23);
    }
    Flip_MetalComponent flip(&processing, &e.metal);
    flip.setup(false, PixelType_RB6I, true, false);
    EXPECT_EQ(flip.details(), "Flip Horizontal: true\nFlip Vertical: false\n");
    EXPECT_EQ(flip.friendlyName(), "Flip Metal");
}

TEST_F(MetalGeometryArguments, PadBlitsTheRowsIntoAClearedCanvas)
{
    using Kind = MTL::CommandRecord::Kind;
    Pad_MetalComponent same(&processing, &e.metal);
    // A target equal to the frame encodes nothing, not even a fill, and passes the input object
    // on.
    same.setup(false, PixelType_RB6I, {1920, 1080});
    ParameterSet out;
    boost::shared_ptr<MetalMemImageParameter> input;
    EXPECT_TRUE(recordsOf(same, PixelType_RB6I, 1920, 1080, 16, &out, &input).empty());
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], input) << "the input itself";

    Pad_MetalComponent wider(&processing, &e.metal);
    wider.setup(false, PixelType_RB6I, {2048, 1080});
    EXPECT_EQ(wider.details(), "2048x1080");
    auto d = recordsOf(wider, PixelType_RB6I, 1920, 1080, 16, &out);
    // One fill for the whole canvas, then one copy for each of the 1080 rows, because source and
    // target rows differ in length.
    ASSERT_EQ(d.size(), 1081u);
    EXPECT_EQ(d[0].kind, Kind::FillBuffer);
    EXPECT_EQ(d[0].commandBufferLabel, "Pad");
    // The first, second and last rows stand for all. Record 0 is the fill, so row r is record 1 +
    // r.
    for (std::uint64_t r : {0u, 1u, 1079u}) {
        EXPECT_EQ(d[1 + r].kind, Kind::CopyBuffer);
        EXPECT_EQ(d[1 + r].size, 11520u);
        EXPECT_EQ(d[1 + r].sourceOffset, r * 1920 * 6);
        // The frame is centred: (2048 - 1920) / 2 = 64 pixels on the left. Row 1 therefore starts
        // at (2048 + 64) * 6 = 12672 bytes.
        EXPECT_EQ(d[1 + r].destinationOffset, (r * 2048 + 64) * 6);
    }
    ASSERT_EQ(out.size(), 1u);
    auto result = boost::dynamic_pointer_cast<MetalMemImageParameter>(out[0]);
    EXPECT_EQ(result->name, "Padded Image");
    EXPECT_EQ(result->stride, 2048u * 6);
    EXPECT_EQ(result->bufferSize, 2048u * 1080 * 6);

    Pad_MetalComponent taller(&processing, &e.metal);
    taller.setup(false, PixelType_RB6I, {1920, 1200});
    d = recordsOf(taller, PixelType_RB6I, 1920, 1080, 16);
    // With equal widths the rows are contiguous in both buffers, so a single copy moves the whole
    // frame after the fill.
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[1].size, 1080u * 1920 * 6);
    EXPECT_EQ(d[1].sourceOffset, 0u);
    // Half of the 120 added rows go above the image, so the copy starts 60 rows, or 691200 bytes,
    // into the canvas.
    EXPECT_EQ(d[1].destinationOffset, 60u * 1920 * 6);

    Pad_MetalComponent shorter(&processing, &e.metal);
    shorter.setup(false, PixelType_RB6I, {1920, 1000});
    d = recordsOf(shorter, PixelType_RB6I, 1920, 1080, 16);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[1].size, 1000u * 1920 * 6);
    // Cutting is centred as well: of the 80 surplus rows 40 are skipped at the top, so the offset
    // moves from the target to the source, and only 1000 rows are copied.
    EXPECT_EQ(d[1].sourceOffset, 40u * 1920 * 6);
    EXPECT_EQ(d[1].destinationOffset, 0u);
}

TEST_F(MetalGeometryArguments, AnEmptyPadTargetIsRefused)
{
    // A zero in either direction is enough for a refusal, and it comes before the canvas is
    // filled: no records and no result.
    for (const Pad_Component_Settings settings : {Pad_Component_Settings{0, 1080}, {1920, 0}}) {
        Pad_MetalComponent pad(&processing, &e.metal);
        pad.setup(false, PixelType_RB6I, settings);
        ParameterSet out;
        EXPECT_TRUE(recordsOf(pad, PixelType_RB6I, 64, 32, 16, &out).empty());
        EXPECT_TRUE(out.empty());
    }
}

} // namespace metalgeometrytest
