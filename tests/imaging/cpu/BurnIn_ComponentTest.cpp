/*
 * Draws burn-ins and watermarks onto full HD frames and checks where they land, which frames they
 * appear on and how failures are reported. Settings go to a component through setup, the frame
 * through addParameter, and process leaves one result image. Two tests use the region renderers
 * directly: their constructor works out the band geometry, and updateFrame builds the overlay. A
 * frame that needs no drawing is handed on as the same object, and a frame held elsewhere is
 * copied before it is drawn on.
 */
#include "imaging/cpu/BurnIn_Component.h"
#include "imaging/core/Context.h"
#include "imaging/core/LogCapture.h"
#include "imaging/cpu/OutputTestImages.h"
#include "imaging/cpu/Watermark_Component.h"
#include "imaging/cpu/blit/FontEngine.h"
#include "imaging/cpu/blit/RegionDrawBurnIn.h"
#include "imaging/cpu/blit/RegionDrawWatermark.h"

#include "support/TempDir.h"

#include <Imath/half.h>
#include <gtest/gtest.h>

#include <QDir>

using namespace ZarnImageProcessing;
using namespace outputtest;

namespace {

// The row and column numbers in these tests are worked out for this frame size. The grey differs
// from both the black box and the white text, so a changed sample can be recognised.
constexpr std::uint64_t kWidth = 1920;
constexpr std::uint64_t kHeight = 1080;
constexpr std::uint16_t kGrey = 30000;

// Height and location are fractions of the frame height: 0.05 * 1080 = 54 for the text and 0.025 *
// 1080 = 27 for the gap below the band. Colours list alpha first, so the box is opaque black.
Blit::BurnIn_Settings burnIn()
{
    Blit::BurnIn_Settings s{};
    s.font = Blit::AndaleMono;
    s.boxColor = Blit::BlitColor{1, 0, 0, 0};
    s.textColor = Blit::BlitColor{1, 1, 1, 1};
    s.height = 0.05f;
    s.location = 0.025f;
    s.topLeftText = "TOP LEFT";
    s.topRightText = "TOP RIGHT";
    s.bottomLeftText = "01:00:00:00";
    s.bottomRightText = "A001C002";
    return s;
}

boost::shared_ptr<HostImageParameter> greyFrame(PixelType type = PixelType_RB6I)
{
    return samplesImage(type, kWidth, kHeight, 3, std::vector<std::uint16_t>(3 * kWidth * kHeight, kGrey));
}

// GoogleTest builds a new fixture for each test, so the temporary home and the context are not
// shared between tests. The context is declared last and is therefore destroyed before the
// directory is removed.
class BurnInTest : public ::testing::Test
{
protected:
    void SetUp() override { home.redirectHome(); }

    // The frame is taken by value and moved on, so this helper keeps no reference of its own. The
    // in-place test relies on that, because one more holder would make the component draw into a
    // copy.
    template <typename Component, typename Settings>
    bool run(Component& component, const Settings& settings, boost::shared_ptr<HostImageParameter> frame)
    {
        component.setup(settings);
        component.addParameter(std::move(frame));
        return component.process();
    }

    pellix::test::TempDir home;
    Context context{0};
};

} // namespace

TEST_F(BurnInTest, BandGeometryFollowsTheTextSizeAndLocation)
{
    Blit::RegionDrawBurnIn renderer(kWidth, kHeight, burnIn());
    EXPECT_FLOAT_EQ(renderer.textSize, 54.0f);
    EXPECT_EQ(renderer.size.width, 1920);
    // Two lines of 54 plus 18 give 126. The top is then 1080 - 27 - 126 = 927.
    EXPECT_EQ(renderer.size.height, 126);
    EXPECT_EQ(renderer.position.x, 0);
    EXPECT_EQ(renderer.position.y, 927);
    // The geometry is ready after construction, but the overlay is not allocated until updateFrame
    // runs.
    EXPECT_EQ(renderer.overlay, nullptr);
    EXPECT_EQ(renderer.updateFrame(), Blit::Success);
    EXPECT_TRUE(renderer.imagesBuilt);
    EXPECT_TRUE(renderer.burnInBuilt);
    ASSERT_NE(renderer.overlay, nullptr);

    // Watermark units are percentages.
    Blit::Watermark_Settings w{};
    w.height = 5.0f;
    w.locationY = 10.0f;
    w.locationX = 33;
    // The band is twice the text size: 2 * 54 = 108. locationY is 10 percent of 1080, also 108,
    // while locationX goes into textX unchanged, as a column.
    Blit::RegionDrawWatermark watermark(kWidth, kHeight, w);
    EXPECT_EQ(watermark.size.height, 108);
    EXPECT_EQ(watermark.position.y, 108);
    EXPECT_EQ(watermark.textX, 33);
}

TEST_F(BurnInTest, OverlayBaselinesAndColumns)
{
    // One text at a time, to see where each of the four lands in the 1920 × 126 overlay.
    struct Case
    {
        // A pointer to member lets one loop body fill a different text of the settings in each
        // case.
        std::string Blit::BurnIn_Settings::*text;
        int minRow, maxRow;
        int minColumn, maxColumn;
    };
    const Case cases[] = {
        // Upper baseline at row 54, lower at 108; glyphs sit above their baseline (caps ~ 0.7 of the size).
        {&Blit::BurnIn_Settings::topLeftText, 10, 54, 54, 960 + 9},
        {&Blit::BurnIn_Settings::topRightText, 10, 54, 960, 1866},
        {&Blit::BurnIn_Settings::bottomLeftText, 64, 108, 54, 960 + 9},
        {&Blit::BurnIn_Settings::bottomRightText, 64, 108, 960, 1866},
    };
    for (const Case& c : cases) {
        Blit::BurnIn_Settings s = burnIn();
        s.topLeftText = s.topRightText = s.bottomLeftText = s.bottomRightText = "";
        // Forty letters are more than half the width can hold, so the text also tests where it is
        // cut off. The side margins equal the text size: columns start at 54 and end by 1920 - 54
        // = 1866.
        s.*c.text = std::string(40, 'H');
        Blit::RegionDrawBurnIn renderer(kWidth, kHeight, s);
        ASSERT_EQ(renderer.updateFrame(), Blit::Success);
        // If no glyph is drawn, these start values pass the four limit checks but fail the check
        // for a filled half that follows them.
        int minRow = 1 << 30, maxRow = -1, minColumn = 1 << 30, maxColumn = -1;
        for (int y = 0; y < renderer.size.height; ++y) {
            for (int x = 0; x < renderer.size.width; ++x) {
                const unsigned short* p = renderer.overlay + 4 * (y * renderer.size.width + x);
                ASSERT_EQ(p[0], 65535) << "the opaque box fills the band";
                // The box is black and the text white, so a red sample above zero marks a glyph,
                // including its soft edges.
                if (p[1] == 0)
                    continue;
                minRow = std::min(minRow, y);
                maxRow = std::max(maxRow, y);
                minColumn = std::min(minColumn, x);
                maxColumn = std::max(maxColumn, x);
            }
        }
        EXPECT_GE(minRow, c.minRow);
        EXPECT_LE(maxRow, c.maxRow);
        EXPECT_GE(minColumn, c.minColumn);
        EXPECT_LE(maxColumn, c.maxColumn);
        // A long text fills its half: it reaches near the middle column or starts there.
        if (c.minColumn == 54)
            EXPECT_GT(maxColumn, 900);
        else
            EXPECT_LT(minColumn, 980);
    }
}

TEST_F(BurnInTest, StampsOnlyTheBandOfA1080pFrame)
{
    BurnIn_Component component(&context);
    EXPECT_EQ(component.friendlyName(), "Burn In");
    ASSERT_TRUE(run(component, burnIn(), greyFrame()));
    auto result = onlyResult(component);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->name, "Applied Burn In");
    EXPECT_EQ(result->pixelType, PixelType_RB6I);
    const std::vector<std::uint16_t> out = samplesOf(*result);
    std::size_t text = 0;
    for (std::uint64_t y = 0; y < kHeight; ++y) {
        // The band covers rows 927 to 1052, that is 126 rows from its top.
        const bool band = y >= 927 && y < 1053;
        for (std::uint64_t i = 0; i < 3 * kWidth; ++i) {
            const std::uint16_t v = out[3 * kWidth * y + i];
            if (!band)
                ASSERT_EQ(v, kGrey) << "row " << y;
            else if (v != 0)
                ++text;
        }
    }
    // The band is black but for the white glyphs.
    EXPECT_GT(text, 1000u);
    // The limit is a quarter of the band's samples, 181440. It catches a band filled with white
    // instead of text.
    EXPECT_LT(text, 3 * kWidth * 126 / 4);
    EXPECT_TRUE(component.parameterSets.empty());
}

TEST_F(BurnInTest, BurnsIntoBgraAndHalfFramesToo)
{
    // The two types take different blend routines and row sizes: four bytes a pixel for BGRA, six
    // for three halves.
    for (PixelType type : {PixelType_BRA8, PixelType_RBHF}) {
        BurnIn_Component component(&context);
        auto frame =
            type == PixelType_BRA8
                ? bytesImage(type, kWidth, kHeight, 4, std::vector<std::uint8_t>(4 * kWidth * kHeight, 99))
                : samplesImage(type, kWidth, kHeight, 3,
                               std::vector<std::uint16_t>(3 * kWidth * kHeight, Imath::half(0.25f).bits()));
        ASSERT_TRUE(run(component, burnIn(), frame));
        auto result = onlyResult(component);
        ASSERT_TRUE(result);
        const std::vector<std::uint8_t> bytes = bytesOf(*result);
        // Read after the run, yet still the original pixels: the test holds the frame too, so the
        // component drew into a copy.
        const std::vector<std::uint8_t> before = bytesOf(*frame);
        const std::size_t row = type == PixelType_BRA8 ? 4 * kWidth : 6 * kWidth;
        // Above the band unchanged, the band's first pixel black (its BGRA alpha byte kept).
        EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 926 * row),
                  std::vector<std::uint8_t>(before.begin(), before.begin() + 926 * row));
        // Row 930 lies inside the band, and column 0 is left of the text margin, so this pixel
        // shows the box alone.
        if (type == PixelType_BRA8)
            EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 930 * row, bytes.begin() + 930 * row + 4),
                      (std::vector<std::uint8_t>{0, 0, 0, 99}));
        else // the half blend divides the opaque alpha by 65504, so black lands a hair below zero
            EXPECT_EQ(bytes[930 * row] | bytes[930 * row + 1] << 8,
                      Imath::half(0.0f / 65504.0f + 0.25f * (1.0f - 65535.0f / 65504.0f)).bits());
    }
}

// showsOnFrame needs nothing but the settings, so this test does without the fixture and its
// context.
TEST(BurnInDisplayTest, DisplayModesChooseTheFrames)
{
    // Mode 1 shows the first count frames, mode 3 the last, and mode 2 both ends. The other values
    // tried, 0 and 7, show on every frame tested. With a count of 10 from frame 100, frame 109 is
    // the last one shown.
    auto shows = [](int mode, std::uint64_t count, std::uint64_t first, std::uint64_t last,
                    std::uint64_t frame) {
        Blit::BurnIn_Settings s{};
        s.displayMode = mode;
        s.displayFrameCount = count;
        s.firstFrame = first;
        s.lastFrame = last;
        s.currentFrame = frame;
        return BurnIn_Component::showsOnFrame(s);
    };
    EXPECT_TRUE(shows(1, 10, 100, 500, 100));
    EXPECT_TRUE(shows(1, 10, 100, 500, 109));
    EXPECT_FALSE(shows(1, 10, 100, 500, 110));
    for (std::uint64_t frame = 0; frame < 100; ++frame) {
        const bool ends = frame < 10 || frame >= 90;
        EXPECT_EQ(shows(2, 10, 0, 99, frame), ends) << frame;
        EXPECT_EQ(shows(3, 10, 0, 99, frame), frame >= 90) << frame;
        EXPECT_TRUE(shows(0, 10, 0, 99, frame));
        EXPECT_TRUE(shows(7, 10, 0, 99, frame));
        // A count of 0 shows on no frame of the range.
        EXPECT_FALSE(shows(1, 0, 0, 99, frame)) << frame;
        EXPECT_FALSE(shows(2, 0, 0, 99, frame)) << frame;
        EXPECT_FALSE(shows(3, 0, 0, 99, frame)) << frame;
        // A count beyond the clip covers every frame instead of wrapping round.
        EXPECT_TRUE(shows(3, 1000, 0, 99, frame)) << frame;
        EXPECT_TRUE(shows(2, 1000, 0, 99, frame)) << frame;
        EXPECT_TRUE(shows(1, UINT64_MAX, 0, 99, frame)) << frame;
    }
}

TEST_F(BurnInTest, FramesOutsideTheRangeAndBgr8FramesPassThroughAsThemselves)
{
    Blit::BurnIn_Settings s = burnIn();
    s.displayMode = 1;
    s.displayFrameCount = 10;
    s.firstFrame = 100;
    // Frames 100 to 109 are shown, which makes 110 the first one without a burn-in.
    s.currentFrame = 110;
    BurnIn_Component outside(&context);
    auto frame = greyFrame();
    ASSERT_TRUE(run(outside, s, frame));
    // The pointers are compared, so an equal copy would not be enough.
    EXPECT_EQ(onlyResult(outside), frame);

    BurnIn_Component bgr(&context);
    // BGR8 is passed through with success, unlike the RGBA frame in the refusal test, which makes
    // process return false.
    auto bgrFrame = bytesImage(PixelType_BGR8, 4, 4, 3, std::vector<std::uint8_t>(48, 5));
    ASSERT_TRUE(run(bgr, burnIn(), bgrFrame));
    EXPECT_EQ(onlyResult(bgr), bgrFrame);
}

TEST_F(BurnInTest, EmptyOrOffFrameBandsSucceedWithoutChangingTheFrame)
{
    // The unary plus turns each lambda into a plain function pointer, as the list needs one common
    // type. A location of 1.0 puts the band at 1080 - 1080 - 126 = -126, entirely above the frame.
    for (auto change : {+[](Blit::BurnIn_Settings& s) { s.height = 0; },
                        +[](Blit::BurnIn_Settings& s) { s.location = 1.0f; }}) {
        Blit::BurnIn_Settings s = burnIn();
        change(s);
        BurnIn_Component component(&context);
        auto frame = greyFrame();
        ASSERT_TRUE(run(component, s, frame));
        auto result = onlyResult(component);
        ASSERT_TRUE(result);
        EXPECT_EQ(samplesOf(*result), std::vector<std::uint16_t>(3 * kWidth * kHeight, kGrey));
    }
}

TEST_F(BurnInTest, DrawsInPlaceOnlyWhenNothingElseHoldsTheFrame)
{
    // Held by the test as well: the burn-in draws into a copy and the shared frame stays as it was.
    BurnIn_Component shared(&context);
    auto frame = greyFrame();
    ASSERT_TRUE(run(shared, burnIn(), frame));
    auto copy = onlyResult(shared);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->buffer.get(), frame->buffer.get());
    EXPECT_EQ(samplesOf(*frame), std::vector<std::uint16_t>(3 * kWidth * kHeight, kGrey));

    // Handed over alone: drawn into its own buffer.
    BurnIn_Component exclusive(&context);
    auto alone = greyFrame();
    // The address is saved first because alone is empty once it has been moved into the helper.
    const void* pixels = alone->buffer.get();
    ASSERT_TRUE(run(exclusive, burnIn(), std::move(alone)));
    auto drawn = onlyResult(exclusive);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->buffer.get(), pixels);
}

TEST_F(BurnInTest, Refusals)
{
    {
        BurnIn_Component component(&context);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(run(component, burnIn(), samplesImage(PixelType_RGBA, 1, 1, 4, {1, 2, 3, 4})));
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Pixel type RGBA not supported by the Burn In component.\n");
    }
    {
        BurnIn_Component component(&context);
        component.addParameter(greyFrame());
        component.addParameter(greyFrame());
        testing::internal::CaptureStderr();
        EXPECT_FALSE(component.process());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Bad number of parameters\n");
    }
    {
        Watermark_Component component(&context);
        // A plain Parameter is not an image, so this reaches the check on the parameter's type,
        // not the one on their number.
        component.addParameters({boost::make_shared<Parameter>("x")});
        testing::internal::CaptureStderr();
        EXPECT_FALSE(component.process());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Bad image parameter\n");
    }
    {
        // A missing font file: the engine's face message, then the update message in the log.
        LogCapture log;
        Blit::BurnIn_Settings s = burnIn();
        s.font = Blit::LetterGothic;
        BurnIn_Component component(&context);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(run(component, s, greyFrame()));
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "Unable to load font face: 1 - Text printing disabled.");
        EXPECT_EQ(log.count("=== BurnIn: Unable to update Burn In frame. Invalid font"), 1);
    }
    {
        // A watermark taller than the frame cannot be applied.
        Blit::Watermark_Settings w{};
        w.text = "PREVIEW";
        w.font = Blit::OCRA;
        // 60 percent of 1080 is 648, and the band is twice that, 1296 rows on a frame of 1080. The
        // 5 at the end of the message is the status whose text is "Size mismatch".
        w.height = 60.0f;
        w.textColor = Blit::BlitColor{1, 1, 1, 1};
        Watermark_Component component(&context);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(run(component, w, greyFrame()));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unable to apply to image Watermark frame. 5\n");
    }
}

TEST_F(BurnInTest, WatermarkTextShowsOnATransparentBand)
{
    Blit::Watermark_Settings w{};
    w.text = "PREVIEW";
    w.font = Blit::DejaVuSansMono;
    w.textColor = Blit::BlitColor{1, 1, 1, 1};
    w.height = 5.0f;
    // 40 percent of 1080 puts the top of the band at row 432, and its height is 2 * 54 = 108 rows.
    w.locationY = 40.0f;
    w.locationX = 100;
    Watermark_Component component(&context);
    EXPECT_EQ(component.friendlyName(), "Watermark");
    ASSERT_TRUE(run(component, w, greyFrame()));
    auto result = onlyResult(component);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->name, "Applied Watermark");
    const std::vector<std::uint16_t> out = samplesOf(*result);
    std::size_t changed = 0;
    for (std::uint64_t y = 0; y < kHeight; ++y)
        for (std::uint64_t x = 0; x < kWidth; ++x) {
            // The red sample alone decides whether a pixel changed, which is enough for white text
            // on grey. Band pixels without text must keep their grey, otherwise columns left of
            // 100 would fail below.
            if (out[3 * (y * kWidth + x)] == kGrey)
                continue;
            ++changed;
            // Band rows 432 to 539; the text starts at its pen column.
            ASSERT_GE(y, 432u);
            ASSERT_LT(y, 540u);
            ASSERT_GE(x, 100u);
        }
    // The lower limit guards against a run that draws nothing, in which case the checks inside the
    // loop would not be reached.
    EXPECT_GT(changed, 500u);
}
