/*
 * Keeps a track's slugs in the order they were put on and carries out the edits on them. List
 * edits work in three steps: they give the undo record, when there is one, the old state, change
 * the list under the shared write lock, and emit signals once the lock is released. The low-level
 * helpers that put one slug on or take one off neither lock nor signal, so their callers must.
 * Overwrites go further: they can also cut group members on other tracks, then report the new
 * pieces track by track and have them grouped.
 */
#include "timeline/Track.h"

#include "core/BoostConnectionList.h"
#include "core/ZarnUuid.h"
#include "timeline/GroupMove.h"
#include "timeline/SlugGroup.h"
#include "timeline/TimelineLock.h"
#include "timeline/TrackUndoState.h"

#include <algorithm>
#include <limits>

namespace TIMELINE {

namespace {

// The length the slugs fill when laid back to back, the same sum placeFrom runs through as it
// places them. Gaps between their present positions do not count.
unsigned long totalDuration(SlugList const& slugs)
{
    unsigned long total = 0;
    for (SlugPtr const& slug : slugs)
        total += slug->Duration();
    return total;
}

// Identity, not equality: two slugs with the same content and bounds are still different slugs
// here.
bool sameSlug(SlugPtr const& a, SlugPtr const& b)
{
    return a.get() == b.get();
}

} // namespace

Track::Track(boost::shared_ptr<TimelineLock> const& lock, Track_Type type) : m_lock(lock), m_type(type) {}

// The connected slots capture `this`, so the connection lists are dropped before the slugs and
// while the track's members still exist.
Track::~Track()
{
    m_placeholders.clear();
    m_slugConnections.clear();
    m_slugs.clear();
}

// Returns a copy taken under the read lock. QList shares its data until one side changes, so the
// copy is cheap and later edits do not show in it; the slugs themselves are shared.
SlugList const Track::getSlugs() const
{
    TimelineReadLocker locker(lock());
    return m_slugs;
}

// A lone empty slug counts as none, so this can be 0 while getSlug(0) still returns a slug.
unsigned long Track::numSlugs() const
{
    if (m_slugs.size() == 1 && m_slugs.first()->isEmpty())
        return 0;
    return static_cast<unsigned long>(m_slugs.size());
}

// The index is a place in the list, not a position in time. Past the end the result is null, which
// setVisible relies on for a track without slugs.
SlugPtr Track::getSlug(unsigned long index) const
{
    TimelineReadLocker locker(lock());
    if (index >= static_cast<unsigned long>(m_slugs.size()))
        return SlugPtr();
    return m_slugs.at(int(index));
}

// Sorts a copy, so the track keeps its own order, on which the indices in the undo records depend.
// Slugs that compare equal may come out in either order.
SlugList Track::getSortedSlugs() const
{
    SlugList sorted = getSlugs();
    std::sort(sorted.begin(), sorted.end(),
              [](SlugPtr const& a, SlugPtr const& b) { return a && b && *a < *b; });
    return sorted;
}

// Where slugs overlap, the one that stands first in the list wins; hidden ones are passed over.
// Null means no visible slug covers the frame.
SlugPtr Track::findSlug(unsigned long frame) const
{
    TimelineReadLocker locker(lock());
    for (SlugPtr const& slug : m_slugs) {
        if (!slug->isHidden() && slug->Contains(frame))
            return slug;
    }
    return SlugPtr();
}

SlugList Track::findSelectedSlugs() const
{
    TimelineReadLocker locker(lock());
    SlugList result;
    for (SlugPtr const& slug : m_slugs) {
        if (slug->isSelected())
            result.append(slug);
    }
    return result;
}

bool Track::hasStillSequenceClips() const
{
    TimelineReadLocker locker(lock());
    return std::any_of(m_slugs.cbegin(), m_slugs.cend(), [](SlugPtr const& slug) {
        // A slug may have no clip, so that is tested before the type is read.
        return slug->getClip() && slug->getClip()->getClipType() == 10;
    });
}

// The list is not in time order, so the last entry need not end last and every slug is looked at.
// Slugs ending at 300 and 120 give 300, gaps included; an empty track gives 0.
unsigned long Track::Total() const
{
    TimelineReadLocker locker(lock());
    unsigned long total = 0;
    for (SlugPtr const& slug : m_slugs)
        total = std::max(total, slug->End());
    return total;
}

// Width and height are maximised separately, so the result may be no slug's real size: 1920x1080
// and 1080x1920 give 1920x1920. An empty track gives 0x0.
QSize Track::maxSourcesize(bool selectedOnly) const
{
    TimelineReadLocker locker(lock());
    QSize result(0, 0);
    for (SlugPtr const& slug : m_slugs) {
        QSize const size = slug->maxSourcesize(selectedOnly);
        result = QSize(std::max(result.width(), size.width()), std::max(result.height(), size.height()));
    }
    return result;
}

QSize Track::minFramesize(bool selectedOnly) const
{
    TimelineReadLocker locker(lock());
    // The largest int, so that the first slug's size always replaces it. A track without slugs
    // returns this value unchanged, and callers must expect it.
    QSize result(2147483647, 2147483647);
    for (SlugPtr const& slug : m_slugs) {
        QSize const size = slug->minFramesize(selectedOnly);
        result = QSize(std::min(result.width(), size.width()), std::min(result.height(), size.height()));
    }
    return result;
}

SlugList Track::getMarkedFramesAsSlugs() const
{
    TimelineReadLocker locker(lock());
    SlugList result;
    unsigned long position = 0;
    // In the order the sequence shows the slugs.
    SlugList sorted = m_slugs;
    // The sort is stable, so slugs that compare equal keep the order they were put on; it works on
    // a copy and leaves the track's list alone.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](SlugPtr const& a, SlugPtr const& b) { return a && b && *a < *b; });
    for (SlugPtr const& slug : sorted)
        result += slug->getMarkedFramesAsSlugs(position);
    return result;
}

// The id is made on first request and then kept. One given through setId earlier is used as it is,
// while setting an empty one makes the next call generate a new id.
QString Track::getId()
{
    if (m_id.isEmpty())
        m_id = ZarnUuid::generateUuid();
    return m_id;
}

bool Track::isVisible() const
{
    TimelineReadLocker locker(lock());
    return m_visible;
}

void Track::setVisible(bool visible)
{
    {
        TimelineWriteLocker locker(lock());
        m_visible = visible;
    }
    // Emitted after the write lock is released, so receivers do not run under it, and also when
    // the value did not change.
    visibilityChanged();
    SlugPtr const first = getSlug(0);
    if (first && first->getClip())
        first->getClip()->markersChanged();
}

// This is the user-facing lock flag, not the thread lock. cutGroupAround reads it to leave group
// members on other locked tracks alone.
bool Track::isLocked() const
{
    TimelineReadLocker locker(lock());
    return m_locked;
}

void Track::setLocked(bool locked)
{
    TimelineWriteLocker locker(lock());
    m_locked = locked;
}

int Track::getTrackIndex() const
{
    TimelineReadLocker locker(lock());
    return m_index;
}

// Slugs carry their own copy of the track index, so a change here has to be passed on to them.
void Track::setTrackIndex(int index)
{
    {
        TimelineWriteLocker locker(lock());
        m_index = index;
    }
    setTrackIndexOfSlugs();
}

void Track::setTrackIndexOfSlugs()
{
    TimelineReadLocker locker(lock());
    for (SlugPtr const& slug : m_slugs)
        slug->setTrackIndex(m_index);
}

// Appends one slug without locking or signalling; the list edits call it with the write lock held
// and emit slugsInserted themselves.
bool Track::Insert(SlugPtr const& slug)
{
    putOn(slug, m_slugs.size());
    return true;
}

void Track::putOn(SlugPtr const& slug, int index)
{
    slug->setIsOnTrack(true);
    slug->setTrackIndex(m_index);
    // An index out of range is pulled to the nearest end: 9 on a list of three appends at 3.
    m_slugs.insert(std::clamp(index, 0, int(m_slugs.size())), slug);
    // Kept under the slug's key so that Delete can drop the connections together with the slug.
    // The slots hold a plain `this`, so they must not outlive the track.
    boost::shared_ptr<BoostConnectionList> connections(new BoostConnectionList);
    connections->add(slug->boundsChanged.connect([this] { onSlugBoundsChanged(); }));
    // The answer of the track's own aboutToClose is handed back, so its receivers take part in the
    // slug's decision.
    connections->add(slug->aboutToClose.connect([this] { return onSlugAboutToClose(); }));
    m_slugConnections.insert(slug, connections);
}

bool Track::Delete(SlugPtr const& slug)
{
    auto const it =
        std::find_if(m_slugs.begin(), m_slugs.end(), [&](SlugPtr const& s) { return sameSlug(s, slug); });
    if (it == m_slugs.end())
        return false;
    // A reference of its own keeps the slug alive through the steps below, even if `slug` refers
    // to the list entry being erased. It is also the right map key: boost::shared_ptr orders by
    // ownership, while the search above went by address.
    SlugPtr const held = *it;
    held->setIsOnTrack(false);
    m_slugConnections.remove(held);
    m_slugs.erase(it);
    return true;
}

void Track::takeOff(SlugPtr const& slug, boost::shared_ptr<TrackUndoState> const& undo)
{
    // The index must be read before the removal. Taking A and then B off [A, B, C] records 0 for
    // both, since B has moved up by then; putting back B at 0 and then A at 0 restores the list. A
    // slug that is not on the track is not recorded.
    int const index = int(
        std::find_if(m_slugs.cbegin(), m_slugs.cend(), [&](SlugPtr const& s) { return sameSlug(s, slug); }) -
        m_slugs.cbegin());
    if (Delete(slug) && undo)
        undo->rememberListIndex(slug, index);
}

void Track::PutBack(QList<ListPlace> const& places)
{
    if (places.isEmpty())
        return;
    TimelineWriteLocker locker(lock());
    for (ListPlace const& place : places)
        putOn(place.slug, place.index);
}

// With `pos` 100 and durations 30 and 20, the slugs start at 100 and 130. Each gets its position
// before it joins the track.
void Track::placeFrom(SlugList const& slugs, unsigned long pos)
{
    for (SlugPtr const& slug : slugs) {
        slug->SetOffset(long(pos));
        Insert(slug);
        pos += slug->Duration();
    }
}

// The slugs keep the positions they already have; only Append, Insert at a position and Overlay
// move them.
void Track::Add(SlugList const& slugs, boost::shared_ptr<TrackUndoState> const& undo)
{
    if (slugs.isEmpty())
        return;
    if (undo)
        undo->rememberInserted(slugs);
    {
        TimelineWriteLocker locker(lock());
        for (SlugPtr const& slug : slugs)
            Insert(slug);
    }
    slugsInserted(slugs);
}

// Differs from Add in that it takes no lock and emits nothing; a caller that needs either has to
// provide it.
void Track::AddEx(SlugList const& slugs, boost::shared_ptr<TrackUndoState> const& undo)
{
    if (slugs.isEmpty())
        return;
    if (undo)
        undo->rememberInserted(slugs);
    for (SlugPtr const& slug : slugs)
        Insert(slug);
}

void Track::Append(SlugList const& slugs, boost::shared_ptr<TrackUndoState> const& undo)
{
    if (slugs.isEmpty())
        return;
    // The latest end on the track, read before the new slugs join, as they would otherwise count
    // towards it.
    unsigned long const end = Total();
    if (undo)
        undo->rememberInserted(slugs);
    {
        TimelineWriteLocker locker(lock());
        placeFrom(slugs, end);
    }
    slugsInserted(slugs);
}

// Makes room at `pos` in three steps whose order matters: slugs running across `pos` are split,
// everything starting at or after `pos` moves right by the new length, and only then are the new
// slugs placed, so that they are not moved themselves.
void Track::Insert(SlugList const& slugs, unsigned long pos, boost::shared_ptr<TrackUndoState> const& undo)
{
    if (slugs.isEmpty())
        return;
    if (undo)
        undo->rememberInserted(slugs);
    SlugList rightParts;
    {
        TimelineWriteLocker locker(lock());
        for (SlugList const held = m_slugs; SlugPtr const& s : held) {
            // A slug that starts exactly at `pos` needs no split; the shift below moves it whole.
            if (!s->Contains(pos) || s->Start() == pos)
                continue;
            unsigned long const e = s->ClipEnd();
            long const c = s->timelineFrameToClipFrame(long(pos));
            if (undo)
                undo->rememberInOut(s);
            // At one clip frame per timeline frame, a slug at 100 showing 0 to 49 and split at 120
            // has `c` 20: the left part ends at 19, the right part shows 20 to 49. For `c` of 0 or
            // less, `c - 1` would wrap to a huge unsigned value, hence the guard.
            s->SetClipEndGroup(c <= 0 ? 0 : static_cast<unsigned long>(c - 1));
            SlugPtr const right = s->copy(true);
            if (undo)
                undo->rememberInserted(SlugList() << right);
            right->SetOffset(long(pos));
            // The end first: the group keeps an in point at or below the out point, which at this moment
            // is still the left part's.
            right->SetClipEndGroup(e);
            right->SetClipStartGroup(static_cast<unsigned long>(std::max(0L, c)));
            rightParts.append(right);
        }
        // The right parts join before the shift so that they move with the rest.
        for (SlugPtr const& right : rightParts)
            Insert(right);
        unsigned long const total = totalDuration(slugs);
        for (SlugList const held = m_slugs; SlugPtr const& s : held) {
            if (s->Start() < pos)
                continue;
            if (undo)
                undo->rememberPosition(s);
            s->Shift(long(total));
        }
        placeFrom(slugs, pos);
    }
    // The right parts are as new to the receivers as the inserted slugs, so both are reported.
    slugsInserted(slugs + rightParts);
}

// The range cleared is exactly as long as the new slugs together, which are then laid into it back
// to back.
void Track::Overlay(SlugList const& slugs, unsigned long pos, TrackUndoMap* undoMap, OverwritePieces* pieces)
{
    overlayRange(slugs, pos, pos + totalDuration(slugs), true, undoMap, pieces);
}

// Here the range comes from the caller and the slugs stay at the positions they already have.
void Track::OverlayDropClips(SlugList const& slugs, unsigned long rangeStart, unsigned long rangeEnd,
                             TrackUndoMap* undoMap, OverwritePieces* pieces)
{
    overlayRange(slugs, rangeStart, rangeEnd, false, undoMap, pieces);
}

namespace {

// The map is keyed by shared pointers and a track knows itself only by address, so the entries are
// searched one by one. Null means that no record is kept for this track.
boost::shared_ptr<TrackUndoState> undoStateOf(Track const* track, TrackUndoMap* undoMap)
{
    if (undoMap) {
        for (auto it = undoMap->cbegin(); it != undoMap->cend(); ++it) {
            if (it.key().get() == track)
                return it.value();
        }
    }
    return boost::shared_ptr<TrackUndoState>();
}

// The track's own reference to the slug, or null when the slug is not on it.
SlugPtr heldOn(SlugList const& onTrack, Slug const* slug)
{
    for (SlugPtr const& s : onTrack) {
        if (s.get() == slug)
            return s;
    }
    return SlugPtr();
}

} // namespace

void Track::cutGroupAround(SlugPtr const& slug, unsigned long from, unsigned long to, TrackUndoMap* undoMap,
                           OverwritePieces* pieces, QList<CutPiece>& made, SlugList& cut)
{
    SlugGroup* const group = slug->getSlugGroup();
    // A slug without a group, or one its group does not list, is still cut: it is put in front as
    // a member.
    SlugList members = group ? group->getGroupSlugList() : SlugList();
    if (!heldOn(members, slug.get()))
        members.prepend(slug);
    struct Cut
    {
        SlugPtr held;
        Track* home;
        boost::shared_ptr<TrackUndoState> undo;
    };
    QList<Cut> across;
    bool heads = false;
    bool tails = false;
    for (SlugPtr const& member : members) {
        // Only members that lie partly inside the range lose frames; a covered one on this track goes with
        // the caller's removals.
        if (!member->isOnTrack() || member->End() <= from || member->Start() >= to ||
            (member->Start() >= from && member->End() <= to))
            continue;
        // A member on a track the edit keeps no record of, or on a locked track, stays as it is: nothing
        // could put it back.
        Track* home = nullptr;
        // Found on this track first, then on the tracks of the undo map. This track is cut with or
        // without a record; the others need one.
        SlugPtr held = heldOn(m_slugs, member.get());
        if (held) {
            home = this;
        } else if (undoMap) {
            for (auto it = undoMap->cbegin(); it != undoMap->cend() && !held; ++it) {
                if (it.key() && (held = heldOn(it.key()->m_slugs, member.get())))
                    home = it.key().get();
            }
        }
        boost::shared_ptr<TrackUndoState> const undo = home ? undoStateOf(home, undoMap) : nullptr;
        if (!home || (home != this && (!undo || home->m_locked)))
            continue;
        heads = heads || (held->Start() < from && held->End() <= to);
        tails = tails || (held->Start() >= from && held->End() > to);
        across.append(Cut{held, home, undo});
    }
    // A member that crosses the whole range keeps the side its group keeps: its frames before the range
    // when some member ends inside it or none starts there, else its frames after, so that what stays in
    // step stays in one group.
    bool const keepHead = heads || !tails;
    // A second pass, because which side a crossing member keeps depends on all the members
    // gathered above.
    for (Cut const& each : across) {
        SlugPtr const& held = each.held;
        // Both clip frames are read before any trim changes the slug they are computed from. For
        // the range [100, 200) and a slug at 50 showing 0 to 199 at one clip frame per timeline
        // frame, `first` is 50 and `after` is 150. Keeping the head leaves 0 to 49 in place and
        // puts a piece with 150 to 199 at 200.
        long const first = held->timelineFrameToClipFrame(long(from));
        long const after = held->timelineFrameToClipFrame(long(to));
        if (each.undo) {
            each.undo->rememberInOut(held);
            each.undo->rememberPosition(held);
        }
        bool const crosses = held->Start() < from && held->End() > to;
        if (crosses) {
            // On a redo the piece made the first time is used again, as later commands may refer
            // to it; its position and trim are set anew either way.
            SlugPtr piece = pieces ? pieces->value(held) : SlugPtr();
            if (!piece) {
                piece = held->copy(true);
                piece->SetSelected(false);
            }
            if (keepHead) {
                piece->SetOffset(long(to));
                piece->Trim(static_cast<unsigned long>(after), held->ClipEnd());
            } else {
                piece->SetOffset(long(held->Start()));
                piece->Trim(held->ClipStart(), static_cast<unsigned long>(first - 1));
            }
            if (each.undo)
                each.undo->rememberInserted(SlugList() << piece);
            each.home->Insert(piece);
            if (pieces)
                pieces->insert(held, piece);
            made.append(CutPiece{piece, each.home, held});
        }
        // A slug that keeps its head stays where it starts. One that keeps its tail loses frames
        // at the front, so it is also moved to the end of the range.
        if (held->Start() < from && (!crosses || keepHead)) {
            held->Trim(held->ClipStart(), static_cast<unsigned long>(first - 1));
        } else {
            held->Trim(static_cast<unsigned long>(after), held->ClipEnd());
            held->SetOffset(long(to));
        }
        cut.append(held);
    }
}

void Track::overlayRange(SlugList const& slugs, unsigned long pos, unsigned long end, bool place,
                         TrackUndoMap* undoMap, OverwritePieces* pieces)
{
    // Without new slugs nothing happens at all: the range is not cleared, not even one passed to
    // OverlayDropClips.
    if (slugs.isEmpty())
        return;
    boost::shared_ptr<TrackUndoState> const undo = undoStateOf(this, undoMap);
    SlugList removed;
    // The cuts reach a group's members on other tracks; their boundsChanged wait until the lock is released,
    // so that no reader on another thread sees a slug half cut and no receiver runs under the lock.
    SlugList cut;
    QList<CutPiece> made;
    {
        TimelineWriteLocker locker(lock());
        // Only what lies inside [pos, end) goes, on every track of a group: a slug outside it stays whatever
        // its group holds.
        for (SlugList const held = m_slugs; SlugPtr const& s : held) {
            // The loop runs over a copy because cutGroupAround adds pieces to the list. The slugs
            // are shared, though, so one already cut as a member of an earlier slug's group is
            // tested here with its new bounds.
            if (s->Start() >= pos && s->End() <= end) {
                removed.append(s);
            } else if (s->Start() < end && s->End() > pos) {
                cutGroupAround(s, pos, end, undoMap, pieces, made, cut);
            }
        }
        if (undo)
            undo->rememberInserted(slugs);
        if (place) {
            placeFrom(slugs, pos);
        } else {
            for (SlugPtr const& slug : slugs)
                Insert(slug);
        }
        if (undo)
            undo->rememberDeleted(removed);
        // `removed` was gathered before the new slugs were placed, so none of those can be taken
        // off here.
        for (SlugPtr const& slug : removed)
            takeOff(slug, undo);
    }
    for (SlugPtr const& slug : cut)
        slug->boundsChanged();
    SlugList inserted = slugs;
    // Pieces that landed on other tracks are sorted by track, so that each track announces its
    // own.
    QMap<Track*, SlugList> elsewhere;
    for (CutPiece const& each : made) {
        if (each.track == this)
            inserted.append(each.piece);
        else
            elsewhere[each.track].append(each.piece);
    }
    slugsInserted(inserted);
    for (auto it = elsewhere.cbegin(); it != elsewhere.cend(); ++it)
        it.key()->slugsInserted(it.value());
    if (!removed.isEmpty())
        slugsRemoved(removed);
    if (made.isEmpty())
        return;
    // The pieces of one group, on whatever tracks they lie, become one group of their own at once: every
    // piece of this edit is made.
    for (CutPiece const& each : made)
        insertSlugGroupFromSplit(each.piece, each.original);
    createSlugGroupsFromSplit(std::numeric_limits<int>::max(), undo);
}

void Track::Delete(SlugList const& slugs, boost::shared_ptr<TrackUndoState> const& undo)
{
    if (slugs.isEmpty())
        return;
    if (undo) {
        // Positions are recorded while the slugs are still on the track. Unlike RippleDelete, this
        // leaves a gap where they were.
        for (SlugPtr const& slug : slugs)
            undo->rememberPosition(slug);
        undo->rememberDeleted(slugs);
    }
    {
        TimelineWriteLocker locker(lock());
        for (SlugPtr const& slug : slugs)
            takeOff(slug, undo);
    }
    slugsRemoved(slugs);
}

void Track::DeleteAll(boost::shared_ptr<TrackUndoState> const& undo)
{
    // Works from a copy of the list; passing the member itself would have it shrink while it is
    // being walked.
    Delete(getSlugs(), undo);
}

void Track::RippleDelete(SlugList const& slugs, unsigned long from, unsigned long length,
                         boost::shared_ptr<TrackUndoState> const& undo)
{
    // An empty list still shifts what follows `from`: callers close a range that way.
    if (undo) {
        undo->rememberRippleDeleted(slugs);
        for (SlugPtr const& slug : slugs)
            undo->rememberPosition(slug);
    }
    {
        TimelineWriteLocker locker(lock());
        for (SlugList const held = m_slugs; SlugPtr const& s : held) {
            // Only slugs starting after `from` move. With `from` 100 and `length` 50, a slug at
            // 150 goes to 100 while one at 100 stays. Slugs about to be deleted are still on the
            // track and shift too, but their positions were recorded beforehand.
            if (s->Start() <= from)
                continue;
            if (undo)
                undo->rememberPosition(s);
            s->Shift(-long(length));
        }
        for (SlugPtr const& slug : slugs)
            takeOff(slug, undo);
    }
    slugsRemoved(slugs);
}

void Track::DeleteGap(long pos, int length, boost::shared_ptr<TrackUndoState> const& undo)
{
    {
        TimelineWriteLocker locker(lock());
        SlugList later;
        for (SlugPtr const& s : m_slugs)
            if (long(s->Start()) > pos)
                later.append(s);
        // The members of their groups on the other tracks close up with them: a group plays together.
        for (SlugPtr const& s : withGroupMembers(later)) {
            if (undo)
                undo->rememberPosition(s);
            s->Shift(-long(length));
        }
    }
    // No slug left the track; the empty list only tells receivers that its layout changed.
    slugsRemoved(SlugList());
}

// `piece` goes both ways: null asks for a new copy, which is handed back, and a piece from an
// earlier run is used again. It is reset when no visible slug covers `frame`.
void Track::Split(unsigned long frame, SlugPtr& piece, boost::shared_ptr<TrackUndoState> const& undo)
{
    SlugPtr const s = findSlug(frame);
    if (!s) {
        piece.reset();
        createSlugGroupsFromSplit(getTrackIndex(), undo);
        return;
    }
    s->SetSelected(false);
    // A cut on a slug's first frame splits nothing here; the pieces of the other tracks still get their
    // groups, else they would wait for the next split and be linked to its pieces.
    if (s->Start() == frame) {
        createSlugGroupsFromSplit(getTrackIndex(), undo);
        return;
    }
    if (!piece)
        piece = s->copy(true);
    {
        TimelineWriteLocker locker(lock());
        // At one clip frame per timeline frame, a slug at 100 showing 10 to 59 and split at 130
        // has `c` 40: it keeps 10 to 39, and the piece shows 40 to 59 from 130.
        long const c = s->timelineFrameToClipFrame(long(frame));
        unsigned long const e = s->ClipEnd();
        piece->SetOffset(long(frame));
        piece->Trim(static_cast<unsigned long>(c), e);
        Insert(piece);
        // The in and out points must be recorded before the trim below, or undo would bring back
        // the shortened slug.
        if (undo) {
            undo->rememberInserted(SlugList() << piece);
            undo->rememberInOut(s);
        }
        s->Trim(s->ClipStart(), static_cast<unsigned long>(c - 1));
    }
    s->boundsChanged();
    slugsInserted(SlugList() << piece);
    insertSlugGroupFromSplit(piece, s);
    // Comes after the pair has been announced, so that this cut's piece is among those to be
    // grouped.
    createSlugGroupsFromSplit(getTrackIndex(), undo);
}

void Track::AddPlaceholders(QList<TrackPlaceholderPtr> const& placeholders)
{
    m_placeholders += placeholders;
    placeholdersInserted(placeholders);
}

void Track::RemovePlaceholders(QList<TrackPlaceholderPtr> const& placeholders)
{
    // Placeholders not on the track are skipped, yet the signal carries the whole list that was
    // passed in.
    for (TrackPlaceholderPtr const& placeholder : placeholders)
        m_placeholders.removeOne(placeholder);
    placeholdersRemoved(placeholders);
}

void Track::ShiftPlaceholders(long dx)
{
    for (TrackPlaceholderPtr const& placeholder : m_placeholders)
        placeholder->Shift(dx);
}

// Limits a move to the left so that no placeholder starts before 0. With starts 30 and 80 and `dx`
// -50, the first would land at -20, so the result is -30. A move that keeps them all at 0 or later
// comes back unchanged.
long Track::CalculateMaxPlaceholderShift(long dx) const
{
    long shift = dx;
    for (TrackPlaceholderPtr const& placeholder : m_placeholders) {
        if (placeholder->Start() + dx < 0)
            shift = std::max(shift, -placeholder->Start());
    }
    return shift;
}

// The first match in list order; null when the frame lies in none.
TrackPlaceholderPtr Track::GetPlaceholderAt(long frame) const
{
    for (TrackPlaceholderPtr const& placeholder : m_placeholders) {
        if (placeholder->Contains(frame))
            return placeholder;
    }
    return TrackPlaceholderPtr();
}

} // namespace TIMELINE
