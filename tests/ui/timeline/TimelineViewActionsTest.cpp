/*
 * Drives the timeline view through its context menu, direct slot calls and synthetic drop events,
 * then checks the result in the tracks, the undo stack, the log and the slug items. A test fills
 * the tracks with slugs first, then shows the view, then right-clicks by asking for a menu at a
 * scene position computed from a track and a frame. Menu actions are triggered directly, so no
 * popup opens. Edits land on the fixture's undo stack, which lets a test count the steps and take
 * them back. Selection lives both in the scene items and in the slugs, and several tests depend on
 * the two agreeing.
 */
#include "ui/timeline/TimelineView.h"

#include "clip/ClipLabel.h"
#include "clip/ClipMimeData.h"
#include "clip/kinds/AudioClip.h"
#include "clip/kinds/LazyClip.h"
#include "core/CapturedLog.h"
#include "core/ScopedEnvironment.h"
#include "timeline/SlugGroup.h"
#include "ui/timeline/SlugItem.h"
#include "ui/timeline/TrackItem.h"

#include "TimelineUiTestSupport.h"

#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QUndoStack>

using pellix::test::spans;
using TIMELINE::TrackAudio;
using TIMELINE::TrackVideo;
using Spans = std::vector<std::pair<unsigned long, unsigned long>>;

namespace {

// Adds to the edit fixture a default set of tracks, the menu's window actions and helpers that
// find a point or a menu entry.
class TimelineViewActionsTest : public TimelineEditTest
{
protected:
    // Indexes 0 and 1 are video and 2 is audio; the tests address tracks by these numbers. A test
    // that needs no tracks calls build({}) again before show(), which replaces both the sequence
    // and the track list.
    void SetUp() override { build({TrackVideo, TrackVideo, TrackAudio}); }
    // Hides the base show() rather than overriding it. Each call makes a new view, so the three
    // window actions have to be handed over again before a menu is built from them.
    void show()
    {
        TimelineEditTest::show();
        v->setRippleDeleteAction(&ripple);
        v->setZoomInAction(&zoomIn);
        v->setZoomOutAction(&zoomOut);
    }
    // Scene position of a frame at mid-height of a track. The factor 2.0 must match the 2 pixels
    // per frame that the base show() sets: frame 25 lies 50 pixels right of the track item's
    // origin.
    QPointF at(int track, double frame) const
    {
        return band(track)->pos() + QPointF(frame * 2.0, band(track)->height() / 2);
    }
    // The entries of a menu, "-" for a separator, and whether each is enabled.
    static QStringList entries(QMenu const& menu)
    {
        QStringList result;
        for (QAction* action : menu.actions())
            result << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return result;
    }
    // Matches the whole text, including any "&" mnemonic, and returns null when there is no such
    // entry. The callers mostly dereference the result at once, so a renamed entry ends the test
    // run with a crash instead of a failed check.
    static QAction* entry(QMenu const& menu, QString const& text)
    {
        for (QAction* action : menu.actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }
};

TEST_F(TimelineViewActionsTest, EmptySpaceWithNothingSelectedOffersSelectAllAndTheZooms)
{
    addSlug(tracks.at(0), 0, 0, 9);
    show();
    // The only slug covers frames 0 to 9, so frame 200 is empty space and the click selects
    // nothing.
    std::unique_ptr<QMenu> const menu = v->makeContextMenu(at(0, 200));
    EXPECT_EQ(entries(*menu), (QStringList{"Select All", "-", "Zoom &In", "Zoom &Out"}));
    EXPECT_EQ(entry(*menu, QStringLiteral("Select All"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+A")));
    // Ripple delete is not offered here, and its action carries no shortcut until a menu is made
    // over a selection, as the next test shows.
    EXPECT_TRUE(ripple.shortcut().isEmpty());
}

TEST_F(TimelineViewActionsTest, ARightClickedSlugJoinsTheSelectionAndTheEntriesFollowIt)
{
    TIMELINE::SlugPtr const a = addSlug(tracks.at(0), 0, 0, 9);
    TIMELINE::SlugPtr const b = addSlug(tracks.at(0), 20, 0, 9);
    TIMELINE::SlugPtr const c = addSlug(tracks.at(1), 0, 0, 9);
    // A spacer is a slug with a null clip. It sits at frame 40 of the second track, clear of c.
    TIMELINE::SlugPtr const spacer(new TIMELINE::Slug(boost::shared_ptr<TOVA::Clip>(), 40, 0, 9));
    tracks.at(1)->Add(TIMELINE::SlugList() << spacer, {});
    show();

    itemOf(a)->setSelected(true);
    // Frame 25 falls in b, which covers 20 to 29. The click adds b to the selection and keeps a,
    // unlike a plain click that would replace it.
    std::unique_ptr<QMenu> menu = v->makeContextMenu(at(0, 25));
    EXPECT_TRUE(itemOf(a)->isSelected());
    EXPECT_TRUE(itemOf(b)->isSelected());
    EXPECT_EQ(entries(*menu), (QStringList{"Show in Folder",
                                           "-",
                                           "Save VMK",
                                           "Reload VMK",
                                           "Show VMK in Folder",
                                           "-",
                                           "Label",
                                           "Rating",
                                           "-",
                                           "Select All",
                                           "-",
                                           "Zoom &In",
                                           "Zoom &Out",
                                           "-",
                                           "Delete Slug(s)",
                                           "&Ripple Delete Slug(s)",
                                           "-",
                                           "Reconnect...",
                                           "-",
                                           "Group...",
                                           "Ungroup...",
                                           "-",
                                           "Metadata..."}));
    EXPECT_EQ(ripple.shortcut(), QKeySequence(QStringLiteral("Shift+Backspace")));
    EXPECT_EQ(entry(*menu, QStringLiteral("Delete Slug(s)"))->shortcut(), QKeySequence(Qt::Key_Backspace));
    QMenu const* const label = entry(*menu, QStringLiteral("Label"))->menu();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->actions().size(), 7);
    // The seventh label entry repeats the text of the first, so a label must be identified by its
    // position and not by its text.
    EXPECT_EQ(label->actions().at(6)->text(), label->actions().at(0)->text());
    EXPECT_EQ(entries(*entry(*menu, QStringLiteral("Rating"))->menu()),
              (QStringList{"None", "*", "**", "***", "****", "*****"}));

    struct Case
    {
        char const* name;
        std::vector<TIMELINE::SlugPtr> selected;
        bool rippleEnabled;
        bool groupEnabled;
    };
    // Both actions need slugs on different tracks: a and b share one, so neither is enabled. Group
    // also refuses a selection with a spacer, while ripple delete accepts it.
    Case const cases[] = {
        {"two on one track", {a, b}, false, false},
        {"one per track", {a, c}, true, true},
        {"a spacer with a clip", {a, spacer}, true, false},
    };
    for (Case const& k : cases) {
        SCOPED_TRACE(k.name);
        v->scene()->clearSelection();
        // The ripple action is shared by all the menus and keeps its state between cases. Enabling
        // it first means that a disabled result comes from this case's menu.
        ripple.setEnabled(true);
        for (TIMELINE::SlugPtr const& slug : k.selected)
            itemOf(slug)->setSelected(true);
        // Clicking at the empty frame 200 leaves the selection exactly as the case set it up.
        menu = v->makeContextMenu(at(0, 200));
        EXPECT_EQ(ripple.isEnabled(), k.rippleEnabled);
        EXPECT_EQ(entry(*menu, QStringLiteral("Group..."))->isEnabled(), k.groupEnabled);
    }
}

TEST_F(TimelineViewActionsTest, TheMenuEntriesRunTheirActions)
{
    TIMELINE::SlugPtr const a = addSlug(tracks.at(0), 0, 0, 9);
    addSlug(tracks.at(1), 0, 0, 9);
    show();
    std::unique_ptr<QMenu> menu = v->makeContextMenu(at(0, 5));
    entry(*menu, QStringLiteral("Delete Slug(s)"))->trigger();
    EXPECT_EQ(spans(*tracks.at(0)), Spans{});
    // The deletion is a single undo step. It is an ASSERT because the next line reads entry 0 of
    // the stack.
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0), QStringLiteral("Remove Selected Clips from Sequence"));

    menu = v->makeContextMenu(at(0, 200));
    entry(*menu, QStringLiteral("Select All"))->trigger();
    // The slug on the second track was not under the click, so it survived the deletion and is
    // what Select All finds.
    EXPECT_TRUE(v->getTrackItems().at(1)->slugItems().front()->isSelected());
    (void)a;
}

// The undo of an Ungroup selects its slugs again: the view shows them selected, so the next click elsewhere
// leaves them out of what Group takes.
TEST_F(TimelineViewActionsTest, WhatAnUndoSelectsShowsSelectedSoGroupTakesOnlyWhatIsShown)
{
    TIMELINE::SlugPtr const picture = addSlug(tracks.at(0), 0, 0, 9);
    TIMELINE::SlugPtr const first = addSlug(tracks.at(2), 0, 0, 9);
    TIMELINE::SlugPtr const second = addSlug(tracks.at(2), 40, 0, 9);
    show();
    std::unique_ptr<QMenu> menu = v->makeContextMenu(at(2, 5));
    entry(*menu, QStringLiteral("Ungroup..."))->trigger();
    stack.undo();
    // Checks the slug's own flag first and then the item's, since the undo changes the slug and
    // the view has to follow.
    EXPECT_TRUE(first->isSelected());
    EXPECT_TRUE(itemOf(first)->isSelected()) << "the slug the undo selected does not show it";

    // Clearing the scene reaches the slugs through their items. If the item of first were not
    // shown selected, its slug would stay selected here and be counted with second on the same
    // track, which disables Group.
    v->scene()->clearSelection();
    EXPECT_FALSE(first->isSelected());
    itemOf(picture)->setSelected(true);
    itemOf(second)->setSelected(true);
    menu = v->makeContextMenu(at(2, 45));
    QAction* const group = entry(*menu, QStringLiteral("Group..."));
    ASSERT_TRUE(group->isEnabled());
    group->trigger();
    ASSERT_NE(second->getSlugGroup(), nullptr);
    // The list is compared in order, and first must be absent although it was selected by the
    // undo.
    EXPECT_EQ(second->getSlugGroup()->getGroupSlugList(), (TIMELINE::SlugList{picture, second}));
}

TEST_F(TimelineViewActionsTest, TheClipEntriesActOnTheSelectedClipsOnly)
{
    // A file manager that does nothing, so a reveal opens no window; reveals are read from the log.
    ScopedEnvironment env;
    QString const bin = QString::fromStdString(m_home.path()) + QStringLiteral("/bin");
    QDir().mkpath(bin);
    QFile script(bin + QStringLiteral("/dbus-send"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nexit 0\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // PATH holds only this folder, so a dbus-send looked up by name resolves to the script above.
    env.set("PATH", bin.toLocal8Bit());

    TIMELINE::SlugPtr const a = addSlug(tracks.at(0), 0, 0, 9, QStringLiteral("A001"));
    TIMELINE::SlugPtr const left = addSlug(tracks.at(0), 20, 0, 9, QStringLiteral("B001"));
    TIMELINE::SlugPtr const c = addSlug(tracks.at(1), 0, 0, 9, QStringLiteral("C001"));
    show();
    itemOf(c)->setSelected(true);
    std::unique_ptr<QMenu> const menu = v->makeContextMenu(at(0, 5));
    for (char const* text : {"Show in Folder", "Save VMK", "Show VMK in Folder", "Label", "Rating"})
        EXPECT_TRUE(entry(*menu, QString::fromLatin1(text))->isEnabled()) << text;

    QMenu const* const label = entry(*menu, QStringLiteral("Label"))->menu();
    label->actions().at(3)->trigger();
    QMenu const* const rating = entry(*menu, QStringLiteral("Rating"))->menu();
    rating->actions().at(4)->trigger();
    auto const labelOf = [](TIMELINE::SlugPtr const& slug) {
        return int(slug->getClip()->getLabel()->getType());
    };
    // The qualified call bypasses virtual dispatch. LabelledTestClip overrides getRating() to
    // return its own field, which the menu action does not set, so a plain call would not show the
    // stored rating.
    auto const ratingOf = [](TIMELINE::SlugPtr const& slug) {
        return slug->getClip()->TOVA::Clip::getRating();
    };
    // Entry 3 of the label menu gives type 3 and entry 4 of the rating menu gives rating 4. Both
    // reach a and c, while the unselected clip on the same track keeps its defaults.
    EXPECT_EQ(std::make_tuple(labelOf(a), labelOf(c), labelOf(left)),
              std::make_tuple(3, 3, int(ClipLabel::None)));
    EXPECT_EQ(std::make_tuple(ratingOf(a), ratingOf(c), ratingOf(left)), std::make_tuple(4, 4, 0));
    // One step for the label and one for the rating, however many clips each changed.
    ASSERT_EQ(stack.count(), 2);
    stack.undo();
    stack.undo();
    EXPECT_EQ(std::make_tuple(labelOf(a), ratingOf(c)), std::make_tuple(int(ClipLabel::None), 0));

    // Not called from a menu entry, the slots have no label or rating to give.
    v->labelSelectedClips();
    v->rateSelectedClips();
    // Both steps were undone, so the index is 0; a pushed command would raise it to 1.
    EXPECT_EQ(stack.index(), 0);

    // Starts capturing only now, so the counts below cover just the two reveal actions. The
    // selection of a and c still stands.
    CapturedLog log;
    entry(*menu, QStringLiteral("Show in Folder"))->trigger();
    entry(*menu, QStringLiteral("Show VMK in Folder"))->trigger();
    for (char const* name : {"A001", "C001"}) {
        SCOPED_TRACE(name);
        std::string const path =
            QDir::toNativeSeparators(QStringLiteral("/media/%1.K7Q").arg(name)).toStdString();
        EXPECT_EQ(log.count("ShowInFolder: " + path + "\r\n"), 1);
        EXPECT_EQ(log.count("VMK for clip \"" + path + "\" doesn't exist."), 1);
    }
    EXPECT_FALSE(log.contains("B001"));
}

TEST_F(TimelineViewActionsTest, ReloadVmkWithNothingSelectedIsAnEmptyStep)
{
    addSlug(tracks.at(0), 0, 0, 9);
    show();
    // Deleting with nothing selected pushes no command, unlike the reload that follows.
    v->deleteSelected();
    EXPECT_EQ(stack.count(), 0);
    v->reloadVmk();
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0), QStringLiteral("Reload VMK"));
    EXPECT_EQ(stack.command(0)->childCount(), 3); // one empty command per track
}

TEST_F(TimelineViewActionsTest, AppendedPictureClipsGoToTheFirstTrackAndAudioClipsToTheAudioTrack)
{
    show();
    // Wraps a test clip as a lazy clip. Only type 4 gets a channel here, so the type 2 clips bring
    // no sound of their own and need no audio slugs.
    auto const lazy = [](long frames, QString const& name, int type) {
        boost::shared_ptr<LabelledTestClip> const clip(new LabelledTestClip(frames, name, type));
        clip->channels = type == 4 ? 1 : 0;
        return boost::make_shared<TOVA::LazyClip>(clip, 0);
    };
    v->appendClipsAndNotify({lazy(10, QStringLiteral("P1"), 2), lazy(20, QStringLiteral("S1"), 4),
                             lazy(30, QStringLiteral("P2"), 2), lazy(5, QStringLiteral("S2"), 4)});
    // Spans are start and exclusive end: 10 frames give 0 to 10, and the next 30 give 10 to 40.
    // The audio clips between them in the list leave no gap.
    EXPECT_EQ(spans(*tracks.at(0)), (Spans{{0, 10}, {10, 40}}));
    // The audio follows at the end of the sequence, in the order given.
    QStringList sounds;
    std::vector<unsigned long> starts;
    for (TIMELINE::SlugPtr const& slug : tracks.at(2)->getSortedSlugs()) {
        sounds << slug->getClip()->name();
        starts.push_back(slug->Start());
    }
    EXPECT_EQ(sounds, (QStringList{"S1", "S2"}));
    // The pictures end at 40, so S1 starts there; it is 20 frames long, which puts S2 at 60.
    EXPECT_EQ(starts, (std::vector<unsigned long>{40, 60}));
}

TEST_F(TimelineViewActionsTest, ClipsCopiedToASequenceWithoutTracksGetAVideoTrackAndOneAudioTrackPerChannel)
{
    build({});
    show();
    ASSERT_TRUE(timeline->getTracks().isEmpty());
    boost::shared_ptr<LabelledTestClip> const clip(new LabelledTestClip(12, QStringLiteral("A001"), 2));
    clip->channels = 2;
    v->appendClipsAndNotify({boost::make_shared<TOVA::LazyClip>(clip, 0)});
    // Read again from the sequence, because the fixture's list was taken in build() and is still
    // empty.
    QList<TIMELINE::TrackPtr> const made = timeline->getTracks();
    std::vector<TIMELINE::Track_Type> types;
    for (TIMELINE::TrackPtr const& track : made)
        types.push_back(track->trackType());
    EXPECT_EQ(types, (std::vector<TIMELINE::Track_Type>{TrackVideo, TrackAudio, TrackAudio}));
    ASSERT_FALSE(made.isEmpty());
    EXPECT_EQ(spans(*made.at(0)), (Spans{{0, 12}}));
    // The view must also have made an item for each new track.
    EXPECT_EQ(v->getTrackItems().size(), made.size());
}

TEST_F(TimelineViewActionsTest, BothPiecesOfASplitAudioSlugKeepTheirChannelsName)
{
    // One second of silence, 48 kHz, 16-bit mono: 24 frames at 24 frames per second.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString const path = dir.filePath(QStringLiteral("A001.wav"));
    {
        // Writes the low n bytes of a value, lowest first, as WAV headers require: le(16, 4) gives
        // 10 00 00 00 in hexadecimal.
        auto le = [](quint32 v, int n) {
            QByteArray b;
            for (int i = 0; i < n; ++i)
                b.append(char((v >> (8 * i)) & 0xff));
            return b;
        };
        quint32 const bytes = 48000 * 2;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The RIFF size counts everything after its own field: 36 header bytes plus the samples.
        // The byte rate 96000 is 48000 samples of 2 bytes. The file closes at the end of this
        // block, before the clip reads it.
        file.write("RIFF" + le(36 + bytes, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(48000, 4) +
                   le(96000, 4) + le(2, 2) + le(16, 2) + "data" + le(bytes, 4) +
                   QByteArray(int(bytes), '\0'));
    }
    boost::shared_ptr<TOVA::AudioClip> const audio = boost::make_shared<TOVA::AudioClip>(path, 24, 1);
    audio->setInAndOut(0, 23);
    // Differs from the file's base name, so a piece that took its name from the path would be
    // caught.
    audio->setName(QStringLiteral("A001_ch2"));
    TIMELINE::SlugPtr const slug(new TIMELINE::Slug(audio, 0, 0, 0));
    tracks.at(2)->Add(TIMELINE::SlugList() << slug, boost::shared_ptr<TIMELINE::TrackUndoState>());
    show();
    ASSERT_EQ(spans(*tracks.at(2)), (Spans{{0, 24}}));

    // Frame 10 lies inside the slug's span of 0 to 24, so the cut there yields two pieces.
    v->setFrame(timeline, 10);
    v->splitAtScrubber();
    TIMELINE::SlugList const pieces = tracks.at(2)->getSortedSlugs();
    ASSERT_EQ(pieces.size(), 2);
    for (TIMELINE::SlugPtr const& piece : pieces)
        EXPECT_EQ(piece->getClip()->name().toStdString(), "A001_ch2") << "the piece at " << piece->Start();
}

TEST_F(TimelineViewActionsTest, ClipsDroppedOnASequenceWithoutTracksLandOnTheTracksTheyNeed)
{
    build({});
    show();
    boost::shared_ptr<LabelledTestClip> const clip(new LabelledTestClip(8, QStringLiteral("B001"), 2));
    clip->channels = 1;
    ClipMimeData data;
    data.setClips({boost::make_shared<TOVA::LazyClip>(clip, 0)});
    QPoint const where = v->viewport()->rect().center();
    // The enter event goes first, as in a real drag, and must be accepted. Both events go to the
    // viewport, where a scroll area receives drags, and both point to data, which has to outlive
    // them.
    QDragEnterEvent enter(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(v->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(v->viewport(), &drop);
    QList<TIMELINE::TrackPtr> const made = timeline->getTracks();
    // A picture with one channel needs one video and one audio track.
    ASSERT_EQ(made.size(), 2);
    EXPECT_EQ(made.at(1)->trackType(), TrackAudio);
    // The clip starts at frame 0 although it was dropped at the middle of the viewport.
    EXPECT_EQ(spans(*made.at(0)), (Spans{{0, 8}}));
}

} // namespace
