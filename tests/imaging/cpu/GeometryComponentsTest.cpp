/*
 * Checks flipping, padding and rotating of host images on the CPU. Each case builds an input, sets
 * up a new component, runs it through runOn and compares the bytes of the result with an
 * independently computed picture. That picture is built backwards: for each output pixel a formula
 * names the input pixel to copy. Other cases cover inputs passed on unchanged, refused inputs with
 * their stderr text, and the out-of-memory status.
 */
#include "CpuComponentFixture.h"

#include "imaging/core/ImageProcCS.h"
#include "imaging/cpu/Flip_Component.h"
#include "imaging/cpu/Pad_Component.h"
#include "imaging/cpu/Rotate_Component.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ZarnImageProcessing;
using namespace CpuComponentFixture;

namespace {

// Runs a component on one input and gives its one result, or empty.
template <typename Component>
boost::shared_ptr<HostImageParameter> runOn(Component& c, boost::shared_ptr<HostImageParameter> in)
{
    // Parameters and results are not cleared here, so a component is meant for one run; a second
    // one would find the leftovers of the first.
    c.addParameter(in);
    if (!c.process())
        return {};
    EXPECT_EQ(c.results.size(), 1u);
    return boost::dynamic_pointer_cast<HostImageParameter>(c.results.front());
}

// Out-of-place reference: output pixel (x, y) of an ow × oh image copies input pixel source(x, y).
std::vector<std::uint8_t>
reference(const HostImageParameter& in, std::uint64_t ow, std::uint64_t oh,
          const std::function<std::pair<std::uint64_t, std::uint64_t>(std::uint64_t, std::uint64_t)>& source)
{
    // Rows are taken as tightly packed, without looking at the stride. For a 5-wide input with
    // 3-byte pixels, source (4, 2) is at byte (2 * 5 + 4) * 3 = 42.
    std::vector<std::uint8_t> out(ow * oh * in.pixelSize);
    for (std::uint64_t y = 0; y < oh; ++y)
        for (std::uint64_t x = 0; x < ow; ++x) {
            auto [sx, sy] = source(x, y);
            std::memcpy(&out[(y * ow + x) * in.pixelSize], samples(in) + (sy * in.width + sx) * in.pixelSize,
                        in.pixelSize);
        }
    return out;
}

struct Layout
{
    PixelType type;
    std::uint64_t channels, bytesPerSample;
};

// Between them the layouts give pixels of 3, 4, 6 and 8 bytes, so copying is tried for several
// pixel sizes.
const Layout kLayouts[] = {{PixelType_BGR8, 3, 1}, {PixelType_BRA8, 4, 1}, {PixelType_RB6I, 3, 2},
                           {PixelType_RGBA, 4, 2}, {PixelType_RBHF, 3, 2}, {PixelType_DP0B, 1, 4}};

} // namespace

TEST(FlipComponentTest, MatchesReferenceOnOddSizes)
{
    Context context(0);
    for (const Layout& layout : kLayouts)
        for (auto [w, h] : {std::pair<int, int>{5, 3}, {1, 1}, {7, 4}, {1, 6}}) {
            auto in = makeImage(layout.type, w, h, layout.channels, layout.bytesPerSample, countingByte);
            primePool(context, in->bufferSize);
            for (auto [hf, vf] : {std::pair<bool, bool>{true, false}, {false, true}, {true, true}}) {
                auto flip = boost::make_shared<Flip_Component>(&context);
                flip->setup(hf, vf);
                auto out = runOn(*flip, in);
                ASSERT_TRUE(out);
                EXPECT_EQ(out->name, "Flipped Image");
                EXPECT_EQ(sampleVector(*out),
                          reference(*in, w, h,
                                    [&](auto x, auto y) {
                                        // The mirrored index counts from the far edge: with w = 5,
                                        // x = 0 reads column 4, and the middle column x = 2 reads
                                        // itself.
                                        return std::pair{hf ? w - 1 - x : x, vf ? h - 1 - y : y};
                                    }))
                    << w << "x" << h << " h" << hf << " v" << vf;
            }
        }
}

TEST(FlipComponentTest, NeitherFlagPassesTheInputOnAndRefusalsAreReported)
{
    Context context(0);
    auto in = makeImage(PixelType_BGR8, 3, 1, 3, 1, countingByte);
    auto flip = boost::make_shared<Flip_Component>(&context);
    // Compares pointers: with neither flag set the very same image object is published, not a
    // copy.
    EXPECT_EQ(runOn(*flip, in), in);

    testing::internal::CaptureStderr();
    auto flip2 = boost::make_shared<Flip_Component>(&context);
    flip2->setup(true, false);
    // Two inputs are declared and supplied, so the refusal comes from the flip's own check of the
    // parameter count.
    flip2->requiredInputs = 2;
    flip2->addParameter(in);
    flip2->addParameter(in);
    EXPECT_FALSE(flip2->process());
    // Without clearing, the earlier parameters would still be counted and the next run would fail
    // for the wrong reason. The three refusals are a wrong count, a parameter that is no image,
    // and an image without content, each adding one line to stderr.
    flip2->clearParameters();
    flip2->requiredInputs = 1;
    flip2->addParameters({boost::make_shared<Parameter>("x")});
    EXPECT_FALSE(flip2->process());
    flip2->clearParameters();
    flip2->addParameter(boost::make_shared<HostImageParameter>("empty"));
    EXPECT_FALSE(flip2->process());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Bad number of parameters\nBad image parameter\nBad image\n");
}

TEST(FlipComponentTest, ExhaustedPoolGivesOutOfMemory)
{
    Context context(0);
    // The component is left with no pool to ask, and must fail with the status instead of
    // dereferencing it. The input is made without the context and is unaffected.
    context.memoryPool.reset();
    auto flip = boost::make_shared<Flip_Component>(&context);
    flip->setup(true, true);
    EXPECT_FALSE(runOn(*flip, makeImage(PixelType_BGR8, 2, 2, 3, 1, countingByte)));
    EXPECT_EQ(flip->getStatusMajor(), ImageProcCS_OutOfMemory);
    EXPECT_TRUE(flip->results.empty());
}

TEST(PadComponentTest, PlacementTable)
{
    struct Case
    {
        int w, h, wt, ht;
        int dx, dy; // where input (0, 0) lands, or the first input column kept when negative
    };
    // The input is centred and half the size difference is cut to a whole number: 4 into 7 gives 3
    // / 2 = 1, and 9 into 4 drops 2 columns on the left. A difference of 1 is the exception, since
    // 4 into 5 lands at 1 and not at 0.
    const Case cases[] = {{4, 4, 8, 8, 2, 2},   {4, 4, 5, 5, 1, 1},   {4, 4, 7, 7, 1, 1},
                          {9, 9, 5, 5, -2, -2}, {9, 9, 4, 4, -2, -2}, {3, 2, 4, 2, 1, 0}};
    Context context(0);
    for (const Case& c : cases) {
        auto in = makeImage(PixelType_RB6I, c.w, c.h, 3, 2, countingByte);
        primePool(context, static_cast<std::uint64_t>(c.wt) * c.ht * 6);
        auto pad = boost::make_shared<Pad_Component>(&context);
        pad->setup({static_cast<std::uint64_t>(c.wt), static_cast<std::uint64_t>(c.ht)});
        auto out = runOn(*pad, in);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->name, "Padded Image");
        EXPECT_EQ(out->stride, static_cast<std::uint64_t>(c.wt) * 6);
        // Pixels outside the input are expected to be zero bytes, so the vector starts as all
        // border.
        std::vector<std::uint8_t> expected(static_cast<std::size_t>(c.wt) * c.ht * 6, 0);
        for (int y = 0; y < c.ht; ++y)
            for (int x = 0; x < c.wt; ++x) {
                // Signed arithmetic lets border positions come out negative. With dx = 1, x = 0
                // gives -1 and stays border; with dx = -2, x = 0 reads input column 2.
                const int sx = x - c.dx, sy = y - c.dy;
                if (sx >= 0 && sy >= 0 && sx < c.w && sy < c.h)
                    std::memcpy(&expected[(y * c.wt + x) * 6], samples(*in) + (sy * c.w + sx) * 6, 6);
            }
        EXPECT_EQ(sampleVector(*out), expected) << c.w << " into " << c.wt;
    }
}

TEST(PadComponentTest, OwnSizePassesThroughAndSettingsText)
{
    Context context(0);
    auto in = makeImage(PixelType_BGR8, 4, 3, 3, 1, countingByte);
    auto pad = boost::make_shared<Pad_Component>(&context);
    pad->setup({4, 3});
    EXPECT_EQ(runOn(*pad, in), in);
    // The extra parentheses are needed because the macro would otherwise split its arguments at
    // the comma inside the braces.
    EXPECT_EQ((Pad_Component_Settings{3840, 2160}.toString()), "3840x2160");
    pad->setup({1920, 1080});
    EXPECT_EQ(pad->details(), "1920x1080");
}

TEST(RotateComponentTest, QuarterAndHalfTurnsOfThreeByTwo)
{
    // [[a, b, c], [d, e, f]] as one byte per pixel of a one-channel 8-bit image.
    const std::vector<std::uint8_t> abc = {'a', 'b', 'c', 'd', 'e', 'f'};
    struct Case
    {
        int degrees;
        std::uint64_t w, h;
        const char* pixels;
    };
    // Positive angles turn clockwise: at 90 the left column, read upwards, becomes the top row
    // "da". Whole turns are removed, so 450 and -270 equal 90, while 45 is no quarter turn and
    // leaves the image as it is.
    const Case cases[] = {{90, 2, 3, "daebfc"},   {450, 2, 3, "daebfc"}, {-270, 2, 3, "daebfc"},
                          {-90, 2, 3, "cfbead"},  {270, 2, 3, "cfbead"}, {180, 3, 2, "fedcba"},
                          {-180, 3, 2, "fedcba"}, {45, 3, 2, "abcdef"},  {0, 3, 2, "abcdef"}};
    Context context(0);
    for (const Case& c : cases) {
        auto in = imageOf<std::uint8_t>(PixelType_BGR8, 3, 2, 1, abc);
        // Set by hand so that one byte moves as one pixel, although the pixel type is BGR8.
        in->pixelSize = 1;
        auto rotate = boost::make_shared<Rotate_Component>(&context);
        rotate->setup(c.degrees);
        auto out = runOn(*rotate, in);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->name, "Rotated Image");
        EXPECT_EQ(out->width, c.w) << c.degrees;
        EXPECT_EQ(out->height, c.h) << c.degrees;
        // The length is given because the pixels have no terminating zero.
        EXPECT_EQ(std::string(samples<char>(*out), 6), c.pixels) << c.degrees;
    }
}

TEST(RotateComponentTest, MatchesReferenceOnOddSizes)
{
    Context context(0);
    for (const Layout& layout : kLayouts)
        for (auto [w, h] : {std::pair<std::uint64_t, std::uint64_t>{5, 3}, {7, 4}, {1, 5}, {9, 9}, {13, 2}}) {
            auto in = makeImage(layout.type, w, h, layout.channels, layout.bytesPerSample, countingByte);
            primePool(context, in->bufferSize);
            for (int degrees : {90, 180, 270}) {
                auto rotate = boost::make_shared<Rotate_Component>(&context);
                rotate->setup(degrees);
                auto out = runOn(*rotate, in);
                ASSERT_TRUE(out);
                const bool quarter = degrees != 180;
                // A quarter turn swaps the sides, so 5 x 3 becomes 3 x 5; a half turn keeps them.
                const auto ow = quarter ? h : w, oh = quarter ? w : h;
                EXPECT_EQ(sampleVector(*out), reference(*in, ow, oh,
                                                        [&](auto c, auto r) {
                                                            // For a 5 x 3 input, output (0, 0) reads (0, 2), the
                                                            // bottom left corner, at 90 degrees, (4, 0), the top
                                                            // right, at 270, and (4, 2) at 180.
                                                            if (degrees == 90)
                                                                return std::pair{r, h - 1 - c};
                                                            if (degrees == 270)
                                                                return std::pair{w - 1 - r, c};
                                                            return std::pair{w - 1 - c, h - 1 - r};
                                                        }))
                    << w << "x" << h << " by " << degrees;
            }
        }
}

TEST(RotateComponentTest, UnsupportedTypeIsRefusedWhateverTheAngle)
{
    Context context(0);
    // Angle 0 would need no pixel moved, yet it is refused too, so the type has to be checked
    // before the shortcut that passes the input on.
    for (int degrees : {0, 90}) {
        auto rotate = boost::make_shared<Rotate_Component>(&context);
        rotate->setup(degrees);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(runOn(*rotate, makeImage(PixelType_BRAF, 2, 2, 4, 4, countingByte)));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unsupported pixeltype BRAF for rotation\n");
        EXPECT_TRUE(rotate->results.empty());
    }
}
