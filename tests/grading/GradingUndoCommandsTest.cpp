// The grading undo commands on a real undo stack: merging, batches, the clip they belong to.
#include "GradingTestSupport.h"

#include "grading/GradingUndoCommands.h"

#include <QSignalSpy>

namespace {

class GradingUndoCommandsTest : public GradingTest
{
};

TEST_F(GradingUndoCommandsTest, QuickStrokesOfOneControlAreOneStep)
{
    ColorCorrection& cc = controller(0);
    auto const clip = showClip(cc);
    QSignalSpy widget(&cc, SIGNAL(setSaturation(float)));
    for (auto const& [from, to] : {std::pair{1.0, 1.2}, std::pair{1.2, 1.5}, std::pair{1.5, 1.7}}) {
        cc.saturationChanged(float(to));
        cc.onSaturationDelta(from, to);
    }
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("Saturation"));
    EXPECT_EQ(widget.count(), 3) << "each push runs the command once";

    stack().undo();
    EXPECT_FLOAT_EQ(clip->look->Saturation().get(), 1.0f);
    EXPECT_FLOAT_EQ(widget.last().at(0).toFloat(), 1.0f);
    stack().redo();
    EXPECT_FLOAT_EQ(clip->look->Saturation().get(), 1.7f);
}

TEST_F(GradingUndoCommandsTest, EditsOfOtherKindsOrOtherLooksNeverMerge)
{
    ColorCorrection& cc = controller(0);
    auto const first = showClip(cc);
    cc.onKelvinDelta(5600.0, 5000.0);
    cc.onTintDelta(0.0, 3.0);
    EXPECT_EQ(stack().count(), 2) << "Kelvin and Tint are kinds 0 and 1";

    cc.onSaturationDelta(1.0, 1.3);
    auto const second = showClip(cc);
    cc.onSaturationDelta(1.0, 0.6);
    ASSERT_EQ(stack().count(), 4) << "two quick edits on different clips stay two steps";
    stack().undo();
    stack().undo();
    EXPECT_FLOAT_EQ(first->look->Saturation().get(), 1.0f);
    EXPECT_FLOAT_EQ(second->look->Saturation().get(), 1.0f);
}

TEST_F(GradingUndoCommandsTest, WhiteBalanceUndoesTintThenKelvin)
{
    ColorCorrection& cc = controller(0);
    auto const clip = showClip(cc);
    cc.onWhiteBalanceDelta(5600.0, 3200.0, 0.0, 5.0);
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("White Balance"));
    EXPECT_EQ(stack().command(0)->childCount(), 2);
    EXPECT_FLOAT_EQ(clip->look->Kelvin().get(), 3200.0f);
    EXPECT_FLOAT_EQ(clip->look->Tint().get(), 5.0f);

    QStringList order;
    QObject::connect(&cc, QOverload<float>::of(&ColorCorrection::setKelvin),
                     [&](float v) { order << QStringLiteral("Kelvin %1").arg(double(v)); });
    QObject::connect(&cc, QOverload<float>::of(&ColorCorrection::setTint),
                     [&](float v) { order << QStringLiteral("Tint %1").arg(double(v)); });
    QSignalSpy started(&cc, SIGNAL(colorCorrectionStarted()));
    QSignalSpy finished(&cc, SIGNAL(colorCorrectionFinished()));
    clip->changes = 0;
    stack().undo();
    EXPECT_EQ(order, (QStringList{"Tint 0", "Kelvin 5600"}));
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(clip->changes, 1) << "one batch, one change of the clip";
}

TEST_F(GradingUndoCommandsTest, UndoAfterTheViewerMovedOnWritesTheFirstClip)
{
    ColorCorrection& cc = controller(0);
    auto const first = showClip(cc);
    cc.onKelvinDelta(5600.0, 4000.0);
    auto const second = showClip(cc);
    QSignalSpy widget(&cc, SIGNAL(setKelvin(float)));
    int const before = first->changes;
    stack().undo();
    EXPECT_FLOAT_EQ(first->look->Kelvin().get(), 5600.0f);
    EXPECT_FLOAT_EQ(second->look->Kelvin().get(), 5600.0f);
    EXPECT_EQ(first->changes, before + 1);
    EXPECT_EQ(widget.count(), 0);
}

TEST_F(GradingUndoCommandsTest, KindCodesOutsideTheTableBuildNothing)
{
    ColorCorrection& cc = controller(0);
    for (int code : {32, -1, 37}) {
        EXPECT_EQ(UndoCommand::makeUndoCommand(UndoCommand::UndoCommands(code), Clipptr_t(),
                                               cc.getLookSettings(), &cc, 0.0, 1.0),
                  nullptr)
            << code;
    }
    std::unique_ptr<QUndoCommand> const detail(UndoCommand::makeUndoCommand(
        UndoCommand::DetailCommand, Clipptr_t(), cc.getLookSettings(), &cc, 0.0, 1.0));
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->id(), 35);
    EXPECT_EQ(detail->text(), QStringLiteral("Detail"));
}

TEST_F(GradingUndoCommandsTest, ACommandOutlivingItsControllerOnlyCounts)
{
    ColorCorrection& cc = controller(0);
    auto const clip = showClip(cc);
    cc.onContrastDelta(1.0, 0.4);
    cc.onCurveDelta(QString(), ClipLookTypes::CurveGreen, {},
                    {{0, 0.1}, {0.25, 0.25}, {0.5, 0.5}, {0.75, 0.75}, {1, 1}});
    EXPECT_EQ(stack().text(1), QStringLiteral("Green Curve"));
    m_controller.reset();
    stack().undo();
    stack().undo();
    stack().redo();
    EXPECT_EQ(stack().index(), 1);
}

TEST_F(GradingUndoCommandsTest, HighlightRollOffSwapsTwice)
{
    ColorCorrection& cc = controller(0);
    auto const clip = showClip(cc);
    auto const before = clip->look->RollOff().get();
    auto const other = ClipLookTypes::RollOffType(int(before) + 1);
    std::unique_ptr<QUndoCommand> const command(UndoCommand::makeHighlightRollOffCommand(
        QStringLiteral("Highlight Rolloff"), &cc, clip, clip->look, other));
    command->redo();
    EXPECT_EQ(clip->look->RollOff().get(), other);
    command->undo();
    EXPECT_EQ(clip->look->RollOff().get(), before);
}

TEST_F(GradingUndoCommandsTest, WithoutAnApplicationStackTheDeltaRunsNothing)
{
    ColorCorrection& cc = controller(0);
    auto const clip = showClip(cc);
    gradingApplication()->getUndoGroup()->setActiveStack(nullptr);
    cc.onGammaDelta(-1, 3);
    cc.onBEBDelta(true);
    EXPECT_EQ(stack().count(), 0);
    gradingApplication()->getUndoGroup()->setActiveStack(&stack());
    cc.onBEBDelta(true);
    EXPECT_TRUE(clip->look->BEB().get());
    stack().undo();
    EXPECT_FALSE(clip->look->BEB().get());
}

} // namespace
