/*
 * Sends apply requests from a fake preset panel to the bin, stills and timeline appliers and
 * checks the clips' framings, the undo stack, the warnings and the log. Each applier is connected
 * to the panel, to a fake source that supplies its clips, and to one shared FramingSynchronizer,
 * which keeps the framing tool in step with the viewer's clip. A test fills the sources first and
 * then emits a request; whatever the number of clips, a successful request leaves one entry on the
 * stack.
 */
#include "ToolsTestSupport.h"

#include "imaging/core/LogCapture.h"
#include "ui/tools/framing/ClipFramingWidget.h"
#include "ui/tools/framing/FramingAppliers.h"
#include "ui/tools/framing/FramingSynchronizer.h"

namespace {

using CS = ClipFramingSettings;

class FramingAppliersTest : public ToolsTest
{
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        sync.connectTo(nullptr, &viewer, &tool, &presets, &stereo, &grading, nullptr);
        bin.connectTo(&presets, &binSource, &sync);
        stills.connectTo(&presets, &stillsSource, &sync);
        timeline.connectTo(&presets, &timelineSource, &sync);
    }

    static ClipFramingSettingsPtr wide()
    {
        // The source size is left at 0 x 0, so the crop has no fixed place: its origin has to be
        // worked out for each clip that takes it.
        return framing(CS::CenterCrop, 0, 0, 40, 20, 0, 0, QStringLiteral("Wide"));
    }
    static boost::shared_ptr<TOVA::LazyClip> lazy(Clipptr_t const& clip)
    {
        return boost::make_shared<TOVA::LazyClip>(clip, 2);
    }

    // Members are destroyed in reverse order, so the appliers go before the sources, the
    // synchronizer and the panel they were connected to. Keep them last.
    FakeViewer viewer;
    FakeFramingPresets presets;
    FakeStereoTool stereo;
    FakeGrading grading;
    ClipFramingWidget tool;
    FramingSynchronizer sync;
    FakeBin binSource;
    FakeStills stillsSource;
    FakeTimelineWindow timelineSource;
    BinFramingApplier bin;
    StillsFramingApplier stills;
    TimelineFramingApplier timeline;
};

TEST_F(FramingAppliersTest, BinClipsTakeThePresetAsOneEntryEachOnItsOwnSource)
{
    Clipptr_t const small = rawClip(64, 32);
    Clipptr_t const large = rawClip(128, 64);
    Clipptr_t const shown = rawClip(96, 48);
    viewer.show(shown);
    binSource.all = {lazy(small), lazy(large), lazy(shown)};
    // A selection is present on purpose: the request for the whole bin must take all three clips
    // regardless.
    binSource.selected = {lazy(large)};

    presets.applyToBinClicked(wide());
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("Apply framing \"Wide\" to 3 clips in the bin"));
    EXPECT_EQ(stack().command(0)->childCount(), 3);
    // A centre crop is centred on each clip's own picture.
    EXPECT_EQ(small->getFramingSettings()->getCropSourceWidth(), 64);
    // Half of what the 40 columns leave free: (64 - 40) / 2 = 12, (128 - 40) / 2 = 44 and (96 -
    // 40) / 2 = 28. The tool shows 28 because that clip is in the viewer.
    EXPECT_EQ(small->getFramingSettings()->getCropOriginX(), 12);
    EXPECT_EQ(large->getFramingSettings()->getCropOriginX(), 44);
    EXPECT_EQ(shown->getFramingSettings()->getCropOriginX(), 28);
    EXPECT_EQ(tool.getOriginX(), 28);

    stack().undo();
    for (Clipptr_t const& clip : {small, large, shown})
        EXPECT_EQ(clip->getFramingSettings()->getCropSetting(), CS::NoCrop);
    EXPECT_EQ(tool.getCropSetting(), int(CS::NoCrop));

    presets.applyToBinSelectedClicked(wide());
    // The push after the undo discards the undone entry, so the newest one is found just below
    // index(). One clip also takes the singular text.
    EXPECT_EQ(stack().text(stack().index() - 1), QStringLiteral("Apply framing \"Wide\" to 1 clip in the bin"));
}

TEST_F(FramingAppliersTest, NothingToApplyToWarnsOrLogsAndPushesNothing)
{
    {
        ModalCloser closer;
        presets.applyToBinSelectedClicked(wide());
        EXPECT_EQ(closer.titles, QStringList{"Warning"});
    }
    LogCapture log;
    // The entry exists but its path names a file the test never creates, so loading fails. That
    // case is logged, unlike the empty selection above, which warns.
    binSource.all = {boost::make_shared<TOVA::LazyClip>(QString::fromStdString(m_dir.path() + "/none.K7Q"), 2)};
    {
        ModalCloser closer;
        presets.applyToBinClicked(wide());
    }
    EXPECT_EQ(log.count("No valid clips could be loaded when trying to apply a framing."), 1);
    // No sequence in the timeline window: nothing at all.
    presets.applyToTimelineClicked(wide());
    EXPECT_EQ(stack().count(), 0);
}

TEST_F(FramingAppliersTest, TimelinePlacementsAndStillsEachCount)
{
    Clipptr_t const a = rawClip(64, 32);
    Clipptr_t const b = rawClip(64, 32);
    // The clip a is placed twice and counts twice: the entry gets a child for each placement, not
    // for each distinct clip.
    timelineSource.timeline = boost::make_shared<TIMELINE::TimeLine_Core>(TIMELINE::TimeLine_Core::ClipList{a, a, b}, false);
    int const placements = timelineSource.timeline->getAllClips().size();
    ASSERT_EQ(placements, 3);
    presets.applyToTimelineClicked(wide());
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("Apply framing \"Wide\" to 3 clips in the timeline"));
    EXPECT_EQ(stack().command(0)->childCount(), 3);

    stillsSource.all = {b};
    presets.applyToStillsSelectedRequested(wide());
    EXPECT_EQ(stack().text(1), QStringLiteral("Apply framing \"Wide\" to 1 still"));
    stillsSource.all = {a, b};
    presets.applyToStillsRequested(wide());
    EXPECT_EQ(stack().text(2), QStringLiteral("Apply framing \"Wide\" to 2 stills"));
}

TEST_F(FramingAppliersTest, APercentSignInTheNameStaysAsWritten)
{
    Clipptr_t const a = rawClip(64, 32);
    stillsSource.all = {a};
    ClipFramingSettingsPtr const preset = wide();
    preset->setName(QStringLiteral("50%2 off"));
    presets.applyToStillsRequested(preset);
    ASSERT_EQ(stack().count(), 1);
    // Chained arg() calls would break this name: once it is inserted, its own %2 would be taken
    // for the next place and the text would read "501 off".
    EXPECT_EQ(stack().text(0), QStringLiteral("Apply framing \"50%2 off\" to 1 still"));
}

} // namespace
