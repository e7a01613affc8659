/*
 * Feeds pairs of small left and right eye images to the stereo components and compares the
 * composed output with exact values. The fixture's run() adds the left eye, expects process() to
 * fail, then adds the right eye and processes again; pixel8() and pixel16() wrap this for single
 * pixels. The tests cover mixing per channel (anaglyphs, difference, overlay), placement of whole
 * pixels (interleaves, side by side, top and bottom) and refusals with their messages. Channel
 * order matters when reading the literals: BGR8 lists blue first, while RB6I and the half formats
 * list red first.
 */
#include "imaging/core/Context.h"
#include "imaging/cpu/OutputTestImages.h"
#include "imaging/cpu/Stereo3d_AnaglyphHalfColor_Component.h"
#include "imaging/cpu/Stereo3d_AnaglyphOptimized_Component.h"
#include "imaging/cpu/Stereo3d_AnaglyphRedCyan_Component.h"
#include "imaging/cpu/Stereo3d_AnaglyphTrue_Component.h"
#include "imaging/cpu/Stereo3d_BlockInterleave_Component.h"
#include "imaging/cpu/Stereo3d_Difference_Component.h"
#include "imaging/cpu/Stereo3d_LinearInterleave_Component.h"
#include "imaging/cpu/Stereo3d_Overlay50_Component.h"
#include "imaging/cpu/Stereo3d_PixelInterleave_Component.h"
#include "imaging/cpu/Stereo3d_SideBySide_Component.h"
#include "imaging/cpu/Stereo3d_TopBottom_Component.h"
#include "imaging/cpu/StereoCompositing.h"

#include <Imath/half.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ZarnImageProcessing;
using namespace outputtest;

namespace {

std::uint16_t h(float v)
{
    return Imath::half(v).bits();
}

class StereoCompositorTest : public ::testing::Test
{
protected:
    Context context{0};

    // Runs the compositor on the two eyes; the result, or empty when it refused.
    boost::shared_ptr<HostImageParameter> run(ImageProcessingComponent& c,
                                              boost::shared_ptr<HostImageParameter> l,
                                              boost::shared_ptr<HostImageParameter> r)
    {
        c.addParameter(l);
        // A component needs both eyes, and the failed attempt must leave the left eye in place,
        // since it is not added again.
        EXPECT_FALSE(c.process()) << "ran with one eye";
        c.addParameter(r);
        if (!c.process())
            return {};
        return onlyResult(c);
    }

    template <typename T>
    std::vector<std::uint8_t> pixel8(PixelType type, std::vector<std::uint8_t> l, std::vector<std::uint8_t> r)
    {
        T c(&context);
        // In a 1 × 1 image the length of the vector is the pixel size: 3 bytes for BGR8, 4 for
        // BRA8 or DP0B.
        const auto size = l.size();
        auto result = run(c, bytesImage(type, 1, 1, size, l), bytesImage(type, 1, 1, size, r));
        return result ? bytesOf(*result) : std::vector<std::uint8_t>{};
    }

    template <typename T>
    std::vector<std::uint16_t> pixel16(PixelType type, std::vector<std::uint16_t> l,
                                       std::vector<std::uint16_t> r)
    {
        T c(&context);
        const auto n = l.size();
        auto result = run(c, samplesImage(type, 1, 1, n, l), samplesImage(type, 1, 1, n, r));
        return result ? samplesOf(*result) : std::vector<std::uint16_t>{};
    }
};

using V8 = std::vector<std::uint8_t>;
using V16 = std::vector<std::uint16_t>;

} // namespace

TEST_F(StereoCompositorTest, RedAlwaysComesFromTheLeftEye)
{
    // BGR8 stores blue first: a white left and a black right give red only.
    EXPECT_EQ(pixel8<Stereo3d_AnaglyphRedCyan_Component>(PixelType_BGR8, {255, 255, 255}, {0, 0, 0}),
              (V8{0, 0, 255}));
    EXPECT_EQ(pixel8<Stereo3d_AnaglyphRedCyan_Component>(PixelType_BGR8, {0, 0, 0}, {255, 255, 255}),
              (V8{255, 255, 0}));
}

TEST_F(StereoCompositorTest, OptimizedAnaglyphWeightsLeftGreenAndBlue)
{
    struct Case
    {
        std::uint8_t g, b, red;
    };
    // The expected reds follow 0.45 × green + 1.05 × blue: 100 and 100 give 150, and 200 and 200
    // give 300, which is held at 255. Blue 100 alone is pinned at 104, just under its nominal 105.
    for (const Case& c : {Case{100, 0, 45}, Case{0, 100, 104}, Case{100, 100, 150}, Case{200, 200, 255}})
        EXPECT_EQ(pixel8<Stereo3d_AnaglyphOptimized_Component>(PixelType_BGR8, {c.b, c.g, 0}, {0, 0, 0})[2],
                  c.red);

    struct Case16
    {
        std::uint16_t g, b, red;
    };
    for (const Case16& c : {Case16{0, 10000, 10500}, Case16{10000, 0, 4500}, Case16{40000, 40000, 60000}})
        EXPECT_EQ(pixel16<Stereo3d_AnaglyphOptimized_Component>(PixelType_RB6I, {0, c.g, c.b}, {0, 0, 0})[0],
                  c.red);

    struct CaseHalf
    {
        float g, b;
        std::uint16_t red;
    };
    // 0x3A00 is 0.75 and 0x3E00 is 1.5, so half results may pass 1. Two inputs of 60000 would give
    // 90000, beyond the half range, and are held at 0x7BFF, the largest finite half, 65504.
    for (const CaseHalf& c :
         {CaseHalf{0.5f, 0.5f, 0x3A00}, CaseHalf{1.0f, 1.0f, 0x3E00}, CaseHalf{60000, 60000, 0x7BFF}})
        EXPECT_EQ(
            pixel16<Stereo3d_AnaglyphOptimized_Component>(PixelType_RBHF, {0, h(c.g), h(c.b)}, {0, 0, 0})[0],
            c.red);
}

// The half-colour red matches the left eye's luma: 0.299 × 200 + 0.587 × 100 + 0.114 × 50 = 124.2,
// cut to 124.
TEST_F(StereoCompositorTest, HalfColourAndTrueAnaglyphs)
{
    // BGR8 order: blue, green, red.
    EXPECT_EQ(pixel8<Stereo3d_AnaglyphHalfColor_Component>(PixelType_BGR8, {50, 100, 200}, {7, 9, 0})[2],
              124);
    EXPECT_EQ(pixel8<Stereo3d_AnaglyphHalfColor_Component>(PixelType_BGR8, {255, 255, 255}, {7, 9, 0}),
              (V8{7, 9, 255}));
    EXPECT_EQ(pixel8<Stereo3d_AnaglyphTrue_Component>(PixelType_BGR8, {50, 100, 200}, {0, 0, 0}),
              (V8{0, 0, 157}));
    // The weights of the true form add up to more than 1: a left grey of 128 gives a red of 161.
    // Blue comes from the right eye, and green is 0 even where both eyes have some.
    EXPECT_EQ(pixel8<Stereo3d_AnaglyphTrue_Component>(PixelType_BGR8, {128, 128, 128}, {255, 255, 255}),
              (V8{255, 0, 161}));
    // That larger sum is held at full scale, so white gives 65535 and does not wrap.
    EXPECT_EQ(pixel16<Stereo3d_AnaglyphTrue_Component>(PixelType_RB6I, {65535, 65535, 65535}, {0, 0, 0}),
              (V16{65535, 0, 0}));
}

TEST_F(StereoCompositorTest, RightEyeGreenAndBlueSurviveTheNormalisedRoundTrip)
{
    // Every 16-bit value (and so every 8-bit one) as the right eye's green and blue.
    V16 left(3 * 65536, 0), right(3 * 65536);
    // One pixel per value: green runs up while blue runs down, so a single row tests both channels
    // over their full range, and swapping the two would fail at every pixel.
    for (unsigned v = 0; v < 65536; ++v) {
        right[3 * v + 1] = static_cast<std::uint16_t>(v);
        right[3 * v + 2] = static_cast<std::uint16_t>(65535 - v);
    }
    Stereo3d_AnaglyphHalfColor_Component c16(&context);
    auto result = run(c16, samplesImage(PixelType_RB6I, 65536, 1, 3, left),
                      samplesImage(PixelType_RB6I, 65536, 1, 3, right));
    ASSERT_TRUE(result);
    const V16 out = samplesOf(*result);
    for (unsigned v = 0; v < 65536; ++v) {
        // Scaling to 0..1 and back has to restore the integer exactly; a result cut off just below
        // v would come out as v - 1.
        ASSERT_EQ(out[3 * v + 1], v);
        ASSERT_EQ(out[3 * v + 2], 65535 - v);
    }

    V8 left8(3 * 256, 0), right8(3 * 256);
    for (unsigned v = 0; v < 256; ++v)
        right8[3 * v] = right8[3 * v + 1] = static_cast<std::uint8_t>(v);
    Stereo3d_AnaglyphHalfColor_Component c8(&context);
    auto result8 =
        run(c8, bytesImage(PixelType_BGR8, 256, 1, 3, left8), bytesImage(PixelType_BGR8, 256, 1, 3, right8));
    ASSERT_TRUE(result8);
    const V8 out8 = bytesOf(*result8);
    for (unsigned v = 0; v < 256; ++v)
        ASSERT_EQ(out8[3 * v], v);
}

TEST_F(StereoCompositorTest, HalfSamplesCopiedBitForBitOrClampedWhenComputed)
{
    // The red-cyan form moves samples as raw bits, so the NaN's payload, the infinity and the
    // negative value pass through; arithmetic or clamping could change them.
    const std::uint16_t nan = 0x7E01, inf = 0x7C00, negative = h(-2.0f);
    EXPECT_EQ(pixel16<Stereo3d_AnaglyphRedCyan_Component>(PixelType_RBHA, {nan, 0, 0}, {0, inf, negative}),
              (V16{nan, inf, negative}));
    // The computed red of a left -1 is negative and becomes 0, while the right eye's 60000 and 1
    // are copied.
    EXPECT_EQ(
        pixel16<Stereo3d_AnaglyphHalfColor_Component>(PixelType_RBHF, {h(-1.0f), 0, 0}, {0, h(60000), h(1)}),
        (V16{0, h(60000), h(1)}));
    // 65504 is the largest finite half; rounding in the weighted sum must not turn it into
    // infinity, 0x7C00.
    EXPECT_EQ(pixel16<Stereo3d_AnaglyphHalfColor_Component>(PixelType_RBHF, {h(65504), h(65504), h(65504)},
                                                            {0, 0, 0})[0],
              0x7BFF);
}

TEST_F(StereoCompositorTest, FourChannelImagesKeepTheLeftAlphaInEveryAnaglyph)
{
    EXPECT_EQ(pixel8<Stereo3d_AnaglyphRedCyan_Component>(PixelType_BRA8, {1, 2, 3, 77}, {4, 5, 6, 99})[3],
              77);
    EXPECT_EQ(pixel8<Stereo3d_AnaglyphOptimized_Component>(PixelType_BRA8, {1, 2, 3, 77}, {4, 5, 6, 99})[3],
              77);
    EXPECT_EQ(pixel16<Stereo3d_AnaglyphHalfColor_Component>(PixelType_RGBA, {1, 2, 3, 777}, {4, 5, 6, 9})[3],
              777);
    EXPECT_EQ(pixel16<Stereo3d_AnaglyphTrue_Component>(PixelType_RGBA, {1, 2, 3, 777}, {4, 5, 6, 9})[3], 777);
}

TEST_F(StereoCompositorTest, DifferenceAndOverlayNumericRules)
{
    struct Case8
    {
        std::uint8_t l, r, difference, overlay;
    };
    // Difference is 127 + left - right held to 0..255: 200 and 100 give 227, while 0 and 255 give
    // -128 and so 0. Overlay is the average rounded down: 200 + 101 = 301 gives 150, and 255 with
    // 255 stays 255, so the sum must not wrap at 8 bits.
    for (const Case8& c : {Case8{9, 9, 127, 9}, Case8{255, 0, 255, 127}, Case8{0, 255, 0, 127},
                           Case8{200, 100, 227, 150}, Case8{100, 200, 27, 150}, Case8{255, 255, 127, 255},
                           Case8{1, 0, 128, 0}, Case8{200, 101, 226, 150}}) {
        EXPECT_EQ(pixel8<Stereo3d_Difference_Component>(PixelType_BGR8, {c.l, c.l, c.l}, {c.r, c.r, c.r}),
                  V8(3, c.difference));
        EXPECT_EQ(pixel8<Stereo3d_Overlay50_Component>(PixelType_BGR8, {c.l, c.l, c.l}, {c.r, c.r, c.r}),
                  V8(3, c.overlay));
    }
    EXPECT_EQ(pixel16<Stereo3d_Difference_Component>(PixelType_RB6I, {5, 5, 5}, {5, 5, 5}), V16(3, 32767));
    // The 16-bit midpoint is 32767, so 40000 - 10000 gives 62767.
    EXPECT_EQ(pixel16<Stereo3d_Difference_Component>(PixelType_RB6I, {40000, 0, 0}, {10000, 0, 0})[0], 62767);
    EXPECT_EQ(pixel16<Stereo3d_Overlay50_Component>(PixelType_RB6I, {65535, 0, 0}, {0, 0, 0})[0], 32767);
    // For halves the midpoint is 0.5, stored as 0x3800; 0.25 - 1 + 0.5 = -0.25 is held at 0.
    EXPECT_EQ(pixel16<Stereo3d_Difference_Component>(PixelType_RBHF, {h(3), 0, h(0.25f)}, {h(3), 0, h(1)}),
              (V16{0x3800, 0x3800, 0}));
    // Overlay keeps negative halves: (-1 + 0) / 2 is -0.5, stored as 0xB800.
    EXPECT_EQ(pixel16<Stereo3d_Overlay50_Component>(PixelType_RBHA, {h(1), h(-1), 0}, {h(0.5f), 0, 0}),
              (V16{0x3A00, 0xB800, 0}));
    // The fourth sample is set to the maximum whatever the eyes hold.
    EXPECT_EQ(pixel8<Stereo3d_Difference_Component>(PixelType_BRA8, {1, 2, 3, 4}, {1, 2, 3, 9})[3], 255);
    EXPECT_EQ(pixel16<Stereo3d_Overlay50_Component>(PixelType_RGBA, {1, 2, 3, 4}, {1, 2, 3, 9})[3], 65535);
}

TEST_F(StereoCompositorTest, PackedTenBitWordsMixPerField)
{
    // DP0B fields R, G, B in bits 31-22, 21-12, 11-2: left (1023, 0, 512), right (0, 1023, 512).
    const V8 left = {0xFF, 0xC0, 0x08, 0x00}, right = {0x00, 0x3F, 0xF8, 0x00};
    const V8 overlay = pixel8<Stereo3d_Overlay50_Component>(PixelType_DP0B, left, right);
    ASSERT_EQ(overlay.size(), 4u);
    // Bytes are joined most significant first, so the word does not depend on the byte order of
    // the machine.
    const std::uint32_t word =
        std::uint32_t(overlay[0]) << 24 | overlay[1] << 16 | overlay[2] << 8 | overlay[3];
    // Each field is averaged by itself: (1023 + 0) / 2 is 511, and 512 with 512 stays 512.
    // Averaging the whole word would let the odd bit of one field run into its neighbour.
    EXPECT_EQ(word >> 22, 511u);
    EXPECT_EQ((word >> 12) & 0x3FF, 511u);
    EXPECT_EQ((word >> 2) & 0x3FF, 512u);
    EXPECT_EQ(word & 3, 0u);
    EXPECT_EQ(pixel8<Stereo3d_AnaglyphRedCyan_Component>(PixelType_DP0B, left, right),
              (V8{0xFF, 0xFF, 0xF8, 0x00}));
}

TEST_F(StereoCompositorTest, InterleavesPickWholePixels)
{
    // Each eye 40 × 40 of one-byte "pixels": 0 from the left eye, 1 from the right.
    auto eyes = [](std::uint64_t w, std::uint64_t hh) {
        return std::make_pair(bytesImage(PixelType_RGBF, w, hh, 1, V8(w * hh, 0)),
                              bytesImage(PixelType_RGBF, w, hh, 1, V8(w * hh, 1)));
    };
    auto at = [](const HostImageParameter& image, std::uint64_t x, std::uint64_t y) {
        return static_cast<const std::uint8_t*>(image.buffer.get())[y * image.width + x];
    };
    {
        Stereo3d_PixelInterleave_Component c(&context);
        auto [l, r] = eyes(2, 2);
        auto out = run(c, l, r);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->name, "Pixel Interleave");
        // The eye alternates with x + y, starting with the left eye in the top left corner.
        EXPECT_EQ(bytesOf(*out), (V8{0, 1, 1, 0}));
    }
    {
        Stereo3d_BlockInterleave_Component c(&context);
        auto [l, r] = eyes(50, 50);
        auto out = run(c, l, r);
        ASSERT_TRUE(out);
        // Blocks are 20 pixels square and, unlike the pixel form, start with the right eye. The
        // eye alternates with x / 20 + y / 20: (40, 40) gives 4, which is even, so the right eye
        // again.
        EXPECT_EQ(at(*out, 0, 0), 1);
        EXPECT_EQ(at(*out, 20, 0), 0);
        EXPECT_EQ(at(*out, 0, 20), 0);
        EXPECT_EQ(at(*out, 20, 20), 1);
        EXPECT_EQ(at(*out, 40, 40), 1);
        Stereo3d_BlockInterleave_Component narrow(&context);
        // Neither side is a multiple of 20: a 30 × 10 image holds one block of full width and one
        // cut to 10 pixels, both cut to 10 rows.
        auto [l2, r2] = eyes(30, 10);
        auto cut = run(narrow, l2, r2);
        ASSERT_TRUE(cut);
        for (std::uint64_t y = 0; y < 10; ++y)
            for (std::uint64_t x = 0; x < 30; ++x)
                ASSERT_EQ(at(*cut, x, y), x < 20 ? 1 : 0);
    }
    for (int order : {0, 1}) {
        Stereo3d_LinearInterleave_Component c(&context);
        // Order 0 puts the left eye on even rows and the right eye on odd rows; order 1 swaps
        // them.
        c.setup(order);
        auto [l, r] = eyes(3, 2);
        auto out = run(c, l, r);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->name, "Linear Interleave");
        EXPECT_EQ(at(*out, 1, 0), order == 0 ? 0 : 1);
        EXPECT_EQ(at(*out, 1, 1), order == 0 ? 1 : 0);
    }
}

TEST_F(StereoCompositorTest, SideBySideAndTopBottomResultGeometry)
{
    // 3-pixel-wide BGR8 eyes, two rows: left bytes 10 + i, right bytes 100 + i.
    V8 left(18), right(18);
    for (int i = 0; i < 18; ++i) {
        left[i] = static_cast<std::uint8_t>(10 + i);
        right[i] = static_cast<std::uint8_t>(100 + i);
    }
    {
        Stereo3d_SideBySide_Component c(&context);
        auto out =
            run(c, bytesImage(PixelType_BGR8, 3, 2, 3, left), bytesImage(PixelType_BGR8, 3, 2, 3, right));
        ASSERT_TRUE(out);
        EXPECT_EQ(out->name, "S3D SBS Image");
        // Without a setup() call the width is twice the eye's 3 pixels, so a row is 6 × 3 = 18
        // bytes and both rows take 36.
        EXPECT_EQ(out->width, 6u);
        EXPECT_EQ(out->stride, 18u);
        EXPECT_EQ(out->bufferSize, 36u);
        const V8 bytes = bytesOf(*out);
        EXPECT_EQ(V8(bytes.begin(), bytes.begin() + 9), V8(left.begin(), left.begin() + 9));
        EXPECT_EQ(V8(bytes.begin() + 9, bytes.begin() + 18), V8(right.begin(), right.begin() + 9));
        // Row 1 starts at byte 18 with the left eye's second row, so the right eye's second row
        // begins at 27.
        EXPECT_EQ(V8(bytes.begin() + 27, bytes.end()), V8(right.begin() + 9, right.end()));
    }
    {
        // A frame of odd width 7 reports 7 pixels: the result pads to it with a black last column.
        Stereo3d_SideBySide_Component c(&context);
        c.setup(7);
        auto out =
            run(c, bytesImage(PixelType_BGR8, 3, 2, 3, left), bytesImage(PixelType_BGR8, 3, 2, 3, right));
        ASSERT_TRUE(out);
        EXPECT_EQ(out->width, 7u);
        EXPECT_EQ(out->stride, 21u);
        const V8 bytes = bytesOf(*out);
        ASSERT_EQ(bytes.size(), 42u);
        // Rows are now 21 bytes: row 1 holds the left eye at 21 to 29, the right eye at 30 to 38
        // and one black pixel at 39 to 41.
        EXPECT_EQ(V8(bytes.begin() + 21, bytes.begin() + 30), V8(left.begin() + 9, left.end()));
        EXPECT_EQ(V8(bytes.begin() + 30, bytes.begin() + 39), V8(right.begin() + 9, right.end()));
        EXPECT_EQ(V8(bytes.begin() + 39, bytes.end()), V8(3, 0));
    }
    for (int order : {0, 1}) {
        Stereo3d_TopBottom_Component c(&context);
        c.setup(order);
        auto out =
            run(c, bytesImage(PixelType_BGR8, 3, 2, 3, left), bytesImage(PixelType_BGR8, 3, 2, 3, right));
        ASSERT_TRUE(out);
        EXPECT_EQ(out->height, 4u);
        EXPECT_EQ(out->stride, 9u);
        const V8 bytes = bytesOf(*out);
        // Rows have no padding here, so each eye is one run of 18 bytes; order 0 puts the left eye
        // on top.
        EXPECT_EQ(V8(bytes.begin(), bytes.begin() + 18), order == 0 ? left : right);
        EXPECT_EQ(V8(bytes.begin() + 18, bytes.end()), order == 0 ? right : left);
    }
}

TEST_F(StereoCompositorTest, Refusals)
{
    auto rgbf = [] { return bytesImage(PixelType_RGBF, 1, 1, 12, V8(12, 3)); };
    {
        Stereo3d_Difference_Component c(&context);
        // Both eyes are added before the single process() call, so the captured text comes from
        // one attempt; run() would process twice.
        c.addParameter(rgbf());
        c.addParameter(rgbf());
        testing::internal::CaptureStderr();
        EXPECT_FALSE(c.process());
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Unsupported pixeltype 1380401734 for Stereo3d_Difference_Component\n");
        EXPECT_TRUE(c.results.empty());
    }
    {
        Stereo3d_AnaglyphTrue_Component c(&context);
        c.addParameter(rgbf());
        c.addParameter(rgbf());
        testing::internal::CaptureStderr();
        EXPECT_FALSE(c.process());
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Unsupported pixeltype 1380401734 for Stereo3d_AnaglyphTrue_Component\n");
    }
    {
        Stereo3d_PixelInterleave_Component c(&context);
        EXPECT_TRUE(run(c, rgbf(), rgbf())) << "layout forms move any pixel";
    }
    struct Case
    {
        const char* what;
        std::function<void(ImageProcessingComponent&)> feed;
        const char* message;
        const char* sideBySide;
    };
    auto eye = [](std::uint64_t w) { return bytesImage(PixelType_BGR8, w, 1, 3, V8(3 * w, 1)); };
    const Case cases[] = {
        {"three lists",
         [&](ImageProcessingComponent& c) {
             for (int i = 0; i < 3; ++i)
                 c.addParameter(eye(1));
         },
         "Bad number of parameters\n", ""},
        {"no host image",
         [&](ImageProcessingComponent& c) {
             c.addParameter(eye(1));
             c.addParameters({boost::make_shared<Parameter>("x")});
         },
         "Bad image parameters\n", ""},
        {"no pixels",
         [&](ImageProcessingComponent& c) {
             // The geometry stays valid and only the pixel memory is dropped, so the null buffer
             // itself is what has to be caught.
             auto empty = eye(1);
             empty->buffer.reset();
             c.addParameter(eye(1));
             c.addParameter(empty);
         },
         "Bad images\n", "Bad images\n"},
        {"eyes of unequal size",
         [&](ImageProcessingComponent& c) {
             c.addParameter(eye(4));
             c.addParameter(eye(2));
         },
         "Bad images\n", "Bad images\n"},
        {"buffer shorter than its rows",
         [&](ImageProcessingComponent& c) {
             auto shortEye = eye(2);
             // Two BGR8 pixels need 6 bytes, so a claimed size of 3 cannot hold the row.
             shortEye->bufferSize = 3;
             c.addParameter(eye(2));
             c.addParameter(shortEye);
         },
         "Bad images\n", "Bad images\n"},
    };
    for (const Case& c : cases) {
        Stereo3d_Overlay50_Component overlay(&context);
        c.feed(overlay);
        // The capture starts after the inputs are fed and ends before the other component runs, so
        // each text belongs to one process() call.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(overlay.process()) << c.what;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message) << c.what;
        EXPECT_TRUE(overlay.results.empty());

        Stereo3d_SideBySide_Component sideBySide(&context);
        c.feed(sideBySide);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(sideBySide.process()) << c.what;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.sideBySide) << c.what;
    }
}

TEST_F(StereoCompositorTest, ExhaustedPoolAppendsNothing)
{
    Stereo3d_TopBottom_Component c(&context);
    // Both eyes are built the same way, so they still match each other and the refusal does not
    // come from unequal sizes.
    auto huge = [] { return claimingOversize(bytesImage(PixelType_BGR8, 1, 1, 3, V8(3, 0))); };
    c.addParameter(huge());
    c.addParameter(huge());
    EXPECT_FALSE(c.process());
    EXPECT_TRUE(c.results.empty());
}
