// Resets: what each changes, its undo text and the children of its batch.
#include "GradingTestSupport.h"

#include "decode/sdk/k7qsdk_abi.h"

#include <QSignalSpy>

namespace {

// Runs the controller's resets on a clip whose metadata was made to differ from the defaults, so
// that a reset to metadata and a reset to default give different numbers. Each test first moves
// the look away from both, calls the reset and then checks the values, the text on the undo stack
// and often the number of child commands. An undo must bring back the values set by the test. The
// last tests cover resets that leave no undo entry: an unknown curve, no active stack and a
// temporary reset within a batch.
class GradingResetsTest : public GradingTest
{
protected:
    // A clip whose metadata differs from the defaults in the lift, the red curve and the Kelvin.
    boost::shared_ptr<GradingTestClip> clipWithMetadata(ColorCorrection& cc)
    {
        auto const clip = showClip(cc);
        // The metadata is written after the clip is shown, so a reset that worked from a copy made
        // at that moment would miss these values.
        K7QSDK::ImageProcessingSettings& meta = *clip->raw().getMetaIps();
        meta.LiftR = 0.1f;
        meta.Kelvin = 3200.0f;
        meta.ExposureAdjust = 0.7f;
        // Entries 8 and 9 of the curve are the ones the highlights resets below act on, the input
        // at 8 and the output at 9.
        meta.CurveR[8] = 0.9f;
        meta.CurveR[9] = 0.8f;
        return clip;
    }
};

TEST_F(GradingResetsTest, GroupAndSingleMetaResetsDifferWhereTheyShould)
{
    ColorCorrection& cc = controller(0);
    auto const clip = clipWithMetadata(cc);
    ClipLookSettings& look = *clip->look;
    // 0.3 is not the metadata's 0.1, so a reset that did nothing cannot be taken for one that
    // worked.
    look.LiftRed().set(0.3f);

    cc.resetLiftToMeta();
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("Reset Lift Meta"));
    EXPECT_EQ(stack().command(0)->childCount(), 3);
    EXPECT_FLOAT_EQ(look.LiftRed().get(), look.LiftRed().getDefault())
        << "the lift group goes to its defaults";

    // The same property, reset on its own, does take the metadata's 0.1, although the group's
    // reset has just put it at its default.
    cc.resetLiftRedToMeta();
    EXPECT_EQ(stack().text(1), QStringLiteral("Lift Red Meta"));
    EXPECT_FLOAT_EQ(look.LiftRed().get(), 0.1f);
    stack().undo();
    // The first undo takes back the single reset and this one the group's, which ends at the 0.3
    // from before both.
    stack().undo();
    EXPECT_FLOAT_EQ(look.LiftRed().get(), 0.3f);
}

TEST_F(GradingResetsTest, ExposureResetsTouchOnlyExposureAdjust)
{
    ColorCorrection& cc = controller(0);
    auto const clip = clipWithMetadata(cc);
    // Both exposure properties are moved, but the reset may change only ExposureAdjust, so 1.5 has
    // to survive here.
    clip->look->ExposureCompensation().set(1.5f);
    clip->look->ExposureAdjust().set(2.0f);
    cc.resetExposureToDefault();
    EXPECT_FLOAT_EQ(clip->look->ExposureCompensation().get(), 1.5f);
    EXPECT_FLOAT_EQ(clip->look->ExposureAdjust().get(), clip->look->ExposureAdjust().getDefault());
    EXPECT_EQ(stack().text(0), QStringLiteral("Exposure Adjust"));
    // Starts from the default that the reset before it left and goes to the 0.7 written by
    // clipWithMetadata.
    cc.resetExposureAdjustToMeta();
    EXPECT_FLOAT_EQ(clip->look->ExposureAdjust().get(), 0.7f);
}

TEST_F(GradingResetsTest, BatchResetsHaveTheirTextAndChildren)
{
    struct Case
    {
        void (ColorCorrection::*reset)();
        char const* text;
        // Counts the direct children of the batch, so a property added to a reset raises its
        // number here. For example, the curve reset has 4 children, and the one that also resets
        // the contrast has 5.
        int children;
    };
    for (Case const c :
         {Case{&ColorCorrection::resetColorCorrectionToolToMeta, "Reset Image Meta", 20},
          Case{&ColorCorrection::resetImageGradingToDefault, "Reset Image Grading Default", 18},
          Case{&ColorCorrection::resetCdlToDefault, "Reset CDL Default", 11},
          Case{&ColorCorrection::resetLiftGammaGainToMeta, "Reset Lift Gamma Gain Meta", 9},
          Case{&ColorCorrection::resetCurveToMeta, "Reset Curve Meta", 4},
          Case{&ColorCorrection::resetCurveAndContrastToDefault, "Reset Curve And Contrast Default", 5},
          Case{&ColorCorrection::resetIsoQuarnShadowHlqToMeta, "Reset ISO, Quarn, Sh, HLQ Meta", 4},
          Case{&ColorCorrection::resetImageNoiseReductionToDefault, "Reset Noise Reduction Default", 2},
          Case{&ColorCorrection::resetOutputTransformToMeta, "Reset Output Transform Meta", 2},
          Case{&ColorCorrection::resetGammaColorSpacesToMeta, "Reset Gamma Color Meta", 3}}) {
        ColorCorrection& cc = controller(0);
        clipWithMetadata(cc);
        // Leaves nothing from the setup or from the case before, so entry 0 is the reset of this
        // case.
        stack().clear();
        (cc.*c.reset)();
        ASSERT_EQ(stack().count(), 1) << c.text;
        EXPECT_EQ(stack().text(0), QString::fromLatin1(c.text));
        EXPECT_EQ(stack().command(0)->childCount(), c.children) << c.text;
    }
}

TEST_F(GradingResetsTest, UndoingTheImageResetLeavesBlendliteReset)
{
    ColorCorrection& cc = controller(0);
    auto const clip = clipWithMetadata(cc);
    ClipLookSettings& look = *clip->look;
    look.Kelvin().set(4000.0f);
    look.Saturation().set(1.8f);
    // Set to the opposite of the metadata, so the reset has a real change to make and the signal
    // is bound to have a cause.
    look.Blendlite().set(!look.Blendlite().getMeta());
    QSignalSpy blendlite(&cc, SIGNAL(setBlendliteEnabled(bool)));
    cc.resetColorCorrectionToolToMeta();
    EXPECT_FLOAT_EQ(look.Kelvin().get(), 3200.0f);
    EXPECT_EQ(look.Blendlite().get(), look.Blendlite().getMeta());
    // Counted before the undo, so the one signal belongs to the reset itself.
    ASSERT_EQ(blendlite.count(), 1);
    stack().undo();
    EXPECT_FLOAT_EQ(look.Kelvin().get(), 4000.0f);
    EXPECT_FLOAT_EQ(look.Saturation().get(), 1.8f);
    EXPECT_EQ(look.Blendlite().get(), look.Blendlite().getMeta()) << "Blendlite has no undo step";
}

TEST_F(GradingResetsTest, ImageGradingResetIsOneUndoEntry)
{
    ColorCorrection& cc = controller(0);
    auto const clip = clipWithMetadata(cc);
    ClipLookSettings& look = *clip->look;
    // Takes one value each from the CDL, the contrast and a curve point, to show that a single
    // undo reaches all three kinds.
    look.SlopeGreen().set(1.4f);
    look.Contrast().set(0.6f);
    look.BlueCurve().set(2, 0.4f);
    cc.resetImageGradingToDefault();
    EXPECT_FLOAT_EQ(look.SlopeGreen().get(), look.SlopeGreen().getDefault());
    EXPECT_FLOAT_EQ(look.BlueCurve().get(2), ClipLookTypes::IdentityCurve[2]);
    stack().undo();
    EXPECT_FLOAT_EQ(look.SlopeGreen().get(), 1.4f);
    EXPECT_FLOAT_EQ(look.Contrast().get(), 0.6f);
    EXPECT_FLOAT_EQ(look.BlueCurve().get(2), 0.4f);
}

TEST_F(GradingResetsTest, RegionResetsChangeOnlyTheirCoordinates)
{
    struct Case
    {
        void (ColorCorrection::*reset)(ClipLookTypes::CurveType);
        char const* text;
        // The curve entries that the reset may change. The other entries must keep the numbers
        // they were given.
        QList<int> changed;
    };
    for (Case const& c : {Case{&ColorCorrection::resetHighlightsInputToMeta, "Highlights Input Meta", {8}},
                          Case{&ColorCorrection::resetHighlightsOutputToMeta, "Highlights Output Meta", {9}},
                          Case{&ColorCorrection::resetHighlightsToMeta, "Highlights Meta", {8, 9}}}) {
        ColorCorrection& cc = controller(0);
        auto const clip = clipWithMetadata(cc);
        stack().clear();
        ClipLookSettings& look = *clip->look;
        // Entries 8 and 9 start at 0.95 and 0.97, away from the 0.9 and 0.8 in the metadata, so
        // either one changing is visible.
        float const before[10] = {0.05f, 0.1f, 0.3f, 0.2f, 0.5f, 0.6f, 0.7f, 0.75f, 0.95f, 0.97f};
        look.RedCurve().set(before);
        // Copies the ten floats of four bytes each. A kept pointer would be compared with itself
        // afterwards, while the copy shows whether the reset of the red curve also touched the
        // luma curve.
        QByteArray const luma = QByteArray(reinterpret_cast<char const*>(look.LumaCurve().get()), 40);
        (cc.*c.reset)(ClipLookTypes::CurveRed);
        ASSERT_EQ(stack().count(), 1) << c.text;
        EXPECT_EQ(stack().text(0), QString::fromLatin1(c.text));
        for (int i = 0; i < 10; ++i) {
            float const expected = c.changed.contains(i) ? look.RedCurve().getMeta()[i] : before[i];
            EXPECT_FLOAT_EQ(look.RedCurve().get(i), expected) << c.text << " entry " << i;
        }
        EXPECT_EQ(QByteArray(reinterpret_cast<char const*>(look.LumaCurve().get()), 40), luma);
        stack().undo();
        EXPECT_FLOAT_EQ(look.RedCurve().get(8), before[8]);
    }
}

TEST_F(GradingResetsTest, ARegionResetOfAnUnknownCurveDoesNothing)
{
    ColorCorrection& cc = controller(0);
    clipWithMetadata(cc);
    // 4 and -1 lie on either side of the known curve types. Such a call must not leave an entry,
    // not even a batch without children.
    cc.resetShadowsToDefault(ClipLookTypes::CurveType(4));
    cc.resetDarksOutputToMeta(ClipLookTypes::CurveType(-1));
    EXPECT_EQ(stack().count(), 0);
}

TEST_F(GradingResetsTest, WholeLookResetWaitsForItsCommand)
{
    ColorCorrection& cc = controller(0);
    auto const clip = clipWithMetadata(cc);
    clip->look->Kelvin().set(4400.0f);
    // With no active stack nothing runs the command. Kelvin staying at 4400 shows that the reset
    // changes the look through its command alone and not beforehand.
    gradingApplication()->getUndoGroup()->setActiveStack(nullptr);
    cc.resetAllToMeta();
    EXPECT_FLOAT_EQ(clip->look->Kelvin().get(), 4400.0f) << "without a stack the command is dropped";
    gradingApplication()->getUndoGroup()->setActiveStack(&stack());
    cc.resetAllToMeta();
    // The count is 1 and not 2, so the dropped command is not made up for once a stack is there
    // again.
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("Reset All Meta"));
    EXPECT_FLOAT_EQ(clip->look->Kelvin().get(), 3200.0f);
    stack().undo();
    EXPECT_FLOAT_EQ(clip->look->Kelvin().get(), 4400.0f);
}

TEST_F(GradingResetsTest, TemporaryResetInsideABatchEmitsNothing)
{
    ColorCorrection& cc = controller(0);
    auto const clip = clipWithMetadata(cc);
    clip->look->Kelvin().set(4400.0f);
    QSignalSpy started(&cc, SIGNAL(colorCorrectionStarted()));
    cc.beginBatchUpdate();
    // Cleared after the batch is opened, so a signal sent by the opening itself is not charged to
    // the reset.
    started.clear();
    cc.resetAllToDefaultTemporarily();
    EXPECT_EQ(started.count(), 0);
    // 5600 is the default. The metadata's 3200 here would mean that the wrong kind of reset had
    // run.
    EXPECT_FLOAT_EQ(clip->look->Kelvin().get(), 5600.0f);
    EXPECT_EQ(stack().count(), 0);
    cc.endBatchUpdate();
}

} // namespace
