/*
 * Checks the resize code at three levels: the fit arithmetic alone, the software component with
 * its scalers, and the component that works through the resize effect. The fit step turns source,
 * crop and target sizes into a scaled size, offsets and pads, which the scalers then follow when
 * they write picture and black border. Tests build a settings object, call setup, add an input
 * image and call process, with helpers returning null on failure. Expected pixels come from
 * hand-made frames, from sums recomputed out of the shared weight cache, or from one
 * implementation compared with another. A component reads its thread count and memory pool from
 * the context, so the context has to outlive it.
 */
#include "CpuComponentFixture.h"

#include "imaging/core/DemosaicCache.h"
#include "imaging/core/EffectResize.h"
#include "imaging/core/ImageProcCS.h"
#include "imaging/cpu/Resize_Component.h"
#include "imaging/cpu/Resize_Component_NEW.h"
#include "imaging/cpu/Resize_SoftwareComponent.h"

#include <gtest/gtest.h>

#include <Imath/half.h>
#include <algorithm>
#include <cmath>

using namespace ZarnImageProcessing;
using namespace CpuComponentFixture;

namespace {

// Source, clip and crop all get the same size, so the crop covers the whole frame. Tests that need
// a smaller window overwrite the crop fields afterwards.
Resize_Component_NEW::Settings settingsFor(int srcW, int srcH, std::uint64_t w, std::uint64_t h, int fitMode,
                                           int filter)
{
    Resize_Component_NEW::Settings s;
    s.filter = filter;
    s.width = w;
    s.height = h;
    s.sourceWidth = s.clipSourceWidth = s.cropWidth = srcW;
    s.sourceHeight = s.clipSourceHeight = s.cropHeight = srcH;
    s.fitMode = fitMode;
    return s;
}

// Adds the input before processing, because process fails without one. The check for exactly one
// result means this helper suits a component that runs once; use a new component for each frame.
boost::shared_ptr<HostImageParameter> resized(Resize_SoftwareComponent& component,
                                              const boost::shared_ptr<HostImageParameter>& input)
{
    component.addParameter(input);
    if (!component.process())
        return {};
    EXPECT_EQ(component.results.size(), 1u);
    return boost::dynamic_pointer_cast<HostImageParameter>(component.results.back());
}

// Assumes three interleaved channels and rows without padding, since the index is built from the
// width and not from the stride.
template <typename T> T at(const HostImageParameter& image, std::uint64_t x, std::uint64_t y, int c)
{
    return samples<T>(image)[(y * image.width + x) * 3 + c];
}

} // namespace

TEST(ResizeComponentNEWTest, FitDiffersFromTheEffectOnlyWhereItShould)
{
    Resize_Component_NEW fit;
    // Fitting the height gives 3841 x 1080 / 2160 = 1920.5, which comes out as 1920. That is one
    // column wider than the 1919 target, yet neither offset nor pad moves away from 0.
    ASSERT_TRUE(fit.computeFitParameters(settingsFor(3841, 2160, 1919, 1080, 2, 6)));
    EXPECT_EQ(fit.ScaledWidth, 1920);
    EXPECT_EQ(fit.OffsetX, 0);
    EXPECT_EQ(fit.PadX, 0);

    // Mode 14 divides by the single-precision 1.6: one row fewer than the CPU resize effect.
    ASSERT_TRUE(fit.computeFitParameters(settingsFor(4096, 2160, 4096, 2160, 14, 6)));
    // 2160 / 1.6 is 1350, but the single-precision 1.6 is slightly larger, so the quotient falls
    // just under 1350 and truncates to 1349.
    EXPECT_EQ(fit.ScaledHeight, 1349);
    Effect::Resize effect;
    Effect::Context context;
    auto& b = context.bufferSettings;
    b.srcWidth = b.clipSourceWidth = b.dstWidth = 4096;
    b.srcHeight = b.clipSourceHeight = b.dstHeight = 2160;
    b.setCropWindow(0, 0, 4096, 2160);
    effect.FitMode = 14;
    ASSERT_TRUE(effect.computeFitParameters(context));
    EXPECT_EQ(effect.ScaledHeight, 1350);

    // Every other mode agrees with the effect.
    for (int mode : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 16}) {
        // The context keeps the 4096 x 2160 source and crop window set above; only the mode and
        // the target change, matching what settingsFor passes to the other side.
        effect.FitMode = mode;
        b.dstWidth = 1920;
        b.dstHeight = 1080;
        ASSERT_TRUE(effect.computeFitParameters(context));
        ASSERT_TRUE(fit.computeFitParameters(settingsFor(4096, 2160, 1920, 1080, mode, 6)));
        EXPECT_EQ(fit.ScaledWidth, effect.ScaledWidth) << mode;
        EXPECT_EQ(fit.ScaledHeight, effect.ScaledHeight) << mode;
        EXPECT_EQ(fit.OffsetY, effect.OffsetY) << mode;
        EXPECT_EQ(fit.PadY, effect.PadY) << mode;
    }
    // A successful fit would store the crop width 4096 here, so a surviving 77 shows that the
    // refusal wrote nothing.
    fit.FrameWidthCrop = 77;
    EXPECT_FALSE(fit.computeFitParameters(settingsFor(4096, 2160, 1920, 1080, 17, 6)));
    EXPECT_EQ(fit.FrameWidthCrop, 77) << "an unknown mode leaves the results";
}

TEST(ResizeComponentNEWTest, NamesLevelsAndDetails)
{
    EXPECT_STREQ(Resize_Component_NEW::scalarName(Resize_Component_NEW::ScalerType(3)), "Unknown scalar");
    EXPECT_STREQ(Resize_Component_NEW::scalarName(Resize_Component_NEW::Nearest), "Nearest");
    EXPECT_STREQ(Resize_Component_NEW::filterName(Resize_Component_NEW::FilterType(12)), "Unknown filter");
    // With the flag set, 16-bit points are the 8-bit levels times 257: 235 x 257 = 60395 and 16 x
    // 257 = 4112. Half types start at -65504, the lowest finite half, whatever the flag says.
    EXPECT_EQ(Resize_Component_NEW::whitePoint(PixelType_RB6I, true), 60395.0f);
    EXPECT_EQ(Resize_Component_NEW::blackPoint(PixelType_BGR8, true), 16.0f);
    EXPECT_EQ(Resize_Component_NEW::blackPoint(PixelType_RB6P, true), 4112.0f);
    EXPECT_EQ(Resize_Component_NEW::alphaPoint(PixelType_DP0B), 1.0f);
    EXPECT_EQ(Resize_Component_NEW::minPoint(PixelType_RBHA, false), -65504.0f);
    EXPECT_EQ(Resize_Component_NEW::minPoint(PixelType_RBHF, true), -65504.0f);
    EXPECT_EQ(Resize_Component_NEW::minPoint(PixelType_BRAF, false), -std::numeric_limits<float>::max());
    EXPECT_EQ(Resize_Component_NEW::whitePoint(PixelType_DP0B, false), 1.0f);

    Resize_Component_NEW fit;
    fit.setup(settingsFor(8, 4, 4, 2, 3, 6));
    // The details text prints FrameWidthCrop, a result of the fit, so the fit has to run before
    // the text is requested.
    fit.computeFitParameters(fit.m_settings);
    const std::string text = fit._details();
    EXPECT_EQ(
        text.rfind(" PPPEnabled:False ScalarType:Filter FilterType:Mitchell FitMode:3 m_settings.width:4 "
                   "m_settings.height:2 FrameWidthCrop:8",
                   0),
        0u)
        << text;
    EXPECT_EQ(text.find("16BitSwapped"), std::string::npos);
}

TEST(ResizeSoftwareComponentTest, SameSizeFilterIsTheIdentity)
{
    Context context(2);
    auto input = makeImage(PixelType_RB6I, 7, 5, 3, 2, countingByte);
    primePool(context, input->bufferSize);
    auto resize = boost::make_shared<Resize_SoftwareComponent>(&context);
    resize->setup(settingsFor(7, 5, 7, 5, 3, 6));
    auto out = resized(*resize, input);
    ASSERT_TRUE(out);
    // Mitchell blurs even at a scale of 1 when its weights are applied, so exact equality depends
    // on both axes being recognised as identity and copied.
    EXPECT_TRUE(resize->identityX && resize->identityY);
    EXPECT_EQ(sampleVector(*out), sampleVector(*input));
    EXPECT_EQ(resize->friendlyName(), "Resize Software");
    EXPECT_EQ(resize->classId(), "com.zarn.SoftwareComponent");
}

// A constant 200 input leaves two legal output values: 200 in the picture and 0 in the pads. For
// 16 x 4 into 8 x 6 the picture is 8 x 2, leaving two black rows above and two below. For 8 x 6
// into 16 x 6 it is 8 columns wide with four black columns on each side.
TEST(ResizeSoftwareComponentTest, LetterboxAndPillarboxPadsAreBlack)
{
    struct Case
    {
        int srcW, srcH;
        std::uint64_t w, h;
        int fitMode, filter;
    };
    // Width fitted with letterbox rows, height fitted with pillarbox columns (identity in y).
    const Case cases[] = {
        {16, 4, 8, 6, 1, 6}, {16, 4, 8, 6, 1, 0}, {8, 6, 16, 6, 2, 6}, {8, 6, 16, 6, 2, 12}};
    for (const Case& c : cases) {
        Context context(3);
        auto input = makeImage(PixelType_BGR8, c.srcW, c.srcH, 3, 1, [](std::uint64_t) { return 200; });
        primePool(context, c.w * c.h * 3);
        auto resize = boost::make_shared<Resize_SoftwareComponent>(&context);
        resize->setup(settingsFor(c.srcW, c.srcH, c.w, c.h, c.fitMode, c.filter));
        auto out = resized(*resize, input);
        ASSERT_TRUE(out) << c.filter;
        // The offset counts the pad before the picture and PadX or PadY the pad after it. A
        // negative offset would mean a picture larger than the target, so the start is held at 0.
        const int x0 = std::max(resize->OffsetX, 0), x1 = static_cast<int>(c.w) - resize->PadX;
        const int y0 = std::max(resize->OffsetY, 0), y1 = static_cast<int>(c.h) - resize->PadY;
        // Guards against a vacuous pass: without a pad on some axis the loop below would test
        // picture pixels only.
        EXPECT_TRUE(resize->OffsetX > 0 || resize->OffsetY > 0);
        for (std::uint64_t y = 0; y < c.h; ++y)
            for (std::uint64_t x = 0; x < c.w; ++x) {
                const bool picture = int(x) >= x0 && int(x) < x1 && int(y) >= y0 && int(y) < y1;
                for (int ch = 0; ch < 3; ++ch)
                    ASSERT_EQ(at<std::uint8_t>(*out, x, y, ch), picture ? 200 : 0)
                        << "filter " << c.filter << " at " << x << "," << y;
            }
    }
}

TEST(ResizeSoftwareComponentTest, BilinearEnlargementClampsTheExtrapolatedEdge)
{
    Context context(0);
    // A ramp 0, 100, 250 across; enlarging 3 → 7 extrapolates below 0 at the first column.
    auto input = imageOf<std::uint8_t>(PixelType_BGR8, 3, 1, 3, {0, 0, 0, 100, 100, 100, 250, 250, 250});
    auto resize = boost::make_shared<Resize_SoftwareComponent>(&context);
    resize->setup(settingsFor(3, 1, 7, 1, 3, 0));
    // Filter 0 does not name a filter kernel; setup turns it into the choice of the bilinear
    // scaler.
    EXPECT_EQ(resize->m_settings.scaler, Resize_Component_NEW::Bilinear);
    auto out = resized(*resize, input);
    ASSERT_TRUE(out);
    const float scale = 3.0f / 7.0f;
    const std::uint8_t src[3] = {0, 100, 250};
    for (int x = 0; x < 7; ++x) {
        // Maps the output pixel centre back to the source. For x = 0 this is 0.5 x 3/7 - 0.5 =
        // -0.286, and for x = 3 it is exactly the middle column, value 100.
        const float sx = (x + 0.5f - 0.5f / scale) * scale;
        // The cast truncates towards zero, so -0.286 gives column 0 and a fraction of -0.286. The
        // blend is then 1.286 x 0 - 0.286 x 100 = -28.6, which the clamp brings to 0. Rounding
        // down to column -1 would give a different formula from the scaler's.
        const int c0 = static_cast<int>(sx), c1 = std::min(c0 + 1, 2);
        const float fx = sx - c0;
        const float v = std::clamp((1 - fx) * src[c0] + fx * src[c1], 0.0f, 255.0f);
        EXPECT_EQ(at<std::uint8_t>(*out, x, 0, 0), static_cast<std::uint8_t>(v)) << x;
    }
    EXPECT_EQ(at<std::uint8_t>(*out, 0, 0, 0), 0) << "negative extrapolation clamps";
}

TEST(ResizeSoftwareComponentTest, NearestCarriesHalfValuesExactly)
{
    Context context(1);
    // Comparing raw bits instead of floats also catches a lost sign on -0.0, which compares equal
    // to 0.0 as a number.
    std::vector<std::uint16_t> bits;
    for (float v : {-3.5f, 0.125f, 65504.0f, 1.0f, -0.0f, 7.75f})
        bits.push_back(Imath::half(v).bits());
    auto input = imageOf<std::uint16_t>(PixelType_RBHA, 2, 1, 3, bits);
    auto resize = boost::make_shared<Resize_SoftwareComponent>(&context);
    resize->setup(settingsFor(2, 1, 4, 1, 3, 12));
    auto out = resized(*resize, input);
    ASSERT_TRUE(out);
    // Source column: the truncated centre position, (x + 0.5) × 0.5 − 0.5.
    const int column[4] = {0, 0, 0, 1};
    // The centre positions are -0.25, 0.25, 0.75 and 1.25. Truncation sends the first three to
    // column 0 and the last to column 1, so the enlargement is deliberately uneven.
    for (int x = 0; x < 4; ++x)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(at<std::uint16_t>(*out, x, 0, c), bits[column[x] * 3 + c]) << x;
}

TEST(ResizeSoftwareComponentTest, PPPKeepsSharpEdgesNonNegative)
{
    // The step from 0 to 1000 lies between two rows halfway down, and each row is constant, so the
    // undershoot can come only from the vertical pass.
    auto edge = [](std::uint64_t w, std::uint64_t h) {
        std::vector<std::uint16_t> bits;
        for (std::uint64_t y = 0; y < h; ++y)
            for (std::uint64_t x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c)
                    bits.push_back(Imath::half(y < h / 2 ? 0.0f : 1000.0f).bits());
        return imageOf<std::uint16_t>(PixelType_RBHF, w, h, 3, bits);
    };
    float lowest[2] = {0, 0};
    for (bool ppp : {false, true}) {
        Context context(2);
        auto settings = settingsFor(4, 32, 3, 13, 3, 2); // Lanczos has negative lobes
        settings.PPPEnabled = ppp;
        auto resize = boost::make_shared<Resize_SoftwareComponent>(&context);
        resize->setup(settings);
        auto out = resized(*resize, edge(4, 32));
        ASSERT_TRUE(out);
        // Starting from 0 makes the result 0 when no sample is negative, which is the value the
        // PPP run is expected to give.
        float low = 0;
        for (std::uint64_t i = 0; i < out->width * out->height * 3; ++i) {
            Imath::half h;
            h.setBits(samples<std::uint16_t>(*out)[i]);
            low = std::min(low, static_cast<float>(h));
        }
        // The bool serves as the index: 0 holds the run without PPP and 1 the run with it.
        lowest[ppp] = low;
    }
    EXPECT_LT(lowest[0], 0.0f) << "without PPP the lobes undershoot";
    EXPECT_EQ(lowest[1], 0.0f);
}

TEST(ResizeSoftwareComponentTest, DownscaledConstantStaysConstant)
{
    for (int filter : {1, 2, 6, 7, 11}) {
        Context context(3);
        // Alternating bytes 0x39 and 0x30 form the little-endian sample 0x3039, or 12345,
        // everywhere.
        auto input =
            makeImage(PixelType_RB6I, 37, 21, 3, 2, [](std::uint64_t i) { return i % 2 ? 0x30 : 0x39; });
        primePool(context, 11 * 7 * 6);
        auto resize = boost::make_shared<Resize_SoftwareComponent>(&context);
        resize->setup(settingsFor(37, 21, 11, 7, 3, filter));
        auto out = resized(*resize, input);
        ASSERT_TRUE(out);
        // All 231 samples are compared, so a black pad would fail as well. The tolerance of 1
        // allows for weights that do not sum to exactly one in single precision and for truncation
        // on output.
        for (std::uint64_t i = 0; i < 11 * 7 * 3; ++i)
            ASSERT_NEAR(samples<std::uint16_t>(*out)[i], 0x3039, 1) << "filter " << filter << " sample " << i;
    }
}

TEST(ResizeSoftwareComponentTest, BorderlessOutputIsTheScaledSize)
{
    Context context(0);
    auto settings = settingsFor(16, 4, 8, 8, 1, 6);
    settings.borderlessResize = true;
    auto resize = boost::make_shared<Resize_SoftwareComponent>(&context);
    resize->setup(settings);
    auto out = resized(*resize, makeImage(PixelType_BGR8, 16, 4, 3, 1, countingByte));
    ASSERT_TRUE(out);
    // Fitting the width scales 16 x 4 to 8 x 2. Without borders the output takes that height
    // instead of the requested 8, and its stride is 8 x 3 = 24 bytes.
    EXPECT_EQ(out->width, 8u);
    EXPECT_EQ(out->height, 2u);
    EXPECT_EQ(out->stride, 24u);
}

TEST(ResizeSoftwareComponentTest, RefusalsLeaveNoResult)
{
    Context context(2);
    // An unsupported type fails every sub-task and hands nothing on.
    auto bgra = boost::make_shared<Resize_SoftwareComponent>(&context);
    bgra->setup(settingsFor(4, 4, 2, 2, 3, 6));
    auto input = makeImage(PixelType_BRA8, 4, 4, 3, 1, countingByte);
    EXPECT_FALSE(resized(*bgra, input));
    EXPECT_TRUE(bgra->results.empty());

    // A crop window outside the image is refused before any read.
    auto settings = settingsFor(8, 8, 2, 2, 3, 6);
    // The window would reach column 6 + 4 = 10 in a frame that is 8 wide.
    settings.cropX = 6;
    settings.cropWidth = 4;
    auto outside = boost::make_shared<Resize_SoftwareComponent>(&context);
    outside->setup(settings);
    EXPECT_FALSE(resized(*outside, makeImage(PixelType_BGR8, 8, 8, 3, 1, countingByte)));

    // No input image.
    auto empty = boost::make_shared<Resize_SoftwareComponent>(&context);
    empty->setup(settingsFor(4, 4, 2, 2, 3, 6));
    EXPECT_FALSE(empty->process());

    Context starvedContext(0);
    // With the pool released there is nothing to take the output block from, so process has to
    // report failure instead of writing.
    starvedContext.memoryPool.reset();
    auto starved = boost::make_shared<Resize_SoftwareComponent>(&starvedContext);
    starved->setup(settingsFor(4, 4, 2, 2, 3, 0));
    EXPECT_FALSE(resized(*starved, makeImage(PixelType_BGR8, 4, 4, 3, 1, countingByte)));
}

TEST(FilmGrainScalerTest, ConstantFieldScalesToTheConstant)
{
    Context context(0);
    for (auto [sw, sh, dw, dh] : {std::array<int, 4>{8, 6, 20, 13}, {20, 13, 8, 6}}) {
        // The destination starts at -1, a value no blend of 0.25 can give, so a sample the scaler
        // skips shows up in the check.
        std::vector<float> source(sw * sh * 3, 0.25f), destination(dw * dh * 3, -1.0f);
        Resize_SoftwareComponent::FilmGrainScaler scaler;
        ASSERT_TRUE(scaler.setup(&context, 1.5f, source.data(), destination.data(), sw, sh, dw, dh));
        // This single call has to fill the whole destination. The scaler was given raw pointers,
        // so both vectors must stay alive and unresized until it returns.
        scaler.run(0, 1);
        for (float v : destination)
            ASSERT_NEAR(v, 0.25f, 1e-4f);
    }
    Resize_SoftwareComponent::FilmGrainScaler refused;
    float one = 0;
    // A source width of 0 is the only invalid size here, and it is enough for setup to refuse.
    EXPECT_FALSE(refused.setup(&context, 1.0f, &one, &one, 0, 1, 1, 1));
}

namespace {

// Unlike resized, this takes the newest result without checking the count, so one component can be
// run several times.
boost::shared_ptr<HostImageParameter> resizeWith(Resize_Component& component,
                                                 const boost::shared_ptr<HostImageParameter>& input)
{
    component.addParameter(input);
    if (!component.process())
        return {};
    return boost::dynamic_pointer_cast<HostImageParameter>(component.results.back());
}

// Holds two memory sources: the context that the component itself uses, and a separate pool bound
// to the effect's context. Tests declare the fixture before settings and components so that both
// outlive them.
struct ResizeComponentFixture
{
    Context context{0};
    CpuMemoryPool effectPool{1ull << 28};
    Resize_Component_Settings settings(int clipW, int clipH, std::uint64_t w, std::uint64_t h, int fitMode)
    {
        Resize_Component_Settings s;
        s.width = w;
        s.height = h;
        s.fullWidth = s.cropWidth = clipW;
        s.fullHeight = s.cropHeight = clipH;
        s.fitMode = fitMode;
        // Filter 6 and two threads are only defaults; tests overwrite them on the returned copy
        // before calling setup.
        s.filterType = 6;
        s.noOfThreads = 2;
        s.effectContext.bindCpuMemoryPool(effectPool);
        s.effectContext.bufferSettings.clipSourceWidth = clipW;
        s.effectContext.bufferSettings.clipSourceHeight = clipH;
        return s;
    }
};

} // namespace

TEST(ResizeComponentTest, PassThroughOnlyForModesOneToThree)
{
    ResizeComponentFixture f;
    auto input = makeImage(PixelType_BGR8, 8, 4, 3, 1, countingByte);
    for (int mode : {1, 2, 3, 4}) {
        // The caller's settings own the effect caches that the component's copy shares.
        const auto settings = f.settings(8, 4, 8, 4, mode);
        auto resize = boost::make_shared<Resize_Component>(&f.context);
        resize->setup(settings);
        auto out = resizeWith(*resize, input);
        ASSERT_TRUE(out) << mode;
        // This compares pointers, not pixels. At equal size modes 1 to 3 must hand on the input
        // object itself, while mode 4 must produce a new image.
        EXPECT_EQ(out == input, mode != 4) << mode;
        if (mode == 4) {
            EXPECT_EQ(out->name, "Resized Image");
        }
    }
    auto resize = boost::make_shared<Resize_Component>(&f.context);
    // The details show the target size directly after setup, with no run needed.
    resize->setup(f.settings(8, 4, 3840, 2160, 1));
    EXPECT_EQ(resize->details(), "3840x2160");
}

TEST(ResizeComponentTest, BorderlessShrinksTheTargetForGood)
{
    ResizeComponentFixture f;
    auto resize = boost::make_shared<Resize_Component>(&f.context);
    auto settings = f.settings(4096, 2160, 1920, 1080, 1);
    settings.borderless = true;
    settings.filterType = 0;
    resize->setup(settings);
    // The first run replaces the stored height 1080 with 2160 x 1920 / 4096 = 1012.5, cut to 1012.
    // The second run starts from that smaller target and must reach the same size, not shrink
    // again.
    for (int run = 0; run < 2; ++run) {
        auto out =
            resizeWith(*resize, makeImage(PixelType_RB6I, 4096, 2160, 3, 2, [](std::uint64_t) { return 7; }));
        ASSERT_TRUE(out);
        EXPECT_EQ(out->width, 1920u);
        EXPECT_EQ(out->height, 1012u);
        EXPECT_EQ(resize->settings.height, 1012u);
        // The component keeps its results between runs, so they are dropped before the next one.
        resize->clearResults();
    }
}

TEST(ResizeComponentTest, HalfTypesUseTheHalfScaler)
{
    ResizeComponentFixture f;
    // The same bits are read in two ways. As halves, 1 and 3 average to 2. As integers they are
    // 15360 and 16896 and average to 16128, which read back as a half would be 1.75, so using the
    // wrong scaler fails either check.
    const std::vector<std::uint16_t> pair = {Imath::half(1.0f).bits(), Imath::half(1.0f).bits(),
                                             Imath::half(1.0f).bits(), Imath::half(3.0f).bits(),
                                             Imath::half(3.0f).bits(), Imath::half(3.0f).bits()};
    std::uint16_t result[2] = {};
    int i = 0;
    for (PixelType type : {PixelType_RBHA, PixelType_RB6I}) {
        auto resize = boost::make_shared<Resize_Component>(&f.context);
        auto settings = f.settings(2, 1, 1, 1, 3);
        settings.filterType = 0;
        resize->setup(settings);
        auto out = resizeWith(*resize, imageOf<std::uint16_t>(type, 2, 1, 3, pair));
        ASSERT_TRUE(out);
        result[i++] = samples<std::uint16_t>(*out)[0];
    }
    Imath::half h;
    h.setBits(result[0]);
    EXPECT_NEAR(static_cast<float>(h), 2.0f, 0.01f);
    EXPECT_NEAR(result[1], (pair[0] + pair[3]) / 2, 1);
}

TEST(ResizeComponentTest, RefusesUnhandledDepthsAndAnEmptyPool)
{
    ResizeComponentFixture f;
    const auto settings = f.settings(4, 4, 2, 2, 3);
    auto packed = boost::make_shared<Resize_Component>(&f.context);
    packed->setup(settings);
    auto tenBit = makeImage(PixelType_DP0B, 4, 4, 1, 4, countingByte);
    // The status for an unhandled depth must differ from the one for a missing pool below, so the
    // test checks the code as well as the failure.
    tenBit->bitDepth = 10;
    EXPECT_FALSE(resizeWith(*packed, tenBit));
    EXPECT_EQ(packed->getStatusMajor(), ImageProcCS_UnsupportedPixelType);
    EXPECT_TRUE(packed->results.empty());

    // Only the context's pool is released; the effect pool in the fixture remains. The
    // out-of-memory status therefore comes from what the component asks of its own context.
    f.context.memoryPool.reset();
    auto starved = boost::make_shared<Resize_Component>(&f.context);
    starved->setup(settings);
    EXPECT_FALSE(resizeWith(*starved, makeImage(PixelType_BGR8, 4, 4, 3, 1, countingByte)));
    EXPECT_EQ(starved->getStatusMajor(), ImageProcCS_OutOfMemory);
}

TEST(ResizeSoftwareComponentTest, CropWindowIsReadFromItsOrigin)
{
    // Crop (3, 1) of size 4 × 2 from a 9 × 4 frame at its own size: every scaler copies the window.
    for (int filter : {6, 12, 0}) {
        // Crop and target are both 4 x 2, so the filter, nearest and bilinear scalers all have to
        // reproduce source samples exactly, with no rounding allowance.
        Context context(1);
        auto input = makeImage(PixelType_RB6I, 9, 4, 3, 2, countingByte);
        auto settings = settingsFor(9, 4, 4, 2, 3, filter);
        settings.cropX = 3;
        settings.cropY = 1;
        settings.cropWidth = 4;
        settings.cropHeight = 2;
        auto resize = boost::make_shared<Resize_SoftwareComponent>(&context);
        resize->setup(settings);
        auto out = resized(*resize, input);
        ASSERT_TRUE(out) << filter;
        // Output pixel (0, 0) must equal source pixel (3, 1), which starts at sample (1 x 9 + 3) x
        // 3 = 36. Forgetting the origin on either axis shifts the comparison.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                for (int c = 0; c < 3; ++c)
                    EXPECT_EQ(at<std::uint16_t>(*out, x, y, c),
                              samples<std::uint16_t>(*input)[((y + 1) * 9 + x + 3) * 3 + c])
                        << "filter " << filter << " at " << x << "," << y;
    }
}

// The scalers share rows out in bands among the sub-tasks: any thread count gives the same bytes, pads and
// the filtered columns next to them included, reducing into a letterbox and enlarging into a pillarbox.
TEST(ResizeSoftwareComponentTest, AnyThreadCountGivesTheSameBytes)
{
    struct Case
    {
        int srcW, srcH;
        std::uint64_t w, h;
        int filter;
    };
    for (const Case c : {Case{403, 157, 211, 97, 6}, Case{403, 157, 211, 97, 2}, Case{403, 157, 211, 97, 0},
                         Case{61, 90, 150, 100, 5}, Case{61, 90, 150, 100, 12}}) {
        // The pattern varies from sample to sample, so a row written by the wrong band or read
        // from the wrong place changes the output. A constant frame would hide it.
        auto input = makeImage(PixelType_RB6I, c.srcW, c.srcH, 3, 2,
                               [](std::uint64_t i) { return static_cast<int>(i * 2654435761u >> 9); });
        std::vector<std::vector<std::uint16_t>> outputs;
        // The run with 0 threads comes first and is the reference for the others.
        for (int threads : {0, 1, 3, 8}) {
            Context context(threads);
            auto resize = boost::make_shared<Resize_SoftwareComponent>(&context);
            resize->setup(settingsFor(c.srcW, c.srcH, c.w, c.h, 3, c.filter));
            auto out = resized(*resize, input);
            ASSERT_TRUE(out) << "filter " << c.filter << ", " << threads << " threads";
            const std::uint16_t* s = samples<std::uint16_t>(*out);
            outputs.emplace_back(s, s + c.w * c.h * 3);
        }
        // Equal outputs alone would also pass if every run left the frame black. For 211 x 97 the
        // centre pixel starts at sample (48 x 211 + 105) x 3 = 30699, and at least one of its
        // channels must be non-zero.
        const std::size_t centre = (c.h / 2 * c.w + c.w / 2) * 3;
        EXPECT_NE(outputs[0][centre] | outputs[0][centre + 1] | outputs[0][centre + 2], 0) << "written";
        for (std::size_t k = 1; k < outputs.size(); ++k)
            EXPECT_EQ(outputs[k], outputs[0]) << "filter " << c.filter << ", run " << k;
    }
}

// Each output sample of the two-axis filter scaler is the plain tap sum of the cache's weights, row pass
// then column pass in single precision, whatever the thread count and wherever the bands meet: odd
// sizes, a letterbox, a reduction whose rows read overlapping source rows, and an enlargement.
TEST(ResizeSoftwareComponentTest, FilterScalerEqualsThePerSampleSumsAcrossBands)
{
    struct Case
    {
        int srcW, srcH;
        std::uint64_t w, h;
        int fitMode, filter;
    };
    const Case cases[] = {{403, 331, 190, 157, 3, 6}, {250, 97, 120, 90, 1, 6}, {61, 45, 150, 113, 3, 2},
                          {97, 613, 41, 203, 3, 5}};
    // In the letterbox case the fitted height is 97 x 120 / 250 = 46.56, so roughly half of the 90
    // output rows are pads and the zero rows get real coverage.
    for (const Case& c : cases) {
        auto input = makeImage(PixelType_RB6I, c.srcW, c.srcH, 3, 2,
                               [](std::uint64_t i) { return static_cast<int>(i * 2654435761u >> 7); });
        const std::uint16_t* in = samples<std::uint16_t>(*input);
        for (int threads : {0, 1, 3, 8}) {
            Context context(threads);
            auto resize = boost::make_shared<Resize_SoftwareComponent>(&context);
            resize->setup(settingsFor(c.srcW, c.srcH, c.w, c.h, c.fitMode, c.filter));
            auto out = resized(*resize, input);
            ASSERT_TRUE(out) << "filter " << c.filter << ", " << threads << " threads";
            const auto type = static_cast<EffectsUtilities::Type>(c.filter);
            const Resize_SoftwareComponent& r = *resize;
            // An axis that keeps its size is copied instead of filtered, as the identity test
            // shows, and the tap sums below would not describe it. Both axes must therefore change
            // size.
            ASSERT_NE(r.FrameWidthCrop, r.ScaledWidth);
            ASSERT_NE(r.FrameHeightCrop, r.ScaledHeight);
            // The weights come from the same cache the component uses, with the sizes and crop
            // offset of its own fit. The test thus checks how the weights are applied, not how
            // they are computed.
            const auto wx = context.demosaicCache->get(type, nullptr, r.ScaledWidth, r.FrameWidthCrop, 3,
                                                       r.CropWOffsetX);
            const auto wy = context.demosaicCache->get(type, nullptr, r.ScaledHeight, r.FrameHeightCrop, 3,
                                                       r.CropWOffsetY);
            ASSERT_TRUE(wx && wy);
            // The table indexes count samples, three to a pixel, so they are divided by 3 to get a
            // pixel position. Positions beyond the frame repeat the edge pixel.
            const auto position = [](std::int32_t index, int size) { return std::clamp(index / 3, 0, size - 1); };
            // The row pass: frame rows by output columns.
            std::vector<float> rows(static_cast<std::size_t>(r.FrameHeightCrop) * c.w * 3, 0.0f);
            for (int y = 0; y < r.FrameHeightCrop; ++y)
                for (int x = std::max(r.OffsetX, 0); x < static_cast<int>(c.w) - r.PadX; ++x) {
                    // Weight rows are numbered from the first scaled column, so the offset is
                    // taken off; columns outside the table stay 0.
                    const int k = x - r.OffsetX;
                    if (k < 0 || k >= wx->count)
                        continue;
                    for (int ch = 0; ch < 3; ++ch) {
                        // The taps are summed in table order in single precision. The comparison
                        // at the end is exact, so a different order could change the last bit and
                        // fail it.
                        float v = 0.0f;
                        for (int j = 0; j < wx->taps; ++j)
                            v += wx->weightRows[k][j] *
                                 static_cast<float>(
                                     in[(y * c.srcW + position(wx->indexRows[k][j], r.FrameWidthCrop)) * 3 + ch]);
                        // Negative sums are cut to 0 between the passes, but values above 65535 go
                        // on to the column pass. Capping them here would change the output next to
                        // bright edges.
                        rows[(y * c.w + x) * 3 + ch] = std::max(0.0f, v);
                    }
                }
            for (int y = 0; y < static_cast<int>(c.h); ++y)
                for (int x = 0; x < static_cast<int>(c.w); ++x)
                    for (int ch = 0; ch < 3; ++ch) {
                        const int k = y - r.OffsetY;
                        float v = 0.0f;
                        // Rows in the top or bottom pad skip the sum and keep 0, which is the
                        // black the scaler must write there.
                        if (y >= std::max(r.OffsetY, 0) && y < static_cast<int>(c.h) - r.PadY && k >= 0 &&
                            k < wy->count)
                            for (int j = 0; j < wy->taps; ++j)
                                v += wy->weightRows[k][j] *
                                     rows[(position(wy->indexRows[k][j], r.FrameHeightCrop) * c.w + x) * 3 + ch];
                        // The clamp comes before the cast because converting an out-of-range float
                        // to an integer is undefined. The cast then drops the fraction, so 99.9
                        // becomes 99.
                        const auto expected = static_cast<std::uint16_t>(std::clamp(v, 0.0f, 65535.0f));
                        ASSERT_EQ(at<std::uint16_t>(*out, x, y, ch), expected)
                            << c.srcW << "x" << c.srcH << " filter " << c.filter << ", " << threads
                            << " threads, at " << x << "," << y << " channel " << ch;
                    }
        }
    }
}

// The resize effect's filter scaler gives the software component's bytes (checked above against the
// plain sums) on one thread and on eight, across band edges: odd sizes, a letterbox and an enlargement.
TEST(ResizeComponentTest, EffectFilterScalerGivesTheSoftwareComponentsBytes)
{
    struct Case
    {
        int srcW, srcH;
        std::uint64_t w, h;
        int fitMode;
    };
    for (const Case c : {Case{403, 331, 190, 157, 3}, Case{250, 97, 120, 90, 1}, Case{61, 45, 150, 113, 3}}) {
        auto input = makeImage(PixelType_RB6I, c.srcW, c.srcH, 3, 2,
                               [](std::uint64_t i) { return static_cast<int>(i * 2654435761u >> 7); });
        // The reference is computed once with three threads; the software component's bytes do not
        // depend on the thread count, so one run serves both comparisons.
        Context context(3);
        auto software = boost::make_shared<Resize_SoftwareComponent>(&context);
        software->setup(settingsFor(c.srcW, c.srcH, c.w, c.h, c.fitMode, 6));
        auto expected = resized(*software, input);
        ASSERT_TRUE(expected);
        const std::uint16_t* e = samples<std::uint16_t>(*expected);
        for (int threads : {1, 8}) {
            // A new fixture for each thread count gives the effect a new context and pool, so
            // nothing carries over from the previous run.
            ResizeComponentFixture f;
            auto settings = f.settings(c.srcW, c.srcH, c.w, c.h, c.fitMode);
            settings.noOfThreads = threads;
            auto effect = boost::make_shared<Resize_Component>(&f.context);
            effect->setup(settings);
            auto out = resizeWith(*effect, input);
            ASSERT_TRUE(out) << threads << " threads";
            // The size assertions stop the test before the raw pointer ranges below are read,
            // which would run past a smaller output.
            ASSERT_EQ(out->width, c.w);
            ASSERT_EQ(out->height, c.h);
            const std::uint16_t* o = samples<std::uint16_t>(*out);
            EXPECT_EQ(std::vector<std::uint16_t>(o, o + c.w * c.h * 3), std::vector<std::uint16_t>(e, e + c.w * c.h * 3))
                << c.srcW << "x" << c.srcH << " to " << c.w << "x" << c.h << ", " << threads << " threads";
        }
    }
}
