/*
 * Runs a FramingSynchronizer between a fake viewer, the real framing tool and fake preset, stereo
 * and grading panels, and checks that clip, tool, overlay and undo stack agree. viewer.show()
 * makes a clip current; edits, presets, guides and resets then reach that clip through undo
 * entries. Previews, overlay drags and convergence changes write into it without an entry. Tests
 * often prepare a clip by writing into its settings object directly, which adds no entry either,
 * so the stack counts cover just the calls made on the synchronizer.
 */
#include "ToolsTestSupport.h"

#include "clip/kinds/Clip3d.h"
#include "ui/tools/framing/ClipFramingWidget.h"
#include "ui/tools/framing/FramingSettingsCommand.h"
#include "ui/tools/framing/FramingSynchronizer.h"

#include <QSignalSpy>

namespace {

using CS = ClipFramingSettings;

class FramingSynchronizerTest : public ToolsTest
{
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        sync = std::make_unique<FramingSynchronizer>();
        tool = std::make_unique<ClipFramingWidget>();
        sync->connectTo(nullptr, &viewer, tool.get(), &presets, &stereo, &grading, nullptr);
    }
    void TearDown() override
    {
        // The synchronizer was given the tool as a raw pointer, so it goes first. Resetting it
        // again after a test has already done so does nothing.
        sync.reset();
        tool.reset();
        ToolsTest::TearDown();
    }

    // Every value setFrom copies, as one comparable text.
    static QString fields(ClipFramingSettingsPtr const& f)
    {
        // All fifteen values go in with one arg call, so inserted text is never searched for
        // further places. A value added to setFrom needs a place here too, or the tests that
        // compare before and after would not notice its loss.
        return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11 %12 %13 %14 %15")
            .arg(QString::number(f->getCropSetting()), QString::number(f->isCropEnabled()),
                 QString::number(f->getCropOriginX()), QString::number(f->getCropOriginY()),
                 QString::number(f->getCropWidth()), QString::number(f->getCropHeight()),
                 QString::number(f->getCropSourceWidth()), QString::number(f->getCropSourceHeight()),
                 QString::number(f->getUseClipSourceSize()), QString::number(f->getFitType()),
                 QString::number(f->getAspectLocked()), QString::number(f->getAspectRatio()),
                 QString::number(f->getFlipHorizontally()), QString::number(f->getFlipVertically()),
                 QString::number(double(f->getRotation())));
    }

    FakeViewer viewer;
    FakeFramingPresets presets;
    FakeStereoTool stereo;
    FakeGrading grading;
    // Held by pointer so that TearDown can fix the order of destruction and a test can end the
    // synchronizer early.
    std::unique_ptr<FramingSynchronizer> sync;
    std::unique_ptr<ClipFramingWidget> tool;
};

TEST_F(FramingSynchronizerTest, EachEditIsOneEntryAndUndoRestoresClipToolAndOverlay)
{
    Clipptr_t const clip = rawClip(256, 128);
    viewer.show(clip);
    ASSERT_EQ(sync->getCurrentClip(), clip);
    EXPECT_TRUE(tool->isEnabled());
    // This is the clip's live settings object. Edits write into it rather than replace it, so the
    // pointer can be read again after each step.
    ClipFramingSettingsPtr const own = clip->getFramingSettings();
    own->setFrom(framing(CS::CustomCrop, 0, 0, 128, 64, 256, 128));

    // Both states are copies, because own itself changes as soon as the edit is applied and could
    // no longer serve as the state to return to.
    ClipFramingSettingsPtr before = own->copy();
    ClipFramingSettingsPtr after = own->copy();
    after->setCropOriginX(40);
    sync->onFramingDelta(QStringLiteral("Framing Origin X"), before, after, true, true);
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("Framing Origin X"));
    EXPECT_EQ(own->getCropOriginX(), 40);
    EXPECT_EQ(tool->getOriginX(), 40);
    // Compares pointers: the overlay is drawn from the clip's own settings object, not from a
    // copy.
    EXPECT_EQ(viewer.drawn, own);

    // Made at once after the first: still its own entry.
    after = own->copy();
    after->setCropOriginX(50);
    sync->onFramingDelta(QStringLiteral("Framing Origin X"), own->copy(), after, true, true);
    // Two edits with the same name, one right after the other, must not merge; otherwise a single
    // undo would jump from 50 past 40 to 0.
    EXPECT_EQ(stack().count(), 2);

    int const batches = grading.batches;
    // The spy and the batch count start after the edits, so the checks below see the undos alone:
    // one overlay signal and one grading batch for each.
    QSignalSpy overlay(sync.get(), SIGNAL(framingChanged()));
    stack().undo();
    stack().undo();
    EXPECT_EQ(own->getCropOriginX(), 0);
    EXPECT_EQ(tool->getOriginX(), 0);
    EXPECT_EQ(viewer.drawn->getCropOriginX(), 0);
    EXPECT_EQ(overlay.count(), 2);
    EXPECT_EQ(grading.batches, batches + 2);
}

TEST_F(FramingSynchronizerTest, PresetsAreFittedIntoTheViewerClip)
{
    struct Case
    {
        CS::CropSetting crop;
        int originX, width;
        int expectedX, expectedWidth;
    };
    // On a clip 4096 wide, a custom crop at X 100 with width 4096 would end at 4196; the width is
    // kept and the origin gives way to 0. A width of 5120 is cut to 4096, which leaves no room for
    // an offset, whether the crop is custom or centred.
    Case const cases[] = {
        {CS::CustomCrop, 100, 4096, 0, 4096},
        {CS::CustomCrop, 0, 5120, 0, 4096},
        {CS::CenterCrop, 0, 5120, 0, 4096},
    };
    Clipptr_t const clip = rawClip(4096, 2160);
    viewer.show(clip);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.originX + c.width);
        // The preset has no source size of its own (0 x 0); the clip's 4096 takes its place.
        sync->loadFraming(framing(c.crop, c.originX, 0, c.width, 2160, 0, 0, QStringLiteral("Wide")));
        EXPECT_EQ(stack().text(stack().count() - 1),
                  QStringLiteral("Apply framing \"Wide\" to the clip in the viewer"));
        EXPECT_EQ(clip->getFramingSettings()->getCropOriginX(), c.expectedX);
        EXPECT_EQ(clip->getFramingSettings()->getCropWidth(), c.expectedWidth);
        EXPECT_EQ(clip->getFramingSettings()->getCropSourceWidth(), 4096);
    }
}

TEST_F(FramingSynchronizerTest, StereoEditsStayInsideTheActiveEye)
{
    struct Case
    {
        bool leftActive;
        int originX, width;
        bool accepted;
    };
    // With a convergence of 20 the frame is checked after a shift of +20 when the left eye is
    // inactive and -20 when it is active. The shifted frame has to stay within 0 … 4096. The
    // height of 1000 fits in each row, so the horizontal position alone decides.
    Case const cases[] = {
        {false, 0, 4096, false}, // shifted to 20 … 4116
        {true, 20, 4076, true},  // shifted to 0 … 4076
        {true, 10, 4076, false}, // would start at -10
    };
    Clipptr_t const left = rawClip(4096, 2160);
    Clipptr_t const right = rawClip(4096, 2160);
    auto const pair = boost::dynamic_pointer_cast<TOVA::Clip3d>(ClipFactory::clip3dWithoutVmk(left, right, 0, 0));
    ASSERT_TRUE(pair);
    pair->setHorizontalConvergence(20);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.originX);
        pair->setLeftActive(c.leftActive);
        viewer.show(pair);
        ClipFramingSettingsPtr const own = pair->getFramingSettings();
        own->setFrom(framing(CS::CustomCrop, 0, 0, 1000, 1000, 4096, 2160));
        // The line above went past the synchronizer, so the tool has to be told. Each row thus
        // starts with a width of 1000 in both the clip and the tool.
        sync->updateFraming(pair);
        int const entries = stack().count();
        ClipFramingSettingsPtr const edit = framing(CS::CustomCrop, c.originX, 0, c.width, 1000, 4096, 2160);
        EXPECT_EQ(sync->validate3dClipFraming(pair, edit), c.accepted);
        sync->onFramingDelta(QStringLiteral("Framing Width"), own->copy(), edit, true, true);
        // The stack is not emptied between rows, hence the comparison with the count taken before
        // the edit.
        EXPECT_EQ(stack().count(), entries + (c.accepted ? 1 : 0));
        EXPECT_EQ(own->getCropWidth(), c.accepted ? c.width : 1000);
        // A refused edit must also leave the tool at the clip's width of 1000, not at the value
        // that was asked for.
        EXPECT_EQ(tool->getWidth(), c.accepted ? c.width : 1000);
    }
}

TEST_F(FramingSynchronizerTest, PreviewThenPopRestoresEveryFieldWithoutHistory)
{
    Clipptr_t const clip = rawClip(256, 128);
    viewer.show(clip);
    ClipFramingSettingsPtr const own = clip->getFramingSettings();
    ClipFramingSettingsPtr start = framing(CS::CustomCrop, 10, 12, 100, 50, 256, 128);
    // Values beyond the rectangle are set too, so a pop that restored just the crop would be
    // noticed.
    start->setFitType(3);
    start->setAspectLocked(true);
    start->setAspectRatio(CS::AspectSixteenByNine);
    start->setFlipHorizontally(true);
    start->setRotation(90.0f);
    own->setFrom(start);
    QString const expected = fields(own);

    ClipFramingSettingsPtr preview = framing(CS::CenterCrop, 0, 0, 200, 100, 0, 0);
    preview->setFlipVertically(true);
    // The push has to come before the preview: it stores the state that the pop brings back, while
    // the preview overwrites the clip's settings.
    presets.requestPushFraming();
    presets.previewFramingInViewer(preview);
    EXPECT_EQ(own->getCropSetting(), CS::CenterCrop);
    // The 200 columns are centred on the clip's 256: (256 - 200) / 2 = 28.
    EXPECT_EQ(own->getCropOriginX(), 28);
    presets.requestPopFraming();
    EXPECT_EQ(fields(own), expected);
    EXPECT_EQ(fields(tool->getFramingSettings()), expected);
    EXPECT_EQ(stack().count(), 0);

    // An empty stack and a push without a clip do nothing.
    presets.requestPopFraming();
    EXPECT_EQ(fields(own), expected);
}

TEST_F(FramingSynchronizerTest, APopAfterAClipChangeGoesBackOnlyToItsOwnClip)
{
    Clipptr_t const a = rawClip(256, 128);
    Clipptr_t const b = rawClip(256, 128);
    b->getFramingSettings()->setFrom(framing(CS::CustomCrop, 5, 5, 60, 30, 256, 128));
    QString const bBefore = fields(b->getFramingSettings());
    viewer.show(a);
    QString const aBefore = fields(a->getFramingSettings());
    sync->pushFraming();
    sync->previewFraming(framing(CS::CenterCrop, 0, 0, 100, 100, 0, 0));
    viewer.show(b);
    // The stored state belongs to a, while b is now in the viewer. Written into the current clip,
    // it would overwrite b's framing; instead a gets its state back and the tool goes on showing
    // b.
    sync->popFraming();
    EXPECT_EQ(fields(b->getFramingSettings()), bBefore);
    EXPECT_EQ(fields(a->getFramingSettings()), aBefore);
    EXPECT_EQ(tool->getOriginX(), 5);
}

TEST_F(FramingSynchronizerTest, GuidesWithoutMetadataResetToDefault)
{
    Clipptr_t const clip = rawClip(256, 128);
    // The test needs a clip without this metadata; with it, the call below would have a guide to
    // apply and no reason to fall back.
    ASSERT_FALSE(clip->getMetaUserActionFramingSettingsEnabled());
    viewer.show(clip);
    clip->getFramingSettings()->setFrom(framing(CS::CustomCrop, 5, 5, 60, 30, 256, 128));
    sync->setFramingToUserAction();
    ASSERT_EQ(stack().count(), 1);
    // The fallback is an ordinary entry under the reset's own text, so it can be undone. It covers
    // the full 256 x 128 picture with no crop.
    EXPECT_EQ(stack().text(0), QStringLiteral("Reset Framing Default"));
    ClipFramingSettingsPtr const own = clip->getFramingSettings();
    EXPECT_EQ(own->getCropSetting(), CS::NoCrop);
    EXPECT_EQ(own->getCropWidth(), 256);
    EXPECT_EQ(own->getCropHeight(), 128);
    stack().undo();
    EXPECT_EQ(own->getCropOriginX(), 5);
}

TEST_F(FramingSynchronizerTest, WithoutAViewerClipNothingChangesAndTheToolIsDisabled)
{
    Clipptr_t const clip = rawClip(256, 128);
    viewer.show(clip);
    ClipFramingSettingsPtr const own = clip->getFramingSettings();
    own->setFrom(framing(CS::CustomCrop, 5, 5, 60, 30, 256, 128));
    QString const before = fields(own);
    // A null clip empties the viewer. own still points to the settings of the clip shown before,
    // to catch a call that goes on writing there.
    viewer.show(Clipptr_t());
    EXPECT_FALSE(tool->isEnabled());
    EXPECT_FALSE(viewer.drawn);

    sync->onFramingDelta(QStringLiteral("Framing Width"), own->copy(),
                         framing(CS::CustomCrop, 5, 5, 90, 30, 256, 128), true, true);
    sync->resetFramingToDefault();
    sync->resetFramingToMeta();
    sync->setFramingToUserTitle();
    sync->loadFraming(framing(CS::CustomCrop, 0, 0, 10, 10, 0, 0));
    viewer.drag(1, 1, 20, 20, true);
    EXPECT_EQ(fields(own), before);
    EXPECT_EQ(stack().count(), 0);
}

TEST_F(FramingSynchronizerTest, OverlayDragsChangeTheFramingWithoutAnEntry)
{
    Clipptr_t const clip = rawClip(256, 128);
    viewer.show(clip);
    ClipFramingSettingsPtr const own = clip->getFramingSettings();
    own->setFrom(framing(CS::CenterCrop, 0, 0, 100, 50, 256, 128));
    // With false as its last argument the drag keeps the centre crop and ignores the position 3,
    // 4: the origin is (256 - 120) / 2 = 68 and (128 - 60) / 2 = 34. With true it turns the crop
    // into a custom one that stands where it was dragged.
    viewer.drag(3, 4, 120, 60, false);
    EXPECT_EQ(own->getCropSetting(), CS::CenterCrop);
    EXPECT_EQ(own->getCropOriginX(), 68);
    EXPECT_EQ(own->getCropOriginY(), 34);
    EXPECT_EQ(tool->getWidth(), 120);
    viewer.drag(3, 4, 120, 60, true);
    EXPECT_EQ(own->getCropSetting(), CS::CustomCrop);
    EXPECT_EQ(own->getCropOriginX(), 3);

    // A convergence change pins a centre crop where it stands; other crops are only redrawn.
    own->setFrom(framing(CS::CenterCrop, 0, 0, 100, 50, 256, 128));
    int const draws = viewer.draws;
    stereo.convergenceChanged();
    EXPECT_EQ(own->getCropSetting(), CS::CustomCrop);
    // The place a centred 100 x 50 crop had: (256 - 100) / 2 = 78 and (128 - 50) / 2 = 39. The
    // second change finds a custom crop and leaves it there, but still causes a redraw.
    EXPECT_EQ(own->getCropOriginX(), 78);
    EXPECT_EQ(own->getCropOriginY(), 39);
    EXPECT_EQ(tool->getCropSetting(), int(CS::CustomCrop));
    stereo.convergenceChanged();
    EXPECT_EQ(own->getCropOriginX(), 78);
    EXPECT_EQ(viewer.draws, draws + 2);
    EXPECT_EQ(stack().count(), 0);
}

TEST_F(FramingSynchronizerTest, ACommandOutlivingTheSynchronizerWritesIntoItsClip)
{
    Clipptr_t const clip = rawClip(256, 128);
    viewer.show(clip);
    ClipFramingSettingsPtr const own = clip->getFramingSettings();
    own->setFrom(framing(CS::CustomCrop, 0, 0, 100, 50, 256, 128));
    sync->onFramingDelta(QStringLiteral("Framing Origin X"), own->copy(),
                         framing(CS::CustomCrop, 30, 0, 100, 50, 256, 128), true, true);
    ASSERT_EQ(own->getCropOriginX(), 30);
    // The entry stays on the stack without its synchronizer, so its undo must reach the clip by
    // itself and not through the destroyed object.
    sync.reset();
    stack().undo();
    EXPECT_EQ(clip->getFramingSettings()->getCropOriginX(), 0);
}

} // namespace
