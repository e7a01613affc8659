/*
 * Checks the CPU resize effect at two levels: the fit geometry that setup derives from the frame
 * sizes, and the pixels that applyCPU writes. The geometry tests fill in bare buffer settings and
 * call setup, so they allocate no images. The pixel tests use ResizeFixture, which owns the pool,
 * the context and both images: a test fills the source, builds an effect with makeEffect, calls
 * run and inspects the destination. Zero from run means success. The patterns come from fixed
 * seeds, so separate fixtures of one size and type hold equal sources and their results can be
 * compared bit for bit.
 */
#include "imaging/core/EffectResize.h"
#include "imaging/core/CpuMemoryPool.h"
#include "imaging/core/EffectCaches.h"
#include "imaging/core/EffectContext.h"
#include "imaging/core/EffectUtils.h"

#include <Imath/half.h>
#include <algorithm>
#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <vector>

using Effect::Resize;
using Effect::ResizeFilter;

namespace {

// An effect context over a real CPU memory pool, with source and destination images of one type.
template <typename T> struct ResizeFixture
{
    // Pixels are interleaved without gaps: the pixel stride equals the channel count and the
    // channel stride is 1, both counted in elements. Channel c of pixel (x, y) therefore sits at
    // (y * width + x) * channels + c, the index the tests use.
    ResizeFixture(int srcWidth, int srcHeight, int dstWidth, int dstHeight, int channels = 3,
                  int dstChannels = 3)
        : pool(1ull << 30), src(static_cast<std::size_t>(srcWidth) * srcHeight * channels),
          dst(static_cast<std::size_t>(dstWidth) * dstHeight * dstChannels)
    {
        context.bindCpuMemoryPool(pool);
        auto& b = context.bufferSettings;
        b.srcWidth = srcWidth;
        b.srcHeight = srcHeight;
        b.dstWidth = dstWidth;
        b.dstHeight = dstHeight;
        b.srcChannels = channels;
        b.dstChannels = dstChannels;
        b.srcPixelStride = channels;
        b.dstPixelStride = dstChannels;
        b.srcChannelStride = 1;
        b.dstChannelStride = 1;
        b.clipSourceWidth = srcWidth;
        b.clipSourceHeight = srcHeight;
        // Has to follow the source and clip sizes, because setCropWindow refuses a window while
        // the clip size is unset. Clip and source are equal here, so the window is the full
        // source.
        b.setCropWindow(0, 0, srcWidth, srcHeight);
        // The context holds raw pointers into the two vectors. A test may overwrite elements
        // between runs, but resizing a vector would leave its pointer dangling.
        b.srcBuffers = {src.data()};
        b.dstBuffers = {dst.data()};
    }
    // The thread count is set on each call, so one fixture can be run again with another effect or
    // count. The result is the effect's own code, 0 for success.
    int run(Resize& effect, int threads)
    {
        context.setNoOfThreads(threads);
        return effect.applyCPU<T>(context);
    }
    // Declared before the context that is bound to it: members are destroyed in reverse order, so
    // the pool outlives the context.
    ZarnImageProcessing::CpuMemoryPool pool;
    Effect::Context context;
    std::vector<T> src;
    std::vector<T> dst;
};

Resize makeEffect(ResizeFilter::Type filter, int fitMode)
{
    Resize effect;
    effect.FilterType = filter;
    effect.FitMode = fitMode;
    return effect;
}

// The generator is reseeded on each call, which makes the values depend only on the type, the
// length and the scale. For integer types the cast truncates, so a scale of 250 gives 0 to 249 and
// fits a byte.
template <typename T> void fillPattern(std::vector<T>& values, float scale)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> uniform(0.0f, scale);
    for (auto& v : values)
        v = static_cast<T>(uniform(random));
}

void fillPacked(std::vector<unsigned int>& words)
{
    std::mt19937 random(11);
    // The mask keeps ten random bits per channel, so each one covers 0 to 1023 and cannot spill
    // into its neighbour in the word.
    for (auto& w : words)
        w = Effect::Utils::packRGB10(random() & 0x3FF, random() & 0x3FF, random() & 0x3FF);
}

// Compares memory, not values: 0.0f and -0.0f count as different, and a NaN matches the same NaN,
// which == would get the other way round. The size test comes first so that memcmp never reads
// past the shorter vector.
template <typename T> bool sameBits(const std::vector<T>& a, const std::vector<T>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

} // namespace

TEST(EffectResizeFitTest, AllSixteenModesFrom4KTo1080)
{
    // Offsets are (destination - scaled) / 2 truncated towards zero, negative when the picture is
    // cut. PadX and PadY are what remains on the far side, and 0 for a cut axis. Mode 1 gives 2160
    // * 1920 / 4096 = 1012 rows and 34 on both sides. Mode 5 leaves 1080 - 901 = 179 rows, split
    // into 89 before and 90 after. Mode 6 gives (1920 - 2275) / 2 = -177.
    struct Case
    {
        int mode, sw, sh, offsetX, offsetY, padX, padY;
    };
    // Worked out independently from the mode table for 4096 x 2160 into 1920 x 1080.
    const Case cases[] = {
        {1, 1920, 1012, 0, 34, 0, 34},    {2, 2048, 1080, -64, 0, 0, 0},   {3, 1920, 1080, 0, 0, 0, 0},
        {4, 1920, 506, 0, 287, 0, 287},   {5, 1920, 901, 0, 89, 0, 90},    {6, 2275, 1080, -177, 0, 0, 0},
        {7, 1920, 695, 0, 192, 0, 193},   {8, 1920, 926, 0, 77, 0, 77},    {9, 1920, 2025, 0, -472, 0, 0},
        {10, 4096, 1080, -1088, 0, 0, 0}, {11, 1920, 778, 0, 151, 0, 151}, {12, 1575, 1080, 172, 0, 173, 0},
        {13, 1920, 810, 0, 135, 0, 135},  {14, 1920, 632, 0, 224, 0, 224}, {15, 1920, 562, 0, 259, 0, 259},
        {16, 1920, 675, 0, 202, 0, 203},
    };
    Effect::Context context;
    auto& b = context.bufferSettings;
    b.srcWidth = b.clipSourceWidth = 4096;
    b.srcHeight = b.clipSourceHeight = 2160;
    b.dstWidth = 1920;
    b.dstHeight = 1080;
    b.setCropWindow(0, 0, 4096, 2160);
    for (const auto& c : cases) {
        Resize effect = makeEffect(ResizeFilter::Mitchell, c.mode);
        effect.setup(context);
        EXPECT_EQ(effect.FrameWidthCrop, 4096);
        EXPECT_EQ(effect.ScaledWidth, c.sw) << "mode " << c.mode;
        EXPECT_EQ(effect.ScaledHeight, c.sh) << "mode " << c.mode;
        EXPECT_EQ(effect.OffsetX, c.offsetX) << "mode " << c.mode;
        EXPECT_EQ(effect.OffsetY, c.offsetY) << "mode " << c.mode;
        EXPECT_EQ(effect.PadX, c.padX) << "mode " << c.mode;
        EXPECT_EQ(effect.PadY, c.padY) << "mode " << c.mode;
    }
    // Reducing 4096 to 1920 stretches the Mitchell radius of 2 by about 2.13, so the filter spans
    // some 8.5 source samples and 8 weights are expected. Enlarging to 8192 leaves the radius
    // alone and expects 2 * 2 + 1 = 5. The same object is set up twice, so setup must replace the
    // earlier count.
    Resize downscale = makeEffect(ResizeFilter::Mitchell, 3);
    downscale.setup(context);
    EXPECT_EQ(downscale.NoOfWeightsPerPixelX, 8);
    b.dstWidth = 8192;
    downscale.setup(context);
    EXPECT_EQ(downscale.NoOfWeightsPerPixelX, 5);

    // Fit types 0 to 15 each map to a usable mode, but not simply by adding one: type 4 is mode 7.
    // Type 16 is out of range and gives 0, a mode that computeFitParameters refuses.
    for (int fitType = 0; fitType < 16; ++fitType)
        EXPECT_GE(Effect::fitModeForFitType(fitType), 1);
    EXPECT_EQ(Effect::fitModeForFitType(4), 7);
    EXPECT_EQ(Effect::fitModeForFitType(16), 0);
}

TEST(EffectResizeFitTest, BordersAtTheEdgeAndCentralCut)
{
    Effect::Context context;
    auto& b = context.bufferSettings;
    b.srcWidth = b.clipSourceWidth = 4096;
    b.srcHeight = b.clipSourceHeight = 2160;
    b.setCropWindow(0, 0, 4096, 2160);
    b.dstWidth = 1920;
    b.dstHeight = 1000;
    // Fitting the height gives 4096 * 1000 / 2160 = 1896 columns, which leaves 24 spare, 12 on
    // either side.
    Resize fitHeight = makeEffect(ResizeFilter::Mitchell, 2);
    fitHeight.setup(context);
    EXPECT_EQ(fitHeight.ScaledWidth, 1896);
    EXPECT_EQ(fitHeight.OffsetX, 12);
    EXPECT_EQ(fitHeight.PadX, 12);

    struct Case
    {
        int dh, offsetY;
    };
    // 4096 x 2160 into width 1920 gives 1012 rows.
    for (const Case& c : {Case{1011, 0}, Case{1010, -1}}) {
        b.dstHeight = c.dh;
        Resize fitWidth = makeEffect(ResizeFilter::Mitchell, 1);
        fitWidth.setup(context);
        EXPECT_EQ(fitWidth.OffsetY, c.offsetY);
        EXPECT_EQ(fitWidth.PadY, 0);
    }

    // The cut has to work when enlarging too: fitting 100 rows to 200 makes the picture 200 wide,
    // and (150 - 200) / 2 = -25 columns fall off the left.
    b.srcWidth = b.clipSourceWidth = 100;
    b.srcHeight = b.clipSourceHeight = 100;
    b.setCropWindow(0, 0, 100, 100);
    b.dstWidth = 150;
    b.dstHeight = 200;
    Resize upscale = makeEffect(ResizeFilter::Mitchell, 2);
    upscale.setup(context);
    EXPECT_EQ(upscale.ScaledWidth, 200);
    EXPECT_EQ(upscale.OffsetX, -25);
    EXPECT_EQ(upscale.PadX, 0);
}

TEST(EffectResizeFitTest, CropPhaseDetailsAndRefusedModes)
{
    Effect::Context context;
    auto& b = context.bufferSettings;
    b.srcWidth = b.clipSourceWidth = 200;
    b.srcHeight = b.clipSourceHeight = 200;
    b.dstWidth = b.dstHeight = 50;
    // The crop of 100 goes into 50, two source samples per output pixel. The expected offsets are
    // the crop origin's remainder by that step: 3 leaves 1 and 4 leaves 0.
    b.setCropWindow(3, 4, 100, 100);
    Resize effect = makeEffect(ResizeFilter::Mitchell, 3);
    effect.setup(context);
    EXPECT_EQ(effect.FrameWidthCrop, 100);
    EXPECT_FLOAT_EQ(effect.CropWOffsetX, 1.0f);
    EXPECT_FLOAT_EQ(effect.CropWOffsetY, 0.0f);

    // Filter value 0 selects the bilinear scaler instead of a weighted filter, which is why the
    // text reports a bilinear scaler next to an unknown filter. The other tests ask for bilinear
    // the same way.
    Resize bilinear = makeEffect(ResizeFilter::Type(0), 3);
    bilinear.setup(context);
    EXPECT_EQ(bilinear.ScalarType, 1);
    const std::string text = bilinear.details();
    EXPECT_NE(text.find("ScalarType:Bilinear FilterType:Unknown filter FitMode:3"), std::string::npos)
        << text;
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test.
    EXPECT_EQ(text.rfind("PPPEnabled:False 16BitSwapped:False", 0), 0u);

    // These are the neighbours of the valid range 1 to 16. The refusal has to show both in
    // computeFitParameters, which leaves ScaledWidth at 0, and in a full run, which must not write
    // one pixel over the 9s.
    for (int mode : {0, 17}) {
        Resize fresh = makeEffect(ResizeFilter::Mitchell, mode);
        EXPECT_FALSE(fresh.computeFitParameters(context));
        EXPECT_EQ(fresh.ScaledWidth, 0);
        ResizeFixture<unsigned char> f(8, 8, 4, 4);
        std::fill(f.dst.begin(), f.dst.end(), 9);
        EXPECT_NE(f.run(fresh, 1), 0);
        EXPECT_TRUE(std::all_of(f.dst.begin(), f.dst.end(), [](unsigned char v) { return v == 9; }));
    }
}

// Every scaler and channel type gives the same bits on one and on eight threads.
template <typename T> class EffectResizeTypedTest : public ::testing::Test
{
};
using ChannelTypes = ::testing::Types<unsigned char, unsigned short, Imath::half, float, unsigned int>;
// Each typed test below is compiled once per listed type. unsigned int means a packed word with
// three ten bit channels, so the tests give it one channel per pixel and the other types three.
TYPED_TEST_SUITE(EffectResizeTypedTest, ChannelTypes);

TYPED_TEST(EffectResizeTypedTest, OneAndEightThreadsGiveIdenticalBits)
{
    using T = TypeParam;
    constexpr bool packed = std::is_same_v<T, unsigned int>;
    const int channels = packed ? 1 : 3;
    struct Case
    {
        ResizeFilter::Type filter;
        int fitMode, srcW, srcH, dstW, dstH;
    };
    // The cases take different paths: the first two reduce and leave bars above and below, about
    // 25 picture rows out of 40. The third enlarges and leaves bars at the sides. The last keeps
    // the width of 64, so only its rows are scaled.
    const Case cases[] = {{ResizeFilter::Type(0), 1, 97, 61, 40, 40},
                          {ResizeFilter::Mitchell, 1, 97, 61, 40, 40},
                          {ResizeFilter::Lanczos, 2, 33, 47, 80, 64},
                          {ResizeFilter::CatmullRom, 3, 64, 30, 64, 45}};
    for (const auto& c : cases) {
        std::vector<T> results[2];
        for (int pass = 0; pass < 2; ++pass) {
            // Each pass gets a new fixture, so the second run cannot inherit pixels from the
            // first, while the fixed seeds give both the same source.
            ResizeFixture<T> f(c.srcW, c.srcH, c.dstW, c.dstH, channels, channels);
            // The branch must be chosen at compile time, since fillPacked accepts only a vector of
            // unsigned int. In the other branch half is named separately because
            // std::is_floating_point_v is false for it.
            if constexpr (packed)
                fillPacked(f.src);
            else
                fillPattern(f.src,
                            std::is_floating_point_v<T> || std::is_same_v<T, Imath::half> ? 1.0f : 250.0f);
            Resize effect = makeEffect(c.filter, c.fitMode);
            ASSERT_EQ(f.run(effect, pass == 0 ? 1 : 8), 0);
            results[pass] = f.dst;
        }
        EXPECT_TRUE(sameBits(results[0], results[1])) << "filter " << c.filter << " mode " << c.fitMode;
    }
}

TYPED_TEST(EffectResizeTypedTest, PlainAndVectorPassesAgree)
{
    using T = TypeParam;
    constexpr bool packed = std::is_same_v<T, unsigned int>;
    const int channels = packed ? 1 : 3;
    std::vector<T> results[2];
    for (int pass = 0; pass < 2; ++pass) {
        // A row of 50 pixels with 3 channels has 150 elements, which is not a multiple of four, so
        // the ends of rows are compared as well.
        ResizeFixture<T> f(83, 57, 50, 70, channels, channels);
        if constexpr (packed)
            fillPacked(f.src);
        else
            fillPattern(f.src, std::is_floating_point_v<T> || std::is_same_v<T, Imath::half> ? 1.0f : 250.0f);
        Resize effect = makeEffect(ResizeFilter::Lanczos, 1);
        // Only the implementation differs between the passes. Equality is asked for in bits, so
        // the vector code has to round exactly like the plain code; a change in the order of its
        // float operations could break this.
        effect.setImplementation(pass == 0 ? Effect::Implementation_CPU : Effect::Implementation_SSE);
        ASSERT_EQ(f.run(effect, 2), 0);
        results[pass] = f.dst;
    }
    EXPECT_TRUE(sameBits(results[0], results[1]));
}

TYPED_TEST(EffectResizeTypedTest, FlatImageStaysFlat)
{
    using T = TypeParam;
    constexpr bool packed = std::is_same_v<T, unsigned int>;
    // Weights that sum to one must return a constant unchanged, whatever the filter. One fixture
    // serves the three filters because mode 3 fills the frame and every run overwrites the whole
    // destination.
    ResizeFixture<T> f(90, 50, 45, 25, packed ? 1 : 3, packed ? 1 : 3);
    if constexpr (packed)
        std::fill(f.src.begin(), f.src.end(), Effect::Utils::packRGB10(500, 600, 700));
    else
        std::fill(f.src.begin(), f.src.end(), static_cast<T>(100.0f));
    for (auto filter : {ResizeFilter::Type(0), ResizeFilter::Mitchell, ResizeFilter::Gauss}) {
        Resize effect = makeEffect(filter, 3);
        ASSERT_EQ(f.run(effect, 4), 0);
        for (const T& v : f.dst) {
            if constexpr (packed) {
                std::uint32_t r, g, b;
                Effect::Utils::unpackRGB10(v, r, g, b);
                EXPECT_NEAR(r, 500, 1);
                EXPECT_NEAR(g, 600, 1);
                EXPECT_NEAR(b, 700, 1);
            } else {
                // One code of tolerance covers the cut to integer types. For float and half, 100
                // is far above 1, so a clamp at 1 would fail here.
                EXPECT_NEAR(static_cast<float>(v), 100.0f, 1.0f);
            }
        }
    }
}

TEST(EffectResizeScalerTest, RestrictedSixteenBitBarsAndRange)
{
    ResizeFixture<unsigned short> f(64, 24, 32, 32);
    // The source covers the full 16 bit range, so values beyond both restricted limits, besides
    // the overshoot of Lanczos, have to be clamped.
    fillPattern(f.src, 65535.0f);
    f.context.isSMPTERestricted = true;
    Resize effect = makeEffect(ResizeFilter::Lanczos, 1);
    ASSERT_EQ(f.run(effect, 3), 0);
    // 64 x 24 fitted to width 32 gives 12 rows and an offset of 10. Without a bar the loop below
    // would be testing picture rows.
    ASSERT_GT(effect.OffsetY, 0);
    for (int x = 0; x < 32 * 3; ++x)
        EXPECT_EQ(f.dst[x], 4112); // top bar
    for (unsigned short v : f.dst) {
        EXPECT_GE(v, 4112);
        EXPECT_LE(v, 60395);
    }
}

TEST(EffectResizeScalerTest, UnscaledAxisIsCopiedAndClamped)
{
    // Source and destination are both 16 wide, so the columns are copied and only the rows are
    // filtered, from 8 to 4.
    ResizeFixture<float> f(16, 8, 16, 4);
    fillPattern(f.src, 1.0f);
    // The negative value fills the entire column. Row weights that sum to one would carry -0.5
    // through to the output, so a result of exactly 0 shows that the clamp took place.
    for (int y = 0; y < 8; ++y)
        f.src[(y * 16 + 1) * 3] = -0.5f; // column 1 red: the copied axis clamps it to 0
    Resize effect = makeEffect(ResizeFilter::Mitchell, 3);
    ASSERT_EQ(f.run(effect, 2), 0);
    EXPECT_EQ(effect.FrameWidthCrop, effect.ScaledWidth);
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(f.dst[(y * 16 + 1) * 3], 0.0f);
    const std::vector<float> first = f.dst;
    // Columns are not filtered: a column of the output depends only on the same column of the source.
    f.src[5 * 3 + 1] += 0.25f; // pixel (5, 0) green
    ASSERT_EQ(f.run(effect, 2), 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x)
            for (int c = 0; c < 3; ++c) {
                const std::size_t i = (static_cast<std::size_t>(y) * 16 + x) * 3 + c;
                if (x != 5) {
                    EXPECT_EQ(f.dst[i], first[i]);
                }
            }
}

TEST(EffectResizeScalerTest, FourChannelDestinationsAreOpaqueEverywhere)
{
    for (auto filter : {ResizeFilter::Type(0), ResizeFilter::Mitchell}) {
        // Three channels go in and four come out. Fitting 40 x 20 to width 30 gives 15 rows, with
        // 7 bar rows above and 8 below. The destination starts at zero, so an alpha of 255 in the
        // bars proves that they are written and not merely left black.
        ResizeFixture<unsigned char> f(40, 20, 30, 30, 3, 4);
        f.context.bufferSettings.dstChannels = 4;
        fillPattern(f.src, 200.0f);
        Resize effect = makeEffect(filter, 1);
        ASSERT_EQ(f.run(effect, 2), 0);
        for (std::size_t p = 0; p < f.dst.size(); p += 4)
            EXPECT_EQ(f.dst[p + 3], 255) << "filter " << filter << " pixel " << p / 4;
        EXPECT_EQ(f.dst[0], 0); // the top bar is black with colour in the first three elements
    }
}

// At scale one the sample centres fall on (i + 0.5) * 1 - 0.5 = i, so the fractions are 0 and one
// source pixel carries the full weight. The channels test both ends and the middle of the ten bit
// range, and whole words are compared, so the two spare bits count too.
TEST(EffectResizeScalerTest, PackedPixelSurvivesTheBilinearAtScaleOne)
{
    ResizeFixture<unsigned int> f(5, 3, 5, 3, 1, 1);
    std::fill(f.src.begin(), f.src.end(), Effect::Utils::packRGB10(1023, 512, 0));
    Resize effect = makeEffect(ResizeFilter::Type(0), 3);
    ASSERT_EQ(f.run(effect, 1), 0);
    EXPECT_EQ(f.dst, f.src);
}

TEST(EffectResizeScalerTest, LogDomainRepairKeepsOvershootsSmall)
{
    // Runs one resize and returns the lowest output value. Blocks of 4 x 4 pixels alternate
    // between 0 and 1, and reducing them by 3.2 with Lanczos makes the filter ring below 0 at the
    // edges.
    auto minimum = [](bool ppp) {
        ResizeFixture<float> f(64, 64, 20, 20);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                for (int c = 0; c < 3; ++c)
                    f.src[(y * 64 + x) * 3 + c] = (x / 4 + y / 4) % 2 ? 1.0f : 0.0f;
        Resize effect = makeEffect(ResizeFilter::Lanczos, 3);
        effect.PPPEnabled = ppp;
        // EXPECT, not ASSERT, because a fatal assertion returns without a value and so does not
        // compile in a lambda that returns one.
        EXPECT_EQ(f.run(effect, 2), 0);
        return *std::min_element(f.dst.begin(), f.dst.end());
    };
    // Checked first to show that this image really undershoots without the repair; otherwise the
    // second expectation would prove nothing.
    EXPECT_LT(minimum(false), -0.0108f);
    EXPECT_GE(minimum(true), -0.0108f);
}

TEST(EffectResizeScalerTest, RefusalsLeaveTheDestinationUntouched)
{
    ResizeFixture<unsigned short> f(16, 16, 8, 8);
    std::fill(f.dst.begin(), f.dst.end(), 77);
    Resize effect = makeEffect(ResizeFilter::Mitchell, 3);
    // The destination is the source itself: resizing in place is refused.
    f.context.bufferSettings.dstBuffers = {f.src.data()};
    EXPECT_NE(f.run(effect, 1), 0);
    // The proper destination is bound again, so that the next refusal can come only from the crop.
    // Columns 4 to 19 of a source 16 wide are out of reach. The fields are written directly
    // because setCropWindow falls back to the full source when it refuses a window.
    f.context.bufferSettings.dstBuffers = {f.dst.data()};
    f.context.bufferSettings.cropX = 4; // a crop that reaches outside the source
    f.context.bufferSettings.cropWidth = 16;
    EXPECT_NE(f.run(effect, 1), 0);
    EXPECT_TRUE(std::all_of(f.dst.begin(), f.dst.end(), [](unsigned short v) { return v == 77; }));
}

TEST(EffectResizeScalerTest, NoMemoryForTheScratchImageFails)
{
    ResizeFixture<unsigned short> f(16, 16, 8, 8);
    std::fill(f.dst.begin(), f.dst.end(), 77);
    // Replaces the hooks after the fixture has bound its real pool, so the allocation made during
    // the run gets null. The run must report exactly 1 and stop before it writes to the
    // destination.
    f.context.caches->setupMemoryPool([](std::uint64_t, std::uint64_t) -> void* { return nullptr; },
                                      [](void*) {}, [](void*) -> std::uint64_t { return 0; },
                                      [](void*) -> std::uint64_t { return 0; }, [](void*) { return false; });
    Resize effect = makeEffect(ResizeFilter::Mitchell, 3);
    EXPECT_EQ(f.run(effect, 2), 1);
    EXPECT_TRUE(std::all_of(f.dst.begin(), f.dst.end(), [](unsigned short v) { return v == 77; }));
}

TEST(EffectResizeScalerTest, SixteenBitSwapExchangesBytesAndHalfBitPatterns)
{
    // Source and destination have the same size and the source is flat, so the byte exchange is
    // the only change to expect: 0x1234 becomes 0x3412.
    ResizeFixture<unsigned short> shorts(4, 4, 4, 4);
    std::fill(shorts.src.begin(), shorts.src.end(), 0x1234);
    Resize effect = makeEffect(ResizeFilter::Mitchell, 3);
    effect.SixteenBitSwapped = true;
    ASSERT_EQ(shorts.run(effect, 1), 0);
    for (unsigned short v : shorts.dst)
        EXPECT_EQ(v, 0x3412);

    ResizeFixture<Imath::half> halves(4, 4, 4, 4);
    std::fill(halves.src.begin(), halves.src.end(), Imath::half(0.75f));
    ASSERT_EQ(halves.run(effect, 1), 0);
    // For half the exchange works on the bit pattern, not the value: 0.75 is 0x3A00 and must come
    // out as 0x003A. The comparison uses bits for that reason, and the cast drops the upper byte
    // that the left shift pushes beyond 16 bits.
    const unsigned short bits = Imath::half(0.75f).bits();
    for (const Imath::half& v : halves.dst)
        EXPECT_EQ(v.bits(), static_cast<unsigned short>((bits << 8) | (bits >> 8)));
}

// Lanczos reaches 3 samples and the wide Gauss 4, more than these sources hold. A single
// reflection at the edge is then not enough: sample -3 reflected about sample 0 is 3, still
// outside a source of 2.
TEST(EffectResizeScalerTest, SourcesShorterThanTheFilterReachStayInside)
{
    for (auto filter : {ResizeFilter::Lanczos, ResizeFilter::WideGauss}) {
        ResizeFixture<unsigned int> packed(2, 2, 19, 17, 1, 1);
        fillPacked(packed.src);
        Resize effect = makeEffect(filter, 3);
        EXPECT_EQ(packed.run(effect, 3), 0);
        ResizeFixture<unsigned char> bytes(3, 2, 40, 1);
        fillPattern(bytes.src, 255.0f);
        EXPECT_EQ(bytes.run(effect, 2), 0);
    }
}

// The bilinear scaler against the textbook formula, reducing and enlarging at the frame's own aspect (so
// every fit fills the frame): sample centres at (i + 0.5) * src / dst - 0.5, edges held, the four weights
// (1 - fx)(1 - fy), fx(1 - fy), (1 - fx)fy and fx·fy, truncated to the type. Enlarging, the first centre
// lies before the first sample and its weights extrapolate, as the scaler has always done.
class BilinearFormulaTest : public ::testing::TestWithParam<std::array<int, 4>>
{
};
// The first two sizes use a ratio of 2.4 on both axes, once reducing and once enlarging. The third
// is the same size, where the fractions vanish.
INSTANTIATE_TEST_SUITE_P(Sizes, BilinearFormulaTest,
                         ::testing::Values(std::array<int, 4>{60, 36, 25, 15},
                                           std::array<int, 4>{25, 15, 60, 36},
                                           std::array<int, 4>{97, 41, 97, 41}));
TEST_P(BilinearFormulaTest, FollowsTheFormulaPixelForPixel)
{
    const auto [sw, sh, dw, dh] = GetParam();
    ResizeFixture<unsigned short> f(sw, sh, dw, dh);
    fillPattern(f.src, 65535.0f);
    Resize effect = makeEffect(ResizeFilter::Type(0), 3);
    ASSERT_EQ(f.run(effect, 3), 0);
    const auto at = [&](int x, int y, int c) { return float(f.src[(size_t(y) * sw + x) * 3 + c]); };
    int worst = 0;
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x) {
            // Enlarging 15 rows to 36, row 0 gives v = 0.5 * 15 / 36 - 0.5 = -0.29. The cast makes
            // y0 = 0, so fy stays at -0.29 and the weights are 1.29 and -0.29. At the last row v =
            // 14.29 and both y0 and y1 are 14, which holds the edge.
            const float v = (y + 0.5f) * float(sh) / dh - 0.5f;
            const float u = (x + 0.5f) * float(sw) / dw - 0.5f;
            const int y0 = std::clamp(int(v), 0, sh - 1), y1 = std::min(y0 + 1, sh - 1);
            const int x0 = std::clamp(int(u), 0, sw - 1), x1 = std::min(x0 + 1, sw - 1);
            const float fy = v - y0, fx = u - x0;
            for (int c = 0; c < 3; ++c) {
                const float want = (1 - fx) * (1 - fy) * at(x0, y0, c) + fx * (1 - fy) * at(x1, y0, c) +
                                   (1 - fx) * fy * at(x0, y1, c) + fx * fy * at(x1, y1, c);
                const int got = f.dst[(size_t(y) * dw + x) * 3 + c];
                // Extrapolated weights can leave the 16 bit range, so the value is clamped before
                // the cast truncates it. Only the largest difference is kept, which gives one
                // failure message instead of thousands.
                worst = std::max(worst, std::abs(got - int(std::clamp(want, 0.0f, 65535.0f))));
            }
        }
    // The scaler's own rounding of the sample positions may move a value by a code.
    EXPECT_LE(worst, 1);
}

// The bilinear scaler's rows are shared out in bands: every thread count gives the same bits, pads included.
TEST(EffectResizeScalerTest, BilinearGivesTheSameBitsOnAnyThreadCount)
{
    std::vector<std::vector<unsigned short>> outputs;
    for (int threads : {1, 3, 8, 15}) {
        // 217 rows fitted to width 193 become 104, with 13 bar rows above and 14 below. 104
        // divides evenly by 8 but not by 3 or 15, so bands of unequal height are covered as well.
        ResizeFixture<unsigned short> f(401, 217, 193, 131);
        std::mt19937 random(5);
        for (auto& s : f.src)
            s = static_cast<unsigned short>(random());
        Resize effect = makeEffect(ResizeFilter::Type(0), 1);
        ASSERT_EQ(f.run(effect, threads), 0);
        outputs.push_back(f.dst);
    }
    for (std::size_t k = 1; k < outputs.size(); ++k)
        EXPECT_EQ(outputs[k], outputs[0]) << k;
}
