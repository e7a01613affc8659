// The controller's notification machinery: throttle intervals, folding of quick changes, batches, clip
// switches and the values it shows.
#include "GradingTestSupport.h"

#include <QSignalSpy>

namespace {

// These tests drive a grading controller from the fixture and count the Qt signals it sends. The
// number given to controller() limits the announcements per second; with 0 each change outside a
// batch is announced inside the call, so counts can be read without an event loop, while the
// throttled tests must wait for the timer. A clip from showClip() counts the change notices it
// receives, which shows when an edit reaches it.
class ColorCorrectionTest : public GradingTest
{
};

// The interval is 1000 divided by the limit, cut to whole milliseconds: 25 gives 40 and 3 gives
// 333. A negative limit is treated like 0.
TEST_F(ColorCorrectionTest, ThrottleIntervalFollowsTheRefreshLimit)
{
    struct Case
    {
        int limit;
        int interval;
    };
    // 0 means no limit (100 ms for the forced paths); limits past 1000 per second still leave 1 ms.
    for (Case const c :
         {Case{25, 40}, Case{3, 333}, Case{0, 100}, Case{1, 1000}, Case{5000, 1}, Case{-4, 100}})
        EXPECT_EQ(controller(c.limit).throttleInterval(), c.interval) << c.limit;
}

TEST_F(ColorCorrectionTest, WithoutALimitEveryChangeIsAnnounced)
{
    ColorCorrection& cc = controller(0);
    // SIGNAL() is matched by text at run time: after a rename or a changed parameter type the spy
    // would record nothing, yet the build would still pass.
    QSignalSpy changed(&cc, SIGNAL(colorCorrectionChanged()));
    for (int i = 0; i < 5; ++i)
        cc.changed();
    EXPECT_EQ(changed.count(), 5);
}

TEST_F(ColorCorrectionTest, TenChangesInOneIntervalGiveTwoAnnouncements)
{
    // One announcement a second: the ten calls surely fall inside one interval.
    ColorCorrection& cc = controller(1);
    QSignalSpy changed(&cc, SIGNAL(colorCorrectionChanged()));
    for (int i = 0; i < 10; ++i)
        cc.saturationChanged(1.0f + 0.01f * float(i));
    // No event loop has run yet, so the timer cannot have fired and the other nine calls are still
    // pending.
    EXPECT_EQ(changed.count(), 1) << "the first change is announced at once";
    EXPECT_TRUE(changed.wait(60000));
    EXPECT_EQ(changed.count(), 2) << "the rest are folded into one at the end of the interval";
    // 1500 ms is longer than the 1000 ms interval, so the next timeout falls inside this wait.
    EXPECT_FALSE(changed.wait(1500)) << "a timeout without a pending change ends the throttle period";
    // Folding drops announcements, not values: the last call set 1 + 0.01 * 9.
    EXPECT_FLOAT_EQ(cc.getLookSettings()->Saturation().get(), 1.09f);
}

TEST_F(ColorCorrectionTest, OneChangeAloneIsOneAnnouncement)
{
    ColorCorrection& cc = controller(10);
    QSignalSpy changed(&cc, SIGNAL(colorCorrectionChanged()));
    cc.changed();
    // A limit of 10 gives 100 ms, so several intervals fit in this wait. It reports only signals
    // that arrive after it starts, not the one already sent.
    EXPECT_FALSE(changed.wait(400));
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(ColorCorrectionTest, ABatchIsOneStartedChangedFinished)
{
    ColorCorrection& cc = controller(0);
    QSignalSpy started(&cc, SIGNAL(colorCorrectionStarted()));
    QSignalSpy changed(&cc, SIGNAL(colorCorrectionChanged()));
    QSignalSpy finished(&cc, SIGNAL(colorCorrectionFinished()));
    QStringList order;
    cc.batchStarted.connect([&] { order << QStringLiteral("batchStarted"); });
    cc.batchFinished.connect([&] { order << QStringLiteral("batchFinished"); });
    QObject::connect(&cc, &ColorCorrection::colorCorrectionStarted,
                     [&] { order << QStringLiteral("started"); });
    QObject::connect(&cc, &ColorCorrection::colorCorrectionFinished,
                     [&] { order << QStringLiteral("finished"); });

    cc.beginBatchUpdate();
    cc.kelvinChanged(3200.0f);
    cc.beginBatchUpdate();
    cc.tintChanged(4.0f);
    // Inside a batch even this call announces nothing, and the inner end below only closes the
    // nested level; the count stays 0 until the outer end.
    cc.performBatchUpdate();
    cc.endBatchUpdate();
    cc.contrastChanged(0.5f);
    EXPECT_EQ(changed.count(), 0);
    cc.endBatchUpdate();

    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(finished.count(), 1);
    // At both ends the Qt signal comes before its batch counterpart. The changed signal is not
    // recorded here, so this list does not fix its place.
    EXPECT_EQ(order, (QStringList{"started", "batchStarted", "finished", "batchFinished"}));
    cc.endBatchUpdate(); // unbalanced: ignored, later changes are still announced
    cc.changed();
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(ColorCorrectionTest, AnEditTellsTheClipOnceAtItsEnd)
{
    ColorCorrection& cc = controller(0);
    auto const clip = showClip(cc);
    // Emitting the signal by hand opens an edit as a control would; until the finished signal,
    // changes are held back from the clip.
    emit cc.colorCorrectionStarted();
    for (int i = 0; i < 4; ++i)
        cc.curveChanged(ClipLookTypes::CurveRed, {{0, 0}, {0.25, 0.3}, {0.5, 0.5}, {0.75, 0.75}, {1, 1}});
    EXPECT_EQ(clip->changes, 0);
    emit cc.colorCorrectionFinished();
    EXPECT_EQ(clip->changes, 1);
    // The curve is stored as x, y pairs in one row, so index 3 is the y of the second point, 0.3.
    EXPECT_FLOAT_EQ(clip->look->RedCurve().get(3), 0.3f);
    cc.changed();
    EXPECT_EQ(clip->changes, 2);
}

TEST_F(ColorCorrectionTest, SwitchingClipsResendsOnlyOnAChange)
{
    ColorCorrection& cc = controller(0);
    auto const clip = showClip(cc);
    EXPECT_EQ(cc.getLookSettings(), clip->look) << "the controller grades the clip's own look";
    QSignalSpy lookChanged(&cc, SIGNAL(currentLookChanged(ClipLookSettingsPtr)));
    QSignalSpy kelvin(&cc, SIGNAL(setKelvin(float)));
    QSignalSpy enabled(&cc, SIGNAL(setKelvinEnabled(bool)));

    // Showing the same clip again must send nothing; the spies were made after showClip(), so its
    // own signals are not counted.
    cc.onClipChanged(clip);
    EXPECT_EQ(lookChanged.count(), 0);

    auto const other = boost::make_shared<GradingTestClip>();
    other->look->Kelvin().set(4100.0f);
    cc.onClipChanged(other);
    EXPECT_EQ(lookChanged.count(), 1);
    ASSERT_EQ(kelvin.count(), 1);
    EXPECT_FLOAT_EQ(kelvin.at(0).at(0).toFloat(), 4100.0f);
    EXPECT_EQ(enabled.count(), 1);

    // Without a clip the controller moves to a look of its own, so later edits cannot reach the
    // look of the clip just left.
    cc.onClipChanged(Clipptr_t());
    EXPECT_EQ(lookChanged.count(), 2);
    EXPECT_EQ(enabled.count(), 1) << "no availability for the placeholder look";
    EXPECT_NE(cc.getLookSettings(), other->look);
}

TEST_F(ColorCorrectionTest, LookSettersTruncateAndFollowTheirRules)
{
    ColorCorrection& cc = controller(0);
    // The temporary clip is gone after this statement; the shared pointer keeps its look alive.
    auto const look = boost::make_shared<GradingTestClip>()->look;
    cc.setSharpness(look, 2.9f);
    EXPECT_EQ(int(look->OLPFCompensation().get()), 2);
    cc.setIso(look, 1600.7f);
    EXPECT_EQ(look->ISO().get(), 1600ul);
    look->PDLogGamma().set(0.9f);
    // Gamma space 3 leaves PDLogGamma as set, while 6 puts it back to its default.
    cc.setGammaSpace(look, 3);
    EXPECT_FLOAT_EQ(look->PDLogGamma().get(), 0.9f);
    cc.setGammaSpace(look, 6);
    EXPECT_FLOAT_EQ(look->PDLogGamma().get(), look->PDLogGamma().getDefault());
    EXPECT_EQ(int(look->GammaCurve().get()), 6);
    // Both calls ask for the opposite of the present value, so the second must flip whatever the
    // first left, and a setter that writes just one state fails.
    cc.setChromaNoiseReduction(look, !look->BEB().get());
    bool const beb = look->BEB().get();
    cc.setChromaNoiseReduction(look, !beb);
    EXPECT_EQ(look->BEB().get(), !beb);
    // A curve type outside 0 … 3 writes nothing.
    QByteArray const key = look->getKey();
    cc.setCurve(look, ClipLookTypes::CurveType(9), {{0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}});
    EXPECT_EQ(look->getKey(), key);
}

TEST_F(ColorCorrectionTest, LimitsBeforeAnyClipDisableTheControls)
{
    ColorCorrection& cc = controller(0);
    QSignalSpy kelvin(&cc, SIGNAL(setKelvinLimits(float, float, float)));
    QSignalSpy whiteBalance(&cc, SIGNAL(setWhiteBalanceEnabled(bool)));
    QSignalSpy colorSpace(&cc, SIGNAL(setColorSpaceEnabled(bool)));
    // The limits are sent even though no clip was ever shown: 1700 and 100000 are the ends of the
    // range, 5600 a value between them.
    cc.limitsChanged();
    ASSERT_EQ(kelvin.count(), 1);
    EXPECT_FLOAT_EQ(kelvin.at(0).at(0).toFloat(), 1700.0f);
    EXPECT_FLOAT_EQ(kelvin.at(0).at(1).toFloat(), 100000.0f);
    EXPECT_FLOAT_EQ(kelvin.at(0).at(2).toFloat(), 5600.0f);
    ASSERT_EQ(whiteBalance.count(), 1);
    EXPECT_FALSE(whiteBalance.at(0).at(0).toBool());
    EXPECT_FALSE(colorSpace.at(0).at(0).toBool());
}

} // namespace
