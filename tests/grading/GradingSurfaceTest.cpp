// Control-surface actions: knob steps, the ISO list, reset buttons and the edit a burst of steps forms.
#include "GradingTestSupport.h"

#include "core/PLXActionEvent.h"
#include "grading/ColorCorrectionCommands.h"
#include "surfaces/PLXActionEventHandler.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using H = PLXActionEventHandler;

// Feeds control-surface events to the controller and checks the look, the undo stack, the signals
// that open and close an edit, and the clip's count of changes. Steps that follow each other
// closely form one edit with one undo entry, and the clip is told when that edit ends. The end
// comes by itself after a pause, so tests that need it must let the event loop run. The last two
// tests change the clip or its look while an edit or a turn is still open.
class GradingSurfaceTest : public GradingTest
{
protected:
    static void send(ColorCorrection& cc, int action, double step, bool pressed = false)
    {
        // The handler is called directly and the event is not posted, so it can live on the stack
        // and its effect can be checked as soon as send returns.
        PLXActionEvent event(action, 0, step, pressed);
        cc.plxActionEventOccurred(&event);
    }
};

TEST_F(GradingSurfaceTest, KelvinKnobStepsAndStopsAtTheMaximum)
{
    ColorCorrection& cc = controller(0);
    auto const clip = showClip(cc);
    ClipLookSettings& look = *clip->look;
    look.Kelvin().set(5600.0f);
    send(cc, H::PLXActionEvent_Color_Kelvin, 100.0);
    EXPECT_FLOAT_EQ(look.Kelvin().get(), 5700.0f);

    float const maximum = look.Kelvin().max();
    // 50 below the maximum, so a step of 100 would overshoot and has to end exactly on the
    // maximum.
    look.Kelvin().set(maximum - 50.0f);
    stack().clear();
    send(cc, H::PLXActionEvent_Color_Kelvin, 100.0);
    EXPECT_FLOAT_EQ(look.Kelvin().get(), maximum);
    ASSERT_EQ(stack().count(), 1);
    stack().undo();
    // The undo goes back to the value before the turn, not to the maximum less the full step of
    // 100.
    EXPECT_FLOAT_EQ(look.Kelvin().get(), maximum - 50.0f);
}

TEST_F(GradingSurfaceTest, IsoStepsThroughItsListWithoutWrapping)
{
    ColorCorrection& cc = controller(0);
    auto const clip = showClip(cc);
    auto& iso = clip->look->ISO();
    struct Case
    {
        unsigned long from;
        double step;
        unsigned long to;
    };
    // Only a positive step goes up: 800 becomes 1000 with 1.0, but 640 with 0.0. The size of the
    // step does not count, so -3.0 also moves by one entry. 50 and 12800 are the ends of the list
    // and stay put, and so does 801, which is not in the list.
    for (Case const c : {Case{800, 1.0, 1000}, Case{800, 0.0, 640}, Case{800, -3.0, 640}, Case{50, -1.0, 50},
                         Case{12800, 1.0, 12800}, Case{801, 1.0, 801}}) {
        iso.set(c.from);
        send(cc, H::PLXActionEvent_Color_ISO, c.step);
        EXPECT_EQ(iso.get(), c.to) << c.from << " by " << c.step;
    }
}

TEST_F(GradingSurfaceTest, ABurstOfSaturationStepsIsOneEditAndOneStep)
{
    ColorCorrection& cc = controller(0);
    auto const clip = showClip(cc);
    QSignalSpy started(&cc, SIGNAL(colorCorrectionStarted()));
    QSignalSpy finished(&cc, SIGNAL(colorCorrectionFinished()));
    for (int i = 0; i < 10; ++i)
        send(cc, H::PLXActionEvent_Color_Saturation, 0.05);
    EXPECT_EQ(started.count(), 1);
    // The edit is still open right after the last step, because nothing has let the event loop run
    // yet.
    EXPECT_EQ(finished.count(), 0);
    // Ten steps of 0.05 on top of 1.0 make 1.5. The sum is built up in floating point, hence the
    // tolerance.
    EXPECT_NEAR(clip->look->Saturation().get(), 1.5f, 1e-5);
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("Saturation"));
    EXPECT_EQ(clip->changes, 0) << "the clip hears of the edit when it ends";
    // Runs the event loop until the signal arrives. The 60 seconds are only an upper limit, as the
    // wait returns with the signal.
    EXPECT_TRUE(finished.wait(60000));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(clip->changes, 1);
    stack().undo();
    EXPECT_FLOAT_EQ(clip->look->Saturation().get(), 1.0f);
}

TEST_F(GradingSurfaceTest, IntegerStepsTruncateAndDetailOpensNoEdit)
{
    ColorCorrection& cc = controller(0);
    auto const clip = showClip(cc);
    QSignalSpy started(&cc, SIGNAL(colorCorrectionStarted()));
    clip->look->Detail().set(ClipLookTypes::DetailType(1));
    send(cc, H::PLXActionEvent_Color_Detail, 1.0);
    EXPECT_EQ(int(clip->look->Detail().get()), 2);
    // Detail changes at once, with an undo entry but without opening an edit.
    EXPECT_EQ(started.count(), 0);
    EXPECT_EQ(stack().count(), 1);

    clip->look->Denoise().set(ClipLookTypes::DenoiseType(3));
    // 3 plus 0.6 is 3.6, which truncates to 3, so the look shows no change. The step still opens
    // an edit and adds an entry.
    send(cc, H::PLXActionEvent_Color_Denoise, 0.6);
    EXPECT_EQ(int(clip->look->Denoise().get()), 3);
    EXPECT_EQ(started.count(), 1);
    ASSERT_EQ(stack().count(), 2);
    // The stack hands out plain QUndoCommand pointers, so the cast is needed to read the values,
    // and it gives null if the entry is of another type.
    auto const* command = dynamic_cast<UndoCommand::ColorCorrectionDoubleCommand const*>(stack().command(1));
    ASSERT_NE(command, nullptr);
    EXPECT_DOUBLE_EQ(command->oldValue(), 3.0);
    // The command keeps 3.6 as it was before truncation, although the look holds 3.
    EXPECT_NEAR(command->newValue(), 3.6, 1e-6);
}

TEST_F(GradingSurfaceTest, ResetButtonsActOnPressOnly)
{
    ColorCorrection& cc = controller(0);
    auto const clip = showClip(cc);
    clip->look->Kelvin().set(3000.0f);
    // The first event is a release and must do nothing. The same action sent as a press then makes
    // the reset.
    send(cc, H::PLXActionEvent_Color_Kelvin_Reset, 0.0, false);
    EXPECT_EQ(stack().count(), 0);
    send(cc, H::PLXActionEvent_Color_Kelvin_Reset, 0.0, true);
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("Kelvin"));
    EXPECT_FLOAT_EQ(clip->look->Kelvin().get(), 5600.0f);

    // The ISO reset goes to the recorded ISO, not the property's default.
    clip->raw().getMetaIps()->ISO = 1280;
    // 400 is not the recorded 1280, so the reset has to move the value.
    clip->look->ISO().set(400);
    send(cc, H::PLXActionEvent_Color_ISO_Reset, 0.0, true);
    EXPECT_EQ(clip->look->ISO().get(), 1280ul);

    clip->look->LiftGreen().set(0.2f);
    send(cc, H::PLXActionEvent_LGG_LiftResetDefault, 0.0, true);
    EXPECT_EQ(stack().text(stack().count() - 1), QStringLiteral("Reset Lift Default"));
    EXPECT_FLOAT_EQ(clip->look->LiftGreen().get(), clip->look->LiftGreen().getDefault());
    int const count = stack().count();
    // registerEventType hands out an id that is not in use, so no action can match it. It is sent
    // as a press with a step, so the unknown id is the only reason left for ignoring it.
    send(cc, QEvent::registerEventType(), 1.0, true);
    EXPECT_EQ(stack().count(), count) << "other actions are ignored";
}

// Another clip shown while an edit is open: what was done to the first clip is told to it at once, not to
// the clip shown when the edit ends, and each clip's undo step undoes its own part.
TEST_F(GradingSurfaceTest, AnEditReachesTheClipItWasMadeOnWhenAnotherIsShown)
{
    // The edit either stops when the other clip is shown, goes on turning on that clip, or is a
    // drag that is opened and closed by signals instead of by a pause.
    enum class Edit
    {
        SurfaceBurst,
        SteadyTurn,
        WidgetDrag
    };
    for (Edit const edit : {Edit::SurfaceBurst, Edit::SteadyTurn, Edit::WidgetDrag}) {
        SCOPED_TRACE(int(edit));
        stack().clear();
        ColorCorrection& cc = controller(0);
        auto const first = showClip(cc);
        if (edit == Edit::WidgetDrag)
            emit cc.colorCorrectionStarted();
        for (int i = 0; i < 3; ++i) {
            if (edit == Edit::WidgetDrag) {
                // The drag writes straight into the look and reports it through changed, without
                // an undo command. That is why this case leaves the loop before the checks of the
                // stack.
                first->look->Saturation().set(1.0f + 0.1f * float(i + 1));
                cc.changed();
            } else {
                send(cc, H::PLXActionEvent_Color_Exposure_Adjust, 0.25);
            }
        }
        EXPECT_EQ(first->changes, 0);
        auto const second = boost::make_shared<GradingTestClip>();
        cc.onClipChanged(second);
        EXPECT_EQ(first->changes, 1) << "the first clip hears of its edit when it is no longer shown";
        // Read after the switch, so a notice caused by showing the clip is not counted as part of
        // the edit.
        int const secondBefore = second->changes;
        if (edit == Edit::SteadyTurn)
            for (int i = 0; i < 2; ++i)
                send(cc, H::PLXActionEvent_Color_Exposure_Adjust, 0.25);
        // The drag ends with its signal. The surface edits end by themselves during the wait,
        // which also keeps the event loop running.
        if (edit == Edit::WidgetDrag)
            emit cc.colorCorrectionFinished();
        else
            QTest::qWait(700);
        // The first clip was told at the switch, and the end of the edit must not tell it a second
        // time.
        EXPECT_EQ(first->changes, 1);
        if (edit == Edit::WidgetDrag)
            continue;
        EXPECT_FLOAT_EQ(first->look->ExposureAdjust().get(), 0.75f);
        if (edit == Edit::SurfaceBurst) {
            EXPECT_EQ(second->changes, secondBefore);
            ASSERT_EQ(stack().count(), 1);
        } else {
            EXPECT_EQ(second->changes, secondBefore + 1);
            // Two steps of 0.25 starting from 0. If the edit had carried on from the first clip's
            // 0.75, this would be 1.25.
            EXPECT_FLOAT_EQ(second->look->ExposureAdjust().get(), 0.5f);
            // The turns after the switch do not merge into the first clip's entry, so each clip
            // can be undone without touching the other.
            ASSERT_EQ(stack().count(), 2);
            stack().undo();
            EXPECT_FLOAT_EQ(second->look->ExposureAdjust().get(), 0.0f);
            EXPECT_FLOAT_EQ(first->look->ExposureAdjust().get(), 0.75f);
        }
        stack().undo();
        EXPECT_FLOAT_EQ(first->look->ExposureAdjust().get(), 0.0f);
        EXPECT_EQ(first->changes, 2) << "the undo of a clip not shown is told to that clip";
    }
}

// A turn that comes while the controller holds no clip's look, with no clip shown yet or just after the
// shown clip's sidecar was read into a new look, waits for the look and reaches it, as one undo step; it
// never goes to a look no clip holds.
TEST_F(GradingSurfaceTest, ATurnWithNoClipsLookThereReachesTheLookOnceItIsThere)
{
    enum class Before
    {
        NoClipShown,
        SidecarReadAgain
    };
    for (Before const before : {Before::NoClipShown, Before::SidecarReadAgain}) {
        SCOPED_TRACE(int(before));
        stack().clear();
        ColorCorrection& cc = controller(0);
        auto const clip = boost::make_shared<GradingTestClip>();
        // With no clip shown this is still the clip's own look. In the sidecar case it is the look
        // that is about to be replaced.
        ClipLookSettingsPtr const old = clip->look;
        if (before == Before::SidecarReadAgain) {
            cc.onClipChanged(clip);
            // Swaps the look while the controller still holds the old one. The controller hears of
            // it only through vmkLoadFinished below.
            clip->look = boost::make_shared<K7QClipLookSettings>(nullptr);
        }
        float const was = clip->look->Kelvin().get();
        send(cc, H::PLXActionEvent_Color_Kelvin, 100.0);
        // With no clip shown, the old look is also the clip's look, so here the check means that
        // the turn is still waiting.
        EXPECT_FLOAT_EQ(old->Kelvin().get(), was) << "the turn went to a look the clip no longer holds";
        if (before == Before::NoClipShown) {
            cc.onClipChanged(clip);
        } else {
            clip->vmkLoadFinished();
            // Delivers whatever was queued by the notice, so that the controller has the new look
            // before the checks.
            QCoreApplication::processEvents();
        }
        ASSERT_EQ(cc.getLookSettings(), clip->look);
        // Exactly one step of 100: the waiting turn is neither lost nor applied twice.
        EXPECT_FLOAT_EQ(clip->look->Kelvin().get(), was + 100.0f);
        // Gives the edit time to end, so the count below is the final one.
        QTest::qWait(700);
        ASSERT_EQ(stack().count(), 1);
        stack().undo();
        EXPECT_FLOAT_EQ(clip->look->Kelvin().get(), was);
    }
}

} // namespace
