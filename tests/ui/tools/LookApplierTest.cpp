/*
 * Pastes looks onto clips from fake bin, stills and timeline sources and checks the exposures, the
 * entry texts, the log and the progress shown. Requests go in either through a signal of the
 * requester or by calling an applier directly; the direct calls also return whether anything was
 * applied. Exposure stands in for the whole look, as it is easy to set and compare. A null preset
 * stands for each clip's own metadata look.
 */
#include "ToolsTestSupport.h"

#include "imaging/core/LogCapture.h"
#include "look/ClipLookSettings.h"
#include "sidecar/VmkLookPresetSidecar.h"
#include "ui/tools/look/LookApplier.h"

#include <QProgressDialog>
#include <QTimer>

#include <chrono>
#include <thread>
#include <vector>

namespace {

// Has signals and nothing else, so the appliers have a sender to connect to. Because a Q_OBJECT
// class sits in a source file here, the generated .moc file is included at the end; the signals
// would have no definition without it.
class LookRequester : public QObject
{
    Q_OBJECT
signals:
    void applyLookToBin(const ClipLookPresetPtr& preset);
    void applyLookToBinSelectedOnly(const ClipLookPresetPtr& preset);
    void applyLookToStills(const ClipLookPresetPtr& preset);
    void applyLookToStillsSelected(const ClipLookPresetPtr& preset);
    void applyLookToTimeline(const ClipLookPresetPtr& preset);
    void applyLookToTimelineSelectedOnly(const ClipLookPresetPtr& preset);
};

class LookApplierTest : public ToolsTest
{
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        VmkLookPresetSidecar::install();
        bin.connectTo(&requester, &binSource, nullptr);
        stills.connectTo(&requester, &stillsSource, nullptr);
        timeline.connectTo(&requester, &timelineSource, nullptr);
    }

    static float exposure(Clipptr_t const& clip) { return clip->getLookSettings()->ExposureAdjust().get(); }

    // A preset made from a look of the clip with the given exposure and name.
    static ClipLookPresetPtr preset(Clipptr_t const& clip, float value, QString const& name)
    {
        // Works on a copy, so building a preset leaves the clip's own look alone.
        ClipLookSettingsPtr const look = clip->getLookSettings()->copy();
        look->ExposureAdjust().set(value);
        look->Name().set(name);
        return boost::make_shared<ClipLookPreset>(look);
    }

    LookRequester requester;
    FakeBin binSource;
    FakeStills stillsSource;
    FakeTimelineWindow timelineSource;
    BinLookApplier bin;
    StillsLookApplier stills;
    TimelineLookApplier timeline;
};

TEST_F(LookApplierTest, ANullPresetGivesEachClipItsMetadataLookAsOneEntry)
{
    Clipptr_t const a = rawClip();
    Clipptr_t const b = rawClip();
    // Moving both looks 1.5 away from the metadata value gives the paste something to change and
    // the undo a distinct value to return to.
    float const meta = a->getMetaLookSettings()->ExposureAdjust().get();
    for (Clipptr_t const& clip : {a, b})
        clip->getLookSettings()->ExposureAdjust().set(meta + 1.5f);
    stillsSource.all = {a, b};
    LogCapture log;

    EXPECT_TRUE(stills.applyLookToSelected(ClipLookPresetPtr()));
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("Paste Look \"Meta\" onto 2 stills"));
    EXPECT_FLOAT_EQ(exposure(a), meta);
    EXPECT_FLOAT_EQ(exposure(b), meta);
    EXPECT_EQ(log.count("Applying Paste Look \"Meta\" onto 2 stills to 2 clips."), 1);

    stack().undo();
    EXPECT_FLOAT_EQ(exposure(a), meta + 1.5f);
    EXPECT_FLOAT_EQ(exposure(b), meta + 1.5f);
}

TEST_F(LookApplierTest, TextsNameThePresetAndTheTarget)
{
    Clipptr_t const a = rawClip();
    Clipptr_t const b = rawClip();
    timelineSource.timeline =
        boost::make_shared<TIMELINE::TimeLine_Core>(TIMELINE::TimeLine_Core::ClipList{a, a}, false);
    requester.applyLookToTimeline(preset(a, 0.5f, QString()));
    ASSERT_EQ(stack().count(), 1);
    // With an empty name the text drops the quotes altogether. The same clip is placed twice and
    // yields two children.
    EXPECT_EQ(stack().text(0), QStringLiteral("Paste Look onto 2 timeline"));
    EXPECT_EQ(stack().command(0)->childCount(), 2);
    EXPECT_FLOAT_EQ(exposure(a), 0.5f);

    binSource.all = {boost::make_shared<TOVA::LazyClip>(a, 2), boost::make_shared<TOVA::LazyClip>(b, 2)};
    EXPECT_TRUE(bin.applyLookToAll(preset(a, 0.25f, QStringLiteral("Warm %2"))));
    ASSERT_EQ(stack().count(), 2);
    // The %2 in the name has to survive; chained arg() calls would put the clip count in its place
    // and give "Warm 2".
    EXPECT_EQ(stack().text(1), QStringLiteral("Paste Look \"Warm %2\" onto 2 clips in the bin"));
    EXPECT_FLOAT_EQ(exposure(b), 0.25f);
    stack().undo();
    // The undo goes back one paste, to the 0.5 from the timeline, not to the look the clip began
    // with.
    EXPECT_FLOAT_EQ(exposure(a), 0.5f);
}

TEST_F(LookApplierTest, NothingToApplyToPushesNothing)
{
    {
        ModalCloser closer;
        EXPECT_FALSE(bin.applyLookToSelected(ClipLookPresetPtr()));
        EXPECT_EQ(closer.titles, QStringList{"Warning"});
    }
    // Without a sequence the timeline has nothing to ask about: it returns false, and no
    // ModalCloser is needed because no dialog is expected.
    EXPECT_FALSE(timeline.applyLookToAll(ClipLookPresetPtr()));
    LogCapture log;
    // The bin has an entry, but its file is never created, so the failure appears while loading
    // and is logged once.
    binSource.all = {
        boost::make_shared<TOVA::LazyClip>(QString::fromStdString(m_dir.path() + "/none.K7Q"), 2)};
    {
        ModalCloser closer;
        EXPECT_FALSE(bin.applyLookToAll(ClipLookPresetPtr()));
    }
    EXPECT_EQ(log.count("No valid clips could be loaded when trying to apply a look."), 1);
    EXPECT_EQ(stack().count(), 0);
}

// A paste onto many clips, and its undo, show their progress, and the window's events go on meanwhile; the
// paste is still one entry that gives every clip the look and takes it back. Each clip's change is made to
// take a few milliseconds here, as a look's rendering does in the program, so that the run lasts.
TEST_F(LookApplierTest, APasteOntoManyClipsShowsItsProgressAndStaysOneEntry)
{
    constexpr int Clips = 120;
    QList<Clipptr_t> clips;
    // A scoped_connection disconnects when destroyed, so they are all kept here for the length of
    // the test. Declared after clips, they are released before the clips.
    std::vector<boost::signals2::scoped_connection> slow;
    for (int i = 0; i < Clips; ++i) {
        clips << rawClip();
        // 120 clips at 4 ms each make a pass last at least about half a second, long enough for
        // the progress to appear and for events to be handled in between.
        slow.emplace_back(clips.back()->colorCorrectionChanged.connect(
            [] { std::this_thread::sleep_for(std::chrono::milliseconds(4)); }));
    }
    float const before = exposure(clips.front());
    stillsSource.all = clips;
    ClipLookPresetPtr const look = preset(clips.front(), before + 2.0f, QStringLiteral("Bright"));

    PasteWatch watch;
    watch.run([&] { EXPECT_TRUE(stills.applyLookToAll(look)); });
    EXPECT_GT(watch.turns, 0) << "the window's events waited for the whole paste";
    // The progress counts clips, so its maximum is 120 for the paste and again for the undo.
    EXPECT_EQ(watch.shownMaximum, Clips);
    ASSERT_EQ(stack().count(), 1);
    // ASSERT stops at the first wrong clip instead of reporting up to 120 failures.
    for (Clipptr_t const& clip : clips)
        ASSERT_FLOAT_EQ(exposure(clip), before + 2.0f);

    watch.run([&] { stack().undo(); });
    EXPECT_GT(watch.turns, 0) << "the window's events waited for the whole undo";
    EXPECT_EQ(watch.shownMaximum, Clips);
    for (Clipptr_t const& clip : clips)
        ASSERT_FLOAT_EQ(exposure(clip), before);
    // Checked after both runs, since neither the paste nor the undo may leave its progress dialog
    // open.
    EXPECT_FALSE(PasteWatch::dialogShown()) << "a dialog stayed";
}

} // namespace

#include "LookApplierTest.moc"
