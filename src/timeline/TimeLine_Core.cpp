/*
 * Keeps the tracks of a timeline in one list, video before audio with m_audioTrackIdx as the
 * border, and keeps slug groups in step with it. Requests from groups travel through the manager
 * to onAddSlug() and onDeleteSlug(), which change the tracks. Splits go the other way: tracks
 * report pieces one by one, and these wait in m_splitPieces until the last unlocked track has
 * reported and new groups are formed. Changes to the track list are made under the write lock, and
 * the signals about them follow after it is released.
 */
#include "timeline/TimeLine_Core.h"

#include "core/BoostConnectionList.h"
#include "core/ZarnUuid.h"
#include "imaging/cpu/blit/BurnIn_Settings.h"
#include "imaging/cpu/blit/Watermark_Settings.h"
#include "timeline/BlackSlug.h"
#include "timeline/SlugGroup.h"
#include "timeline/SlugGroupManager.h"
#include "timeline/TimelineLock.h"
#include "timeline/TrackUndoState.h"

#include <algorithm>
#include <mutex>
#include <unordered_set>

namespace TIMELINE {

std::mutex TimeLine_Core::sGetFrameMutex;

// The other constructors delegate to this one, so the manager's relays are connected before any
// clip or slug is added. It creates no track itself.
TimeLine_Core::TimeLine_Core(bool const& viewerTimeline)
    : m_trackLock(new TimelineLock), m_slugGroupManager(new SlugGroupManager), m_blackSlug(new BlackSlug),
      m_connections(new BoostConnectionList), m_viewerTimeline(viewerTimeline)
{
    m_connections->add(m_slugGroupManager->deleteSlug.connect([this](SlugPtr slug) { onDeleteSlug(slug); }));
    m_connections->add(m_slugGroupManager->addSlug.connect([this](SlugPtr slug) { onAddSlug(slug); }));
}

TimeLine_Core::TimeLine_Core(ClipPtr const& clip, bool const& viewerTimeline) : TimeLine_Core(viewerTimeline)
{
    AppendVideoAudioClips(ClipList() << clip);
}

TimeLine_Core::TimeLine_Core(ClipList const& clips, bool const& viewerTimeline)
    : TimeLine_Core(viewerTimeline)
{
    AppendVideoAudioClips(clips);
}

TimeLine_Core::TimeLine_Core(SlugList const& slugs, bool const& viewerTimeline)
    : TimeLine_Core(viewerTimeline)
{
    AppendNewTrack(TrackVideo, false)->Add(slugs, boost::shared_ptr<TrackUndoState>());
}

TimeLine_Core::~TimeLine_Core()
{
    // The manager's relays go first, so dissolving its groups reaches no half-destroyed timeline.
    m_connections.reset();
    // The track handlers capture this, and a track can outlive the timeline when someone else
    // holds it, such as an undo.
    m_trackConnections.clear();
    m_slugGroupManager.reset();
}

namespace {

// Export jobs on several threads may ask one fresh timeline for its id at once: they must get one id.
std::mutex& timelineIdMutex()
{
    // Shared by all timelines; a local static is initialised once even when several threads arrive
    // together.
    static std::mutex mutex;
    return mutex;
}

} // namespace

QString TimeLine_Core::getId() const
{
    std::lock_guard<std::mutex> lock(timelineIdMutex());
    // The id is made on first request and then kept, so a timeline that is never asked has none.
    if (m_id.isEmpty())
        m_id = ZarnUuid::generateUuid();
    return m_id;
}

// Uses the same mutex as getId(), so setting an id cannot collide with one being generated.
void TimeLine_Core::setId(QString const& id)
{
    std::lock_guard<std::mutex> lock(timelineIdMutex());
    m_id = id;
}

QString TimeLine_Core::getName() const
{
    return m_name;
}

void TimeLine_Core::setName(QString const& name)
{
    m_name = name;
    // Emitted on every call, even when the name is the same.
    nameChanged();
}

TrackPtr TimeLine_Core::AppendNewTrack(Track_Type type, bool appendVideo)
{
    TrackPtr const track(new Track(m_trackLock, type));
    InternalAddTrack(track, -1, appendVideo);
    return track;
}

void TimeLine_Core::InternalAddTrack(TrackPtr const& track, int index, bool appendVideo)
{
    if (!track)
        return;
    {
        TimelineWriteLocker locker(lock());
        bool const video = track->trackType() == TrackVideo;
        // An explicit index is capped at the list size, and the caller must choose one that keeps
        // video before audio. With two video tracks and one audio track, a new audio track goes to
        // 3, an appended video track to 2 and any other video track to 0.
        if (index >= 0) {
            index = std::min(index, int(m_tracks.size()));
        } else if (!video) {
            index = int(m_tracks.size());
        } else {
            index = appendVideo ? m_audioTrackIdx : 0;
        }
        m_tracks.insert(index, track);
        if (video) {
            // A video track inserted before the border pushes the audio tracks down by one, so the
            // border moves with it.
            ++m_audioTrackIdx;
            ++m_videoTrackCount;
        } else {
            ++m_audioTrackCount;
        }
        boost::shared_ptr<BoostConnectionList> connections(new BoostConnectionList);
        Track& t = *track;
        connections->add(t.boundsChanged.connect([this] { onTrackBoundsChanged(); }));
        connections->add(t.aboutToClose.connect([this] { return onTrackAboutToClose(); }));
        connections->add(t.slugsInserted.connect([this](SlugList slugs) { onTrackSlugsInserted(slugs); }));
        connections->add(t.slugsRemoved.connect([this](SlugList slugs) { onTrackSlugsRemoved(slugs); }));
        connections->add(t.visibilityChanged.connect([this] { onTrackVisibilityChanged(); }));
        connections->add(t.insertSlugGroupFromSplit.connect(
            [this](SlugPtr piece, SlugPtr original) { onInsertSlugGroupFromSplit(piece, original); }));
        connections->add(t.createSlugGroupsFromSplit.connect(
            [this](int i, boost::shared_ptr<TrackUndoState> undo) { onCreateSlugGroupsFromSplit(i, undo); }));
        // Stored per track, so that DeleteTrack() can cut exactly these handlers.
        m_trackConnections.insert(track, connections);
    }
    // The write lock is released by now, so receivers can take it themselves; index is the
    // position really used.
    trackAdded(index);
    updateTrackIndexes();
    // A track that is added back by an undo arrives with its slugs, which DeleteTrack() had marked
    // as off the track.
    for (SlugPtr const& slug : track->getSlugs())
        slug->setIsOnTrack(true);
}

void TimeLine_Core::DeleteTrack(TrackPtr const& track)
{
    if (!track)
        return;
    {
        TimelineWriteLocker locker(lock());
        // The distance equals the list size when the track is not found.
        int const at = int(std::find(m_tracks.cbegin(), m_tracks.cend(), track) - m_tracks.cbegin());
        // A track that is not on the timeline changes no counter.
        if (at >= m_tracks.size())
            return;
        if (track->trackType() == TrackVideo) {
            --m_videoTrackCount;
            --m_audioTrackIdx;
        } else {
            --m_audioTrackCount;
        }
        m_trackConnections.remove(track);
        m_tracks.removeAt(at);
    }
    // The slugs stay on the track, so that an undo can add it back unchanged.
    for (SlugPtr const& slug : track->getSlugs())
        slug->setIsOnTrack(false);
    trackRemoved();
    updateTrackIndexes();
}

void TimeLine_Core::moveTrackUp(TrackPtr const& track)
{
    int from = -1;
    int to = -1;
    {
        TimelineWriteLocker locker(lock());
        int const i = m_tracks.indexOf(track);
        // A video track only has to be below the top, while an audio track must also have another
        // audio track above it. With two video and two audio tracks the border is 2: the track at
        // 3 can move up, the one at 2 cannot. Moves stay within one kind, so the border and the
        // counters need no change.
        if (i > 0 && (track->trackType() == TrackVideo || m_audioTrackIdx < i)) {
            from = i;
            to = i - 1;
            m_tracks.move(from, to);
        }
    }
    // from stays -1 when nothing moved, and then no signal is sent.
    if (from < 0)
        return;
    trackMoved(from, to);
    updateTrackIndexes();
}

void TimeLine_Core::moveTrackDown(TrackPtr const& track)
{
    int from = -1;
    int to = -1;
    {
        TimelineWriteLocker locker(lock());
        int const i = m_tracks.indexOf(track);
        // The mirror case: with the border at 2 a video track at 0 can move down, but one at 1
        // would end up among the audio tracks and stays.
        if (i >= 0 && i < m_tracks.size() - 1 &&
            (track->trackType() == TrackAudio || i + 1 < m_audioTrackIdx)) {
            from = i;
            to = i + 1;
            m_tracks.move(from, to);
        }
    }
    if (from < 0)
        return;
    trackMoved(from, to);
    updateTrackIndexes();
}

// Has to follow every insertion, removal and move, since the stored indexes are list positions.
void TimeLine_Core::updateTrackIndexes()
{
    QList<TrackPtr> const tracks = getTracks();
    for (int p = 0; p < tracks.size(); ++p)
        tracks.at(p)->setTrackIndex(p);
}

void TimeLine_Core::onAddSlug(SlugPtr slug)
{
    if (!slug)
        return;
    // A negative index turns into a very large unsigned value here; the next test looks at the
    // index itself and rejects it whatever getTrack() returned.
    TrackPtr const track = getTrack(static_cast<unsigned long>(std::max(-1, slug->getTrackIndex())));
    if (slug->getTrackIndex() < 0 || !track) {
        // With no track to go to, the slug is marked as off the track, so its group passes it over
        // in ordinary edits.
        slug->setIsOnTrack(false);
        return;
    }
    track->Add(SlugList() << slug, boost::shared_ptr<TrackUndoState>());
}

void TimeLine_Core::onDeleteSlug(SlugPtr slug)
{
    for (TrackPtr const& track : getTracks()) {
        SlugList const slugs = track->getSlugs();
        // Compares the slug objects themselves and stops at the first track that has it. A slug on
        // no track changes nothing.
        if (std::any_of(slugs.cbegin(), slugs.cend(),
                        [&](SlugPtr const& s) { return s.get() == slug.get(); })) {
            track->Delete(SlugList() << slug, boost::shared_ptr<TrackUndoState>());
            return;
        }
    }
}

void TimeLine_Core::onInsertSlugGroupFromSplit(SlugPtr piece, SlugPtr original)
{
    if (!piece || !original)
        return;
    // Tells on which side of the cut the new piece lies. If the original now ends at 40 and the
    // piece starts there, after is true and the cut is 40; if the piece ends at 40 and the
    // original follows, after is false and the cut is again 40. The group is noted now, for
    // sorting the pieces later.
    bool const after = piece->Start() >= original->End();
    TimelineWriteLocker locker(lock());
    m_splitPieces.append(
        SplitPiece{piece, original, original->getSlugGroup(), after ? piece->Start() : piece->End(), after});
}

void TimeLine_Core::onCreateSlugGroupsFromSplit(int trackIndex, boost::shared_ptr<TrackUndoState> const& undo)
{
    TimelineWriteLocker locker(lock());
    // A locked track is not cut: the last one that is closes the edit.
    int last = -1;
    for (int i = 0; i < m_tracks.size(); ++i)
        if (!m_tracks.at(i)->isLocked())
            last = i;
    // Calls for earlier tracks only leave their pieces waiting. With tracks 0 to 2 and track 2
    // locked, the call for track 1 does the grouping.
    if (trackIndex < last)
        return;
    while (!m_splitPieces.isEmpty()) {
        // Each round takes out all pieces whose originals shared a group, so the list shrinks
        // every time and the loop ends. Pieces without a former group are handled together as
        // well.
        SlugGroup* const former = m_splitPieces.first().former;
        QList<SplitPiece> cut;
        for (int i = 0; i < m_splitPieces.size();) {
            if (m_splitPieces.at(i).former == former)
                cut.append(m_splitPieces.takeAt(i));
            else
                ++i;
        }
        SlugGroup* const regrouped = new SlugGroup;
        std::unordered_set<Slug const*> pieces;
        for (SplitPiece const& each : cut) {
            regrouped->addSlugToGroup(each.piece);
            pieces.insert(each.piece.get());
        }
        // A cut divides a group: a member that lies wholly on the pieces' side goes with them, so that the
        // picture of a sound cut before it stays with the sound under it.
        bool const after = cut.first().after;
        bool const oneSide = std::all_of(cut.cbegin(), cut.cend(),
                                         [after](SplitPiece const& each) { return each.after == after; });
        // Members must lie beyond the farthest cut. With pieces after cuts at 40 and 48 the frame
        // is 48, so a member starting at 45 stays in the old group. If pieces lie on both sides,
        // no other member moves.
        unsigned long frame = cut.first().cut;
        for (SplitPiece const& each : cut)
            frame = after ? std::max(frame, each.cut) : std::min(frame, each.cut);
        if (former != nullptr && oneSide) {
            for (SlugPtr const& member : former->getGroupSlugList()) {
                if (!member->isOnTrack() || pieces.count(member.get()) != 0 ||
                    !(after ? member->Start() >= frame : member->End() <= frame))
                    continue;
                // Leaving first and joining second makes the member's group pointer end at the new
                // group; the old group's destructor compares that pointer and leaves the member
                // alone.
                former->removeSlugFromGroup(member);
                regrouped->addSlugToGroup(member);
                if (undo)
                    undo->rememberRegroup(member, cut.first().original);
            }
        }
        // From here on the manager owns the new group and relays its requests.
        m_slugGroupManager->addSlugGroup(regrouped);
    }
}

boost::shared_ptr<TimeLine_Core> TimeLine_Core::copy(bool newIds, bool selectedOnly) const
{
    boost::shared_ptr<TimeLine_Core> result(new TimeLine_Core(true));
    TimelineReadLocker locker(lock());
    // getId() creates the source's id if it has none yet, so both timelines share one. With newIds
    // the copy gets its own on first request.
    if (!newIds)
        result->setId(getId());
    result->setName(m_name);
    QMap<SlugGroup*, SlugGroup*> groups;
    for (TrackPtr const& source : m_tracks) {
        // Video is appended at the border and audio at the end, which repeats the source's order.
        // With selectedOnly a track may stay empty but is still created, so the positions match
        // for the main track below.
        TrackPtr const track = result->AppendNewTrack(source->trackType(), true);
        SlugList copies;
        for (SlugPtr const& slug : source->getSlugs()) {
            if (selectedOnly && !slug->isSelected())
                continue;
            SlugPtr const copied = slug->copy(newIds);
            copies.append(copied);
            // Slugs that share a group in the source share a new one in the copy. The reference
            // points into the map, where a missing entry starts as null, so the assignment below
            // is remembered for the next slug.
            SlugGroup*& group = groups[slug->getSlugGroup()];
            if (!group) {
                group = new SlugGroup;
                // Owned by the copy, but its requests reach no timeline.
                result->m_slugGroupManager->adoptUnregisteredSlugGroup(group);
            }
            group->addSlugToGroup(copied);
        }
        track->Add(copies, boost::shared_ptr<TrackUndoState>());
        track->setVisible(source->isVisible());
        track->setLocked(source->isLocked());
    }
    // The copy's tracks stand in the same order: its main edit is the track at the same place.
    if (TrackPtr const chosen = m_mainTrack.lock())
        if (int const at = m_tracks.indexOf(chosen); at >= 0)
            result->setMainTrack(result->getTrack(static_cast<unsigned long>(at)));
    // Replaces the true that was passed to the constructor above. The burn-in and watermark
    // settings are not carried over.
    result->m_viewerTimeline = m_viewerTimeline;
    result->m_ownFrameRate = m_ownFrameRate;
    result->m_recordStart = m_recordStart;
    result->m_recordDropFrame = m_recordDropFrame;
    return result;
}

boost::shared_ptr<TOVA::Clip> TimeLine_Core::getBlackClip() const
{
    return m_blackSlug->getClip();
}

// The settings object is shared with the caller, so later changes to it show here too.
void TimeLine_Core::setBurnInSettings(boost::shared_ptr<Blit::BurnIn_Settings> const& settings)
{
    m_burnInSettings = settings;
}

void TimeLine_Core::setWatermarkSettings(boost::shared_ptr<Blit::Watermark_Settings> const& settings)
{
    m_watermarkSettings = settings;
}

} // namespace TIMELINE
