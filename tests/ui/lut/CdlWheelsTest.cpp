/*
 * Drives the colour wheels together with the slider panel on a real grading controller, as control
 * surface events, slider moves and CDL files reach them. A wheel change goes through the slider
 * panel to the clip's look, and each wheel's bias is paired with the Global slider of the same
 * section, in both directions. Values from the model must move the wheels without being sent back
 * as an edit. Turns in quick succession form one edit, which a half second of quiet ends, so the
 * timed case measures its own pace. The last cases check the layout and the button that shows and
 * hides the wheels.
 */
#include "ui/lut/CdlWheels.h"

#include "core/PLXActionEvent.h"
#include "surfaces/PLXActionEventHandler.h"
#include "tests/ui/lut/CdlGradingFixture.h"
#include "ui/lut/CdlColorWheel.h"
#include "ui/lut/CdlFileWidget.h"
#include "ui/lut/CdlSliderWidget.h"
#include "ui/lut/CdlSliders.h"
#include "ui/widgets/TovaCorrectionControl.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using H = PLXActionEventHandler;

// Sliders and wheels wired as the grading panel wires them, on a real grading controller.
class CdlWheelsTest : public CdlGradingTest
{
protected:
    // Both panels are made before either is connected, since the sliders take the wheels' pointer
    // and the wheels take the sliders' bias list. The controller link comes before the pairing,
    // and both are in place before the fixture shows the clip.
    void wire() override
    {
        sliders = std::make_unique<CdlSliders>();
        wheels = std::make_unique<CdlWheelsWidget>();
        sliders->connectTo(controller.get(), wheels.get());
        wheels->connectTo(controller.get());
        wheels->connectTo(sliders->getBiasSliders());
    }
    void unwire() override
    {
        // The wheels hold links to the sliders' bias controls, so they go first.
        wheels.reset();
        sliders.reset();
    }

    // Feeds one control surface event to the wheels as if a knob had been turned or a button
    // pressed. The flag matters for the reset action below, which does nothing when it is false.
    void action(int type, double value, bool flag = true)
    {
        PLXActionEvent event(type, 0, value, flag);
        wheels->plxActionEventOccurred(&event);
    }

    // What a user's move of a slider reports: the control takes the value, then announces it.
    static void userMove(CdlSliderWidget* slider, float value)
    {
        slider->getControl()->setValue(value);
        slider->onValueChanged(value);
    }

    CdlWheels& w() { return *wheels->wheels(); }

    std::unique_ptr<CdlSliders> sliders;
    std::unique_ptr<CdlWheelsWidget> wheels;
};

TEST_F(CdlWheelsTest, ASurfaceBurstIsOneEditAndOneUndoStep)
{
    QSignalSpy started(&w(), &CdlWheels::editingStarted);
    QSignalSpy finished(&w(), &CdlWheels::editingFinished);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 3; ++i) {
        action(H::PLXActionEvent_CDL_SlopeXChanged, 0.1);
        // There is no wait after the last turn, as it would use up part of the quiet time measured
        // next.
        if (i < 2)
            QTest::qWait(100);
    }
    // A busy machine that held this thread for the half second between two turns ended the edit there:
    // such a burst shows nothing.
    if (clock.elapsed() >= 450)
        GTEST_SKIP() << "the turns took " << clock.elapsed() << " ms";
    // The clock now measures the quiet after the last turn. It starts a little after that turn, so
    // the edit may end slightly under half a second by this clock; 450 ms allows for it.
    clock.start();
    EXPECT_EQ(started.count(), 1);
    EXPECT_TRUE(finished.isEmpty());
    // Three turns of 0.1 add up to 0.3, so no turn in the burst is lost or restarts from the
    // centre.
    EXPECT_NEAR(w().slope()->wheel()->cursorX(), 0.3f, 1e-6);
    float r = 0, g = 0, b = 0;
    // The expected red is worked out by the conversion itself: at x 0.3 with no bias it is about
    // 0.867.
    CdlConversions::xyToRgb(0.3f, 0.0f, 0.0f, r, g, b, false, Cdl::Slope);
    EXPECT_NEAR(clip->raw().SlopeRed().get(), r, 1e-3); // live, through the slider panel
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_GE(clock.elapsed(), 450);
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(finished.count(), 1);
    // The undo step may come later than the end of the wheel's edit, so the stack is polled
    // instead of read at once.
    QTRY_COMPARE_WITH_TIMEOUT(stack().count(), 1, 60000);
    stack().undo();
    EXPECT_FLOAT_EQ(clip->raw().SlopeRed().get(), 1.0f);
}

TEST_F(CdlWheelsTest, BiasActionsMoveWithTheWheelsSign)
{
    action(H::PLXActionEvent_CDL_PowerBiasChanged, 0.1);
    action(H::PLXActionEvent_CDL_SlopeBiasChanged, 0.1);
    // The same turn of +0.1 lowers the power bias and raises the slope bias, because the power
    // wheel runs the other way.
    EXPECT_NEAR(w().power()->getBiasSlider()->getValue(), -0.1f, 1e-6);
    EXPECT_NEAR(w().slope()->getBiasSlider()->getValue(), 0.1f, 1e-6);
    // The paired Global sliders follow.
    EXPECT_NEAR(sliders->power()->getBiasSlider()->getValue(), -0.1f, 1e-6);
    EXPECT_NEAR(clip->raw().SlopeGreen().get(), 1.1f, 1e-3);

    QSignalSpy started(&w(), &CdlWheels::editingStarted);
    // The edit made by the turns above is ended before the resets, so a reset that opened one of
    // its own would show in the spy.
    w().plxActionEventFinished();
    action(H::PLXActionEvent_CDL_SlopeBias_Reset, 0.0, false);
    EXPECT_NEAR(w().slope()->getBiasSlider()->getValue(), 0.1f, 1e-6);
    // With the flag set, the reset puts the bias at 0 at once, without starting an edit.
    action(H::PLXActionEvent_CDL_SlopeBias_Reset, 0.0, true);
    EXPECT_EQ(w().slope()->getBiasSlider()->getValue(), 0.0f);
    EXPECT_TRUE(started.isEmpty());
}

TEST_F(CdlWheelsTest, GlobalSliderAndWheelBiasArePaired)
{
    QSignalSpy power(wheels.get(), &CdlWheelsWidget::PowerRgbChanged);
    CdlSliderWidget* const global = sliders->power()->getBiasSlider();
    // The Global slider runs from -1 to 1 in thousandths: it shows the distance from the neutral
    // level, not the level itself.
    EXPECT_EQ(global->getSlider()->minimum(), -1000);
    EXPECT_EQ(global->getSlider()->maximum(), 1000);
    // From neutral, a Global value of 0.2 gives 1 + 0.2 = 1.2 in all three power channels.
    userMove(global, 0.2f);
    EXPECT_NEAR(w().power()->getBiasSlider()->getValue(), 0.2f, 1e-6);
    ASSERT_FALSE(power.isEmpty());
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(power.last().at(i).toFloat(), 1.2f, 1e-6);

    // The other direction: the wheel's bias moves the Global slider, and -0.3 reaches the clip as
    // 1 - 0.3 = 0.7.
    userMove(w().slope()->getBiasSlider(), -0.3f);
    EXPECT_NEAR(sliders->slope()->getBiasSlider()->getValue(), -0.3f, 1e-6);
    EXPECT_NEAR(clip->raw().SlopeBlue().get(), 0.7f, 1e-3);

    // A section value from the model moves the wheel without a triple.
    power.clear();
    clip->raw().PowerRed().set(1.5f);
    controller->updateColorCorrection(clip);
    // A triple sent here would come back to the controller as if the user had made an edit. The
    // cursor still has to leave the centre, since red now differs from green and blue.
    EXPECT_TRUE(power.isEmpty());
    EXPECT_GT(std::hypot(w().power()->wheel()->cursorX(), w().power()->wheel()->cursorY()), 0.0f);
}

// A CDL file with values past what a render gives (slope 6 and power 5, where a render cuts the slope at 2
// and the power at 4) is held at those ends: each field shows what the look holds, and a nudge of the Global
// slope down by the slider's arrow key moves the three slopes by that step alone, leaving power and
// saturation as they are.
TEST_F(CdlWheelsTest, ACdlPastTheRenderedRangeIsHeldAtItsEndsAndAGlobalNudgeMovesOnlyItsLevel)
{
    QFile file(folder.filePath("bright.cdl"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<ColorDecisionList xmlns=\"urn:ASC:CDL:v1.01\"><ColorDecision><ColorCorrection id=\"bright\">"
               "<SOPNode><Slope>6 6 6</Slope><Offset>0 0 0</Offset><Power>5 5 5</Power></SOPNode>"
               "<SATNode><Saturation>3</Saturation></SATNode></ColorCorrection></ColorDecision>"
               "</ColorDecisionList>");
    // Closing writes the buffered text to disk before the panel reads the file by its name.
    file.close();
    CdlFileWidget panel(true);
    panel.connectTo(controller.get(), sliders.get(), wheels.get());
    panel.loadCdlFile(file.fileName());
    K7QClipLookSettings& look = clip->raw();
    EXPECT_FLOAT_EQ(look.SlopeRed().get(), 2.0f);
    EXPECT_FLOAT_EQ(look.SlopeBlue().get(), 2.0f);
    EXPECT_FLOAT_EQ(look.PowerGreen().get(), 4.0f);
    // Saturation 3 lies below its end of 4, so it is kept as the file gives it, although its
    // slider stops at 2.
    EXPECT_FLOAT_EQ(look.SaturationCDL().get(), 3.0f);
    for (CdlSliderWidget* const slider :
         {sliders->slope()->red(), sliders->slope()->green(), sliders->slope()->blue()})
        EXPECT_DOUBLE_EQ(slider->getSpinBox()->value(), 2.0);
    for (CdlSliderWidget* const slider :
         {sliders->power()->red(), sliders->power()->green(), sliders->power()->blue()})
        EXPECT_DOUBLE_EQ(slider->getSpinBox()->value(), 4.0);
    EXPECT_DOUBLE_EQ(sliders->saturation()->slider()->getSpinBox()->value(), 3.0);
    CdlSliderWidget* const global = sliders->slope()->getBiasSlider();
    // Slopes of 2 are a level of 1 + 1, so Global must stand at 1. If it showed another level, the
    // next nudge would add that difference to the slopes along with its own step.
    EXPECT_NEAR(global->getValue(), 1.0f, 1e-4) << "the Global slope does not show the slopes' level";

    global->getSlider()->setFocus();
    // One arrow key press is one slider count, 0.001, which takes each slope from 2 to 1.999.
    QTest::keyClick(global->getSlider(), Qt::Key_Left);
    EXPECT_NEAR(look.SlopeRed().get(), 1.999f, 1e-4);
    EXPECT_NEAR(look.SlopeGreen().get(), 1.999f, 1e-4);
    EXPECT_NEAR(look.SlopeBlue().get(), 1.999f, 1e-4);
    EXPECT_FLOAT_EQ(look.PowerRed().get(), 4.0f);
    EXPECT_FLOAT_EQ(look.SaturationCDL().get(), 3.0f);
    EXPECT_NEAR(sliders->slope()->red()->getSpinBox()->value(), 1.999, 1e-4);
}

TEST_F(CdlWheelsTest, PairingNeedsOneSliderPerWheel)
{
    CdlWheelsWidget other;
    other.connectTo(controller.get());
    CdlSliderWidget a("a", SliderTypes::Grey), b("b", SliderTypes::Grey);
    a.setLimits(0.0f, 4.0f, 2.0f);
    // Two sliders for three wheels is refused as a whole. The range of the first stays at 4000,
    // where pairing would have set it to 1000, and a move of it does not reach the offset wheel.
    other.connectTo(QList<CdlSliderWidget*>{&a, &b});
    EXPECT_EQ(a.getSlider()->maximum(), 4000);
    userMove(&a, 0.5f);
    EXPECT_EQ(other.wheels()->offset()->getBiasSlider()->getValue(), 0.0f);
}

TEST_F(CdlWheelsTest, DisablingReachesWheelsAndBiasSliders)
{
    wheels->onCdlEnabledChanged(false);
    for (CdlWheelWidget* wheel : {w().offset(), w().power(), w().slope()}) {
        EXPECT_FALSE(wheel->wheel()->isEnabled());
        EXPECT_FALSE(wheel->getBiasSlider()->getSlider()->isEnabled());
    }
}

// Each section's title and the whole of each wheel are in sight: nothing of the panel lies over them, so
// the first rows are read under "Power", not under the next section's title.
TEST_F(CdlWheelsTest, EverySectionTitleAndWheelShowsWhole)
{
    for (QWidget* panel : {static_cast<QWidget*>(wheels.get()), static_cast<QWidget*>(sliders.get())}) {
        SCOPED_TRACE(panel->metaObject()->className());
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
        int titles = 0;
        // The titles are found by their text among all labels, and the count of three at the end
        // keeps the loop from passing when none is found.
        for (QLabel* label : panel->findChildren<QLabel*>()) {
            QString const text = label->text();
            if (text != QLatin1String("Power") && text != QLatin1String("Slope") &&
                text != QLatin1String("Offset"))
                continue;
            ++titles;
            ASSERT_TRUE(label->isVisible()) << text.toStdString();
            for (QPoint const at : {label->rect().topLeft(), label->rect().center()}) {
                // childAt gives the topmost widget at a point, so a widget lying over the title
                // would come back in its place. It gives null where there is no child, which the
                // message below allows for.
                QWidget* const top = panel->childAt(label->mapTo(panel, at));
                EXPECT_EQ(top, label) << text.toStdString() << " is under "
                                      << (top ? top->metaObject()->className() : "nothing");
            }
        }
        EXPECT_EQ(titles, 3);
    }
    for (CdlColorWheel* wheel : wheels->findChildren<CdlColorWheel*>()) {
        // The point is in the middle of the wheel's width, one pixel below its upper edge, where a
        // section title lying over it would show first.
        QPoint const top = wheel->mapTo(wheels.get(), QPoint(wheel->width() / 2, 1));
        EXPECT_EQ(wheels->childAt(top), wheel) << "the top of a wheel at y " << top.y() << " is hidden";
    }
}

TEST(CdlToggleColorWheelsButtonTest, FollowsItsTarget)
{
    lutUiApplication();
    QWidget host;
    // The host is the parent and deletes the target.
    auto* const target = new QWidget(&host);
    CdlToggleColorWheelsButton button(&host);
    host.show();
    // The target is already visible at this point, so the button must take up its present state
    // and not wait for the next change.
    button.connectTo(target);
    EXPECT_TRUE(button.isChecked());
    target->hide();
    EXPECT_FALSE(button.isChecked());
    // The click works on the target, and the button's check mark then agrees with it, as it did
    // when the target was hidden from outside.
    button.click();
    EXPECT_TRUE(target->isVisible());
    EXPECT_TRUE(button.isChecked());
    EXPECT_EQ(button.size(), QSize(80, 14));
}

} // namespace
