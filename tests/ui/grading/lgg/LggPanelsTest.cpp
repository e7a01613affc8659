#include "LggTestFixture.h"

#include "core/PLXActionEvent.h"
#include "surfaces/PLXActionEventHandler.h"
#include "ui/widgets/GridLayoutRowCollapser.h"
#include "ui/widgets/TovaCorrectionControl.h"
#include "ui/widgets/TovaDoubleSpinBox.h"
#include "ui/widgets/TovaSlider.h"

#include <QElapsedTimer>
#include <QGridLayout>
#include <QSignalSpy>
#include <QTest>

using H = PLXActionEventHandler;

namespace {

class LggPanelsTest : public LggPanelsFixture
{
protected:
    LggPanelsTest() : LggPanelsFixture("test_ui_grading_lgg") {}

    void act(int id, double step, bool pressed = true)
    {
        PLXActionEvent event(id, 0, step, pressed);
        window->plxActionEventOccurred(&event);
    }

    void altClick(TovaSlider* slider)
    {
        QTest::mouseClick(slider, Qt::LeftButton, Qt::AltModifier, slider->rect().center());
    }
};

TEST_F(LggPanelsTest, TheClipsTripleIsShownAndIsWhereTheNextWheelDeltaStarts)
{
    LggRgbWidget* const lift = sliders->lift();
    EXPECT_FLOAT_EQ(lift->red()->getValue(), 0.1f);
    EXPECT_FLOAT_EQ(lift->blue()->getValue(), 0.3f);
    // The per-channel values the controller sent on the clip change.
    expectTriple(lift->previousTriple(), {0.1f, 0.2f, 0.3f}, 1e-6f);
    // The wheel follows: its bias is the triple's mean.
    EXPECT_NEAR(window->wheels()->lift()->biasSlider()->getValue(), 0.2f, 1e-3f);

    QSignalSpy delta(lift, &LggRgbWidget::rgbDelta);
    for (int i = 0; i < 5; ++i)
        liftWheel()->moveXY(0.05, 0.0);
    EXPECT_NE(lookLift()[0], 0.1f);
    EXPECT_EQ(stack().count(), 0);
    ASSERT_TRUE(delta.wait(60000));
    ASSERT_EQ(stack().count(), 1);
    expectTriple(delta[0][0].value<QVector<float>>(), {0.1f, 0.2f, 0.3f}, 1e-6f);
    stack().undo();
    expectTriple(lookLift(), {0.1f, 0.2f, 0.3f}, 1e-6f);
}

TEST_F(LggPanelsTest, SingleChannelEditsAndLimitsMoveThePreviousTriple)
{
    LggRgbWidget* const gain = sliders->gain();
    // A user edit of one channel: live, its own undo step, and the start of the next wheel delta.
    gain->green()->getControl()->setValue(1500);
    EXPECT_FLOAT_EQ(clip->raw().LGGainGreen().get(), 1.5f);
    expectTriple(gain->previousTriple(), {1.0f, 1.5f, 1.0f}, 1e-6f);

    // A limits signal moves all three sliders to the default and sends nothing back.
    QSignalSpy wheelFollows(gain, &LggRgbWidget::rgbChanged);
    int const steps = stack().count();
    emit controller->setLGGainLimits(0.0f, 2.0f, 0.75f);
    for (LggSliderWidget* slider : {gain->red(), gain->green(), gain->blue()})
        EXPECT_FLOAT_EQ(slider->getValue(), 0.75f);
    EXPECT_FLOAT_EQ(clip->raw().LGGainGreen().get(), 1.5f);
    EXPECT_EQ(stack().count(), steps);
    expectTriple(gain->previousTriple(), {0.75f, 0.75f, 0.75f}, 1e-6f);
}

TEST_F(LggPanelsTest, AltClickOnAChannelResetsItToTheClipMetadata)
{
    sliders->show();
    float const meta = clip->raw().LiftRed().getMeta();
    ASSERT_NE(meta, 0.1f);
    altClick(sliders->lift()->red()->getSlider());
    EXPECT_FLOAT_EQ(lookLift()[0], meta);
    EXPECT_FLOAT_EQ(sliders->lift()->red()->getValue(), meta);
    EXPECT_FLOAT_EQ(lookLift()[1], 0.2f);
    ASSERT_EQ(stack().count(), 1);
    stack().undo();
    EXPECT_FLOAT_EQ(lookLift()[0], 0.1f);
}

TEST_F(LggPanelsTest, FoldingASectionKeepsItsGlobalRow)
{
    sliders->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sliders.get()));
    sliders->gamma()->getCollapser()->collapse(true);
    EXPECT_FALSE(sliders->gamma()->red()->getSlider()->isVisible());
    EXPECT_FALSE(sliders->gamma()->blue()->getSpinBox()->isVisible());
    EXPECT_TRUE(sliders->gamma()->getBiasSlider()->getSlider()->isVisible());
    EXPECT_TRUE(sliders->lift()->red()->getSlider()->isVisible());
}

TEST_F(LggPanelsTest, GlobalAndWheelBiasMoveTogether)
{
    LggSliderWidget* const global = sliders->getBiasSliders()[0];
    LggSliderWidget* const wheelBias = window->wheels()->lift()->biasSlider();
    EXPECT_FLOAT_EQ(global->getValue(), wheelBias->getValue());
    EXPECT_EQ(global->getSpinBox()->minimum(), -1.0);

    // The Global slider moved: the wheel's bias follows and the look's mean becomes it.
    global->getControl()->setValue(400);
    EXPECT_FLOAT_EQ(wheelBias->getValue(), 0.4f);
    QVector<float> const lifted = lookLift();
    EXPECT_NEAR((lifted[0] + lifted[1] + lifted[2]) / 3, 0.4f, 1e-3f);

    // The wheel's bias moved: the Global slider follows.
    wheelBias->getControl()->setValue(-250);
    EXPECT_FLOAT_EQ(global->getValue(), -0.25f);

    // A triple from the controller reaches both through the wheel.
    emit controller->setLiftRgb(0.5f, 0.5f, 0.5f);
    EXPECT_FLOAT_EQ(global->getValue(), 0.5f);
    EXPECT_FLOAT_EQ(wheelBias->getValue(), 0.5f);

    // An Alt-click on Global resets the wheel's bias, and the look through the slider panel.
    sliders->show();
    altClick(global->getSlider());
    EXPECT_FLOAT_EQ(wheelBias->getValue(), 0.0f);
    EXPECT_FLOAT_EQ(global->getValue(), 0.0f);
    QVector<float> const reset = lookLift();
    EXPECT_NEAR(reset[0] + reset[1] + reset[2], 0.0f, 1e-3f);
}

TEST_F(LggPanelsTest, SurfaceActionsAreOneEditingSpan)
{
    // The wheels' span; the controller also brackets each undo step it records.
    QSignalSpy started(window->wheels(), &LiftGammaGainWheels::editingStarted);
    QSignalSpy finished(window->wheels(), &LiftGammaGainWheels::editingFinished);
    act(H::PLXActionEvent_LGG_GammaXChanged, 0.05);
    QTest::qWait(300);
    act(H::PLXActionEvent_LGG_GammaXChanged, 0.05);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(finished.count(), 0);
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_GE(clock.elapsed(), 450);
    QTest::qWait(200);
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_NEAR(window->wheels()->gamma()->wheel()->position().x(), 0.1, 1e-6);
    EXPECT_GT(clip->raw().GammaBlue().get(), 1.0f);

    // A bias reset acts only with its flag set, and leaves the editing span alone.
    act(H::PLXActionEvent_LGG_GainBiasChanged, 0.3);
    QTest::qWait(600);
    LggSliderWidget* const gainGlobal = sliders->getBiasSliders()[2];
    EXPECT_FLOAT_EQ(gainGlobal->getValue(), 0.3f);
    int const spans = started.count();
    act(H::PLXActionEvent_LGG_GainBias_Reset, 0.0, false);
    EXPECT_FLOAT_EQ(window->wheels()->gain()->biasSlider()->getValue(), 0.3f);
    act(H::PLXActionEvent_LGG_GainBias_Reset, 0.0, true);
    EXPECT_FLOAT_EQ(window->wheels()->gain()->biasSlider()->getValue(), 0.0f);
    EXPECT_FLOAT_EQ(gainGlobal->getValue(), 0.0f);
    EXPECT_EQ(started.count(), spans);
}

TEST_F(LggPanelsTest, GlobalSliderListsOfAnotherLengthLinkNothing)
{
    LiftGammaGainWheelsWindow other;
    QWidget host;
    auto* const grid = new QGridLayout(&host);
    LggSliderWidget extra(QStringLiteral("Global"), SliderTypes::Grey);
    extra.addToLayout(grid, 0, 0);
    extra.setLimits(-1.0f, 1.0f, 0.0f);
    other.connectTo(QList<LggSliderWidget*>{&extra, &extra});
    other.wheels()->lift()->biasSlider()->setLimits(-1.0f, 1.0f, 0.0f);
    other.wheels()->lift()->biasSlider()->getControl()->setValue(500);
    EXPECT_FLOAT_EQ(extra.getValue(), 0.0f);
}

} // namespace
