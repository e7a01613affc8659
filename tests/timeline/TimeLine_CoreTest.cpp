/*
 * Tests the timeline as the owner of tracks, their shared lock and the slug groups that link slugs
 * across tracks. Video tracks come before audio tracks in one list, and track and slug indexes
 * must follow that order. Edits enter through a track, reach linked slugs on other tracks through
 * the group, and are undone track by track from the recorded states. The later parts build audio
 * tracks from clips' channels and attached sound, read during edits from a second thread, and run
 * tables of cuts and overwrites, each with undo and redo.
 */
#include "timeline/TimeLine_Core.h"

#include "audio/ClipBaseAudio.h"
#include "audio/WavFileBuilder.h"
#include "clip/kinds/AudioClip.h"
#include "imaging/core/LogCapture.h"
#include "support/TempDir.h"
#include "timeline/BlackSlug.h"
#include "timeline/SlugGroup.h"
#include "timeline/SlugGroupManager.h"
#include "timeline/TimelineLock.h"
#include "timeline/TimelineTestSupport.h"
#include "timeline/TrackUndoState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace TIMELINE;
using pellix::test::makeClip;
using pellix::test::makeSlug;
using pellix::test::TestClipPtr;

namespace {

typedef boost::shared_ptr<TimeLine_Core> TimelinePtr;

// Track types in list order, as plain ints so that a layout compares with a literal: video is 0
// and audio is 1, so {0, 1, 1} is one video track above two audio tracks.
std::vector<int> kinds(TimeLine_Core const& timeline)
{
    std::vector<int> result;
    for (TrackPtr const& track : timeline.getTracks())
        result.push_back(track->trackType());
    return result;
}

// The index is stored in each track and again in each of its slugs, and group requests use the
// slug's copy to find the track. Inserting, moving or deleting a track therefore has to renumber
// both.
void expectIndexesInOrder(TimeLine_Core const& timeline)
{
    QList<TrackPtr> const tracks = timeline.getTracks();
    for (int i = 0; i < tracks.size(); ++i) {
        EXPECT_EQ(tracks.at(i)->getTrackIndex(), i);
        for (SlugPtr const& slug : tracks.at(i)->getSlugs())
            EXPECT_EQ(slug->getTrackIndex(), i);
    }
}

// The out point is inclusive: start 0, in 0 and out 9 cover frames 0 to 9 and end at 10. The null
// argument means that no undo state is recorded.
SlugPtr addSlug(TrackPtr const& track, unsigned long start, long in, long out)
{
    SlugPtr const slug = makeSlug(start, in, out);
    track->Add(SlugList() << slug, nullptr);
    return slug;
}

} // namespace

TEST(TimeLine_CoreTest, AnEmptyTimelineAnswersWithTheBlackSlug)
{
    TimeLine_Core timeline(false);
    EXPECT_TRUE(timeline.getTracks().isEmpty());
    EXPECT_EQ(timeline.audioTrackIdx(), 0);
    EXPECT_TRUE(timeline.getName().isEmpty());
    // The id is asked for twice because it must stay the same once it has been handed out.
    QString const id = timeline.getId();
    EXPECT_FALSE(id.isEmpty());
    EXPECT_EQ(timeline.getId(), id);

    // With nothing to show, the look-up answers with the timeline's own black slug and not with
    // null, so callers can use the result without a test. findTrack and getFirstClip below do
    // return null.
    EXPECT_EQ(timeline.findSlug(10), SlugPtr(timeline.getBlackSlug()));
    EXPECT_EQ(timeline.findVideoSlug(10), SlugPtr(timeline.getBlackSlug()));
    EXPECT_TRUE(timeline.getBlackSlug()->isBlackSlug());
    ASSERT_TRUE(timeline.getClip(10));
    EXPECT_EQ(timeline.getClip(10)->getClipType(), 1);
    EXPECT_EQ(timeline.getClipFrame(10).source, timeline.getBlackClip());
    EXPECT_EQ(timeline.getClipFrame(10).clipFrame, 10) << "the black slug maps frames from 0";
    EXPECT_FALSE(timeline.findTrack(10));
    EXPECT_FALSE(timeline.getFirstClip());
    EXPECT_EQ(timeline.getSampleRate(), 48000u);
    EXPECT_TRUE(timeline.hasOnlyOneClip());
    EXPECT_EQ(timeline.totalSlugCount(), 0);
    EXPECT_EQ(timeline.numExportAudioTracks(), 0);
    EXPECT_EQ(timeline.trackIndexOfClip(makeClip(5)), 0);
    EXPECT_EQ(timeline.indexOfTrack(TrackPtr()), -1);
    EXPECT_EQ(timeline.Total(), 0u);
    EXPECT_EQ(timeline.getStartOfNextSlug(5), 0u);
    EXPECT_EQ(timeline.getFrameRate(), 0.0f);
    EXPECT_EQ(timeline.maxSourcesize(false), QSize(0, 0));
    // Both sizes are only the starting values of a search without clips: 0 for the maximum, the
    // largest int for the minimum.
    EXPECT_EQ(timeline.minFramesize(false), QSize(2147483647, 2147483647));
    EXPECT_FALSE(makeSlug(0, 0, 1)->isBlackSlug());
}

TEST(TimeLine_CoreTest, AFrameReferenceNamesItsTimelineWhateverItsFrame)
{
    TimelinePtr const timeline(new TimeLine_Core(false));
    TimelinePtr const other(new TimeLine_Core(false));
    // The comparison between a timeline and a frame reference looks only at the timeline, so
    // frames 12 and 13 both equal it, while another timeline equals neither.
    frame_t const a(timeline, 12);
    frame_t const b(TOVA::frame_spec(), timeline, 13);
    EXPECT_EQ(a.frame, 12u);
    EXPECT_EQ(a.clipFrame, 0);
    EXPECT_TRUE(timeline == a);
    EXPECT_TRUE(timeline == b);
    EXPECT_TRUE(other != a);
    EXPECT_FALSE(timeline != b);
    EXPECT_FALSE(other == b);
    // An empty timeline shows its black filler; the frame forwards to its timeline.
    EXPECT_EQ(a.getFrameList().size(), timeline->getFrameList(a).size());
}

TEST(TimeLine_CoreTest, TracksGoWhereTheirKindAndFlagSay)
{
    TimeLine_Core timeline(false);
    std::vector<int> added;
    timeline.trackAdded.connect([&](int index) { added.push_back(index); });
    TrackPtr const v1 = timeline.AppendNewTrack(TrackVideo, false);
    TrackPtr const a1 = timeline.AppendNewTrack(TrackAudio, false);
    // For video the flag picks the end of the video tracks when true and the front when false;
    // this one goes to index 1, below the first video track and before the audio.
    TrackPtr const v2 = timeline.AppendNewTrack(TrackVideo, true);
    EXPECT_EQ(timeline.getTracks(), QList<TrackPtr>() << v1 << v2 << a1);
    TrackPtr const v0 = timeline.AppendNewTrack(TrackVideo, false);
    EXPECT_EQ(timeline.getTracks(), QList<TrackPtr>() << v0 << v1 << v2 << a1);
    TrackPtr const a2 = timeline.AppendNewTrack(TrackAudio, true);
    EXPECT_EQ(timeline.getTracks().last(), a2);
    // The signal carries the index at the moment of insertion, so 0 and 1 can appear twice as
    // later tracks push earlier ones down. The audio tracks went to the end of the list with
    // either flag.
    EXPECT_EQ(added, (std::vector<int>{0, 1, 1, 0, 4}));
    EXPECT_EQ(timeline.audioTrackIdx(), 3);
    expectIndexesInOrder(timeline);
}

TEST(TimeLine_CoreTest, MovesStayWithinTheirKind)
{
    TimeLine_Core timeline(false);
    TrackPtr const v1 = timeline.AppendNewTrack(TrackVideo, true);
    TrackPtr const v2 = timeline.AppendNewTrack(TrackVideo, true);
    TrackPtr const a1 = timeline.AppendNewTrack(TrackAudio, false);
    TrackPtr const a2 = timeline.AppendNewTrack(TrackAudio, false);
    // The slug is there so that the index check at the end also covers a slug whose track has
    // moved.
    addSlug(v2, 0, 0, 9);
    std::vector<std::pair<int, int>> moves;
    timeline.trackMoved.connect([&](int from, int to) { moves.push_back({from, to}); });
    // Each of these five calls must do nothing: the first audio track cannot rise into the video
    // tracks, the last video track cannot sink into the audio, the outermost tracks have nowhere
    // to go, and the last track is not on this timeline.
    timeline.moveTrackUp(a1);
    timeline.moveTrackDown(v2);
    timeline.moveTrackUp(v1);
    timeline.moveTrackDown(a2);
    timeline.moveTrackUp(TrackPtr(new Track(boost::shared_ptr<TimelineLock>(), TrackVideo)));
    EXPECT_TRUE(moves.empty());

    timeline.moveTrackUp(v2);
    timeline.moveTrackDown(a1);
    // The second video track moves from 1 to 0 and the first audio track from 2 to 3, each trading
    // places with its neighbour.
    EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{1, 0}, {2, 3}}));
    EXPECT_EQ(timeline.getTracks(), QList<TrackPtr>() << v2 << v1 << a2 << a1);
    expectIndexesInOrder(timeline);
}

TEST(TimeLine_CoreTest, ADeletedTrackComesBackWithItsSlugs)
{
    TimeLine_Core timeline(false);
    TrackPtr const v1 = timeline.AppendNewTrack(TrackVideo, true);
    TrackPtr const a1 = timeline.AppendNewTrack(TrackAudio, false);
    SlugPtr const slug = addSlug(v1, 0, 0, 9);
    int removed = 0;
    timeline.trackRemoved.connect([&] { ++removed; });
    timeline.DeleteTrack(v1);
    EXPECT_EQ(removed, 1);
    // The slug stays in the deleted track's list, but its flag is cleared, since the track is on
    // no timeline. Adding the track again sets the flag without inserting the slug anew.
    EXPECT_FALSE(slug->isOnTrack());
    EXPECT_EQ(timeline.audioTrackIdx(), 0);
    EXPECT_EQ(a1->getTrackIndex(), 0);
    int relayed = 0;
    timeline.slugsInserted.connect([&](SlugList) { ++relayed; });
    // Editing the track while it is off the timeline still works; the count shows that its signals
    // were disconnected when it was removed.
    addSlug(v1, 20, 0, 9);
    EXPECT_EQ(relayed, 0) << "a deleted track no longer reaches the timeline";

    timeline.InternalAddTrack(v1, 0, false);
    EXPECT_TRUE(slug->isOnTrack());
    EXPECT_EQ(timeline.audioTrackIdx(), 1);
    expectIndexesInOrder(timeline);

    // A track that is not on the timeline changes no counter.
    timeline.DeleteTrack(TrackPtr(new Track(boost::shared_ptr<TimelineLock>(), TrackVideo)));
    EXPECT_EQ(timeline.audioTrackIdx(), 1);
    EXPECT_EQ(removed, 1);
}

TEST(TimeLine_CoreTest, ATrackOutlivesItsTimeline)
{
    TrackPtr kept;
    {
        TimeLine_Core timeline(false);
        kept = timeline.AppendNewTrack(TrackVideo, false);
        addSlug(kept, 0, 0, 49);
        // Deleting the track first gives it a life beyond the timeline, held only by the pointer
        // outside the block. Track edits take the shared lock, so the track has to hold a share of
        // it.
        timeline.DeleteTrack(kept);
    }
    // The lock the track shares is still there.
    addSlug(kept, 50, 0, 9);
    SlugPtr piece;
    // The cut turns frames 0 to 49 into 0 to 19 and 20 to 49; with the slug at 50 to 59 that makes
    // three slugs and a total of 60.
    kept->Split(20, piece, newTrackUndoState());
    EXPECT_EQ(kept->getSlugs().size(), 3);
    EXPECT_EQ(kept->Total(), 60u);
}

TEST(TimeLine_CoreTest, GroupRequestsReachTheTracks)
{
    TimeLine_Core timeline(false);
    TrackPtr const v1 = timeline.AppendNewTrack(TrackVideo, false);
    TrackPtr const a1 = timeline.AppendNewTrack(TrackAudio, false);
    SlugPtr const video = addSlug(v1, 0, 0, 9);
    SlugPtr const audio = addSlug(a1, 0, 0, 9);
    timeline.getSlugGroupManager()->addSlugGroup(SlugList() << video << audio);
    // Raised here directly, as a group edit would raise it. The timeline finds the track by the
    // index stored in the slug, not by asking the track that called.
    video->getSlugGroup()->deleteSlug(audio);
    EXPECT_FALSE(audio->isOnTrack());
    EXPECT_TRUE(a1->getSlugs().isEmpty());
    video->getSlugGroup()->addSlug(audio);
    EXPECT_EQ(a1->getSlugs(), SlugList() << audio);

    audio->setTrackIndex(7);
    video->getSlugGroup()->deleteSlug(audio);
    video->getSlugGroup()->addSlug(audio);
    EXPECT_FALSE(audio->isOnTrack()) << "no track 7: the slug stays off-track";
}

TEST(TimeLine_CoreTest, SplitsRegroupWhenTheLastTrackReports)
{
    TimeLine_Core timeline(false);
    TrackPtr const v1 = timeline.AppendNewTrack(TrackVideo, false);
    TrackPtr const a1 = timeline.AppendNewTrack(TrackAudio, false);
    TrackPtr const a2 = timeline.AppendNewTrack(TrackAudio, false);
    SlugList const slugs = SlugList()
                           << addSlug(v1, 0, 0, 99) << addSlug(a1, 0, 0, 99) << addSlug(a2, 0, 0, 99);
    SlugGroupManager* const manager = timeline.getSlugGroupManager();
    manager->addSlugGroup(slugs);
    ASSERT_EQ(manager->getSlugGroups().size(), 1);
    SlugList pieces;
    // The tracks are cut one at a time, and each puts its right-hand piece into the pointer it is
    // given. The pieces cannot be linked until all of them exist, so the group count has to stay
    // at 1 until the last track is done.
    for (TrackPtr const& track : timeline.getTracks()) {
        EXPECT_EQ(manager->getSlugGroups().size(), 1) << "regrouped before the last track reported";
        SlugPtr piece;
        track->Split(40, piece, nullptr);
        pieces.append(piece);
    }
    ASSERT_EQ(manager->getSlugGroups().size(), 2);
    // The new group is added after the existing one and takes the three right-hand pieces, while
    // the shortened originals keep the first group.
    SlugGroup* const regrouped = manager->getSlugGroups().last();
    EXPECT_EQ(regrouped->getGroupSlugList().size(), 3);
    for (SlugPtr const& piece : pieces)
        EXPECT_EQ(piece->getSlugGroup(), regrouped);
    EXPECT_EQ(slugs.first()->getSlugGroup(), manager->getSlugGroups().first());
}

// The last track has a slug starting at the cut: it splits nothing, yet the pieces of the linked tracks
// get their group at once, and a later split does not link them to its own pieces.
TEST(TimeLine_CoreTest, ACutOnTheFirstFrameOfTheLastTracksSlugStillRegroupsThePieces)
{
    TimeLine_Core timeline(false);
    TrackPtr const v1 = timeline.AppendNewTrack(TrackVideo, false);
    TrackPtr const a1 = timeline.AppendNewTrack(TrackAudio, false);
    TrackPtr const a2 = timeline.AppendNewTrack(TrackAudio, false);
    SlugList const linked = SlugList() << addSlug(v1, 0, 0, 99) << addSlug(a1, 0, 0, 99);
    addSlug(a2, 0, 0, 39);
    addSlug(a2, 40, 0, 59);
    timeline.getSlugGroupManager()->addSlugGroup(linked);
    // Cuts every track at one frame as a cut through the whole timeline does, and returns only the
    // pieces that were made. The pointer starts out null for each track and stays null where the
    // frame falls on a slug's first frame.
    auto const splitAll = [&](unsigned long frame) {
        SlugList pieces;
        for (TrackPtr const& track : timeline.getTracks()) {
            SlugPtr piece;
            track->Split(frame, piece, nullptr);
            if (piece)
                pieces.append(piece);
        }
        return pieces;
    };
    // Frame 40 cuts the two linked slugs, but on the last track it is the boundary between two
    // slugs, so only two pieces come back.
    SlugList const first = splitAll(40);
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first.at(0)->getSlugGroup(), first.at(1)->getSlugGroup());
    ASSERT_NE(first.at(0)->getSlugGroup(), nullptr);
    EXPECT_EQ(first.at(0)->getSlugGroup()->getGroupSlugList().size(), 2);

    // Frame 20 cuts all three tracks. The piece of the last track was never linked, so the new
    // group holds two slugs, and the group made by the first cut must not have grown.
    SlugList const second = splitAll(20);
    ASSERT_EQ(second.size(), 3);
    EXPECT_EQ(second.at(0)->getSlugGroup(), second.at(1)->getSlugGroup());
    EXPECT_EQ(second.at(0)->getSlugGroup()->getGroupSlugList().size(), 2) << "one piece per linked track";
    EXPECT_EQ(first.at(0)->getSlugGroup()->getGroupSlugList().size(), 2);
    EXPECT_NE(first.at(0)->getSlugGroup(), second.at(0)->getSlugGroup());
}

// Every track cut at one frame through groups whose members sit apart, each case's slugs named as (track,
// start, end, group; 0 for none) on V1, A1 and A2, a locked track left uncut. A member that lies wholly
// after the cut goes with the pieces after it, one wholly before stays with the pieces before it. Undo gives
// every slug back its group; a redo handed the same pieces divides the groups again.
TEST(TimeLine_CoreTest, ACutDividesAGroupWhereItFallsAndUndoes)
{
    struct Placed
    {
        int track;
        unsigned long start, end;
        int group;
    };
    struct Case
    {
        char const* name;
        std::vector<Placed> slugs;
        unsigned long frame;
        // The expected layout, tracks separated by a bar. A letter stands for a group and is given
        // out in the order the groups first appear, so equal letters mean linked slugs.
        QString groups;
        // Index of the track to lock, or -1 for none.
        int locked = -1;
    };
    // The picture at 40 to 70 is linked to two sounds that start at 30; the slug at 10 to 40 is
    // linked to nothing.
    std::vector<Placed> const jCut = {{0, 10, 40, 0}, {0, 40, 70, 1}, {1, 30, 70, 1}, {2, 30, 70, 1}};
    // In the first case frame 35 cuts both sounds, and the picture at 40 lies wholly after it. The
    // picture therefore shares group c with the sound pieces 35 to 70, while the pieces 30 to 35
    // are left in d. The unlinked slug is cut too, and its piece 35 to 40 gets a group of its own,
    // b. In the last case the locked track is also the last one, so regrouping must not wait for
    // it.
    std::vector<Case> const cases = {
        {"through a sound that starts 10 frames before its picture", jCut, 35,
         "V:10-35a 35-40b 40-70c|A:30-35d 35-70c|A:30-35d 35-70c"},
        {"on that picture's first frame", jCut, 40, "V:10-40a 40-70b|A:30-40c 40-70b|A:30-40c 40-70b"},
        {"through a sound that runs on 10 frames past its picture",
         {{0, 0, 30, 1}, {1, 0, 40, 1}, {2, 0, 40, 1}},
         35,
         "V:0-30a|A:0-35a 35-40b|A:0-35a 35-40b"},
        {"through a group with members before and after the cut",
         {{0, 0, 10, 1}, {0, 50, 60, 1}, {1, 5, 55, 1}},
         30,
         "V:0-10a 50-60b|A:5-30a 30-55b|A:"},
        {"through a sound that starts before its picture, the last track locked",
         {{0, 40, 70, 1}, {1, 30, 70, 1}, {2, 0, 20, 0}},
         35,
         "V:40-70a|A:30-35b 35-70a|A:0-20c",
         2},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        TimeLine_Core timeline(false);
        // True puts each new track after those of its kind, so list positions 0, 1 and 2 are V1,
        // A1 and A2 as the tables number them.
        for (Track_Type type : {TrackVideo, TrackAudio, TrackAudio})
            timeline.AppendNewTrack(type, true);
        QList<TrackPtr> const tracks = timeline.getTracks();
        std::map<int, SlugList> groups;
        for (Placed const& placed : c.slugs) {
            // The tables give an end one past the last frame, while the out point is inclusive: 30
            // to 70 becomes in 0 and out 39.
            SlugPtr const slug =
                addSlug(tracks.at(placed.track), placed.start, 0, long(placed.end - placed.start) - 1);
            if (placed.group != 0)
                groups[placed.group].append(slug);
        }
        for (auto const& group : groups)
            timeline.getSlugGroupManager()->addSlugGroup(group.second);
        // Locked only after the slugs and groups are in place, so that the lock affects the cut
        // alone.
        if (c.locked >= 0)
            tracks.at(c.locked)->setLocked(true);
        QString const before = pellix::test::groupsOf(tracks);

        // Outlives the single cut on purpose: the second cut finds here the pieces of the first
        // and hands them back, as a redo does.
        QMap<TrackPtr, SlugPtr> pieces;
        QList<QPair<TrackPtr, boost::shared_ptr<TrackUndoState>>> records;
        auto const cut = [&] {
            records.clear();
            for (TrackPtr const& track : tracks) {
                if (track->isLocked())
                    continue;
                records.append({track, newTrackUndoState()});
                // Null on the first cut, the earlier piece on a redo. Passing the same slug again
                // keeps its identity for whatever else refers to it.
                SlugPtr piece = pieces.value(track);
                track->Split(c.frame, piece, records.last().second);
                if (piece)
                    pieces.insert(track, piece);
            }
        };
        auto const undo = [&] {
            // The states are undone in the reverse of the order in which the tracks were cut. The
            // regrouping came with the last track, so it is taken back first.
            for (auto it = records.crbegin(); it != records.crend(); ++it)
                it->second->undo(it->first);
        };
        cut();
        EXPECT_EQ(pellix::test::groupsOf(tracks), c.groups);
        undo();
        // Compares groups as well as spans, so an undo that joined the slugs again but left them
        // unlinked would fail here.
        EXPECT_EQ(pellix::test::groupsOf(tracks), before) << "undone";
        cut();
        EXPECT_EQ(pellix::test::groupsOf(tracks), c.groups) << "redone";
        undo();
        EXPECT_EQ(pellix::test::groupsOf(tracks), before) << "undone again";
    }
}

TEST(TimeLine_CoreTest, CopiesKeepGroupsTracksAndOptionallyTheId)
{
    TimeLine_Core timeline(false);
    timeline.setName(QStringLiteral("Reel 1"));
    TrackPtr const v1 = timeline.AppendNewTrack(TrackVideo, false);
    TrackPtr const a1 = timeline.AppendNewTrack(TrackAudio, false);
    TrackPtr const a2 = timeline.AppendNewTrack(TrackAudio, false);
    a2->setVisible(false);
    a1->setLocked(true);
    SlugList const slugs = SlugList() << addSlug(v1, 0, 0, 9) << addSlug(a1, 0, 0, 9) << addSlug(a2, 0, 0, 9);
    timeline.getSlugGroupManager()->addSlugGroup(slugs);

    // The first argument asks for a new id, the second for a copy without slugs. With both false
    // the id is kept, and the copy has its own slugs linked in the same way.
    TimelinePtr const same = timeline.copy(false, false);
    EXPECT_EQ(same->getId(), timeline.getId());
    EXPECT_EQ(same->getName(), QStringLiteral("Reel 1"));
    EXPECT_FALSE(same->isViewerTimeline());
    QList<TrackPtr> const tracks = same->getTracks();
    ASSERT_EQ(tracks.size(), 3);
    SlugGroup* const group = tracks.at(0)->getSlugs().first()->getSlugGroup();
    EXPECT_EQ(group->getGroupSlugList().size(), 3);
    // The copied slugs on the first and last tracks share one group of three, so links are rebuilt
    // between the copies and do not point back to the originals.
    EXPECT_EQ(tracks.at(2)->getSlugs().first()->getSlugGroup(), group);
    EXPECT_NE(tracks.at(0)->getSlugs().first(), slugs.first());

    TimelinePtr const fresh = timeline.copy(true, true);
    EXPECT_NE(fresh->getId(), timeline.getId());
    EXPECT_EQ(kinds(*fresh), (std::vector<int>{0, 1, 1}));
    EXPECT_EQ(fresh->totalSlugCount(), 0);
    // An empty copy still takes over each track's locked and visible state.
    EXPECT_TRUE(fresh->getTracks().at(1)->isLocked());
    EXPECT_FALSE(fresh->getTracks().at(2)->isVisible());
}

TEST(TimeLine_CoreTest, FrameLookupPrefersTheTopVisibleTrack)
{
    TimeLine_Core timeline(false);
    TrackPtr const v1 = timeline.AppendNewTrack(TrackVideo, true);
    TrackPtr const v2 = timeline.AppendNewTrack(TrackVideo, true);
    TrackPtr const a1 = timeline.AppendNewTrack(TrackAudio, false);
    TrackPtr const a2 = timeline.AppendNewTrack(TrackAudio, false);
    SlugPtr const top = addSlug(v1, 0, 0, 9);
    SlugPtr const below = addSlug(v2, 0, 0, 9);
    SlugPtr const sound = addSlug(a2, 0, 0, 49);
    EXPECT_EQ(timeline.findSlug(5), top);
    EXPECT_EQ(timeline.findTrack(5), v1);
    // Hiding the top track uncovers the one below it, and hiding that track's slug leaves only the
    // sound. findSlug then falls through to the audio track, whereas findVideoSlug answers with
    // black.
    v1->setVisible(false);
    EXPECT_EQ(timeline.findSlug(5), below);
    below->Hide(true);
    EXPECT_EQ(timeline.findSlug(5), sound) << "only the audio track shows something now";
    EXPECT_EQ(timeline.findVideoSlug(5), SlugPtr(timeline.getBlackSlug()));
    // The result counts among the audio tracks: the second audio track is 1 here, though it is 3
    // in the whole track list.
    EXPECT_EQ(timeline.findAudioTracksContainingSlugs(10), QList<int>() << 1);
    EXPECT_EQ(timeline.findAudioTracksContainingSlugs(), QList<int>() << 1);
    // The first audio track is still empty at this point, and the count includes it.
    EXPECT_EQ(timeline.numExportAudioTracks(), 2);
    EXPECT_EQ(timeline.getClipFrame(7).frame, 7u);
    EXPECT_EQ(timeline.getClipFrame(7).clipFrame, 7);
    EXPECT_EQ(timeline.clip_name(7), QStringLiteral("A001"));
    a1->Add(SlugList() << SlugPtr(new Slug(nullptr, 0, 0, 9)), nullptr);
    EXPECT_EQ(timeline.totalSlugCount(), 3) << "a lone empty slug counts nothing";
}

TEST(TimeLine_CoreTest, TheVideoClipFrameIsTheShownClipAtItsOwnFrame)
{
    TimeLine_Core timeline(false);
    TrackPtr const video = timeline.AppendNewTrack(TrackVideo, true);
    TrackPtr const sound = timeline.AppendNewTrack(TrackAudio, false);
    // Clip frames 24 to 29 at 0, a spacer at 6 to 8, a gap at 9 and 10, clip frames 3 to 5 at 11; sound
    // under the spacer and the gap shows no picture.
    SlugPtr const first = addSlug(video, 0, 24, 29);
    video->Add(SlugList() << SlugPtr(new Slug(nullptr, 6, 0, 2)), nullptr);
    SlugPtr const second = addSlug(video, 11, 3, 5);
    addSlug(sound, 6, 0, 4);
    struct Row
    {
        long frame;
        boost::shared_ptr<TOVA::Clip> clip;
        long clipFrame;
    };
    // The rows sit on the edges of each stretch. Frames 0 and 5 are the first and last of clip
    // frames 24 to 29, and 11 and 13 those of 3 to 5. Over the spacer, the gap and past the end
    // the black clip is given, whose frame number equals the timeline frame.
    for (Row const& row :
         {Row{0, first->getClip(), 24}, Row{5, first->getClip(), 29}, Row{6, timeline.getBlackClip(), 6},
          Row{10, timeline.getBlackClip(), 10}, Row{11, second->getClip(), 3}, Row{13, second->getClip(), 5},
          Row{14, timeline.getBlackClip(), 14}}) {
        CLIP::frame_t const shown = timeline.getVideoClipFrame(row.frame);
        EXPECT_EQ(shown.source, row.clip) << "timeline frame " << row.frame;
        EXPECT_EQ(shown.clipFrame, row.clipFrame) << "timeline frame " << row.frame;
        // Whatever clip is shown, the reference keeps the timeline frame it was asked for beside
        // the clip's own frame.
        EXPECT_EQ(shown.frame, std::uint64_t(row.frame));
    }
}

TEST(TimeLine_CoreTest, ClipQueriesWalkTracksThenSlugs)
{
    TimeLine_Core timeline(false);
    TrackPtr const v1 = timeline.AppendNewTrack(TrackVideo, true);
    TrackPtr const v2 = timeline.AppendNewTrack(TrackVideo, true);
    TestClipPtr const clip = makeClip(100);
    clip->setInAndOut(20, 40);
    // One clip is used by two slugs, at 100 and at 300, which makes "the first slug of a clip"
    // matter below. Its in point 20 comes from the clip, not from the zeros given here.
    SlugPtr const first(new Slug(clip, 100, 0, 0));
    v2->Add(SlugList() << first, nullptr);
    SlugPtr const second(new Slug(clip, 300, 0, 0));
    v2->Add(SlugList() << second, nullptr);
    SlugPtr const other = addSlug(v1, 0, 0, 9);
    other->SetSelected(true);
    // Clip frame 25 is 5 frames past the in point 20, and the first slug with the clip starts at
    // 100, which gives 105. The slug at 300 is not used.
    EXPECT_EQ(timeline.clipFrameToTimelineFrame(clip, 25), 105);
    EXPECT_EQ(timeline.trackIndexOfClip(clip), 1);
    EXPECT_TRUE(timeline.hasClip(clip));
    // One entry per slug, not per clip: the shared clip is listed twice.
    EXPECT_EQ(timeline.getAllClips().size(), 3);
    EXPECT_EQ(timeline.getSortedClips(1).size(), 2);
    // There is no track 9, and the answer is an empty list.
    EXPECT_TRUE(timeline.getAllClips(9).isEmpty());
    EXPECT_EQ(timeline.findSelectedClips(), QList<boost::shared_ptr<TOVA::Clip>>() << other->getClip());
    EXPECT_EQ(timeline.findSlug(boost::shared_ptr<TOVA::Clip>(clip)), first);
    // The one-pass look-up of many clips finds what the look-up of each finds, absent clips included.
    TestClipPtr const absent = makeClip(10);
    // The absent clip and the repeated one are there to show that the answers stay in step with
    // the question, one entry for each clip asked for.
    TimeLine_Core::ClipList const asked{other->getClip(), clip, absent, clip};
    SlugList const found = timeline.findSlugs(asked);
    ASSERT_EQ(found.size(), asked.size());
    for (int i = 0; i < asked.size(); ++i)
        EXPECT_EQ(found.at(i), timeline.findSlug(asked.at(i))) << i;
    // The one-pass offsets agree with the look-up of each clip's frame; an absent clip has none.
    std::vector<std::optional<long>> const offsets = timeline.clipTimelineOffsets(asked);
    ASSERT_EQ(offsets.size(), size_t(asked.size()));
    for (int i = 0; i < asked.size(); ++i) {
        if (asked.at(i) == absent) {
            EXPECT_FALSE(offsets[size_t(i)]) << i;
            // The single look-up gives 0 for an absent clip, which could also be a real frame. The
            // offsets are optional so that the two cases can be told apart.
            EXPECT_EQ(timeline.clipFrameToTimelineFrame(asked.at(i), 25), 0);
        } else {
            ASSERT_TRUE(offsets[size_t(i)]) << i;
            EXPECT_EQ(*offsets[size_t(i)] + 25, timeline.clipFrameToTimelineFrame(asked.at(i), 25)) << i;
        }
    }
    // Start 100 minus in point 20; adding the offset to a clip frame gives the timeline frame.
    EXPECT_EQ(offsets[1], std::optional<long>(80)) << "the first slug of the clip, in track order";
    // The visible offsets are those of the slugs findSlugs finds.
    std::vector<long> const visible = timeline.visibleClipOffsets(asked);
    ASSERT_EQ(visible.size(), size_t(asked.size()));
    for (int i = 0; i < asked.size(); ++i)
        EXPECT_EQ(visible[size_t(i)], long(found.at(i)->Start()) - long(found.at(i)->ClipStart())) << i;
    // Every slug's clip and its offset in one walk: getAllClips' list, each with clipTimelineOffsets' offset.
    TimeLine_Core::ClipList const all = timeline.getAllClips();
    std::vector<std::optional<long>> const allOffsets = timeline.clipTimelineOffsets(all);
    std::vector<TimeLine_Core::ClipPlace> const places = timeline.clipPlaces();
    ASSERT_EQ(places.size(), size_t(all.size()));
    for (int i = 0; i < all.size(); ++i) {
        EXPECT_EQ(places[size_t(i)].clip, all.at(i)) << i;
        ASSERT_TRUE(allOffsets[size_t(i)]) << i;
        EXPECT_EQ(places[size_t(i)].offset, *allOffsets[size_t(i)]) << i;
    }
    // The last entry is the slug at 300, whose own offset would be 280. It still reports 80, to
    // agree with the look-ups that take the clip's first slug.
    EXPECT_EQ(places.back().offset, 80) << "a clip's later slug gives the offset of its first";
    EXPECT_FALSE(timeline.hasOnlyOneClip());
    EXPECT_EQ(timeline.getFirstClip(), other->getClip());
    EXPECT_EQ(timeline.getFrameRate(), 24.0f);
    EXPECT_EQ(timeline.getSampleRate(), 48000u);
}

TEST(TimeLine_CoreTest, LengthsAndNavigation)
{
    TimeLine_Core timeline(false);
    TrackPtr const v1 = timeline.AppendNewTrack(TrackVideo, false);
    TrackPtr const a1 = timeline.AppendNewTrack(TrackAudio, false);
    TrackPtr const a2 = timeline.AppendNewTrack(TrackAudio, false);
    addSlug(v1, 0, 0, 59);
    addSlug(v1, 60, 0, 59);
    addSlug(a1, 0, 0, 99);
    addSlug(a2, 0, 0, 79);
    // Lies inside the first slug's frames and is then hidden, so it would be found as a cut at 30
    // if the searches did not pass over hidden slugs.
    SlugPtr const hidden = addSlug(v1, 30, 0, 4);
    hidden->Hide(true);
    EXPECT_EQ(timeline.Total(), 120u);
    EXPECT_EQ(timeline.TotalVideo(), 120u);
    // The audio total adds up the tracks, 100 + 80, while Total is the furthest end on the
    // timeline.
    EXPECT_EQ(timeline.TotalAudio(), 180u);
    EXPECT_EQ(timeline.getStartOfNextSlug(10), 60u) << "the hidden slug at 30 is no target";
    // No slug starts after 70, so the search stops at the last frame, 119.
    EXPECT_EQ(timeline.getStartOfNextSlug(70), 119u);
    EXPECT_EQ(timeline.getStartOfPreviousSlug(50), 0u);
    // From 100, inside the second slug, the previous start is that slug's own, 60; from 50 the
    // hidden start at 30 is passed over and 0 is found.
    EXPECT_EQ(timeline.getStartOfPreviousSlug(100), 60u);
    EXPECT_EQ(timeline.getStartOfPreviousSlug(0), 0u);
    // The second bound is the slug's last frame, not its end.
    EXPECT_EQ(timeline.getCurrBounds(70), qMakePair(60ul, 119ul));
}

TEST(TimeLine_CoreTest, PlaceholdersMoveFromThePivot)
{
    TimeLine_Core timeline(false);
    TrackPtr const v1 = timeline.AppendNewTrack(TrackVideo, false);
    TrackPlaceholderPtr const placeholder(new TrackPlaceholder(30, 10, true, SlugPtr()));
    v1->AddPlaceholders({placeholder});
    timeline.SetPlaceholderPivotPosition(100);
    // The pivot goes from 100 to 40, a move of -60. The placeholder at 30 would land on -30 and is
    // held at 0, while the pivot itself takes the full move.
    timeline.MovePlaceholders(40);
    EXPECT_EQ(placeholder->Start(), 0);
    EXPECT_EQ(timeline.GetPlaceholderPivotPosition(), 40);
    QMap<TrackPtr, QList<TrackPlaceholderPtr>> remove;
    remove.insert(v1, {placeholder});
    timeline.RemovePlaceholders(remove);
    EXPECT_TRUE(v1->getPlaceholders().isEmpty());
}

TEST(TimeLine_CoreTest, AViewerTimelineIsRebuiltAroundAReplacedClip)
{
    TimeLine_Core timeline(true);
    timeline.AppendNewTrack(TrackVideo, false);
    timeline.AppendNewTrack(TrackVideo, false);
    timeline.AppendNewTrack(TrackAudio, false);
    timeline.AppendNewTrack(TrackAudio, false);
    addSlug(timeline.getTrack(0), 0, 0, 9);
    TestClipPtr const clip = makeClip(30);
    // A viewer timeline shows one clip, so its four tracks are thrown away and rebuilt as one
    // video and one audio track holding only the new clip.
    timeline.updateClipOnTimelineTrack(clip);
    EXPECT_EQ(kinds(timeline), (std::vector<int>{0, 1}));
    ASSERT_EQ(timeline.getTrack(0)->getSlugs().size(), 1);
    EXPECT_EQ(timeline.getTrack(0)->getSlugs().first()->getClip(), clip);

    TimeLine_Core sequence(false);
    TrackPtr const v1 = sequence.AppendNewTrack(TrackVideo, false);
    boost::shared_ptr<TOVA::Clip> told;
    v1->updateClipOnTrack.connect([&](boost::shared_ptr<TOVA::Clip> c) { told = c; });
    // An ordinary sequence keeps its tracks and only passes the clip on to them through their
    // signal.
    sequence.updateClipOnTimelineTrack(clip);
    EXPECT_EQ(told, clip);
}

TEST(TimeLine_CoreTest, MarkerThumbnailsShowWhereTheirFrameIsSeen)
{
    TimeLine_Core timeline(false);
    TrackPtr const v1 = timeline.AppendNewTrack(TrackVideo, true);
    TrackPtr const v2 = timeline.AppendNewTrack(TrackVideo, true);
    TestClipPtr const clip = makeClip(100);
    clip->setInAndOut(10, 50);
    // The clip's in point 10 will lie at timeline frame 100, so the mark on clip frame 20 is seen
    // at 110. The mark on frame 60 is past the out point 50 and is seen nowhere.
    boost::shared_ptr<K7QMarker> const marker(new MarkerNamespace::FrameMarker(20, 0, {}, {}, {}));
    boost::shared_ptr<K7QMarker> const outside(new MarkerNamespace::FrameMarker(60, 0, {}, {}, {}));
    clip->markers = {marker, outside};
    v2->Add(SlugList() << SlugPtr(new Slug(clip, 100, 0, 0)), nullptr);
    // Covers frames 105 to 114 on the track above, and so hides frame 110 until that track is made
    // invisible.
    addSlug(v1, 105, 0, 9);
    timeline.updateMarkersVisibility();
    EXPECT_FALSE(marker->isThumbnailVisible()) << "frame 110 is covered by the top track";
    EXPECT_FALSE(outside->isThumbnailVisible());
    v1->setVisible(false);
    timeline.updateMarkersVisibility();
    EXPECT_TRUE(marker->isThumbnailVisible());
}

TEST(TimeLine_CoreTest, DerivedTimelinesOfMarkedFrames)
{
    TimeLine_Core timeline(false);
    TrackPtr const v1 = timeline.AppendNewTrack(TrackVideo, false);
    TrackPtr const a1 = timeline.AppendNewTrack(TrackAudio, false);
    TestClipPtr const clip = makeClip(100);
    clip->markedRanges = {{0, 9}, {50, 54}};
    // The slug starts at 200, but the derived timeline does not keep that gap: the ranges of 10
    // and 5 frames are laid from frame 0 and total 15.
    v1->Add(SlugList() << SlugPtr(new Slug(clip, 200, 0, 0)), nullptr);
    TimelinePtr const marked = timeline.getMarkedFramesAsTimeline();
    EXPECT_EQ(kinds(*marked), (std::vector<int>{0, 1}));
    EXPECT_EQ(marked->audioTrackIdx(), 1);
    EXPECT_EQ(marked->getTrack(0)->getSlugs().size(), 2);
    EXPECT_EQ(marked->Total(), 15u);
    EXPECT_TRUE(timeline.getStillClipsAsTimeline()->getTrack(0)->getSlugs().isEmpty());
}

// One clip cut in twice, its later part first, with a mark in each part: the marked-frames timeline holds
// each part's own mark once, in the order of the sequence, whatever the order of the track's slug list.
TEST(TimeLine_CoreTest, TheMarkedFramesOfASequenceAreTheOnesItShowsInItsOrder)
{
    TimeLine_Core timeline(false);
    TrackPtr const v1 = timeline.AppendNewTrack(TrackVideo, false);
    TestClipPtr const clip = makeClip(96);
    clip->markedRanges = {{12, 12}, {60, 60}};
    // Makes one part of the clip as a cut would leave it: a copy with the full set of marks but
    // its own in and out points. The marks are handed over by hand, and each part therefore also
    // carries a mark it does not show.
    auto const part = [&clip](long in, long out) {
        auto const piece =
            boost::static_pointer_cast<pellix::test::TimelineTestClip>(clip->copy(false, false));
        piece->markedRanges = clip->markedRanges;
        piece->setInAndOut(in, out);
        return piece;
    };
    // The slug at the later place comes first in the list.
    v1->Add(SlugList() << SlugPtr(new Slug(part(0, 47), 48, 0, 0))
                       << SlugPtr(new Slug(part(48, 95), 0, 0, 0)),
            nullptr);
    TimelinePtr const marked = timeline.getMarkedFramesAsTimeline();
    std::vector<long> frames;
    for (SlugPtr const& slug : marked->getTrack(0)->getSortedSlugs())
        frames.push_back(long(slug->ClipStart()));
    // The part with clip frames 48 to 95 lies at frame 0, so its mark 60 is seen at frame 12. The
    // other part starts at 48, so its mark 12 is seen at frame 60 and comes second.
    EXPECT_EQ(frames, (std::vector<long>{60, 12}));
    EXPECT_EQ(marked->Total(), 2u);
}

TEST(TimeLine_CoreTest, TwoChannelsMakeTwoAudioTracksAndOneGroup)
{
    TimeLine_Core timeline(true);
    int layoutSignals = 0;
    timeline.setAudioLayoutDropDownSig.connect([&](int index) {
        EXPECT_EQ(index, 0);
        ++layoutSignals;
    });
    TestClipPtr const clip = makeClip(100);
    clip->channels = 2;
    // Two channels with both of their bits set in the mask, so each gets a track of its own.
    clip->channelMask = 3;
    timeline.AppendVideoAudioClips(QList<boost::shared_ptr<TOVA::Clip>>() << clip);
    EXPECT_EQ(kinds(timeline), (std::vector<int>{0, 1, 1}));
    EXPECT_EQ(layoutSignals, 1);
    ASSERT_EQ(timeline.getTrack(0)->getSlugs().size(), 1);
    SlugPtr const video = timeline.getTrack(0)->getSlugs().first();
    EXPECT_EQ(video->getClip(), clip);
    ASSERT_EQ(timeline.getSlugGroupManager()->getSlugGroups().size(), 1);
    // The picture and its two sound slugs are linked in one group, so an edit to one can reach the
    // others.
    EXPECT_EQ(video->getSlugGroup()->getGroupSlugList().size(), 3);
    for (int track = 1; track <= 2; ++track) {
        SlugList const audio = timeline.getTrack(track)->getSlugs();
        ASSERT_EQ(audio.size(), 1);
        EXPECT_EQ(audio.first()->getSlugGroup(), video->getSlugGroup());
        EXPECT_EQ(audio.first()->getClip()->getClipType(), 4);
    }
}

TEST(TimeLine_CoreTest, ChannelNamesFollowTheChannelLayout)
{
    // Names are given only where the audio clip keeps them.
    TOVA::AudioClip probe(QStringLiteral("/media/probe.wav"), 24, 1, nullptr);
    probe.setName(QStringLiteral("renamed"));
    if (probe.name() != QStringLiteral("renamed"))
        GTEST_SKIP() << "the audio clip does not keep a name yet";

    struct Case
    {
        unsigned long channels;
        unsigned long mask;
        QStringList names;
        std::vector<unsigned long> masks;
    };
    // A mask of 10 has its second and fourth bits set, which gives the names ch2 and ch4 and the
    // single-bit masks 2 and 8. A mask of 0 names no channels, so the two channels are counted
    // from the first.
    for (Case const& c :
         {Case{2, 3, {"A001_ch1", "A001_ch2"}, {1, 2}}, Case{2, 10, {"A001_ch2", "A001_ch4"}, {2, 8}},
          Case{2, 0, {"A001_ch1", "A001_ch2"}, {1, 2}}}) {
        TimeLine_Core timeline(true);
        TestClipPtr const clip = makeClip(100);
        clip->channels = c.channels;
        clip->channelMask = c.mask;
        timeline.AppendVideoAudioClips(QList<boost::shared_ptr<TOVA::Clip>>() << clip);
        QStringList names;
        std::vector<unsigned long> masks;
        // Starts at 1 because track 0 holds the picture.
        for (int track = 1; track < timeline.getTracks().size(); ++track) {
            boost::shared_ptr<TOVA::Clip> const audio =
                timeline.getTrack(track)->getSlugs().first()->getClip();
            names << audio->name();
            masks.push_back(audio->audio_channel_mask());
        }
        EXPECT_EQ(names, c.names) << "mask " << c.mask;
        EXPECT_EQ(masks, c.masks) << "mask " << c.mask;
    }
}

TEST(TimeLine_CoreTest, ClipsLieBackToBack)
{
    TimeLine_Core timeline(false);
    timeline.AppendNewTrack(TrackVideo, false);
    TestClipPtr const single = makeClip(50, QStringLiteral("B002"));
    single->channels = 1;
    SlugList video;
    QList<SlugList> audio;
    QList<SlugList> groups;
    // Carried from call to call: each call places its clip here and moves the position on by the
    // clip's length, 100 and then 50.
    long position = 0;
    timeline.generateVideoAudioGroup(makeClip(100), 0, video, audio, position, groups);
    EXPECT_EQ(position, 100);
    timeline.generateVideoAudioGroup(single, 0, video, audio, position, groups);
    EXPECT_EQ(position, 150);
    ASSERT_EQ(video.size(), 2);
    EXPECT_EQ(video.at(1)->Start(), 100u);
    // One list per audio track. The first clip brought no sound, so the only entry comes from the
    // second clip.
    ASSERT_EQ(audio.size(), 1);
    EXPECT_EQ(audio.first().first()->getClip()->name(),
              TOVA::AudioClip(single->path(), 24, 1, nullptr).name())
        << "a single channel keeps the audio clip's own name";
    // The first group holds just the picture, the second a picture and its sound. They are plain
    // lists so far, and the caller links them after placing the slugs.
    EXPECT_EQ(groups.size(), 2);
    EXPECT_EQ(groups.at(1).size(), 2);
    EXPECT_EQ(kinds(timeline), (std::vector<int>{0, 1}))
        << "one audio list beyond the count brought one track";
    for (SlugList const& group : groups)
        EXPECT_EQ(group.first()->getSlugGroup()->getGroupSlugList().size(), 1)
            << "groups are the caller's to make";
}

TEST(TimeLine_CoreTest, AppendClipsFollowTheTrackEnd)
{
    TimeLine_Core timeline(false);
    timeline.AppendNewTrack(TrackVideo, false);
    TestClipPtr const a = makeClip(10);
    TestClipPtr const b = makeClip(20);
    timeline.AppendClip(a, 0);
    timeline.AppendClips(QList<boost::shared_ptr<TOVA::Clip>>() << b << a, 0);
    // There is no track 3, so this clip is dropped. The total is 10 + 20 + 10 from the three clips
    // before it.
    timeline.AppendClip(a, 3);
    EXPECT_EQ(timeline.Total(), 40u);
    EXPECT_EQ(timeline.getTrack(0)->getSlugs().size(), 3);
}

TEST(TimeLine_CoreTest, ASlugTimelineKeepsPositionsAndGroups)
{
    SlugPtr const a = makeSlug(40, 0, 9);
    SlugPtr const b = makeSlug(0, 0, 9);
    // The slugs are taken as they are, with the gap between 9 and 40 left in, and no links are
    // made between them.
    TimeLine_Core timeline(SlugList() << a << b, false);
    EXPECT_EQ(kinds(timeline), (std::vector<int>{0}));
    EXPECT_EQ(a->Start(), 40u);
    EXPECT_TRUE(timeline.getSlugGroupManager()->getSlugGroups().isEmpty());
}

TEST(TimeLine_CoreTest, EditsRunWhileAnotherThreadReads)
{
    TimeLine_Core timeline(false);
    TrackPtr const v1 = timeline.AppendNewTrack(TrackVideo, false);
    // Forty slugs of ten frames fill 0 to 399 without a gap, which gives the totals checked at the
    // end.
    for (unsigned long start = 0; start < 400; start += 10)
        addSlug(v1, start, 0, 9);
    // Receivers of the edits' signals read the timeline as the views do.
    unsigned long seen = 0;
    // These receivers read the timeline from inside an edit. An edit that emitted its signals
    // while holding a lock these reads have to wait for could hang here.
    timeline.boundsChanged.connect([&] { seen = timeline.Total(); });
    timeline.slugsInserted.connect([&](SlugList) { seen = timeline.findSlug(105)->Start(); });

    std::atomic<bool> done{false};
    std::atomic<long> reads{0};
    std::thread reader([&] {
        while (!done.load()) {
            // Frame 105 lies in the stretch that is overwritten and restored in every round. The
            // reader may see the old slug, the new one or, in between, the black slug; the owning
            // pointer keeps what it got alive.
            SlugPtr const slug = timeline.findSlug(105);
            EXPECT_TRUE(slug->Contains(105) || slug->isBlackSlug());
            reads += long(timeline.Total() > 0);
        }
    });
    for (int i = 0; i < 200; ++i) {
        TrackUndoMap undoMap;
        undoMap.insert(v1, newTrackUndoState());
        // The new slug covers 95 to 109, which shortens one slug and takes off the next. The undo
        // follows at once, so every round starts from the same forty slugs.
        v1->Overlay(SlugList() << makeSlug(0, 0, 14), 95, &undoMap);
        undoMap.value(v1)->undo(v1);
    }
    // Has to come before the join, since the reader loops until it sees the flag.
    done = true;
    reader.join();
    EXPECT_EQ(v1->Total(), 400u);
    EXPECT_EQ(v1->getSlugs().size(), 40);
    EXPECT_GT(seen, 0u);
}

// Timelines built from clips whose audio object is attached.
namespace {

// An audio object whose channel count, rate, sync offset and file are simply what the test says;
// the remaining answers are fixed. The playback mask is separate from the channel mask: 0 leaves
// the choice of channels to the layout.
class AttachedAudio final : public ClipBaseAudio
{
public:
    AttachedAudio(unsigned long channels, unsigned long playbackMask, unsigned long rate, int syncOffset = 0,
                  QString file = QStringLiteral("/media/sound.wav"))
        : m_channels(channels), m_rate(rate), m_syncOffset(syncOffset), m_file(std::move(file))
    {
        setPlaybackAudioChannelMask(playbackMask);
    }
    int getAudioSyncFrameOffset() override { return m_syncOffset; }
    boost::shared_ptr<ClipBaseAudio> copy() const override { return {}; }
    unsigned long audio_channel_count() const override { return m_channels; }
    unsigned long audio_sample_rate() const override { return m_rate; }
    // One bit per channel, so 2 channels give 3. Shifting by the full width of the type or more is
    // undefined, and one test asks for 4096 channels, so large counts answer with every bit set.
    unsigned long audio_channel_mask() const override { return m_channels >= 64 ? ~0ul : (1ul << m_channels) - 1; }
    unsigned long long audio_num_samples() const override { return 0; }
    unsigned long audio_bits_per_sample() const override { return 24; }
    QString getMatchedAudioTimeCode() const override { return {}; }
    QString getFrameAudioTimeCode(long) const override { return {}; }
    void setAudioTCFrequencyOverride(unsigned long) override {}
    void initAudioData() override {}
    void setExternalAudioFile(QString const&, QString const&, int, int, int) override {}
    bool audioDataExists() override { return true; }
    bool isExternalAudio() override { return true; }
    QString getFileName() override { return m_file; }

private:
    unsigned long m_channels;
    unsigned long m_rate;
    int m_syncOffset;
    QString m_file;
};

// Overrides only the query for attached sound; everything else is the ordinary test clip.
class ClipWithAudio : public pellix::test::TimelineTestClip
{
public:
    ClipWithAudio(long frames, boost::shared_ptr<ClipBaseAudio> audio)
        : TimelineTestClip(frames), m_audio(std::move(audio))
    {
    }
    boost::shared_ptr<ClipBaseAudio> getBaseAudio() const override { return m_audio; }

private:
    boost::shared_ptr<ClipBaseAudio> m_audio;
};

} // namespace

TEST(TimeLine_CoreTest, APlaybackMaskMakesOneAudioSlug)
{
    boost::shared_ptr<ClipWithAudio> const clip(
        new ClipWithAudio(100, boost::shared_ptr<ClipBaseAudio>(new AttachedAudio(2, 6, 44100))));
    // The camera's own sound would give two tracks, so a result of one shows that the attached
    // sound's playback mask was used.
    clip->channels = 2;
    clip->channelMask = 3;
    TimeLine_Core timeline(true);
    timeline.AppendVideoAudioClips(QList<boost::shared_ptr<TOVA::Clip>>() << clip);
    EXPECT_EQ(kinds(timeline), (std::vector<int>{0, 1})) << "no second audio track";
    SlugList const audio = timeline.getTrack(1)->getSlugs();
    ASSERT_EQ(audio.size(), 1);
    // The mask 6 is kept whole on one slug and not split into 2 and 4. The name comes from its
    // lowest set bit, the second channel.
    EXPECT_EQ(audio.first()->getClip()->audio_channel_mask(), 6u);
    EXPECT_EQ(audio.first()->getClip()->name(), QStringLiteral("A001_ch2"));
    EXPECT_EQ(timeline.getSampleRate(), 44100u) << "attached audio with channels decides the rate";
}

TEST(TimeLine_CoreTest, SyncSoundIsPlacedByItsOffset)
{
    // 200 frames at 24 fps of mono sound, under a video clip of frames 0 to 99.
    pellix::test::TempDir dir;
    // 400000 samples at 48000 per second last 8.33 seconds, which is 200 frames at 24 per second,
    // so the file is longer than the picture.
    std::string const path = dir.file("sound.wav");
    pellix::test::WavFileBuilder()
        .fmt(1, 1, 48000, 16)
        .data(pellix::test::WavFileBuilder::samples(400000, 1, 2))
        .write(path);
    struct Case
    {
        int offset;
        unsigned long start;
        long in;
        long out;
    };
    // With offset 10 the sound leads the picture, so its first 10 frames are skipped: it starts at
    // 0 with in 10 and out 109. With -5 it comes in 5 frames late and has only 95 frames left
    // before the picture ends, in 0 to 94.
    for (Case const& c : {Case{10, 0, 10, 109}, Case{-5, 5, 0, 94}}) {
        boost::shared_ptr<ClipWithAudio> const clip(
            new ClipWithAudio(100, boost::shared_ptr<ClipBaseAudio>(new AttachedAudio(
                                       1, 0, 48000, c.offset, QString::fromStdString(path)))));
        TimeLine_Core timeline(true);
        timeline.AppendVideoAudioClips(QList<boost::shared_ptr<TOVA::Clip>>() << clip);
        SlugList const audio = timeline.getTrack(1)->getSlugs();
        ASSERT_EQ(audio.size(), 1) << "offset " << c.offset;
        EXPECT_EQ(audio.first()->Start(), c.start) << "offset " << c.offset;
        EXPECT_EQ(audio.first()->getClip()->getIn(), c.in) << "offset " << c.offset;
        EXPECT_EQ(audio.first()->getClip()->getOut(), c.out) << "offset " << c.offset;
        EXPECT_EQ(audio.first()->getSlugGroup(), timeline.getTrack(0)->getSlugs().first()->getSlugGroup());
    }

    // Sound that ends before the picture begins joins the group but no track.
    boost::shared_ptr<ClipWithAudio> const clip(
        new ClipWithAudio(100, boost::shared_ptr<ClipBaseAudio>(
                                   new AttachedAudio(1, 0, 48000, -300, QString::fromStdString(path)))));
    TimeLine_Core timeline(true);
    timeline.AppendVideoAudioClips(QList<boost::shared_ptr<TOVA::Clip>>() << clip);
    // An offset of -300 puts the sound at frame 300, while the picture covers only 0 to 99.
    // Nothing overlaps, so the slug is kept in the group with its track index and start but is not
    // placed on the track.
    EXPECT_TRUE(timeline.getTrack(1)->getSlugs().isEmpty());
    SlugList const group = timeline.getTrack(0)->getSlugs().first()->getSlugGroup()->getGroupSlugList();
    ASSERT_EQ(group.size(), 2);
    EXPECT_FALSE(group.at(1)->isOnTrack());
    EXPECT_EQ(group.at(1)->getTrackIndex(), 1);
    EXPECT_EQ(group.at(1)->Start(), 300u);
}

// A sound of more channels than the masks address (a file whose fmt chunk says thousands, as one made to
// hurt says them): its first 32 are laid out, one track each, and the log says the rest are left out; the
// layout of a clip with the sound attached and of the sound file alone as the viewer shows it alike.
TEST(TimeLine_CoreTest, ChannelsPastTheMasksAreLeftOutOfTheLayout)
{
    pellix::test::TempDir dir;
    std::string const path = dir.file("wide.wav");
    pellix::test::WavFileBuilder()
        .fmt(1, 4096, 48000, 16)
        .data(pellix::test::WavFileBuilder::samples(10, 4096, 2))
        .write(path);
    struct Case
    {
        char const* what;
        boost::shared_ptr<TOVA::Clip> clip;
        int audioTracks;
    };
    boost::shared_ptr<TOVA::Clip> const attached(new ClipWithAudio(
        100, boost::shared_ptr<ClipBaseAudio>(new AttachedAudio(4096, 0, 48000, 0, QString::fromStdString(path)))));
    TestClipPtr const camera = makeClip(100);
    // Sets the count on the clip itself with no sound attached, so the same limit is checked on
    // the other way into the layout.
    camera->channels = 40000;
    boost::shared_ptr<TOVA::Clip> const alone(new TOVA::AudioClip(QString::fromStdString(path), 24, 1, nullptr));
    ASSERT_EQ(alone->audio_channel_count(), 4096u);
    Case const cases[] = {
        {"attached sound", attached, 32},
        {"the camera's own", camera, 32},
        {"the sound file alone", alone, 64},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // Has to exist before the clips are appended, or the message would be missed.
        LogCapture log;
        TimeLine_Core timeline(true);
        timeline.AppendVideoAudioClips(QList<boost::shared_ptr<TOVA::Clip>>() << c.clip);
        std::vector<int> const laid = kinds(timeline);
        EXPECT_EQ(std::count(laid.begin(), laid.end(), 1), c.audioTracks);
        EXPECT_GE(log.count("channels: its first 32 are laid out, the rest are left out."), 1);
    }
}

TEST(TimeLine_CoreTest, AnOverwriteCutsLinkedSlugsOnOtherTracksAndUndoesThem)
{
    TimeLine_Core timeline(false);
    TrackPtr const v1 = timeline.AppendNewTrack(TrackVideo, false);
    TrackPtr const a1 = timeline.AppendNewTrack(TrackAudio, false);
    SlugPtr const video = addSlug(v1, 100, 0, 49);
    SlugPtr const audio = addSlug(a1, 100, 0, 49);
    timeline.getSlugGroupManager()->addSlugGroup(SlugList() << video << audio);
    // Taken on both tracks, because an overwrite on the picture track also changes the linked
    // sound.
    auto const videoBefore = pellix::test::snapshot(*v1);
    auto const audioBefore = pellix::test::snapshot(*a1);
    int bounds = 0;
    timeline.boundsChanged.connect([&] { ++bounds; });

    TrackUndoMap undoMap;
    undoMap.insert(v1, newTrackUndoState());
    // The sound track needs a state as well: the edit is made on the picture track, but what it
    // does to the other track is recorded under that track.
    undoMap.insert(a1, newTrackUndoState());
    v1->Overlay(SlugList() << makeSlug(0, 0, 19), 120, &undoMap);
    // The overwrite covers 120 to 139. Both linked slugs ran from 100 to 149, so each now stops at
    // 120.
    EXPECT_EQ(video->End(), 120u);
    EXPECT_EQ(audio->End(), 120u) << "the whole group is cut";
    EXPECT_EQ(bounds, 2) << "each member reports its new bounds once";

    undoMap.value(v1)->undo(v1);
    undoMap.value(a1)->undo(a1);
    EXPECT_EQ(pellix::test::snapshot(*v1), videoBefore);
    EXPECT_EQ(pellix::test::snapshot(*a1), audioBefore);
}

// Overwrites on a picture track and a sound track over groups whose members sit apart. Each case names its
// slugs as (track, start, end, group); the overwrites are (track, start, length) in order, after the named
// slugs were taken off as a move takes them; the result is every track's spans, and each frame left shows
// the clip frame it showed before. Slugs named by (track, start) in `together` share one group. Every case
// runs as a slug's overwrite and as a drop's. Undo brings every track back, and a redo handed the same
// pieces gives the same result with the same slugs.
TEST(TimeLine_CoreTest, AnOverwriteTakesOffOnlyWhatLiesInsideItsRange)
{
    struct Placed
    {
        int track;
        unsigned long start, end;
        int group;
    };
    struct Write
    {
        int track;
        unsigned long start, length;
    };
    using Spans = std::vector<std::pair<unsigned long, unsigned long>>;
    using Place = std::pair<int, unsigned long>;
    struct Case
    {
        char const* name;
        std::vector<Placed> slugs;
        // Positions in the slug list above, taken off their tracks before the overwrite as a move
        // does with the slugs it carries.
        std::vector<int> movedOff;
        std::vector<Write> writes;
        // Expected spans of each track, the written slugs included, with the end one past the last
        // frame.
        Spans picture, sound;
        std::vector<Place> together = {};
        int locked = -1;
    };
    // Writing 36 to 40 over a picture that ends at 40 also clears 36 to 40 from its linked sound,
    // which leaves 10 to 36 and 40 to 50. Linked slugs wholly outside the range stay: a write at
    // 92 to 96 on the sound track cuts the sound at 90 to 190 but not its picture at 100, and that
    // picture then shares a group with the later sound piece, 96 to 190.
    std::vector<Case> const cases = {
        {"a picture dragged 4 frames left onto the one before; that one's group holds a later sound",
         {{0, 0, 96, 1}, {0, 96, 192, 2}, {0, 192, 312, 3}, {1, 0, 96, 1}, {1, 96, 192, 2}, {1, 192, 312, 1}},
         {1, 4},
         {{0, 92, 96}, {1, 92, 96}},
         {{0, 92}, {92, 188}, {192, 312}},
         {{0, 92}, {92, 188}, {192, 312}}},
        {"onto a picture's last 4 frames, its sound running on 10 frames past it",
         {{0, 0, 40, 1}, {1, 10, 50, 1}},
         {},
         {{0, 36, 4}},
         {{0, 36}, {36, 40}},
         {{10, 36}, {40, 50}},
         {{0, 0}, {1, 10}}},
        {"the same with the sound's track locked",
         {{0, 0, 40, 1}, {1, 10, 50, 1}},
         {},
         {{0, 36, 4}},
         {{0, 36}, {36, 40}},
         {{10, 50}},
         {},
         1},
        {"onto a picture's first frames, its sound starting 10 frames before it",
         {{0, 80, 120, 1}, {1, 70, 110, 1}},
         {},
         {{0, 78, 4}},
         {{78, 82}, {82, 120}},
         {{70, 78}, {82, 110}},
         {{0, 82}, {1, 82}}},
        {"an 8-frame slug onto the first 4 frames of a picture whose sound starts 6 frames earlier",
         {{0, 100, 200, 1}, {1, 94, 194, 1}},
         {},
         {{0, 96, 8}},
         {{96, 104}, {104, 200}},
         {{94, 96}, {104, 194}},
         {{0, 104}, {1, 104}}},
        {"the same with its sound on the sound track",
         {{0, 100, 200, 1}, {1, 94, 194, 1}},
         {},
         {{0, 96, 8}, {1, 96, 8}},
         {{96, 104}, {104, 200}},
         {{94, 96}, {96, 104}, {104, 194}}},
        {"onto the first frames of a sound whose picture starts 10 frames earlier",
         {{0, 0, 40, 1}, {1, 10, 50, 1}},
         {},
         {{1, 5, 10}},
         {{0, 5}, {15, 40}},
         {{5, 15}, {15, 50}},
         {{0, 15}, {1, 15}}},
        {"a sound slug dropped onto the sound of a picture that starts 6 frames later",
         {{0, 100, 200, 1}, {1, 94, 194, 1}},
         {},
         {{1, 180, 30}},
         {{100, 180}},
         {{94, 180}, {180, 210}}},
        {"across the cut of two pictures whose sounds run 6 frames late",
         {{0, 0, 40, 1}, {0, 40, 80, 2}, {1, 6, 46, 1}, {1, 46, 86, 2}},
         {},
         {{0, 36, 8}},
         {{0, 36}, {36, 44}, {44, 80}},
         {{6, 36}, {44, 46}, {46, 86}},
         {{0, 0}, {1, 6}}},
        {"inside a picture and its sound, on the picture track only",
         {{0, 0, 200, 1}, {1, 0, 200, 1}},
         {},
         {{0, 50, 10}},
         {{0, 50}, {50, 60}, {60, 200}},
         {{0, 50}, {60, 200}},
         {{0, 60}, {1, 60}}},
        {"inside a picture whose sound starts 6 frames earlier",
         {{0, 100, 200, 1}, {1, 94, 194, 1}},
         {},
         {{0, 120, 20}},
         {{100, 120}, {120, 140}, {140, 200}},
         {{94, 120}, {140, 194}}},
        {"inside the sound a picture's sound starts with, 10 frames before the picture",
         {{0, 100, 200, 1}, {1, 90, 190, 1}},
         {},
         {{1, 92, 4}},
         {{100, 200}},
         {{90, 92}, {92, 96}, {96, 190}},
         {{0, 100}, {1, 96}}},
        {"inside a picture whose sound starts inside the range",
         {{0, 100, 200, 1}, {1, 125, 225, 1}},
         {},
         {{0, 120, 20}},
         {{100, 120}, {120, 140}, {140, 200}},
         {{140, 225}},
         {{0, 140}, {1, 140}}},
    };
    for (bool const dropped : {false, true}) {
        for (Case const& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (dropped ? ", dropped" : ", a slug's overwrite"));
            TimeLine_Core timeline(false);
            TrackPtr const tracks[] = {timeline.AppendNewTrack(TrackVideo, false),
                                       timeline.AppendNewTrack(TrackAudio, false)};
            std::vector<SlugPtr> slugs;
            std::map<int, SlugList> groups;
            for (Placed const& placed : c.slugs) {
                slugs.push_back(
                    addSlug(tracks[placed.track], placed.start, 0, long(placed.end - placed.start) - 1));
                groups[placed.group].append(slugs.back());
            }
            for (auto const& group : groups)
                timeline.getSlugGroupManager()->addSlugGroup(group.second);
            // Done before the snapshots, so the undo is expected to lead back to the timeline
            // without these slugs.
            for (int off : c.movedOff)
                tracks[c.slugs.at(off).track]->Delete(SlugList() << slugs.at(off), nullptr);
            if (c.locked >= 0)
                tracks[c.locked]->setLocked(true);
            auto const pictureBefore = pellix::test::snapshot(*tracks[0]);
            auto const soundBefore = pellix::test::snapshot(*tracks[1]);
            // Groups are compared apart from the snapshots, so that lost links are noticed even
            // when every slug is back in its place.
            QString const groupsBefore = pellix::test::groupsOf({tracks[0], tracks[1]});

            TrackUndoMap undoMap;
            OverwritePieces pieces;
            std::vector<SlugPtr> written;
            // The clip frame each frame of a track shows, the written slugs left out.
            auto const shown = [&](Track const& track) {
                std::map<unsigned long, long> frames;
                for (SlugPtr const& slug : track.getSlugs()) {
                    if (std::find(written.begin(), written.end(), slug) != written.end())
                        continue;
                    for (unsigned long f = slug->Start(); f < slug->End(); ++f)
                        frames[f] = slug->timelineFrameToClipFrame(long(f));
                }
                return frames;
            };
            std::map<unsigned long, long> const shownBefore[] = {shown(*tracks[0]), shown(*tracks[1])};
            // Runs once as the edit and once as the redo. Each run puts fresh undo states into the
            // map in place of the old ones, but keeps the written slugs and the pieces, which the
            // redo must use again.
            auto const run = [&] {
                for (TrackPtr const& track : tracks)
                    undoMap.insert(track, newTrackUndoState());
                for (size_t i = 0; i < c.writes.size(); ++i) {
                    Write const& w = c.writes[i];
                    // True only in the first run; the redo finds the slug already made.
                    if (written.size() <= i)
                        written.push_back(makeSlug(w.start, 0, long(w.length) - 1));
                    if (dropped)
                        tracks[w.track]->OverlayDropClips(SlugList() << written[i], w.start,
                                                          w.start + w.length, &undoMap, &pieces);
                    else
                        tracks[w.track]->Overlay(SlugList() << written[i], w.start, &undoMap, &pieces);
                }
            };
            run();
            EXPECT_EQ(pellix::test::spans(*tracks[0]), c.picture);
            EXPECT_EQ(pellix::test::spans(*tracks[1]), c.sound);
            for (int t = 0; t < 2; ++t) {
                for (auto const& frame : shown(*tracks[t])) {
                    // Every frame still showing an old clip must have shown one before, so nothing
                    // may have moved into an empty place, and it must show the same clip frame as
                    // then.
                    ASSERT_EQ(shownBefore[t].count(frame.first), 1u)
                        << "track " << t << " frame " << frame.first;
                    EXPECT_EQ(shownBefore[t].at(frame.first), frame.second)
                        << "track " << t << " frame " << frame.first;
                }
            }
            auto const pictureAfter = pellix::test::snapshot(*tracks[0]);
            auto const soundAfter = pellix::test::snapshot(*tracks[1]);
            // The pieces of one group form one group of their own, apart from what they were cut from.
            std::set<SlugGroup*> pieceGroups;
            // Each entry leads from a slug that was cut to the piece split off from it. The piece
            // has to leave the old group, or an edit on one side of the overwrite would reach the
            // other side.
            for (auto it = pieces.cbegin(); it != pieces.cend(); ++it) {
                pieceGroups.insert(it.value()->getSlugGroup());
                EXPECT_NE(it.value()->getSlugGroup(), it.key()->getSlugGroup());
                EXPECT_TRUE(it.value()->getSlugGroup()->slugExistsInGroup(it.value()));
            }
            EXPECT_LE(pieceGroups.size(), 1u);
            std::set<SlugGroup*> togetherGroups;
            for (Place const& place : c.together) {
                // Looks the slugs up by a frame and not by pointer, since what lies there may be
                // an original or a piece made by the cut.
                SlugPtr const slug = tracks[place.first]->findSlug(place.second);
                ASSERT_TRUE(slug) << "track " << place.first << " frame " << place.second;
                togetherGroups.insert(slug->getSlugGroup());
            }
            EXPECT_LE(togetherGroups.size(), 1u) << "what stays in step stays in one group";

            // Both tracks are undone whichever one was written on, because the linked slugs of the
            // other may have been cut as well.
            for (TrackPtr const& track : tracks)
                undoMap.value(track)->undo(track);
            EXPECT_EQ(pellix::test::snapshot(*tracks[0]), pictureBefore);
            EXPECT_EQ(pellix::test::snapshot(*tracks[1]), soundBefore);
            EXPECT_EQ(pellix::test::groupsOf({tracks[0], tracks[1]}), groupsBefore);

            run();
            // The snapshots must match those of the first run, which holds only if the redo put
            // the same pieces back instead of making new ones.
            EXPECT_EQ(pellix::test::snapshot(*tracks[0]), pictureAfter);
            EXPECT_EQ(pellix::test::snapshot(*tracks[1]), soundAfter);
        }
    }
}
