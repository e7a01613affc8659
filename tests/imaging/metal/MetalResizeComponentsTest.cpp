// The Metal resizer and film grain against their CPU twins on the same frames, and the geometry, kernels
// and arguments they dispatch.
#include "../cpu/TwinImages.h"
#include "MetalTestSupport.h"

#include "imaging/core/LogCapture.h"
#include "imaging/cpu/FilmGrain_SoftwareComponent.h"
#include "imaging/cpu/Resize_SoftwareComponent.h"
#include "imaging/metal/components/FilmGrain_MetalComponent.h"
#include "imaging/metal/components/Resize_MetalComponent.h"
#include "imaging/metal/kernels/ResizeParameterBlocks.h"
#include "platform/metal/DispatchRecorder.h"
#include "platform/metal/Texture.h"

namespace {

using namespace metaltest;
using Filter = Resize_Component_NEW::FilterType;

using Frame = TestFrame;

// Each pixel type runs at a small odd size and at a wide flat one. Neither 37 nor 23 is a multiple
// of the 16-pixel threadgroup side checked further down, so grids have to round up; 1920 is
// exactly 120 groups.
const Frame kFrames[] = {{PixelType_BGR8, 37, 23},  {PixelType_RB6I, 37, 23},  {PixelType_RBHF, 37, 23},
                         {PixelType_BGR8, 1920, 8}, {PixelType_RB6I, 1920, 8}, {PixelType_RBHF, 1920, 8}};

// Builds settings in which source, clip source and crop are all the full frame, so scaling is the
// only thing a case varies. In the cases here fit mode 3 stretches to the asked size, and fit mode
// 1 keeps the proportions and pads the rest.
Resize_Component_NEW::Settings resizeTo(std::uint64_t sourceWidth, std::uint64_t sourceHeight,
                                        std::uint64_t width, std::uint64_t height, std::int32_t filter,
                                        std::int32_t fitMode)
{
    Resize_Component_NEW::Settings s;
    // This is only the requested scaler: setup derives the kernel family from the filter number,
    // so filter 0 still ends up bilinear and 12 nearest.
    s.scaler = Resize_Component_NEW::Filter;
    s.filter = filter;
    s.width = width;
    s.height = height;
    // The crop has to lie inside the frame that is later passed in. The refusal test depends on
    // this by feeding an 8 x 8 frame to settings made for 16 x 16.
    s.sourceWidth = s.clipSourceWidth = s.cropWidth = static_cast<std::int32_t>(sourceWidth);
    s.sourceHeight = s.clipSourceHeight = s.cropHeight = static_cast<std::int32_t>(sourceHeight);
    s.fitMode = fitMode;
    return s;
}

struct ResizeFixture
{
    boost::shared_ptr<MetalMemImageParameter> device(const HostImageParameter& host)
    {
        return onDevice(e.metal, host);
    }

    // Runs a single component and returns its image, or null when the run failed, gave other than
    // one result, or gave something that is not a Metal image. Callers therefore test the pointer
    // alone.
    boost::shared_ptr<MetalMemImageParameter> run(MetalComponent& component, const ParameterSet& input,
                                                  std::vector<MTL::CommandRecord>* records = nullptr)
    {
        // The recorder has to exist before the chain starts, since it collects the commands issued
        // while it is alive.
        MTL::DispatchRecorder recorder(e.metal.getDevice());
        ParameterSet out;
        const bool ok = runChain({&component}, input, out);
        // Copied before success is checked, so a refused run still overwrites the caller's list
        // and a test can prove that nothing was dispatched.
        if (records)
            *records = recorder.records();
        if (!ok || out.size() != 1)
            return {};
        return boost::dynamic_pointer_cast<MetalMemImageParameter>(out[0]);
    }

    // Reads the pixels back as tightly packed rows of width times pixel size. A null image passes
    // through as null, which lets the caller's own assertion report the failed run.
    boost::shared_ptr<HostImageParameter> onHost(const boost::shared_ptr<MetalMemImageParameter>& image)
    {
        if (!image)
            return {};
        return hostImage(image->pixelType, image->width, image->height, image->pixelSize,
                         bytesOf(image, image->width * image->height * image->pixelSize));
    }

    // Keeps the dispatches in recorded order and drops other kinds of command, so d[0], d[1] and
    // so on in the tests are the compute passes in the order they were issued.
    static std::vector<MTL::CommandRecord> dispatches(const std::vector<MTL::CommandRecord>& records)
    {
        std::vector<MTL::CommandRecord> d;
        for (const auto& r : records)
            if (r.kind == MTL::CommandRecord::Kind::Dispatch)
                d.push_back(r);
        return d;
    }

    // Members are destroyed in reverse order, so the Metal context goes first and this one last.
    // Components take pointers to both and are locals of the tests, which end before the fixture
    // does.
    Context processing{2};
    EnabledContext e;
};

class MetalResizeTwins : public ::testing::TestWithParam<Frame>, public ResizeFixture
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a context
        // that was not enabled.
        ASSERT_TRUE(e.enabled);
        // The fixed seed gives both twins the same pixels and makes a failure repeatable.
        input = gradingtest::randomImage(GetParam().type, GetParam().width, GetParam().height, 29);
    }

    // Both components must already be set up with matching settings. The assertions here return
    // from this helper only, so after a failed case the caller's loop still goes on to the next
    // one.
    void expectTwins(ImageProcessingComponent& cpu, MetalComponent& gpu, int codes)
    {
        auto cpuResult = gradingtest::run(cpu, input);
        auto gpuResult = onHost(run(gpu, {device(*input)}));
        ASSERT_TRUE(cpuResult);
        ASSERT_TRUE(gpuResult);
        EXPECT_TRUE(gradingtest::samplesAgree(*cpuResult, *gpuResult, codes, 1e-3f, 1e-3));
    }

    boost::shared_ptr<HostImageParameter> input;
};

TEST_P(MetalResizeTwins, ScalersAgreeWithinACode)
{
    const std::uint64_t w = GetParam().width, h = GetParam().height;
    // Target sizes derive from the frame, so one table covers shrinking and enlarging for every
    // frame. For 37 x 23 the first case asks for 21 x 45 and the third for 13 x 46. In the last,
    // 74 x 69, the fitted picture is 74 x 46, which leaves 23 rows for the pads.
    struct Case
    {
        std::int32_t filter, fitMode;
        std::uint64_t width, height;
    } const cases[] = {
        {0, 3, w / 2 + 3, h * 2 - 1},            // bilinear, stretched
        {12, 3, w * 3 / 2, h + 2},               // nearest
        {Filter::Mitchell, 3, w / 3 + 1, h * 2}, // filter, both directions scaled
        {Filter::Lanczos, 3, w, h / 2 + 1},      // filter, width kept
        {Filter::CatmullRom, 1, w / 2, h},       // fitted inside: pads
        {0, 1, w * 2, h * 3},                    // bilinear with pads
    };
    for (const Case& c : cases) {
        // The comparisons fail inside expectTwins, at the same place for every case, so the trace
        // is what tells which case it was.
        SCOPED_TRACE(testing::Message() << "filter " << c.filter << " fit " << c.fitMode << " to " << c.width
                                        << "x" << c.height);
        const auto s = resizeTo(w, h, c.width, c.height, c.filter, c.fitMode);
        auto cpu = boost::make_shared<Resize_SoftwareComponent>(&processing);
        cpu->setup(s);
        // A new component for each case, because a run can change the settings it holds, as the
        // borderless test shows.
        Resize_MetalComponent gpu(&processing, &e.metal);
        gpu.setup(false, GetParam().type, s);
        expectTwins(*cpu, gpu, 1);
    }
}

TEST_P(MetalResizeTwins, FilmGrainAgreesWithinACode)
{
    // The grain scale is size times image width over source width, and the pattern is the image
    // size divided by it. With a source twice as wide as the image the scale is 0.5, so a 37-pixel
    // frame gets a pattern 74 wide that must be shrunk; size 2.5 gives a small pattern that is
    // enlarged.
    struct Case
    {
        int frame, sourceWidth;
        float size, strength, chroma, softness;
    } const cases[] = {
        {0, static_cast<int>(GetParam().width), 1.0f, 0.6f, 0.4f, 0.5f},     // pattern scaled up
        {7, static_cast<int>(GetParam().width) * 2, 1.0f, 0.8f, 0.0f, 0.2f}, // pattern scaled down
        {3, static_cast<int>(GetParam().width), 2.5f, 0.5f, 0.7f, 1.0f},
    };
    for (const Case& c : cases) {
        // The frame numbers 0, 7 and 3 differ, so the number alone identifies the case.
        SCOPED_TRACE(c.frame);
        auto cpu = boost::make_shared<FilmGrain_SoftwareComponent>(&processing);
        cpu->setup(c.frame, c.sourceWidth, 100, c.size, c.strength, c.chroma, c.softness, 0.1f, 0.2f);
        FilmGrain_MetalComponent gpu(&processing, &e.metal);
        gpu.setup(false, GetParam().type, c.frame, c.sourceWidth, 100, c.size, c.strength, c.chroma,
                  c.softness, 0.1f, 0.2f);
        // The grain is pseudo-random, so agreement within one code also requires both twins to
        // draw the same sequence for a given frame number.
        expectTwins(*cpu, gpu, 1);
    }
}

// gtest wants parameter names that are unique and made of letters, digits and underscores; type
// plus size, as in BGR8_1920x8, meets both.
INSTANTIATE_TEST_SUITE_P(Frames, MetalResizeTwins, ::testing::ValuesIn(kFrames),
                         [](const ::testing::TestParamInfo<Frame>& info) {
                             return testFrameName(info.param);
                         });

// Fixture for tests that look at the recorded commands, their arguments and the component's state,
// where the pixel values mostly do not matter.
struct MetalResizeArguments : ::testing::Test, ResizeFixture
{
    void SetUp() override { ASSERT_TRUE(e.enabled); }

    // Fills the image with the byte 0x20, which is not zero, so black pads stand out from the
    // picture. The caller must give the pixel size that belongs to the type: 3 for BGR8, 6 for
    // RB6I and RBHF, 8 for RGBA.
    boost::shared_ptr<MetalMemImageParameter> blank(PixelType type, std::uint64_t width, std::uint64_t height,
                                                    std::uint64_t pixelSize)
    {
        return metalImage(e.metal, type, width, height, pixelSize,
                          std::vector<unsigned char>(width * height * pixelSize, 0x20));
    }
};

// Needs no run, because setup alone settles these fields. The third case shows that the two
// results are separate: filter 42 selects the filter kernels while the stored scaler stays Nearest
// as given.
TEST_F(MetalResizeArguments, ScalerKindFollowsTheFilter)
{
    struct Case
    {
        std::int32_t filter;
        Resize_Component_NEW::ScalerType given, kind, scalarType;
    } const cases[] = {
        {0, Resize_Component_NEW::Filter, Resize_Component_NEW::Bilinear, Resize_Component_NEW::Bilinear},
        {12, Resize_Component_NEW::Filter, Resize_Component_NEW::Nearest, Resize_Component_NEW::Nearest},
        {42, Resize_Component_NEW::Nearest, Resize_Component_NEW::Filter, Resize_Component_NEW::Nearest}};
    for (const Case& c : cases) {
        auto s = resizeTo(64, 32, 32, 16, c.filter, 3);
        s.scaler = c.given;
        // Switched on so that the last check proves setup clears it.
        s.smpteRestricted = true;
        Resize_MetalComponent resize(&processing, &e.metal);
        resize.setup(false, PixelType_RB6I, s);
        EXPECT_EQ(resize.gpuScalerKind, c.kind);
        EXPECT_EQ(resize.m_settings.scaler, c.scalarType);
        EXPECT_FALSE(resize.m_settings.smpteRestricted);
    }
}

// The filter scaler works in two passes joined by a float texture: the first filters along x and
// stores its result transposed, the second filters along y into the output buffer.
TEST_F(MetalResizeArguments, FilterScalerAt4KRecordsItsIntermediateAndGrids)
{
    // The second case keeps the width. The x pass is still dispatched then, but with the noscale
    // kernel, since the y pass needs its texture.
    struct Case
    {
        std::uint64_t width, height;
        const char *x, *y;
    } const cases[] = {
        {1920, 1080, "filter_scalar_x_kernel_ushort", "filter_scalar_y_kernel_ushort"},
        {4096, 1080, "filter_scalar_x_noscale_kernel_ushort", "filter_scalar_y_kernel_ushort"}};
    auto input = blank(PixelType_RB6I, 4096, 2160, 6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        Resize_MetalComponent resize(&processing, &e.metal);
        resize.setup(false, PixelType_RB6I, resizeTo(4096, 2160, c.width, c.height, Filter::Mitchell, 3));
        std::vector<MTL::CommandRecord> records;
        auto result = run(resize, {input}, &records);
        ASSERT_TRUE(result);
        const auto d = dispatches(records);
        ASSERT_EQ(d.size(), 2u);
        EXPECT_EQ(d[0].function, c.x);
        EXPECT_EQ(d[1].function, c.y);
        EXPECT_EQ(d[0].commandBufferLabel, "Resize");
        const MTL::Texture* inter = d[0].textureArgument(0);
        ASSERT_TRUE(inter);
        EXPECT_EQ(inter, d[1].textureArgument(0));
        // Transposed: the texture's width counts source rows and its height counts output columns,
        // here 2160 by 1920 or 4096.
        EXPECT_EQ(inter->width(), 2160u);
        EXPECT_EQ(inter->height(), c.width);
        EXPECT_EQ(inter->pixelFormat(), MTL::PixelFormat::RGBA32Float);
        // The x grid is output columns by source rows in groups of 16: 1920 columns make 120
        // groups and 2160 rows make 135.
        EXPECT_EQ(d[0].threadgroups.width * 16, (c.width + 15) / 16 * 16);
        EXPECT_EQ(d[0].threadgroups.height, (2160u + 15) / 16);
        // The y grid puts output rows first: 1080 rows round up to 68 groups, which cover 1088,
        // and the output columns go along the height.
        EXPECT_EQ(d[1].threadgroups.width, (c.height + 15) / 16);
        EXPECT_EQ(d[1].threadgroups.height, (c.width + 15) / 16);
        const auto x = d[0].argument<Metal::kernels::HorizontalFilterBlock>(3);
        // The block is passed as raw bytes, so its size is part of the contract with the kernel; a
        // field added on one side only would shift what the other reads.
        EXPECT_EQ(d[0].arguments.buffers[3].bytes.size(), 68u);
        EXPECT_EQ(x.sourceWidth, 4096);
        EXPECT_EQ(x.frameHeightCrop, 2160);
        EXPECT_EQ(x.columns, std::int32_t(c.width));
        EXPECT_EQ(x.whitePoint, 65535.0f);
        // For these two widths exactly one of the flags is set: 1920 is a downscale, 4096 is no
        // scaling.
        EXPECT_EQ(x.noScale, c.width == 4096 ? 1 : 0);
        EXPECT_EQ(x.downscale, c.width < 4096 ? 1 : 0);
        const auto y = d[1].argument<Metal::kernels::VerticalFilterBlock>(3);
        EXPECT_EQ(d[1].arguments.buffers[3].bytes.size(), 76u);
        EXPECT_EQ(y.rows, std::int32_t(c.height));
        EXPECT_EQ(y.columns, std::int32_t(c.width));
        EXPECT_EQ(y.one, 1);
        // Set in both cases, because the height always goes from 2160 to 1080.
        EXPECT_EQ(y.downscale, 1);
        EXPECT_EQ(result->width, c.width);
        EXPECT_EQ(result->height, c.height);
        EXPECT_EQ(result->stride, c.width * 6);
        // Only a lower bound, since the buffer may be larger than the image it holds.
        EXPECT_GE(result->bufferSize, c.width * c.height * 6);
        EXPECT_EQ(resize.friendlyName(), "Resize Metal");
    }
}

TEST_F(MetalResizeArguments, BilinearGridCoversTheWholeOutputAndPadsAreBlack)
{
    // 64 x 16 fitted into 32 x 16: 32 x 8 in the middle, four black rows above and below.
    Resize_MetalComponent resize(&processing, &e.metal);
    resize.setup(false, PixelType_BGR8, resizeTo(64, 16, 32, 16, 0, 1));
    // A pooled buffer keeps old contents: fill one first so the pads must be written.
    auto input = blank(PixelType_BGR8, 64, 16, 3);
    std::vector<MTL::CommandRecord> records;
    auto result = run(resize, {input}, &records);
    ASSERT_TRUE(result);
    const auto d = dispatches(records);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].function, "bilinear_scalar_kernel_uchar");
    // 32 x 16 pixels are 2 x 1 groups. A grid for the 8 picture rows alone would also round up to
    // one group, so it is the byte check below that proves the pads are written.
    EXPECT_EQ(d[0].threadgroups.width, 2u);
    EXPECT_EQ(d[0].threadgroups.height, 1u);
    const auto b = d[0].argument<Metal::kernels::BilinearResizeBlock>(2);
    EXPECT_EQ(d[0].arguments.buffers[2].bytes.size(), 96u);
    EXPECT_EQ(b.scaler, 1);
    EXPECT_EQ(b.constant3a, 3);
    // Only the sum is fixed here, not how it is split between pad and offset.
    EXPECT_EQ(b.padY + b.offsetY, 8);
    const auto bytes = bytesOf(result, 32 * 16 * 3);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // A row is 96 bytes, so byte 384 opens row 4 and byte 1152 opens row 12. Interpolating a
        // constant picture returns the constant, hence 0x20 in between.
        const std::size_t row = i / (32 * 3);
        EXPECT_EQ(bytes[i], row < 4 || row >= 12 ? 0 : 0x20) << i;
    }
}

// Without borders the output shrinks to the fitted picture: 1920 wide from 4096 x 2048 gives 960
// rows instead of 1080. The new height is kept in the settings, so the second run starts from 1920
// x 960 and must arrive at the same size.
TEST_F(MetalResizeArguments, BorderlessResizeShrinksTheOutputForLaterRuns)
{
    auto s = resizeTo(4096, 2048, 1920, 1080, 0, 1);
    s.borderlessResize = true;
    Resize_MetalComponent resize(&processing, &e.metal);
    resize.setup(false, PixelType_RB6I, s);
    auto input = blank(PixelType_RB6I, 4096, 2048, 6);
    for (int runIndex = 0; runIndex < 2; ++runIndex) {
        auto result = run(resize, {input});
        ASSERT_TRUE(result);
        EXPECT_EQ(result->width, 1920u);
        EXPECT_EQ(result->height, 960u);
        EXPECT_EQ(resize.m_settings.height, 960u);
    }
}

TEST_F(MetalResizeArguments, RefusalsCommitNothingAndReportFailure)
{
    LogCapture log;
    Resize_MetalComponent resize(&processing, &e.metal);
    resize.setup(false, PixelType_RGBA, resizeTo(16, 16, 8, 8, 0, 3));
    std::vector<MTL::CommandRecord> records;
    auto rgba = blank(PixelType_RGBA, 16, 16, 8);
    // metalImage describes three channels; four makes the image consistent with its type, leaving
    // the type as the reason for refusal.
    rgba->numChannels = 4;
    EXPECT_FALSE(run(resize, {rgba}, &records));
    EXPECT_TRUE(dispatches(records).empty());
    // Two parameter sets, and a crop outside the frame.
    resize.setup(false, PixelType_RB6I, resizeTo(16, 16, 8, 8, 0, 3));
    // runChain adds its own parameter set on top of this one, so the component holds two. Both
    // images fit the settings, so only their number is wrong.
    resize.addParameters({blank(PixelType_RB6I, 16, 16, 6)});
    EXPECT_FALSE(run(resize, {blank(PixelType_RB6I, 16, 16, 6)}, &records));
    EXPECT_TRUE(dispatches(records).empty());
    // Drops the pending sets; otherwise the next run would be refused for their number again and
    // not for its crop.
    resize.clearParameters();
    EXPECT_FALSE(run(resize, {blank(PixelType_RB6I, 8, 8, 6)}, &records));
    EXPECT_TRUE(dispatches(records).empty());
    // On a stream: true reports the failure.
    resize.clearParameters();
    // processMetalOnStream is called without runChain, so its input is added by hand. The frame
    // matches the settings, so the call succeeds and returns false.
    resize.addParameters({blank(PixelType_RB6I, 16, 16, 6)});
    EXPECT_FALSE(resize.processMetalOnStream(0));
    EXPECT_EQ(resize.streamIndex, 0);
}

// Follows the pattern through four dispatches: generate it, scale it along x, scale it along y,
// overlay it on the image.
TEST_F(MetalResizeArguments, FilmGrainAt4KScalesItsPatternUp)
{
    FilmGrain_MetalComponent grain(&processing, &e.metal);
    grain.setup(false, PixelType_RB6I, 0, 4096, 2160, 1.0f, 0.5f, 0.3f, 0.4f, 0.0f, 0.0f);
    EXPECT_EQ(grain.details(), "");
    EXPECT_EQ(grain.friendlyName(), "FilmGrain Metal");
    std::vector<MTL::CommandRecord> records;
    auto input = blank(PixelType_RB6I, 4096, 2160, 6);
    auto result = run(grain, {input}, &records);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->name, "FilmGrain Result Image");
    EXPECT_EQ(grain.grainScale(), 1.05f);
    // The pattern is the image divided by the scale, cut to whole pixels: 4096 / 1.05 is 3900.95
    // and 2160 / 1.05 is 2057.14.
    EXPECT_EQ(grain.patternWidth(), 3900);
    EXPECT_EQ(grain.patternHeight(), 2057);
    // Frame 0 at size 1: the generator's step from 5000, and the step after it.
    const std::uint16_t first = 15965;
    EXPECT_EQ(grain.firstSeed(), first);
    EXPECT_EQ(grain.secondSeed(), 57810);

    const auto d = dispatches(records);
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(d[0].function, "filmGrain_makeGrain_kernel_float");
    EXPECT_EQ(d[0].commandBufferLabel, "FilmGrain");
    EXPECT_EQ(d[0].argument<std::int32_t>(1), 3900);
    EXPECT_EQ(d[0].argument<std::int32_t>(2), 2057);
    EXPECT_EQ(d[0].argument<float>(3), 0.5f * 0.375f);
    EXPECT_EQ(d[0].argument<std::uint16_t>(5), first);
    EXPECT_EQ(d[0].arguments.buffers[5].bytes.size(), 2u);
    // The generator's grid runs along the pattern's rows first: 2057 rows round up to 129 groups
    // of 16, or 2064.
    EXPECT_EQ(d[0].threadgroups.width * d[0].threadsPerThreadgroup.width, (2057u + 15) / 16 * 16);
    EXPECT_EQ(d[1].function, "filter_scalar_x_kernel_float");
    EXPECT_EQ(d[2].function, "filter_scalar_y_kernel_float");
    // These three checks trace the buffers: the scaler reads what the generator wrote, and the
    // overlay reads the scaler's output, which is a different buffer.
    EXPECT_EQ(d[1].bufferArgument(0), d[0].bufferArgument(0));
    EXPECT_EQ(d[2].bufferArgument(0), d[3].bufferArgument(1));
    EXPECT_NE(d[0].bufferArgument(0), d[3].bufferArgument(1));
    EXPECT_EQ(d[1].textureArgument(0)->width(), 2057u);
    EXPECT_EQ(d[1].textureArgument(0)->height(), 4096u);
    EXPECT_EQ(d[3].function, "filmGrain_overlayGrain_kernel_ushort");
    // EXPECT_EQ compares floats exactly, so the expected value is written as the same subtraction
    // and not as a rounded literal.
    EXPECT_EQ(d[3].argument<float>(6), 0.55f - 0.35f);
    EXPECT_EQ(d[3].argument<float>(7), 0.75f);
    EXPECT_EQ(d[3].argument<float>(8), 24.0f);
    EXPECT_EQ(d[3].argument<float>(10), 65535.0f);
    EXPECT_EQ(d[3].threadgroups.width, 256u);
    EXPECT_EQ(d[3].threadgroups.height, 135u);
}

TEST_F(MetalResizeArguments, FilmGrainOfTheImageSizeSkipsTheScalerAndRefusesBadInput)
{
    // An image half its source's width with size 0.5: scale 0.25, a pattern four times the image, scaled
    // down.
    FilmGrain_MetalComponent grain(&processing, &e.metal);
    // 0.5 times 20 / 40 gives 0.25, so the 20 x 10 image gets an 80 x 40 pattern.
    grain.setup(false, PixelType_RBHF, 2, 40, 40, 0.5f, 0.5f, 0.3f, 0.4f, 0.0f, 0.0f);
    std::vector<MTL::CommandRecord> records;
    ASSERT_TRUE(run(grain, {blank(PixelType_RBHF, 20, 10, 6)}, &records));
    EXPECT_EQ(grain.grainScale(), 0.25f);
    auto d = dispatches(records);
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(d[1].function, "filter_scalar_x_kernel_float");
    EXPECT_EQ(d[3].function, "filmGrain_overlayGrain_kernel_half");
    // 65504 is the largest finite half-float value.
    EXPECT_EQ(d[3].argument<float>(10), 65504.0f);

    // Scale 1.0 exactly becomes 1.05; a scale of 0.999... keeps the pattern at the image size.
    grain.setup(false, PixelType_BGR8, 2, 1000, 40, 0.9999f, 0.5f, 0.3f, 0.4f, 0.0f, 0.0f);
    ASSERT_TRUE(run(grain, {blank(PixelType_BGR8, 1000, 4, 3)}, &records));
    EXPECT_EQ(grain.patternWidth(), 1000);
    d = dispatches(records);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[1].function, "filmGrain_overlayGrain_kernel_uchar");
    // With no scaling the overlay reads the generator's buffer directly.
    EXPECT_EQ(d[1].bufferArgument(1), d[0].bufferArgument(0));

    LogCapture log;
    // Each pair spoils one input: a source width of zero, which the scale would divide by, and
    // then a grain size of zero.
    for (auto [width, size] : {std::pair{0, 1.0f}, {40, 0.0f}}) {
        grain.setup(false, PixelType_BGR8, 2, width, 40, size, 0.5f, 0.3f, 0.4f, 0.0f, 0.0f);
        EXPECT_FALSE(run(grain, {blank(PixelType_BGR8, 20, 4, 3)}, &records));
        EXPECT_TRUE(dispatches(records).empty());
        // Removes the refused input, so the next run starts with its own parameter set alone.
        grain.clearParameters();
    }
    // The message carries both numbers, so it matches the first pair only and the count is one.
    EXPECT_EQ(log.count("=== Film Grain Effect: refused grain size 1 with source width 0"), 1);
    grain.setup(false, PixelType_RGBA, 2, 40, 40, 1.0f, 0.5f, 0.3f, 0.4f, 0.0f, 0.0f);
    EXPECT_FALSE(run(grain, {blank(PixelType_RGBA, 20, 4, 8)}, &records));
    EXPECT_TRUE(dispatches(records).empty());
    EXPECT_EQ(log.count("=== Film Grain Effect: unsupported pixel type\n"), 1);
}

// Two runs that differ only in these two values must give identical bytes. The getter still
// returns what was set, so the value is stored without reaching the pixels.
TEST_F(MetalResizeArguments, FilmGrainIgnoresShadowAndHighlight)
{
    auto input = blank(PixelType_RB6I, 37, 23, 6);
    std::vector<std::vector<unsigned char>> outputs;
    for (float v : {0.0f, 0.9f}) {
        FilmGrain_MetalComponent grain(&processing, &e.metal);
        grain.setup(false, PixelType_RB6I, 4, 74, 40, 1.0f, 0.5f, 0.3f, 0.4f, v, v);
        EXPECT_EQ(grain.shadow(), v);
        auto result = run(grain, {input});
        ASSERT_TRUE(result);
        outputs.push_back(bytesOf(result, 37 * 23 * 6));
    }
    EXPECT_EQ(outputs[0], outputs[1]);
}

} // namespace
