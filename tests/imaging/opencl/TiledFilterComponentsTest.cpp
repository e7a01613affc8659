/*
 * Checks the OpenCL clarity, high pass and sharpen filters, which process wide frames in vertical
 * strips with extra columns around each. The layout and mask width rules are tested on plain
 * numbers first, without a device. The fixture then supplies the shared OpenCL context, and each
 * test sets up a component, runs it on a small frame and compares the result with the CPU twin, a
 * reference computed here, the input itself or a run with a different strip width. The last tests
 * cover refused inputs and repeated runs.
 */
#include "FilterComponentFixture.h"

#include "imaging/core/EffectCaches.h"
#include "imaging/cpu/Clarity_SoftwareComponent.h"
#include "imaging/cpu/HighPass_SoftwareComponent.h"
#include "imaging/opencl/CLStore.h"
#include "imaging/opencl/Clarity_OCLComponent.h"
#include "imaging/opencl/FilterSharpen_OCLComponent.h"
#include "imaging/opencl/HighPass_OCLComponent.h"
#include "imaging/opencl/TiledFilterPasses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

using namespace ZarnImageProcessing;
using namespace filtertest;

namespace {

// Caches whose tables come from the C heap.
struct HeapCaches : Effect::Caches
{
    HeapCaches()
    {
        // aligned_alloc wants a size that is a multiple of the alignment, so sizes are rounded up:
        // 100 bytes become 112. The second argument is ignored and 16 is used throughout. Such
        // blocks are released with free, which the second callback does.
        setupMemoryPool([](std::uint64_t size,
                           std::uint64_t) -> void* { return std::aligned_alloc(16, (size + 15) / 16 * 16); },
                        [](void* block) { std::free(block); }, {}, {}, {});
    }
};

TEST(TiledFilterLayoutTest, StripsOfTheFrameWidth)
{
    struct Case
    {
        int width, halfWidth;
        // Expected strip widths without the extra columns. 1280, five times 256, stays in one
        // piece, while 1281 is cut into five full strips and one of a single column; 1920 gives
        // seven full strips and 128 left over.
        std::vector<int> innerWidths;
    } cases[] = {
        {1280, 11, {1280}},
        {1281, 11, {256, 256, 256, 256, 256, 1}},
        {1920, 16, {256, 256, 256, 256, 256, 256, 256, 128}},
        {64, 1, {64}},
    };
    for (const Case& c : cases) {
        const TiledFilterLayout layout = TiledFilterLayout::of(c.width, 40, c.halfWidth, 256);
        std::vector<int> inner;
        int next = 0;
        for (const auto& tile : layout.tiles) {
            // Strips must follow one another without gap or overlap, or columns would be missing
            // or written twice.
            EXPECT_EQ(tile.destination.x, next);
            inner.push_back(tile.destination.width);
            next += tile.destination.width;
            // Each strip reads half a mask more on both sides, so its edge pixels see their true
            // neighbours. With a half width of 11, the one-column strip of the 1281 case reads 1 +
            // 22 = 23 columns.
            EXPECT_EQ(tile.source.width, tile.destination.width + 2 * c.halfWidth);
        }
        EXPECT_EQ(inner, c.innerWidths) << c.width;
        // Rows are padded the same way at top and bottom, for example 40 + 22 = 62 with a half
        // width of 11.
        EXPECT_EQ(layout.paddedHeight, 40 + 2 * c.halfWidth);
    }
}

TEST(TiledFilterLayoutTest, MaskWidthsOfTheSharpenFilter)
{
    struct Case
    {
        // The width is twice the rounded radius plus one, and at least 3 when the frame has room.
        // Halves round up: 1.4 gives 3, 1.5 gives 5 and 2.5 gives 7. A radius of 10 would need 21
        // taps, so a side of 4 cuts it to 3 and a side of 2 to 1.
        float radius;
        std::uint64_t width, height;
        int taps;
        bool limited;
    } cases[] = {
        {0.4f, 100, 100, 3, false},
        {1.4f, 100, 100, 3, false},
        {1.5f, 100, 100, 5, false},
        {2.49f, 100, 100, 5, false},
        {2.5f, 100, 100, 7, false},
        // Limited to the largest odd width that fits, not to the (even) side itself.
        {10.0f, 4, 100, 3, true},
        {10.0f, 100, 2, 1, true},
    };
    for (const Case& c : cases) {
        // Reset for each case, so that a true left by an earlier one cannot carry over.
        bool limited = false;
        EXPECT_EQ(FilterSharpen_OCLComponent::maskWidth(c.radius, c.width, c.height, limited), c.taps)
            << c.radius;
        EXPECT_EQ(limited, c.limited) << c.radius;
    }
}

class TiledFilterComponentsTest : public ::testing::Test
{
protected:
    // A skip in SetUp keeps the test body from running, so the bodies use cl without a null check.
    void SetUp() override
    {
        cl = pellix::test::sharedOpenCLContext();
        if (!cl)
            GTEST_SKIP() << "no OpenCL device";
    }

    // The CPU twin's output for the same input.
    boost::shared_ptr<HostImageParameter> onCpu(ImageProcessingComponent& twin,
                                                const boost::shared_ptr<HostImageParameter>& input)
    {
        return gradingtest::run(twin, input);
    }

    // Components receive its address. As a fixture member it outlives those created inside a test
    // body.
    ZarnImageProcessing::Context context{3};
    OpenCL::Context* cl = nullptr;
};

// Wider than one strip, so that the strips, their aprons and the mirrored frame edges all count.
TEST_F(TiledFilterComponentsTest, ClarityAgreesWithItsCpuTwin)
{
    auto gpu = boost::make_shared<Clarity_OCLComponent>(&context, cl);
    auto cpu = boost::make_shared<Clarity_SoftwareComponent>(&context);
    for (PixelType type : {PixelType(PixelType_BGR8), PixelType(PixelType_RB6I)})
        for (float amount : {0.8f, -0.5f}) {
            // The same two components are set up again for each pair, so a new setup must fully
            // replace the previous type and amount.
            gpu->setup(false, type, amount);
            cpu->setup(amount);
            // With strips of 256, 1300 columns make five full strips and a last one of 20, so both
            // a seam and a narrow end strip are covered.
            const auto input = noiseImage(type, 1300, 28, 7);
            const DeviceRun run = runOnDevice(*cl, *gpu, input);
            ASSERT_TRUE(run.succeeded);
            ASSERT_TRUE(run.image);
            EXPECT_EQ(run.image->name, "Clarity Result Image");
            const auto reference = onCpu(*cpu, input);
            ASSERT_TRUE(reference);
            EXPECT_LE(largestDifference(*reference, *run.image), 2.0) << amount;
        }
}

// Half frames are normalised by the largest half value: amount 0 gives the frame back, and a flat frame
// stays flat through the high pass.
TEST_F(TiledFilterComponentsTest, HalfFramesKeepTheirValues)
{
    std::vector<Imath::half> samples;
    // Gives multiples of 30 from 0 to 29970, well inside the half range. 37 shares no factor with
    // 1000, so all 1000 values occur before the pattern repeats.
    for (int i = 0; i < 1300 * 20 * 3; ++i)
        samples.emplace_back(static_cast<float>((i * 37) % 1000) * 30.0f);
    const auto input = gradingtest::image(PixelType_RBHF, 1300, 20, samples);
    auto clarity = boost::make_shared<Clarity_OCLComponent>(&context, cl);
    clarity->setup(false, PixelType_RBHF, 0.0f);
    const DeviceRun same = runOnDevice(*cl, *clarity, input);
    ASSERT_TRUE(same.succeeded && same.image);
    const auto got = gradingtest::samplesOf<Imath::half>(*same.image);
    // Between 16384 and 32768 neighbouring half values are 16 apart, so the tolerance is one step
    // at the bright end of these samples.
    for (std::size_t i = 0; i < got.size(); ++i)
        ASSERT_NEAR(static_cast<float>(got[i]), static_cast<float>(samples[i]), 16.0f) << i;

    auto highPass = boost::make_shared<HighPass_OCLComponent>(&context, cl);
    highPass->setup(false, PixelType_RBHA, 2.0f);
    const auto flat = gradingtest::flat<Imath::half>(PixelType_RBHA, 40, 30,
                                                     gradingtest::halves({1000.0f, 20000.0f, 40000.0f}));
    const DeviceRun run = runOnDevice(*cl, *highPass, flat);
    ASSERT_TRUE(run.succeeded && run.image);
    const auto out = gradingtest::samplesOf<Imath::half>(*run.image);
    for (std::size_t i = 0; i < out.size(); i += 3) {
        // The tolerances follow the spacing of halves, which is 0.5 just below 1000 and 32 around
        // 40000. An error of one step passes in both channels.
        ASSERT_NEAR(static_cast<float>(out[i]), 1000.0f, 2.0f);
        ASSERT_NEAR(static_cast<float>(out[i + 2]), 40000.0f, 40.0f);
    }
}

TEST_F(TiledFilterComponentsTest, StripSeamsMatchASingleStripRun)
{
    auto clarity = boost::make_shared<Clarity_OCLComponent>(&context, cl);
    clarity->setup(false, PixelType_RB6I, 1.0f);
    auto highPass = boost::make_shared<HighPass_OCLComponent>(&context, cl);
    highPass->setup(false, PixelType_RB6I, 4.0f);
    const auto input = noiseImage(PixelType_RB6I, 1400, 40, 11);
    // The casts give both pointers the common base type, without which the braced list has no
    // single element type to loop over.
    for (OpenCLComponent* component :
         {static_cast<OpenCLComponent*>(clarity.get()), static_cast<OpenCLComponent*>(highPass.get())}) {
        // Changed after setup and between two runs of one component, so the strip width must take
        // effect at run time. Nothing else differs between the runs, and any larger difference
        // comes from the seams.
        component->tileWidth = 256;
        const DeviceRun strips = runOnDevice(*cl, *component, input);
        component->tileWidth = 4096; // one strip over the whole width
        const DeviceRun whole = runOnDevice(*cl, *component, input);
        ASSERT_TRUE(strips.image && whole.image);
        EXPECT_LE(largestDifference(*strips.image, *whole.image), 1.0) << component->friendlyName();
    }
}

TEST_F(TiledFilterComponentsTest, HighPassAgreesWithItsCpuTwin)
{
    auto gpu = boost::make_shared<HighPass_OCLComponent>(&context, cl);
    auto cpu = boost::make_shared<HighPass_SoftwareComponent>(&context);
    for (PixelType type : {PixelType(PixelType_BGR8), PixelType(PixelType_RB6I)})
        for (float radius : {1.0f, 3.0f}) {
            gpu->setup(false, type, radius);
            cpu->setup(radius);
            // With strips of 256 the last one is only 10 columns wide, so the mirrored right edge
            // falls into a very narrow strip.
            const auto input = noiseImage(type, 1290, 24, 5);
            const DeviceRun run = runOnDevice(*cl, *gpu, input);
            ASSERT_TRUE(run.succeeded && run.image);
            const auto reference = onCpu(*cpu, input);
            ASSERT_TRUE(reference);
            EXPECT_LE(largestDifference(*reference, *run.image), 2.0) << radius;
        }
}

TEST_F(TiledFilterComponentsTest, HighPassOfAFlatFrameIsTheFrame)
{
    auto gpu = boost::make_shared<HighPass_OCLComponent>(&context, cl);
    gpu->setup(false, PixelType_BGR8, 2.0f);
    // In a flat frame each pixel equals its blur, so there is no detail to add. The three channels
    // differ by more than the tolerance, so swapped channels would show as well.
    const auto input = gradingtest::flat<unsigned char>(PixelType_BGR8, 50, 20, {10, 100, 120});
    const DeviceRun run = runOnDevice(*cl, *gpu, input);
    ASSERT_TRUE(run.image);
    EXPECT_LE(largestDifference(*input, *run.image), 1.0);
}

// Frames narrower than the blur are blurred with the largest odd tap count that fits; frames too small for
// three taps come back as they are.
TEST_F(TiledFilterComponentsTest, SmallFramesLimitTheBlurOrPassThrough)
{
    auto gpu = boost::make_shared<HighPass_OCLComponent>(&context, cl);
    auto cpu = boost::make_shared<HighPass_SoftwareComponent>(&context);
    gpu->setup(false, PixelType_RB6I, 3.0f);
    cpu->setup(3.0f);
    {
        // Has to exist before the run to catch its message.
        pellix::test::LogCapture log;
        // Only the height of 4 is too small here, which still leaves room for three taps, so the
        // frame is filtered and not passed through.
        const auto input = noiseImage(PixelType_RB6I, 100, 4, 3);
        const DeviceRun run = runOnDevice(*cl, *gpu, input);
        ASSERT_TRUE(run.image);
        EXPECT_TRUE(
            log.contains("=== USM Effect:Radius cannot exceed the minimum of half the width or height."));
        EXPECT_LE(largestDifference(*onCpu(*cpu, input), *run.image), 2.0);
    }
    const auto tiny = noiseImage(PixelType_RB6I, 2, 30, 4);
    const DeviceRun run = runOnDevice(*cl, *gpu, tiny);
    ASSERT_TRUE(run.succeeded && run.image);
    // Exactly zero, since a frame that is passed through must not go through any arithmetic or
    // rounding.
    EXPECT_EQ(largestDifference(*tiny, *run.image), 0.0);

    auto sharpen = boost::make_shared<FilterSharpen_OCLComponent>(&context, cl);
    HeapCaches caches;
    // Radius 5 asks for 11 taps, but a width of 2 allows just one, so the sharpen filter hands the
    // frame on too.
    sharpen->setup(&caches, 0, false, PixelType_RB6I, Average, 5.0f, 50.0f);
    const DeviceRun passed = runOnDevice(*cl, *sharpen, tiny);
    ASSERT_TRUE(passed.succeeded && passed.image);
    EXPECT_EQ(largestDifference(*tiny, *passed.image), 0.0);
}

// The sharpen filter has no CPU twin: an independent reference with the same mirrored borders.
std::vector<double> sharpenReference(const std::vector<unsigned char>& s, int width, int height,
                                     const std::vector<double>& mask)
{
    // Taps on each side of the centre; the mask must have an odd length, so five entries give 2.
    const int h = static_cast<int>(mask.size()) / 2;
    // Both passes stay in double and nothing is rounded in between, so rounding differences come
    // from the device alone.
    std::vector<double> rows(s.size()), out(s.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                double sum = 0;
                // Blurs along the rows first. Taps beyond the frame take the mirrored column, as
                // the filter does, and the channels stay apart because c is added after the pixel
                // index.
                for (int k = -h; k <= h; ++k)
                    sum += mask[k + h] * s[(y * width + gradingtest::mirrored(x + k, width)) * 3 + c];
                rows[(y * width + x) * 3 + c] = sum;
            }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                double blur = 0;
                // Blurs the row results down the columns, which completes the two-dimensional
                // mask.
                for (int k = -h; k <= h; ++k)
                    blur += mask[k + h] * rows[(gradingtest::mirrored(y + k, height) * width + x) * 3 + c];
                const double v = s[(y * width + x) * 3 + c];
                // Detail around a middle value of 128: 128 where the pixel equals its blur, more
                // where it is brighter than its surroundings.
                const double m = v - blur + 128.0;
                // Overlays the detail on the pixel, with one formula for dark and one for bright
                // values. For v = 100 and a blur of 90, m is 138 and the result 108.2; for v = 200
                // and a blur of 190, m is again 138 and the result 204.5.
                const double r =
                    v < 127.5 ? 2.0 * v * m / 255.0 : 255.0 - 2.0 * (255.0 - m) * (255.0 - v) / 255.0;
                // Strong detail leaves the byte range: v = 100 with a blur of 250 gives m = -22
                // and a result of about -17, which becomes 0.
                out[(y * width + x) * 3 + c] = std::clamp(r, 0.0, 255.0);
            }
    return out;
}

TEST_F(TiledFilterComponentsTest, SharpenFilterMatchesItsReference)
{
    const int width = 60, height = 30;
    const auto samples = gradingtest::noise<unsigned char>(width * height * 3, 9, 256);
    const auto input = gradingtest::image(PixelType_BGR8, width, height, samples);
    HeapCaches caches;
    auto gpu = boost::make_shared<FilterSharpen_OCLComponent>(&context, cl);
    for (FilterSharpenType type : {Average, Binomial}) {
        // Radius 2 gives the five taps that the reference masks below are written for; another
        // radius needs other masks.
        gpu->setup(&caches, 0, false, PixelType_BGR8, type, 2.0f, 100.0f);
        const DeviceRun run = runOnDevice(*cl, *gpu, input);
        ASSERT_TRUE(run.succeeded && run.image);
        EXPECT_EQ(run.image->name, "HighPass Result Image");
        // Both masks add up to 1, so the blur keeps the overall brightness: five times 0.2, or 1,
        // 4, 6, 4, 1 over 16.
        const std::vector<double> mask =
            type == Average ? std::vector<double>(5, 0.2)
                            : std::vector<double>{1 / 16.0, 4 / 16.0, 6 / 16.0, 4 / 16.0, 1 / 16.0};
        const auto reference = sharpenReference(samples, width, height, mask);
        const auto got = gradingtest::samplesOf<unsigned char>(*run.image);
        double worst = 0;
        // Keeps the largest error of the whole frame, so a failure reports one number instead of
        // one line per sample.
        for (std::size_t i = 0; i < got.size(); ++i)
            worst = std::max(worst, std::abs(got[i] - reference[i]));
        EXPECT_LE(worst, 2.0) << type;
    }
}

TEST_F(TiledFilterComponentsTest, RefusedInputsFailTheComponent)
{
    HeapCaches caches;
    auto clarity = boost::make_shared<Clarity_OCLComponent>(&context, cl);
    clarity->setup(false, PixelType_BRA8, 0.5f);
    auto highPass = boost::make_shared<HighPass_OCLComponent>(&context, cl);
    highPass->setup(false, PixelType_BRA8, 2.0f);
    auto sharpen = boost::make_shared<FilterSharpen_OCLComponent>(&context, cl);
    sharpen->setup(&caches, 0, false, PixelType_BRA8, Average, 2.0f, 1.0f);
    // Four samples per pixel, whereas the accepted frames in these tests have three.
    const auto bgra =
        gradingtest::image(PixelType_BRA8, 20, 20, std::vector<unsigned char>(20 * 20 * 4, 9), 4);
    for (OpenCLComponent* component :
         {static_cast<OpenCLComponent*>(clarity.get()), static_cast<OpenCLComponent*>(highPass.get()),
          static_cast<OpenCLComponent*>(sharpen.get())}) {
        // A new capture for each component, so that the message of one cannot satisfy the check
        // for the next.
        pellix::test::LogCapture log;
        EXPECT_FALSE(runOnDevice(*cl, *component, bgra).succeeded) << component->friendlyName();
        EXPECT_TRUE(log.contains("Unsupported pixel type to image.")) << component->friendlyName();
    }
    // An unknown mask kind fails instead of handing on an unprocessed frame.
    pellix::test::LogCapture log;
    // Back to an accepted pixel type and a frame large enough for the mask, so the unknown mask
    // kind is all that can make this run fail.
    sharpen->setup(&caches, 0, false, PixelType_BGR8, FilterSharpenType(2), 2.0f, 1.0f);
    EXPECT_FALSE(runOnDevice(*cl, *sharpen, noiseImage(PixelType_BGR8, 20, 20, 1)).succeeded);
    EXPECT_TRUE(log.contains("=== Insufficient memory for Filter Sharpen Effect mask"));
}

TEST_F(TiledFilterComponentsTest, GeneratedTextsAreAddedOnce)
{
    HeapCaches caches;
    auto sharpen = boost::make_shared<FilterSharpen_OCLComponent>(&context, cl);
    sharpen->setup(&caches, 0, false, PixelType_RB6I, Binomial, 3.0f, 1.0f);
    const auto input = noiseImage(PixelType_RB6I, 40, 40, 2);
    ASSERT_TRUE(runOnDevice(*cl, *sharpen, input).succeeded);
    std::vector<std::string> before, after;
    // Recorded after the first run, which may still add texts and kernels. The second run with the
    // same settings must find them all; otherwise the store and the kernel table would grow with
    // each frame.
    cl->store()->getKernelNames(before);
    const std::size_t kernels = cl->kernelCount();
    ASSERT_TRUE(runOnDevice(*cl, *sharpen, input).succeeded);
    cl->store()->getKernelNames(after);
    EXPECT_EQ(before, after);
    EXPECT_EQ(cl->kernelCount(), kernels);
}

} // namespace
