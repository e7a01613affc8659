/*
 * Applies one edit to a set of linked slugs, working through a list from getGroupSlugList() and
 * leaving members that are off their track alone, except where an absolute trim brings one back.
 * An absolute trim that passes a member by takes it off its track through deleteSlug and stores a
 * correction in m_inTrimDetached or m_outTrimDetached; a later clear uses that value to place the
 * member again and emits addSlug. Undo works from two record maps, which the caller keeps from the
 * edit and passes in again. Slugs point back at their group, so every way out of the group must
 * deal with that pointer.
 */
#include "timeline/SlugGroup.h"

#include "audio/ClipBaseAudio.h"
#include "timeline/ClipAudioAccess.h"
#include "timeline/Slug.h"

#include <algorithm>

using TIMELINE::Slug;

namespace {

typedef boost::shared_ptr<Slug> SlugPtr;

long startOf(SlugPtr const& m)
{
    return long(m->Start());
}

long endOf(SlugPtr const& m)
{
    return long(m->End());
}

// The end is exclusive: a member from 100 to 150 contains 100 and 149 but not 150.
bool containsFrame(SlugPtr const& m, long t)
{
    return startOf(m) <= t && t < endOf(m);
}

void setStart(SlugPtr const& m, long t)
{
    m->SetOffset(t);
}

// A member's clip in and out; a member without a clip keeps its own.
void setClipIn(SlugPtr const& m, long in)
{
    if (boost::shared_ptr<TOVA::Clip> clip = m->getClip())
        clip->setIn(static_cast<unsigned long>(std::max(0L, in)));
    else
        m->SetClipStartGroup(static_cast<unsigned long>(std::max(0L, in)));
}

void setClipOut(SlugPtr const& m, long out)
{
    if (boost::shared_ptr<TOVA::Clip> clip = m->getClip())
        clip->setOut(static_cast<unsigned long>(std::max(0L, out)));
    else
        m->SetClipEndGroup(static_cast<unsigned long>(std::max(0L, out)));
}

// The clip in back at a recorded frame; returns the member's start moved by as many timeline frames.
long restoreClipIn(SlugPtr const& m, long recorded)
{
    // Both positions are taken before the clip in changes, because b depends on the present
    // ClipStart(). At one clip frame per timeline frame, a recorded 10 against a present 25 gives
    // a - b = -15, so a member starting at 100 gets 85 back. The caller must still set that start.
    long const a = m->clipFrameToTimelineFrame(recorded);
    long const b = m->clipFrameToTimelineFrame(long(m->ClipStart()));
    setClipIn(m, recorded);
    return startOf(m) + (a - b);
}

long firstFrameOf(SlugPtr const& m)
{
    boost::shared_ptr<TOVA::Clip> clip = m->getClip();
    return clip ? clip->getFirstFrame() : 0;
}

// Without a clip the present ClipEnd() is returned, so detaching such a member at its out edge
// leaves that edge where it is.
long lastFrameOf(SlugPtr const& m)
{
    boost::shared_ptr<TOVA::Clip> clip = m->getClip();
    return clip ? clip->getLastFrame() : long(m->ClipEnd());
}

// Minus the source clip's audio sync offset, for bringing a detached member back in step.
long detachCorrection(SlugPtr const& source)
{
    boost::shared_ptr<TOVA::Clip> clip = source ? source->getClip() : boost::shared_ptr<TOVA::Clip>();
    if (!clip)
        return 0;
    boost::shared_ptr<ClipBaseAudio> audio = TIMELINE::clipBaseAudio(*clip);
    return audio ? -long(audio->getAudioSyncFrameOffset()) : 0;
}

} // namespace

// Returned by reference, so that detachMember and reattachMember change the stored map itself.
QMap<SlugGroup::SlugPtr, long>& SlugGroup::trimDetached(Edge edge)
{
    return edge == Edge::In ? m_inTrimDetached : m_outTrimDetached;
}

void SlugGroup::setClipEdge(SlugPtr const& m, Edge edge, long frame)
{
    if (edge == Edge::In)
        setClipIn(m, frame);
    else
        setClipOut(m, frame);
}

void SlugGroup::detachMember(SlugPtr const& m, SlugPtr const& source, Edge edge, long position,
                             TOVA::Clip::SlugShiftMap const& slugRecord)
{
    // The position, the opened clip edge and the correction are all in place before deleteSlug
    // goes out, so its receivers see the finished state. The clip edge is overwritten here, so a
    // caller that wants to undo it must put the old value into the clip record first.
    slugRecord->insert(m, position);
    setClipEdge(m, edge, edge == Edge::In ? firstFrameOf(m) : lastFrameOf(m));
    trimDetached(edge).insert(m, detachCorrection(source));
    deleteSlug(m);
}

// Dropping the entry makes the next clear treat the member as an ordinary one on its track instead
// of placing it a second time.
void SlugGroup::reattachMember(SlugPtr const& m, Edge edge)
{
    addSlug(m);
    trimDetached(edge).remove(m);
}

// The caller must have checked that slugRecord holds the member, since a missing entry would read
// as start 0. The clip edge is optional and stays as it is without a record. Edge and start are
// both set before addSlug goes out, so the member arrives on its track at its old place.
void SlugGroup::restoreDetached(SlugPtr const& m, Edge edge, TOVA::Clip::ClipShiftMap const& clipRecord,
                                TOVA::Clip::SlugShiftMap const& slugRecord)
{
    boost::shared_ptr<TOVA::Clip> const clip = m->getClip();
    if (clipRecord->contains(clip))
        setClipEdge(m, edge, clipRecord->value(clip));
    setStart(m, slugRecord->value(m));
    reattachMember(m, edge);
}

SlugGroup::SlugGroup(SlugList const& slugs)
{
    addSlugsToGroup(slugs);
}

// The comparison with this spares slugs that have joined another group since. Former members are
// held weakly and may be gone already, which lock() reports as null.
SlugGroup::~SlugGroup()
{
    for (SlugPtr const& m : m_members) {
        if (m && m->getSlugGroup() == this)
            m->setEmptySlugGroup();
    }
    for (boost::weak_ptr<Slug> const& former : m_formerMembers) {
        SlugPtr const m = former.lock();
        if (m && m->getSlugGroup() == this)
            m->setEmptySlugGroup();
    }
}

// Only a weak reference is kept, so a slug that has left the group is not kept alive by it.
void SlugGroup::release(SlugPtr const& slug)
{
    if (slug)
        m_formerMembers.append(slug->sharedSelf());
}

void SlugGroup::reset()
{
    m_members.clear();
    m_formerMembers.clear();
    m_inTrimDetached.clear();
    m_outTrimDetached.clear();
    m_maxCommands = -1;
    m_commandCount = 0;
    resetSplitGroup();
}

// Replaces the whole membership, and the old members become former ones before the list is
// overwritten. The entries must not be null, as each is dereferenced. A slug that is off its track
// now is entered as detached at both edges, with its start as the stored value, so a later clear
// of either edge can consider it.
void SlugGroup::addSlugsToGroup(SlugList const& slugs)
{
    for (SlugPtr const& m : m_members)
        release(m);
    m_members = slugs;
    for (SlugPtr const& m : m_members) {
        m->setSlugGroup(this);
        if (!m->isOnTrack()) {
            m_inTrimDetached.insert(m, startOf(m));
            m_outTrimDetached.insert(m, startOf(m));
        }
    }
}

// A null or a slug already present is ignored, so the list holds no duplicates through this path.
// Unlike addSlugsToGroup, it makes no detached entries.
void SlugGroup::addSlugToGroup(SlugPtr const& slug)
{
    if (!slug || slugExistsInGroup(slug))
        return;
    m_members.append(slug);
    slug->setSlugGroup(this);
}

bool SlugGroup::slugExistsInGroup(SlugPtr const& slug) const
{
    return std::any_of(m_members.cbegin(), m_members.cend(),
                       [&](SlugPtr const& m) { return m.get() == slug.get(); });
}

// The slug's own group pointer is left unchanged. It is listed as a former member instead, so the
// destructor can still reach it if it joins no other group; release() reads the list entry and so
// has to come before removeAt().
void SlugGroup::removeSlugFromGroup(SlugPtr const& slug)
{
    for (int i = 0; i < m_members.size(); ++i) {
        if (m_members.at(i).get() == slug.get()) {
            release(m_members.at(i));
            m_members.removeAt(i);
            return;
        }
    }
}

void SlugGroup::removeAllSlugs()
{
    // The copy keeps the slugs alive, and the group is already empty when setEmptySlugGroup() runs
    // on them.
    SlugList const members = m_members;
    m_members.clear();
    for (SlugPtr const& m : members)
        m->setEmptySlugGroup();
}

// The edits below loop over this separate list, so receivers of deleteSlug and addSlug can change
// the membership during a loop without disturbing it.
SlugGroup::SlugList SlugGroup::getGroupSlugList() const
{
    SlugList result;
    result.reserve(m_members.size());
    for (SlugPtr const& m : m_members)
        result.append(m->sharedSelf());
    return result;
}

template <typename F> long SlugGroup::minOverOnTrack(F value) const
{
    bool found = false;
    long result = 0;
    for (SlugPtr const& m : getGroupSlugList()) {
        if (!m->isOnTrack())
            continue;
        long const v = value(m);
        // The first value is taken as it is. Otherwise the initial 0 would win over starts such as
        // 40 and 25, whose minimum is 25.
        result = found ? std::min(result, v) : v;
        found = true;
    }
    return result;
}

// With no member on a track the initial 2147483647 comes back, whereas findSmallestStart() and
// findBiggestStart() return 0 then.
long SlugGroup::findSmallestEnd() const
{
    long result = 2147483647;
    for (SlugPtr const& m : m_members) {
        if (m->isOnTrack())
            result = std::min(result, endOf(m));
    }
    return result;
}

long SlugGroup::findSmallestStart() const
{
    // The smallest start, a member at frame 0 included.
    return minOverOnTrack(startOf);
}

long SlugGroup::findBiggestStart() const
{
    long result = 0;
    for (SlugPtr const& m : m_members) {
        if (m->isOnTrack())
            result = std::max(result, startOf(m));
    }
    return result;
}

// The four limit functions give the room that the tightest on-track member leaves to the whole
// group. Two members starting at 50 with limits 20 and 45 leave 30 and 5, so the group may move by
// 5. The slug argument has no influence on the result.
long SlugGroup::groupMinTrimLeftLimitDelta(SlugPtr const&, bool flag) const
{
    return minOverOnTrack(
        [flag](SlugPtr const& m) { return startOf(m) - long(m->getMinSlugTrimLeftLimit(flag)); });
}

long SlugGroup::groupMaxTrimLeftLimitDelta(SlugPtr const&) const
{
    return minOverOnTrack([](SlugPtr const& m) { return long(m->getMaxSlugTrimLeftLimit()) - startOf(m); });
}

long SlugGroup::groupMinTrimRightLimitDelta(SlugPtr const&) const
{
    return minOverOnTrack([](SlugPtr const& m) { return endOf(m) - long(m->getMinSlugTrimRightLimit()); });
}

long SlugGroup::groupMaxTrimRightLimitDelta(SlugPtr const&, bool flag) const
{
    return minOverOnTrack(
        [flag](SlugPtr const& m) { return long(m->getMaxSlugTrimRightLimit(flag)) - endOf(m); });
}

// The source is passed over; a null source leaves nobody out, which is how the absolute trims
// select every member on a track.
void SlugGroup::selectSlugGroup(Slug const* source, bool selected)
{
    for (SlugPtr const& m : getGroupSlugList()) {
        if (m->isOnTrack() && m.get() != source)
            m->selectSlugItem(selected);
    }
}

// A limit of -1 means no limit. After setMaxCommands(1) the first trimSlugGroupDx() or
// setOffsetSlugGroup() runs and the next call of either is refused, until setMaxCommands() sets
// the count back to 0.
bool SlugGroup::takeCommand()
{
    if (m_maxCommands != -1 && m_commandCount >= m_maxCommands)
        return false;
    ++m_commandCount;
    return true;
}

// The source is left out here, while setOffsetSlugGroup() moves it with the others. The command is
// counted even when no member is on a track.
void SlugGroup::trimSlugGroupDx(Slug const* source, int dIn, int dOut)
{
    if (!takeCommand())
        return;
    for (SlugPtr const& m : getGroupSlugList()) {
        if (m->isOnTrack() && m.get() != source)
            m->trimSlugItem(static_cast<unsigned long>(long(m->ClipStart()) + dIn),
                            static_cast<unsigned long>(long(m->ClipEnd()) + dOut));
    }
}

void SlugGroup::setOffsetSlugGroup(Slug const*, long dx)
{
    if (!takeCommand())
        return;
    for (SlugPtr const& m : getGroupSlugList()) {
        // Each start stops at 0 by itself: starts 3 and 10 with dx -5 become 0 and 5. The
        // distances between members survive only if dx is no lower than minus findSmallestStart().
        if (m->isOnTrack())
            setStart(m, std::max(0L, startOf(m) + dx));
    }
}

void SlugGroup::setClipInSlugGroup(int in)
{
    for (SlugPtr const& m : getGroupSlugList()) {
        // The clip in may reach the clip end but not pass it: 95 against an end of 80 becomes 80.
        // setClipOutSlugGroup() mirrors this at the clip start.
        if (m->isOnTrack())
            setClipIn(m, std::min(long(in), long(m->ClipEnd())));
    }
}

void SlugGroup::setClipOutSlugGroup(int out)
{
    for (SlugPtr const& m : getGroupSlugList()) {
        if (m->isOnTrack())
            setClipOut(m, std::max(long(out), long(m->ClipStart())));
    }
}

// A relative change keeps the differences between members: clip ins 10 and 14 with dx 5 become 15
// and 19. The only bound applied is the 0 in setClipIn().
void SlugGroup::setClipInSlugGroupDx(int dx)
{
    for (SlugPtr const& m : getGroupSlugList()) {
        if (m->isOnTrack())
            setClipIn(m, long(m->ClipStart()) + dx);
    }
}

void SlugGroup::setClipOutSlugGroupDx(int dx)
{
    for (SlugPtr const& m : getGroupSlugList()) {
        if (m->isOnTrack())
            setClipOut(m, long(m->ClipEnd()) + dx);
    }
}

void SlugGroup::setSlugStartSlugGroup(unsigned long frame)
{
    long const t = long(frame);
    for (SlugPtr const& m : getGroupSlugList()) {
        if (!m->isOnTrack() || !containsFrame(m, t))
            continue;
        // The clip frame has to be read before the in point and the start change, as it depends on
        // the present position. For a member at 100 with clip in 20, running one to one, t = 110
        // gives clip in 30 and start 110, so the picture at 110 stays the same.
        long const f = std::min(m->timelineFrameToClipFrame(t), long(m->ClipEnd()));
        if (boost::shared_ptr<TOVA::Clip> clip = m->getClip())
            clip->setIn(static_cast<unsigned long>(f));
        else
            m->SetClipStartGroup(static_cast<unsigned long>(f));
        setStart(m, t);
    }
}

void SlugGroup::setSlugEndSlugGroup(unsigned long frame)
{
    long const t = long(frame);
    for (SlugPtr const& m : getGroupSlugList()) {
        if (!m->isOnTrack() || !containsFrame(m, t))
            continue;
        long const c = m->timelineFrameToClipFrame(t);
        // Frame t itself is cut off, so the out point is the clip frame before it: a member at 100
        // with clip in 20 and t = 110 gets out 29. When t falls on the first frame, the out point
        // stays at ClipStart() instead of going below it.
        long const f = c > long(m->ClipStart()) ? c - 1 : long(m->ClipStart());
        if (boost::shared_ptr<TOVA::Clip> clip = m->getClip())
            clip->setOut(static_cast<unsigned long>(f));
        else
            m->SetClipEndGroup(static_cast<unsigned long>(f));
    }
}

// The clearing and undoing flags select one of four cases: set an in point, undo that, clear it,
// undo the clear. With inSequence the members keep their places on the timeline; without it the
// material closes up or opens by delta. The records are filled by the two forward cases and read
// by the two undo cases, so an undo needs the maps of its own edit.
void SlugGroup::setClipInSlugGroupAbsAndShift(bool clearing, bool inSequence, bool undoing,
                                              SlugPtr const& source, long t,
                                              TOVA::Clip::ClipShiftMap clipRecord,
                                              TOVA::Clip::SlugShiftMap slugRecord)
{
    if (!clipRecord || !slugRecord || !source)
        return;
    // Read once, before the loop can move the source.
    long const delta = startOf(source) - t;
    SlugList shifted;
    for (SlugPtr const& m : getGroupSlugList()) {
        boost::shared_ptr<TOVA::Clip> const clip = m->getClip();
        if (!clearing && !undoing) {
            if (!m->isOnTrack())
                continue;
            if (containsFrame(m, t)) {
                long const c = long(m->ClipStart());
                setClipIn(m, m->timelineFrameToClipFrame(t));
                long const d = t - startOf(m);
                // With the source at 100 and t = 110, delta is -10. A member at 100 then starts at
                // 110 in sequence, and at 100 again otherwise, having lost its first ten frames.
                setStart(m, inSequence ? startOf(m) + d : startOf(m) + d + delta);
                clipRecord->insert(clip, c);
            } else if (t <= endOf(m)) {
                if (!inSequence)
                    shifted.append(m);
            } else {
                // The member ends before t, so nothing of it would remain. Its clip in is recorded
                // before detachMember() resets it to the first frame.
                clipRecord->insert(clip, long(m->ClipStart()));
                detachMember(m, source, Edge::In, startOf(m), slugRecord);
            }
        } else if (!clearing && undoing) {
            if (slugRecord->contains(m)) {
                restoreDetached(m, Edge::In, clipRecord, slugRecord);
            } else if (!clipRecord->contains(clip)) {
                if (m->isOnTrack() && !inSequence)
                    shifted.append(m);
            } else if (m->isOnTrack()) {
                long const start = restoreClipIn(m, clipRecord->value(clip));
                setStart(m, inSequence ? std::max(0L, start) : start + delta);
            }
        } else if (clearing && !undoing) {
            if (m_inTrimDetached.contains(m)) {
                slugRecord->insert(m, startOf(m));
                // p is the timeline frame where the member would begin, counted back from the
                // source's clip frame 0 plus the stored correction, and r is how much of it lies
                // beyond t. With p = 90, t = 95 and a duration of 50, r is 45: the member restarts
                // at 95 with its clip in 45 frames before its clip end. A negative r leaves it off
                // the track.
                long const p = startOf(source) - long(source->ClipStart()) + m_inTrimDetached.value(m);
                long const r = p - t + long(m->Duration());
                if (r >= 0) {
                    setStart(m, std::max(p, t));
                    setClipIn(m, std::max(0L, long(m->ClipEnd()) - r));
                    reattachMember(m, Edge::In);
                }
            } else if (m->isOnTrack()) {
                clipRecord->insert(clip, long(m->ClipStart()));
                // With the source at 100 and t = 90, delta is 10: a clip in of 30 becomes 20 and,
                // in sequence, the start goes from 100 to 90. A clip in of 4 has too few frames: x
                // is -6, so the clip in becomes 0 and the start goes to 106, then to 96 in
                // sequence.
                long const x = long(m->ClipStart()) - delta;
                if (x < 0) {
                    setClipIn(m, 0);
                    setStart(m, startOf(m) - x);
                } else {
                    setClipIn(m, x);
                }
                if (inSequence)
                    setStart(m, startOf(m) - delta);
            }
        } else if (m->isOnTrack()) {
            // The clear had brought this member back, so undoing it takes the member off again.
            if (slugRecord->contains(m)) {
                detachMember(m, source, Edge::In, startOf(m), slugRecord);
            } else if (clipRecord->contains(clip)) {
                setStart(m, restoreClipIn(m, clipRecord->value(clip)));
                if (!inSequence)
                    setStart(m, startOf(m) + delta);
            }
        }
    }
    // Shifts wait until the trims and detaches are done. The track test is repeated because
    // receivers of deleteSlug may have run since the member was listed.
    for (SlugPtr const& m : shifted) {
        if (m->isOnTrack())
            setStart(m, startOf(m) + delta);
    }
    selectSlugGroup(nullptr, true);
}

// Handles the same four cases for the out edge, with the same rules for the records. No start has
// to shift for the remaining members, because an out point leaves the beginning of a slug in
// place.
void SlugGroup::setClipOutSlugGroupAbs(bool clearing, bool undoing, SlugPtr const& source, long t,
                                       TOVA::Clip::ClipShiftMap clipRecord,
                                       TOVA::Clip::SlugShiftMap slugRecord)
{
    if (!clipRecord || !slugRecord || !source)
        return;
    for (SlugPtr const& m : getGroupSlugList()) {
        boost::shared_ptr<TOVA::Clip> const clip = m->getClip();
        if (!clearing && !undoing) {
            if (!m->isOnTrack())
                continue;
            if (containsFrame(m, t)) {
                long const c = long(m->ClipEnd());
                setClipOut(m, m->timelineFrameToClipFrame(t));
                clipRecord->insert(clip, c);
            } else if (t < startOf(m)) {
                clipRecord->insert(clip, long(m->ClipEnd()));
                detachMember(m, source, Edge::Out, startOf(m), slugRecord);
            }
        } else if (!clearing && undoing) {
            if (slugRecord->contains(m)) {
                restoreDetached(m, Edge::Out, clipRecord, slugRecord);
            } else if (clipRecord->contains(clip)) {
                setClipOut(m, clipRecord->value(clip));
            }
        } else if (clearing && !undoing) {
            if (m_outTrimDetached.contains(m)) {
                slugRecord->insert(m, endOf(m));
                long const p = startOf(source) - long(source->ClipStart()) + m_outTrimDetached.value(m);
                // The new clip out is the distance from the member's computed beginning to t. With
                // the source at 100, its clip start at 10 and a correction of -2, p is 88, and t =
                // 120 gives 32. If t lies before p, the member stays detached.
                long const o = t - p;
                if (o >= 0) {
                    setStart(m, p);
                    setClipOut(m, o);
                    reattachMember(m, Edge::Out);
                }
            } else if (m->isOnTrack()) {
                long const c = long(m->ClipEnd());
                setClipOut(m, m->timelineFrameToClipFrame(t));
                clipRecord->insert(clip, c);
            }
        } else if (m->isOnTrack()) {
            if (slugRecord->contains(m)) {
                detachMember(m, source, Edge::Out, endOf(m), slugRecord);
            } else if (clipRecord->contains(clip)) {
                setClipOut(m, clipRecord->value(clip));
            }
        }
    }
    selectSlugGroup(nullptr, true);
}

void SlugGroup::clipBoundsChangedSlugGroup()
{
    for (SlugPtr const& m : getGroupSlugList()) {
        if (m->isOnTrack())
            m->boundsChanged();
    }
}

// Also restarts the count, so the limit applies to the commands that follow.
void SlugGroup::setMaxCommands(int count)
{
    m_maxCommands = count;
    m_commandCount = 0;
}

void SlugGroup::setSplitGroupSettings(long a, long b, long c)
{
    m_split = true;
    m_splitA = a;
    m_splitB = b;
    m_splitC = c;
}

// Gives three zeros until setSplitGroupSettings() is called and again after resetSplitGroup();
// doSplitGroup() tells these apart from zeros that were set.
void SlugGroup::getSplitGroupSettings(long& a, long& b, long& c) const
{
    a = m_splitA;
    b = m_splitB;
    c = m_splitC;
}

void SlugGroup::resetSplitGroup()
{
    m_split = false;
    m_splitA = 0;
    m_splitB = 0;
    m_splitC = 0;
}
