/*
 * Runs the film grain, burn-in and watermark stages on the device and compares each with its CPU
 * counterpart on the same input and settings. Each comparison is paired with a check that the
 * result differs from the input, or with a check of the image name, so two stages that both did
 * nothing would not pass. Other tests cover refused input and frames handed on undrawn, and the
 * last one drives the blit kernel directly.
 */
#include "FilterComponentFixture.h"

#include "imaging/cpu/BurnIn_Component.h"
#include "imaging/cpu/FilmGrain_SoftwareComponent.h"
#include "imaging/cpu/Watermark_Component.h"
#include "imaging/opencl/FilmGrain_OCLComponent.h"
#include "imaging/opencl/OCLBurnIn_Component.h"
#include "imaging/opencl/OCLOverlayStamp.h"
#include "imaging/opencl/OCLWatermark_Component.h"
#include "imaging/opencl/kernels/FilterKernels.h"
#include "support/TempDir.h"

#include <Imath/half.h>
#include <gtest/gtest.h>

using namespace ZarnImageProcessing;
using namespace filtertest;

namespace {

// Home is redirected before the shared context is asked for, since that call may be the one that
// creates it. With no device the test is skipped, so bodies can rely on cl being set.
class OverlayAndGrainTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home.redirectHome();
        cl = pellix::test::sharedOpenCLContext();
        if (!cl)
            GTEST_SKIP() << "no OpenCL device";
    }

    pellix::test::TempDir home;
    ZarnImageProcessing::Context context{3};
    OpenCL::Context* cl = nullptr;
};

// Both stages get the same frame number and settings and so must produce the same grain. Each
// pixel type runs without and with chroma, on a fresh noise image of 320 x 180.
TEST_F(OverlayAndGrainTest, FilmGrainAgreesWithItsCpuTwin)
{
    auto gpu = boost::make_shared<FilmGrain_OCLComponent>(&context, cl);
    auto cpu = boost::make_shared<FilmGrain_SoftwareComponent>(&context);
    const int width = 320, height = 180;
    for (PixelType type : {PixelType(PixelType_BGR8), PixelType(PixelType_RB6I)})
        for (float chroma : {0.0f, 0.6f}) {
            // A clip of the frame's own width: the pattern is made at 1 / 1.05 and scaled up.
            gpu->setup(false, type, 12, width, height, 1.0f, 0.8f, chroma, 0.3f, 0.0f, 0.0f);
            cpu->setup(12, width, height, 1.0f, 0.8f, chroma, 0.3f, 0.0f, 0.0f);
            const auto input = noiseImage(type, width, height, 21);
            const DeviceRun run = runOnDevice(*cl, *gpu, input);
            ASSERT_TRUE(run.succeeded && run.image);
            EXPECT_EQ(run.image->name, "FilmGrain Result Image");
            // 320 / 1.05 = 304.8 and 180 / 1.05 = 171.4, both cut down to whole pixels.
            EXPECT_EQ(gpu->patternWidth, 304);
            EXPECT_EQ(gpu->patternHeight, 171);
            const auto reference = gradingtest::run(*cpu, input);
            ASSERT_TRUE(reference);
            EXPECT_LE(largestDifference(*reference, *run.image), 1.0) << chroma;
            // Guards the comparison above: had neither stage added grain, they would agree
            // perfectly.
            EXPECT_GT(largestDifference(*input, *run.image), 2.0);
        }
}

// The frame number decides the pattern: frame 5 rendered twice is identical to the last sample,
// while frame 6 differs clearly. This keeps a repeated render of a clip the same.
TEST_F(OverlayAndGrainTest, GrainFollowsTheFrameNumber)
{
    auto gpu = boost::make_shared<FilmGrain_OCLComponent>(&context, cl);
    // Flat and equal in all three channels, so any difference between samples of a pixel could
    // only come from the grain.
    const auto input = gradingtest::flat<unsigned short>(PixelType_RB6I, 96, 64, {30000, 30000, 30000});
    auto grainOf = [&](int frame) {
        gpu->setup(false, PixelType_RB6I, frame, 192, 128, 2.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        return runOnDevice(*cl, *gpu, input).image;
    };
    const auto first = grainOf(5), again = grainOf(5), next = grainOf(6);
    ASSERT_TRUE(first && again && next);
    EXPECT_EQ(largestDifference(*first, *again), 0.0);
    EXPECT_GT(largestDifference(*first, *next), 100.0);
    // Without chroma the grain is grey: the three samples of a pixel move together.
    const auto samples = gradingtest::samplesOf<unsigned short>(*first);
    for (std::size_t i = 0; i < samples.size(); i += 3) {
        EXPECT_EQ(samples[i], samples[i + 1]);
        EXPECT_EQ(samples[i], samples[i + 2]);
    }
}

// Three settings that must fail the run: a four-channel pixel type, a source width of 0 and a
// grain size of 0. The first also has to say so in the log.
TEST_F(OverlayAndGrainTest, FilmGrainRefusesWhatItCannotSize)
{
    auto gpu = boost::make_shared<FilmGrain_OCLComponent>(&context, cl);
    {
        pellix::test::LogCapture log;
        gpu->setup(false, PixelType_BRA8, 0, 20, 20, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        const auto bgra = gradingtest::image(PixelType_BRA8, 20, 20, std::vector<unsigned char>(1600, 50), 4);
        EXPECT_FALSE(runOnDevice(*cl, *gpu, bgra).succeeded);
        EXPECT_TRUE(log.contains("=== Film Grain Effect: unsupported pixel type"));
    }
    // No source width or grain size: the pattern would have no size.
    gpu->setup(false, PixelType_RB6I, 0, 0, 20, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(runOnDevice(*cl, *gpu, noiseImage(PixelType_RB6I, 20, 20, 1)).succeeded);
    gpu->setup(false, PixelType_RB6I, 0, 20, 20, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(runOnDevice(*cl, *gpu, noiseImage(PixelType_RB6I, 20, 20, 1)).succeeded);
}

Blit::BurnIn_Settings burnIn(int mode, std::uint64_t count, std::uint64_t frame, std::uint64_t first,
                             std::uint64_t last)
{
    // Value-initialised, so fields not set below are zero and not leftover memory.
    Blit::BurnIn_Settings s{};
    s.font = Blit::AndaleMono;
    s.boxColor = Blit::BlitColor{1, 0, 0, 0};
    s.textColor = Blit::BlitColor{1, 1, 1, 1};
    s.height = 0.08f;
    s.location = 0.05f;
    s.topLeftText = "TOP LEFT";
    s.bottomRightText = "A001C002";
    s.displayMode = mode;
    s.displayFrameCount = count;
    s.currentFrame = frame;
    s.firstFrame = first;
    s.lastFrame = last;
    return s;
}

// Each case gives a display mode, a frame count, the current frame, the clip's first and last
// frame, and whether the text should appear. One device stage is set up again for each case, so
// nothing from the previous one may linger.
TEST_F(OverlayAndGrainTest, BurnInMatchesTheCpuOverlayOnTheFramesItsRuleShows)
{
    auto gpu = boost::make_shared<OCLBurnIn_Component>(&context, cl);
    const auto grey = gradingtest::flat<unsigned short>(PixelType_RB6I, 320, 180, {30000, 20000, 10000});
    struct Case
    {
        int mode;
        std::uint64_t count, frame, first, last;
        // Mode 1 shows the first frames: with 24 from frame 100, 123 is the last one drawn and 124
        // is not. Mode 2 shows both ends: with 10 of 0 to 99, frames 9 and 90 are drawn, 10 and 89
        // are not. Mode 3 shows the end only, from frame 90. Mode 0 draws even with a count and
        // range of zero.
        bool drawn;
    } cases[] = {
        {1, 24, 100, 100, 500, true}, {1, 24, 123, 100, 500, true}, {1, 24, 124, 100, 500, false},
        {2, 10, 9, 0, 99, true},      {2, 10, 10, 0, 99, false},    {2, 10, 89, 0, 99, false},
        {2, 10, 90, 0, 99, true},     {3, 10, 89, 0, 99, false},    {3, 10, 90, 0, 99, true},
        {0, 0, 7, 0, 0, true},
    };
    for (const Case& c : cases) {
        const auto settings = burnIn(c.mode, c.count, c.frame, c.first, c.last);
        gpu->setup(settings);
        const DeviceRun run = runOnDevice(*cl, *gpu, grey);
        ASSERT_TRUE(run.succeeded && run.image) << c.frame;
        // A frame outside the rule comes back under its input's name, which tells a pass-through
        // from a drawn result.
        EXPECT_EQ(run.image->name, c.drawn ? "Applied Burn In" : "test input") << c.frame;
        if (!c.drawn) {
            EXPECT_EQ(largestDifference(*grey, *run.image), 0.0) << c.frame;
            continue;
        }
        BurnIn_Component cpu(&context);
        cpu.setup(settings);
        const auto reference = gradingtest::run(cpu, grey);
        ASSERT_TRUE(reference);
        EXPECT_LE(largestDifference(*reference, *run.image), 1.0) << c.frame;
        // Text and box must have changed the frame, or the match with the CPU result would mean
        // nothing.
        EXPECT_GT(largestDifference(*grey, *run.image), 1000.0) << c.frame;
    }
}

// Watermark settings carry no frame range here, so a supported frame is simply drawn and compared
// with the CPU overlay. After that come the inputs that are not drawn.
TEST_F(OverlayAndGrainTest, WatermarkOnEveryFrameAndPassThroughs)
{
    auto watermark = boost::make_shared<OCLWatermark_Component>(&context, cl);
    Blit::Watermark_Settings settings{};
    settings.text = "PREVIEW";
    settings.bandColor = Blit::BlitColor{0.5f, 0.2f, 0.2f, 0.2f};
    settings.textColor = Blit::BlitColor{1, 1, 1, 1};
    settings.locationY = 40.0f;
    settings.height = 10.0f;
    watermark->setup(settings);
    const auto grey = gradingtest::flat<unsigned short>(PixelType_RB6I, 320, 180, {30000, 20000, 10000});
    const DeviceRun run = runOnDevice(*cl, *watermark, grey);
    ASSERT_TRUE(run.succeeded && run.image);
    EXPECT_EQ(run.image->name, "Applied Watermark");
    Watermark_Component cpu(&context);
    cpu.setup(settings);
    const auto reference = gradingtest::run(cpu, grey);
    ASSERT_TRUE(reference);
    EXPECT_LE(largestDifference(*reference, *run.image), 1.0);

    // BGR8 frames come back undrawn; two parameter sets are refused.
    const auto bgr = gradingtest::flat<unsigned char>(PixelType_BGR8, 64, 64, {1, 2, 3});
    // An unsupported pixel type is no failure for this stage: the run succeeds and the image keeps
    // its name and samples.
    const DeviceRun passed = runOnDevice(*cl, *watermark, bgr);
    ASSERT_TRUE(passed.succeeded && passed.image);
    EXPECT_EQ(passed.image->name, "test input");
    EXPECT_EQ(largestDifference(*bgr, *passed.image), 0.0);
    auto burn = boost::make_shared<OCLBurnIn_Component>(&context, cl);
    burn->setup(burnIn(0, 0, 0, 0, 0));
    pellix::test::LogCapture log;
    // Two parameter sets, by contrast, fail the run, since the stage works on exactly one image.
    EXPECT_FALSE(runOnDevice(*cl, *burn, {ParameterSet{grey}, ParameterSet{grey}}).succeeded);
    EXPECT_TRUE(log.contains("=== BurnIn: Bad number of parameters"));
    // For a type without a blit kernel the name is empty, and the log line starts with the prefix
    // the caller passed in.
    EXPECT_EQ(OCLOverlayStamp::blit_kernel_name(PixelType_BRA8, "=== Watermark: "), "");
    EXPECT_TRUE(log.contains("=== Watermark: Unsupported output pixel type!"));
}

// The blit itself: an overlay reaching past the right and bottom edges changes only the covered pixels.
TEST_F(OverlayAndGrainTest, BlitPastTheEdgesChangesOnlyPixelsInside)
{
    // Has to come before createKernel, which looks the kernel up by name in this store.
    OpenCL::kernels::ensureFilterKernels(*cl->store());
    // The 6 x 5 overlay at (13, 5) spans columns 13 to 18 and rows 5 to 9 of a 16 x 8 frame. Only
    // columns 13 to 15 and rows 5 to 7 lie inside, nine pixels in all.
    const int width = 16, height = 8, w = 6, h = 5, x = 13, y = 5;
    std::vector<std::uint16_t> frame(width * height * 3, 1000);
    std::vector<std::uint16_t> overlay(w * h * 4);
    for (int i = 0; i < w * h; ++i) {
        // The overlay stores opacity first and the three colours after it, although the image
        // format is named RGBA. Full opacity means covered pixels take the overlay's colour
        // exactly.
        overlay[i * 4] = 65535; // opaque
        overlay[i * 4 + 1] = 50000;
        overlay[i * 4 + 2] = 40000;
        overlay[i * 4 + 3] = 30000;
    }
    cl_int status = 0;
    auto buffer = cl->createBuffer(CL_MEM_READ_WRITE, frame.size() * 2, nullptr, 0, status);
    ASSERT_EQ(cl->writeBuffer(buffer, frame.data(), frame.size() * 2, 0), 0);
    // The row pitch is w * 8 bytes: four channels of two bytes each.
    auto image = cl->createImage(CL_MEM_READ_ONLY, cl_image_format{CL_RGBA, CL_UNORM_INT16}, w, h, w * 8, 0,
                                 0, nullptr, status);
    ASSERT_TRUE(image);
    ASSERT_EQ(cl->writeImage(image, w, h, overlay.data(), 0), 0);
    std::int32_t error = 0;
    auto* kernel = cl->createKernel("blitRGB16_kernel", 0, error);
    ASSERT_TRUE(kernel);
    const cl_mem memory = buffer->clMem(), overlayMemory = image->clMem();
    const std::int32_t values[] = {x, y, width, height};
    // Arguments 0 and 1 are the same buffer, so the kernel blits in place and pixels it does not
    // write keep their 1000.
    cl->api().clSetKernelArg(kernel->kernel, 0, sizeof(cl_mem), &memory);
    cl->api().clSetKernelArg(kernel->kernel, 1, sizeof(cl_mem), &memory);
    cl->api().clSetKernelArg(kernel->kernel, 2, sizeof(cl_mem), &overlayMemory);
    for (cl_uint i = 0; i < 4; ++i)
        cl->api().clSetKernelArg(kernel->kernel, 3 + i, sizeof(std::int32_t), &values[i]);
    // One work item runs per overlay pixel, including those beyond the frame, so the kernel itself
    // must drop them. Unchecked, column 16 of row 5 would have index 5 * 16 + 16 = 96, which is
    // column 0 of row 6, and rows 8 and 9 would lie past the buffer's end.
    ASSERT_EQ(cl->execute(kernel->kernel, {w, h}, 0), 0);
    std::vector<std::uint16_t> out(frame.size());
    ASSERT_EQ(cl->readBuffer(buffer, out.data(), out.size() * 2, 0), 0);
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px) {
            // Lower bounds are enough, because the loops stay inside the frame and the overlay
            // reaches past both far edges.
            const bool covered = px >= x && py >= y;
            const std::uint16_t* p = &out[(py * width + px) * 3];
            if (covered)
                EXPECT_EQ(std::vector<int>(p, p + 3), (std::vector<int>{50000, 40000, 30000}))
                    << px << "," << py;
            else
                EXPECT_EQ(std::vector<int>(p, p + 3), (std::vector<int>{1000, 1000, 1000}))
                    << px << "," << py;
        }
}

} // namespace
