/*
 * Drives an AudioSyncTool through its controls and checks which channels each track offers, how
 * the slate position of the clip's external audio moves and what lands on the undo stack. The
 * fixture builds clips backed by WAV files in a temporary folder, hands them to the tool, and the
 * tests read the result back from the boxes and from the clip's audio object. A typed slate value
 * becomes an undo command, while frame nudges write to the clip directly. The last test repeats
 * such edits while the renderer threads are at work.
 */
#include "ui/audio/AudioSyncTool.h"

#include "playback/AudioWaveformRenderer.h"
#include "support/ModalScript.h"
#include "ui/audio/AudioMatchCommands.h"
#include "ui/audio/AudioSyncControls.h"
#include "ui/audio/AudioUiTestSupport.h"
#include "ui/audio/AudioWaveformView.h"
#include "ui/widgets/TovaInputDialog.h"
#include "ui/widgets/TovaPushButton.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSignalSpy>
#include <QTest>

#include <QUndoCommand>
#include <atomic>

using namespace pellix::test;

namespace {

using ClipPtr = boost::shared_ptr<TOVA::Clip>;

// Texts come in row order, so one comparison covers count, order and wording.
QStringList itemsOf(QComboBox* combo)
{
    QStringList items;
    for (int row = 0; row < combo->count(); ++row)
        items << combo->itemText(row);
    return items;
}

// The base class is constructed before the tool, so the application, the temporary folder and the
// preferences path are ready when the first widget is made. On the way out the tool goes first and
// the folder last.
class AudioSyncToolTest : public ::testing::Test, protected AudioUiFixtureBase
{
protected:
    // A clip with `camera` channels of its own and, for `external` above 0, a file of that many channels.
    boost::shared_ptr<ExternalAudioClip> clip(unsigned long camera, int external,
                                              QString const& name = "A001",
                                              TOVA::framerate_t rate = TOVA::framerate_t{24, 1, 24.0})
    {
        auto const c = boost::make_shared<ExternalAudioClip>(name, camera, rate);
        // With `external` at 0 the clip still has its audio object, only without a file. Use
        // dropAudio() for a clip that has no audio object at all.
        if (external > 0) {
            // The file is named after the clip, so a second clip of the same name overwrites the
            // first one's file. Clips that live side by side need names of their own.
            QString const path = writeBwf(dir, name.toStdString() + ".wav", external);
            c->external()->setExternalAudioFile(path, QString(), 0, 0, 0);
        }
        return c;
    }
    AudioSyncTrackControls* track(int index) const { return tool.widget()->controls()->tracks()[index]; }
    QComboBox* combo(int index) const { return track(index)->channelControl()->comboBox(); }
    AudioWaveformSourcePtr source(int index) const { return track(index)->channelControl()->getSource(); }
    bool writable(int index) const
    {
        // The slate box stands for the whole group: every task action must agree with it. A
        // mismatch is a non-fatal failure, because ASSERT macros cannot be used in a function that
        // returns a value.
        bool enabled = track(index)->slateBox()->isEnabled();
        for (QAction* action : track(index)->taskActions())
            EXPECT_EQ(action->isEnabled(), enabled);
        return enabled;
    }

    AudioSyncTool tool;
};

TEST_F(AudioSyncToolTest, ChannelListsAndDefaultTracksFollowTheClip)
{
    EXPECT_FALSE(writable(0)); // no source at start
    auto const both = clip(2, 4);
    tool.widget()->setClipFrame(both, 10);
    // The empty entry comes first, then the camera channels, then the external ones. With 2 camera
    // channels, external channel n is therefore item 2 + n.
    QStringList const expected{QString(),
                               QStringLiteral("Camera Audio 1"),
                               QStringLiteral("Camera Audio 2"),
                               QStringLiteral("External Audio 1"),
                               QStringLiteral("External Audio 2"),
                               QStringLiteral("External Audio 3"),
                               QStringLiteral("External Audio 4")};
    EXPECT_EQ(itemsOf(combo(0)), expected);
    EXPECT_EQ(itemsOf(combo(1)), expected);
    // Without an earlier choice, track n (from 0) takes item n + 1, which leaves the empty entry
    // unselected.
    EXPECT_EQ(combo(0)->currentIndex(), 1);
    EXPECT_EQ(combo(1)->currentIndex(), 2);
    ASSERT_TRUE(source(0));
    EXPECT_EQ(source(0)->getSourceType(), AudioWaveformSource::CameraAudio);
    // Channels count from 0 within their own kind of audio, so "Camera Audio 2" is channel 1.
    EXPECT_EQ(source(1)->getChannel(), 1);
    EXPECT_FALSE(writable(0));

    // An external channel enables the slate controls; the view gets the same source.
    track(0)->setChannelIndex(4);
    ASSERT_TRUE(source(0));
    EXPECT_EQ(source(0)->getSourceType(), AudioWaveformSource::ExternalAudio);
    // Item 4 follows the empty entry, two camera channels and "External Audio 1". It is the second
    // external channel, hence channel 1 again.
    EXPECT_EQ(source(0)->getChannel(), 1);
    EXPECT_TRUE(writable(0));
    EXPECT_FALSE(writable(1));

    // Another clip with a second external channel: the track keeps "External Audio 2".
    auto const twoExternal = clip(0, 2, QStringLiteral("B001"));
    tool.widget()->setClipFrame(twoExternal, 0);
    // The choice is kept by its text, not by its row: "External Audio 2" was item 4 for the first
    // clip and is item 2 here.
    EXPECT_EQ(combo(0)->currentText(), QStringLiteral("External Audio 2"));
    EXPECT_EQ(source(0)->getChannel(), 1);
    EXPECT_TRUE(writable(0));

    // A clip without in-camera audio and one external channel: the second track finds no item 2.
    auto const mono = clip(0, 1, QStringLiteral("C001"));
    // A new tool has no earlier choice to carry over, so this one shows the defaults.
    AudioSyncTool fresh;
    fresh.widget()->setClipFrame(mono, 0);
    AudioSyncTrackControls* first = fresh.widget()->controls()->tracks()[0];
    AudioSyncTrackControls* second = fresh.widget()->controls()->tracks()[1];
    EXPECT_EQ(first->channelControl()->comboBox()->currentText(), QStringLiteral("External Audio 1"));
    // The list has only the empty entry and "External Audio 1", rows 0 and 1. An index of -1 is a
    // combo box with nothing selected, and such a track has no source.
    EXPECT_EQ(second->channelControl()->comboBox()->currentIndex(), -1);
    EXPECT_FALSE(second->channelControl()->getSource());

    // A clip without an audio object changes neither list nor source.
    auto const silent = clip(2, 0, QStringLiteral("D001"));
    silent->dropAudio();
    AudioWaveformSourcePtr const before = source(0);
    tool.widget()->setClipFrame(silent, 0);
    EXPECT_EQ(itemsOf(combo(0)).size(), 3);
    // Pointers are compared, so a newly made source for the same channel would fail here too.
    EXPECT_EQ(source(0), before);
}

TEST_F(AudioSyncToolTest, SlatePointsAreUndoableAndOnlyRealChangesMakeCommands)
{
    auto const c = clip(0, 1);
    QSignalSpy updated(&tool, &AudioSyncTool::updateClipOnTimelineSig);
    tool.widget()->setClipFrame(c, 0);
    ASSERT_TRUE(writable(0));

    // The same value typed again, and clearing a slate that is 0, make nothing.
    track(0)->slateBox()->setValue(0);
    // Called directly to stand for a finished edit, since setValue alone does not count as one.
    track(0)->onSlateIndexChanged();
    track(0)->clearSlateAction()->trigger();
    EXPECT_EQ(stack().count(), 0);

    track(0)->slateBox()->setValue(4800);
    // QAbstractSpinBox sends this signal on Return or loss of focus, not from setValue, so the
    // test has to send it.
    emit track(0)->slateBox()->editingFinished();
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().command(0)->text(), QStringLiteral("Set Audio Slate Position"));
    EXPECT_EQ(c->external()->getAudioSlatePosition(), 4800);
    // The spy has listened since before the clip was set, so this also shows that the edits
    // without effect announced nothing.
    EXPECT_EQ(updated.count(), 1);

    // The scrubber shows the file position on the external track only.
    c->external()->setVideoSlateFrame(0);
    c->external()->setAudioSlatePosition(48000);
    track(0)->setScrubberIndex(100);
    // The box shows the slate position plus the scrubber's offset: 48000 + 100 = 48100. This sum
    // relies on both the shown frame and the video slate frame being 0.
    EXPECT_EQ(track(0)->scrubberBox()->value(), 48100);
    tool.widget()->onScrubberOffsetChanged(1, 100);
    // The clip has one external channel and the second track has no source, so the plain offset is
    // shown.
    EXPECT_EQ(track(1)->scrubberBox()->value(), 100);
    EXPECT_EQ(track(0)->slateBox()->value(), 48000); // follows the audio

    // The slate button takes the scrubber's value; undo gives the earlier slate back.
    track(0)->slateButton()->click();
    EXPECT_EQ(c->external()->getAudioSlatePosition(), 48100);
    stack().undo();
    // Undo returns to the value at the time of the click, 48000, although that value was set on
    // the audio object without a command.
    EXPECT_EQ(c->external()->getAudioSlatePosition(), 48000);
}

TEST_F(AudioSyncToolTest, FrameNudgesMoveTheFirstExternalTrackBySamplesOfTheExactRate)
{
    struct Case
    {
        TOVA::framerate_t rate;
        int right; // samples of one frame, halves rounded up
    };
    // One frame is 48000 * denominator / numerator samples. For 30000/1001 this is 1601.6, rounded
    // to 1602; for 24000/1001 it is exactly 2002.
    for (Case const c : {Case{{24, 1, 24.0}, 2000}, Case{{24000, 1001, 23.976}, 2002},
                         Case{{30000, 1001, 29.97}, 1602}, Case{{25, 1, 25.0}, 1920}}) {
        AudioSyncTool nudged;
        auto const clipAt = clip(1, 2, QStringLiteral("N001"), c.rate);
        nudged.widget()->setClipFrame(clipAt, 0);
        // Track 1 shows camera audio, track 2 external: the nudge goes to track 2.
        AudioSyncTrackControls* second = nudged.widget()->controls()->tracks()[1];
        // The items are the empty entry, "Camera Audio 1", "External Audio 1" and "External Audio
        // 2", so the second track's default, item 2, is the first external channel.
        EXPECT_EQ(second->channelControl()->comboBox()->currentText(), QStringLiteral("External Audio 1"));
        nudged.audioSyncOffsetFrameRight();
        EXPECT_EQ(clipAt->external()->getAudioSlatePosition(), c.right) << c.rate.fps;
        nudged.audioSyncOffsetFrameLeft();
        nudged.audioSyncOffsetFrameLeft();
        // One step right and two left end one frame below the start, for example 2002 - 2 * 2002 =
        // -2002. Negative slate positions are valid and must not be cut off at 0.
        EXPECT_EQ(clipAt->external()->getAudioSlatePosition(), -c.right) << c.rate.fps;
    }
    EXPECT_EQ(stack().count(), 0); // nudges are direct, not commands

    // No external track, or a clip without a frame rate: nothing moves.
    AudioSyncTool camera;
    auto const cameraOnly = clip(2, 0, QStringLiteral("C001"));
    camera.widget()->setClipFrame(cameraOnly, 0);
    // The return value tells whether a track was moved; both tracks show camera audio here.
    EXPECT_FALSE(camera.widget()->audioSyncOffsetFrames(1.0));
    AudioSyncTool noRate;
    // A rate of 0/0 gives no length for a frame, so the call must refuse before it computes an
    // offset.
    auto const rateless = clip(0, 1, QStringLiteral("R001"), TOVA::framerate_t{0, 0, 0.0});
    noRate.widget()->setClipFrame(rateless, 0);
    EXPECT_FALSE(noRate.widget()->audioSyncOffsetFrames(1.0));
    EXPECT_EQ(rateless->external()->getAudioSlatePosition(), 0);
}

TEST_F(AudioSyncToolTest, OffsetDialogMovesTheSlateByTheTypedFrames)
{
    auto const c = clip(0, 1);
    tool.widget()->setClipFrame(c, 0);
    c->external()->setAudioSlatePosition(10000);
    QString label;
    ModalScript script;
    // The script has to be in place before the dialog opens, because the call below returns only
    // after the dialog has closed.
    script.then([&label](QWidget* widget) {
        auto* dialog = qobject_cast<TovaInputDialog*>(widget);
        if (!dialog)
            return false;
        label = dialogText(dialog);
        dialog->setDoubleValue(-1.5);
        dialog->accept();
        return true;
    });
    track(0)->onSetSlateOffsetClicked();
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(label.contains(QStringLiteral("Offset in Frames:")));
    // At 24 fps a frame is 2000 samples, so -1.5 frames move the slate by -3000, from 10000 to
    // 7000. Parts of a frame are allowed.
    EXPECT_EQ(c->external()->getAudioSlatePosition(), 7000);

    ModalScript cancel;
    cancel.then([](QWidget* widget) {
        auto* dialog = qobject_cast<TovaInputDialog*>(widget);
        if (dialog)
            dialog->reject();
        return dialog != nullptr;
    });
    track(0)->onSetSlateOffsetClicked();
    EXPECT_EQ(c->external()->getAudioSlatePosition(), 7000);
}

TEST_F(AudioSyncToolTest, ZoomAndHiddenToolCatchUp)
{
    QComboBox* zoom = tool.widget()->zoom()->comboBox();
    ASSERT_EQ(zoom->count(), 9);
    EXPECT_EQ(zoom->currentText(), QStringLiteral("+/- 12 frames"));
    EXPECT_EQ(zoom->itemText(7), QStringLiteral("+/- 250 frames"));
    QSignalSpy asked(tool.widget()->zoom(), &AudioSyncZoomControl::requestFrameCountChange);
    // The signal is sent by hand because QComboBox emits it for a user's choice, not for a change
    // made by code.
    emit zoom->activated(7);
    ASSERT_EQ(asked.count(), 1);
    // The count covers both sides and the middle frame: 2 * 250 + 1 = 501.
    EXPECT_EQ(asked[0][0].toInt(), 501);

    auto const c = clip(1, 1);
    // This goes through the tool, which holds the clip back while hidden. The other tests call the
    // widget's own setClipFrame, which takes effect at once even when nothing is shown.
    tool.setClipFrame(c, 42);
    EXPECT_EQ(combo(0)->count(), 0); // hidden: only recorded
    tool.show();
    EXPECT_EQ(combo(0)->count(), 3);
    EXPECT_EQ(combo(0)->currentText(), QStringLiteral("Camera Audio 1"));
    EXPECT_EQ(tool.windowTitle(), QStringLiteral("Audio Sync"));
    ASSERT_TRUE(tool.getToolbar());
    EXPECT_FALSE(tool.getToolbar()->parent());
}

} // namespace

namespace {

// The view's renderer threads read the shown file while the user re-attaches, nudges and switches
// channels on the interface thread.
TEST_F(AudioSyncToolTest, EditsWhileTheWaveformsRenderOnTheirThreads)
{
    auto const c = clip(0, 2);
    // A path of its own, so that attaching really switches files instead of rewriting the one
    // being read.
    QString const other = writeBwf(dir, "other.wav", 2, 4);
    tool.resize(798, 343);
    tool.show();
    tool.setClipFrame(c, 10);
    track(1)->setChannelIndex(2);
    QList<AudioWaveformTrackItem*> const items = tool.widget()->view()->waveform()->tracks();
    // Each round waits past the view's render delay, so the next edits meet a render in flight.
    int const rounds = 20;
    // Atomic because QThread::started is emitted in the new thread and the direct connection runs
    // the lambda there.
    std::atomic<int> renders{0};
    for (AudioWaveformTrackItem* item : items)
        QObject::connect(
            item->renderer(), &QThread::started, item->renderer(), [&renders] { ++renders; },
            Qt::DirectConnection);
    for (int round = 0; round < rounds; ++round) {
        std::unique_ptr<QUndoCommand> attach(AudioMatchCommands::makeAttachAudioCommand(c, other, 0));
        // The command is run by hand and never pushed, so the unique_ptr keeps ownership and the
        // undo stack is not involved.
        attach->redo();
        tool.setClipFrame(c, 10 + round);
        // qWait keeps the event loop running, which a plain sleep would not, so delayed work on
        // this thread can go ahead.
        QTest::qWait(AudioWaveformTrackItem::RenderDelayMs + 20);
        // The first file must be back before the nudge, or the nudge would move the slate of the
        // other one and the final sum would not hold.
        attach->undo();
        tool.audioSyncOffsetFrameRight();
        // Even rounds choose item 1 on track 0, odd rounds item 2 on track 1. Both are external
        // channels, so the next nudge still finds an external track.
        track(round % 2)->setChannelIndex(1 + round % 2);
        QCoreApplication::processEvents();
    }
    // The lambdas refer to the local counter, so both threads must have ended before this function
    // returns.
    for (AudioWaveformTrackItem* item : items)
        EXPECT_TRUE(item->renderer()->wait(10000));
    EXPECT_GT(renders.load(), 0);
    // Each nudge moved the first file's slate by one frame (2000 samples at 24 fps).
    EXPECT_EQ(c->external()->getAudioSlatePosition(), rounds * 2000);
}

} // namespace
