/*
 * Checks the column of track headers: their names and rows, the audio layout presets, the refusal
 * to remove the last track of a kind, and the header's menu and buttons. The fixture builds a
 * sequence, hands it to the column and feeds the column's drop-down signal back into it as the
 * surrounding view would. Edits made through the column arrive on the undo stack, so the tests
 * compare labels and step counts before and after.
 */
#include "ui/timeline/TimelineControlView.h"

#include "support/ModalScript.h"
#include "ui/timeline/TrackControlItem.h"
#include "ui/widgets/CheckableImageButtonItem.h"

#include "TimelineUiTestSupport.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QMenu>

using TIMELINE::TrackAudio;
using TIMELINE::TrackVideo;

namespace {

class TimelineControlViewTest : public TimelineEditTest
{
protected:
    void showHeaders(std::vector<TIMELINE::Track_Type> const& types)
    {
        // The timeline handed to the column on the next line is the one built here, so the order
        // matters. The signal is connected last, so indices sent while the timeline is being set
        // are not recorded.
        build(types);
        column.setTimeline(timeline);
        // As the master view's drop-down answers: it shows the entry and applies it again.
        QObject::connect(&column, &TimelineControlView::setAudioChannelsBoxIndex, [this](int index) {
            // Recorded before the index is applied again, so the list keeps the order in which the
            // column sent them.
            boxIndices.push_back(index);
            column.onAudioLayoutChanged(index);
        });
    }
    QStringList labels() const
    {
        QStringList result;
        for (TrackControlItem* item : column.trackItems())
            result << item->label();
        return result;
    }
    std::vector<double> rows() const
    {
        std::vector<double> result;
        for (TrackControlItem* item : column.trackItems())
            result.push_back(item->pos().y());
        return result;
    }
    static void click(QGraphicsItem* target)
    {
        // The events go straight to the item through its scene, without a view's hit test, so the
        // item must be in a scene but need not be visible on screen.
        for (QEvent::Type type : {QEvent::GraphicsSceneMousePress, QEvent::GraphicsSceneMouseRelease}) {
            QGraphicsSceneMouseEvent event(type);
            event.setButton(Qt::LeftButton);
            target->scene()->sendEvent(target, &event);
        }
    }

    TimelineControlView column;
    // The entries the column asked the drop-down to show, in order. Tests clear it to look at a
    // single action.
    std::vector<int> boxIndices;
};

TEST_F(TimelineControlViewTest, HeadersStandRowForRowWithVideoNumberedDownAndAudioUp)
{
    showHeaders({TrackVideo, TrackVideo, TrackVideo, TrackAudio, TrackAudio});
    EXPECT_EQ(labels(), (QStringList{"V3", "V2", "V1", "A1", "A2"}));
    // Rows are 45 units apart, with 5 more between picture and sound: the third video row ends at
    // 90 + 45 = 135 and the first audio row starts at 140.
    EXPECT_EQ(rows(), (std::vector<double>{0, 45, 90, 140, 185}));
    EXPECT_EQ(column.scene()->sceneRect(), QRectF(0, 0, 150, 430));

    column.zoomHeight(0);
    EXPECT_EQ(column.trackItems().front()->boundingRect().height(), 15.0);
    column.zoomHeight(2);
    EXPECT_EQ(column.trackItems().front()->boundingRect().height(), 45.0);

    // A second timeline leaves one header per track of it.
    auto const other = sequence({TrackVideo, TrackAudio});
    column.setTimeline(other);
    EXPECT_EQ(labels(), (QStringList{"V1", "A1"}));
    // Each header accounts for six scene items, so two headers make 12. Headers left over from the
    // five-track sequence would raise the number.
    EXPECT_EQ(column.scene()->items().size(), column.trackItems().size() * 6);
}

TEST_F(TimelineControlViewTest, PresetsSetTheAudioTracksInOneStepAndNameTheChannels)
{
    showHeaders({TrackVideo, TrackAudio});
    struct Case
    {
        int preset;
        QStringList audio;
    };
    // The order carries the test: the audio tracks grow from one to two and to eight, shrink to
    // six, stay at six, and with preset 0 keep their number and get only their plain names back.
    for (Case const& c :
         {Case{1, {"L", "R"}}, Case{3, {"FL", "FR", "C", "LFE", "SL", "SR", "SBL", "SBR"}},
          Case{2, {"FL", "FR", "C", "LFE", "SL", "SR"}}, Case{2, {"FL", "FR", "C", "LFE", "SL", "SR"}},
          Case{0, {"A1", "A2", "A3", "A4", "A5", "A6"}}}) {
        SCOPED_TRACE(c.preset);
        int const steps = stack.count();
        column.onAudioLayoutChanged(c.preset);
        EXPECT_EQ(labels(), QStringList{"V1"} + c.audio);
        // Every preset but Custom is one step, also when the count already matches.
        EXPECT_EQ(stack.count(), steps + (c.preset == 0 ? 0 : 1));
        if (c.preset != 0) {
            EXPECT_EQ(stack.text(stack.count() - 1), QStringLiteral("Set audio track layout preset"));
        }
    }

    column.onAudioLayoutChanged(1);
    boxIndices.clear();
    column.addAudioTrack();
    EXPECT_FALSE(column.presetActive());
    // Adding a track by hand to a stereo layout makes three audio tracks, which no longer fit the
    // preset, so the column drops it and sends the drop-down to entry 0.
    EXPECT_EQ(boxIndices, std::vector<int>{0});
    EXPECT_EQ(labels(), (QStringList{"V1", "A1", "A2", "A3"}));

    // Back to one audio track with a preset chosen: the lone track is the front left channel.
    stack.undo();
    column.onAudioLayoutChanged(3);
    // Two tracks in total means one video and one audio track are left, however many calls that
    // takes.
    while (timeline->getTracks().size() > 2)
        column.setNumAudioTracks(1);
    EXPECT_EQ(labels(), (QStringList{"V1", "FL"}));
}

TEST_F(TimelineControlViewTest, TheLastTrackOfAKindIsNotRemovedAndEndMovesDoNothing)
{
    showHeaders({TrackVideo, TrackAudio});
    column.onAudioLayoutChanged(1);
    // Two audio tracks exist at this point, so the removal is allowed, but it ends the stereo
    // preset.
    column.removeTrack(tracks.at(1)); // one of the two stereo tracks
    EXPECT_EQ(timeline->getTracks().size(), 2);
    EXPECT_FALSE(column.presetActive());
    int const steps = stack.count();

    struct Case
    {
        int track;
        char const* text;
    };
    for (Case const& c : {Case{0, "Must have at least one video track in the timeline."},
                          Case{1, "Must have at least one audio track in the timeline."}}) {
        SCOPED_TRACE(c.text);
        boxIndices.clear();
        // Has to exist before the removal below, because the message box is modal and would
        // otherwise wait for someone to press OK.
        pellix::test::ModalScript script;
        script.answer(QStringLiteral("Error Removing Track"), QStringLiteral("OK"));
        column.removeTrack(timeline->getTracks().at(c.track));
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_EQ(script.seen().front().text, QString::fromLatin1(c.text));
        // A refused audio removal still sends an index to the drop-down, while a refused video
        // removal sends none.
        EXPECT_EQ(boxIndices.empty(), c.track == 0);
        EXPECT_EQ(timeline->getTracks().size(), 2);
        EXPECT_EQ(stack.count(), steps);
    }

    // The first track has nothing above it and the last nothing below it, so neither call may
    // leave a step on the stack.
    column.moveTrackUp(timeline->getTracks().front());
    column.moveTrackDown(timeline->getTracks().back());
    EXPECT_EQ(stack.count(), steps);
}

TEST_F(TimelineControlViewTest, TheMenuAddsTracksAndThePicturesHideAndLockThem)
{
    showHeaders({TrackVideo, TrackAudio});
    show();
    std::unique_ptr<QMenu> const menu(column.trackItems().front()->makeContextMenu());
    QStringList entries;
    for (QAction* action : menu->actions())
        entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(entries, (QStringList{"Add video track", "Add audio track", "Remove track", "-",
                                    "Move track up", "Move track down"}));
    // Triggered by position, which the comparison of the entries above has just confirmed. The new
    // video track goes on top and becomes V2, while the old one keeps the name V1.
    menu->actions().at(0)->trigger();
    EXPECT_EQ(labels(), (QStringList{"V2", "V1", "A1"}));
    ASSERT_EQ(stack.count(), 1);
    stack.undo();
    EXPECT_EQ(labels(), (QStringList{"V1", "A1"}));

    // Fetched after the add and its undo, not before, so that the test does not rely on a header
    // outliving changes to the track list.
    TrackControlItem* const header = column.trackItems().front();
    click(header->visibilityButton());
    EXPECT_FALSE(tracks.at(0)->isVisible());
    EXPECT_FALSE(header->visibilityButton()->isChecked());
    // Set on the track itself, not through the button, to show that the button follows the track
    // as well as driving it.
    tracks.at(0)->setVisible(true);
    EXPECT_TRUE(header->visibilityButton()->isChecked());

    click(header->lockButton());
    // The lock has to reach both the track and its band in the timeline.
    EXPECT_TRUE(band(0)->isLocked());
    EXPECT_TRUE(tracks.at(0)->isLocked());

    tracks.at(0)->dragStatusText(QStringLiteral("- Insert"));
    EXPECT_EQ(header->guideText(), QStringLiteral("- Insert"));
}

} // namespace
