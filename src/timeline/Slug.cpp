/*
 * Keeps one placement of a clip on the timeline and spreads its edits to the slugs grouped with
 * it. The in and out points are read from the clip when there is one and from the slug itself
 * otherwise, so the code branches on m_clip throughout. Group edits either call m_group directly
 * or fire the clip's group signals, which connectToClip routes into the handlers near the end and
 * from there to m_group. A change of clip therefore has to go through connectToClip again.
 */
#include "timeline/Slug.h"

#include "core/BoostConnectionList.h"
#include "core/ZarnUuid.h"
#include "timeline/SlugGroup.h"
#include "timeline/Track.h"
#include "timeline/TrackUndoState.h"

#include <algorithm>
#include <mutex>

namespace TIMELINE {

namespace {

// The members of a group whose slug lies on one of the undo map's tracks, paired with that track's state.
template <typename F> void forMembersOnUndoTracks(SlugList const& members, TrackUndoMap* undoMap, F f)
{
    // With a null map f never runs, so moveGroupEdge then neither records undo nor emits
    // boundsChanged itself.
    if (!undoMap)
        return;
    for (SlugPtr const& member : members) {
        for (auto it = undoMap->cbegin(); it != undoMap->cend(); ++it) {
            if (!it.key())
                continue;
            SlugList const onTrack = it.key()->getSlugs();
            bool const held = std::any_of(onTrack.cbegin(), onTrack.cend(),
                                          [&](SlugPtr const& s) { return s.get() == member.get(); });
            if (held)
                f(member, it.value());
        }
    }
}

// A reference that owns nothing. Made through the aliasing constructor, so that it does not become the
// owner that shared_from_this reports.
SlugPtr unownedReference(Slug* slug)
{
    return SlugPtr(boost::shared_ptr<void>(), slug);
}

} // namespace

// With a clip given, in and out are stored but not applied: ClipStart and ClipEnd read the clip's
// own points. getMarkedFramesAsSlugs relies on this when it passes 0 and 0.
Slug::Slug(boost::shared_ptr<TOVA::Clip> const& clip, unsigned long start, unsigned long in,
           unsigned long out)
    : m_ownGroup(new SlugGroup), m_clip(clip), m_start(start), m_clipIn(in), m_clipOut(out),
      m_connections(new BoostConnectionList)
{
    // The group of its own refers to the slug without owning it.
    m_ownGroup->addSlugToGroup(unownedReference(this));
    connectToClip();
}

Slug::~Slug()
{
    // Cleared first, so a clip handler that forwards to the group during teardown finds none and
    // does nothing.
    m_group = nullptr;
    m_connections.reset();
    m_ownGroup.reset();
}

SlugPtr Slug::sharedSelf() const
{
    // The lock comes back empty while no shared_ptr owns the slug, as inside its constructor. The
    // reference returned then must not be used after the slug is gone.
    SlugPtr owned = boost::const_pointer_cast<Slug>(weak_from_this().lock());
    if (owned)
        return owned;
    return unownedReference(const_cast<Slug*>(this));
}

void Slug::setEmptySlugGroup()
{
    m_ownGroup->reset();
    m_group = m_ownGroup.get();
}

bool Slug::groupHasMembers() const
{
    return m_group && !m_group->isEmpty();
}

unsigned long Slug::ClipStart() const
{
    return m_clip ? static_cast<unsigned long>(m_clip->getIn()) : m_clipIn;
}

unsigned long Slug::ClipEnd() const
{
    return m_clip ? static_cast<unsigned long>(m_clip->getOut()) : m_clipOut;
}

// The copy starts in a group of its own and without a track index. The id of a slug without a clip
// does not carry over either.
SlugPtr Slug::copy(bool flag) const
{
    boost::shared_ptr<TOVA::Clip> clip;
    if (m_clip)
        clip = m_clip->copy(flag, false);
    SlugPtr result(new Slug(clip, Start(), ClipStart(), ClipEnd()));
    result->Hide(m_hidden);
    result->Lock(m_locked);
    result->SetSelected(m_selected);
    result->setIsOnTrack(m_onTrack);
    return result;
}

void Slug::replaceClip(boost::shared_ptr<TOVA::Clip> const& clip)
{
    // Read before the swap, because ClipStart and ClipEnd answer from m_clip and would afterwards
    // give the new clip's points. A slug that showed 10 to 59 asks the new clip for 10 to 59,
    // which keeps its 50 frames.
    unsigned long const in = ClipStart();
    unsigned long const out = ClipEnd();
    m_clip = clip;
    if (m_clip) {
        m_clip->setIn(in);
        m_clip->setOut(out);
    }
    // Connected only after the points are set, so a newly given clip's signals about that change
    // do not run this slug's handlers. clipReplaced comes last, when its listeners can already use
    // the new clip.
    connectToClip();
    clipReplaced();
}

namespace {

// A gap's id is made on first request, which writers on several threads may make at once.
std::mutex& slugIdMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

QString Slug::getId()
{
    if (m_clip)
        return m_clip->getId();
    // The test and the assignment share one lock, so two threads that ask at once get the same id.
    // One mutex serves all slugs.
    std::lock_guard<std::mutex> lock(slugIdMutex());
    if (m_id.isEmpty())
        m_id = ZarnUuid::generateUuid();
    return m_id;
}

void Slug::setId(QString const& id)
{
    if (m_clip) {
        m_clip->setId(id);
        return;
    }
    std::lock_guard<std::mutex> lock(slugIdMutex());
    m_id = id;
}

void Slug::SetSelected(bool selected)
{
    // Since m_selected is set before the group is told, a call that comes back to this slug with
    // the same value ends here instead of going round again.
    if (selected == m_selected)
        return;
    m_selected = selected;
    // The slug's item shows what the model holds, also when an edit's undo sets it.
    selectSlugItemOnTrack(selected);
    if (groupHasMembers())
        m_group->selectSlugGroup(this, selected);
}

void Slug::Shift(long dx)
{
    // Computed as signed and clamped at frame 0: a start of 5 shifted by -8 gives 0, where
    // unsigned arithmetic would wrap to a huge frame.
    long const start = long(m_start) + dx;
    m_start = start < 0 ? 0 : static_cast<unsigned long>(start);
    startChanged();
}

void Slug::SetOffset(long frame)
{
    if (frame >= 0 && static_cast<unsigned long>(frame) == m_start)
        return;
    m_start = frame < 0 ? 0 : static_cast<unsigned long>(frame);
    startChanged();
}

bool Slug::Trim(unsigned long in, unsigned long out)
{
    // Raised to in first, so a slug without a clip lasts at least one frame. With a clip, out is
    // then cut to the last frame: for 100 frames, 20 to 150 becomes 20 to 99. A frame count of 0
    // makes last -1 and sets no limit.
    out = std::max(out, in);
    if (m_clip) {
        long const last = m_clip->frame_count() - 1;
        if (last >= 0 && out > static_cast<unsigned long>(last))
            out = static_cast<unsigned long>(last);
        m_clip->setIn(in);
        m_clip->setOut(out);
    } else {
        m_clipIn = in;
        m_clipOut = out;
    }
    return true;
}

void Slug::selectSlugItem(bool selected)
{
    selectSlugItemOnTrack(selected);
}

void Slug::trimSlugItem(unsigned long in, unsigned long out)
{
    if (!m_clip)
        return;
    // Nothing is trimmed here; each edge that differs is requested by its own signal, true for the
    // in edge and false for the out edge. The out point is read after the first request, so if
    // that already moved it to the wanted frame, the second is not sent.
    if (long(in) != m_clip->getIn())
        trimSlugItemOnTrack(true, in, out);
    if (long(out) != m_clip->getOut())
        trimSlugItemOnTrack(false, in, out);
}

void Slug::setOffsetSlugItem(long frame)
{
    SetOffset(frame);
}

void Slug::SetClipStartGroup(unsigned long in)
{
    if (!m_clip) {
        m_clipIn = in;
        return;
    }
    // The clip takes the new point before setInGroup fires, so the handlers already read it
    // through ClipStart. An unchanged point fires nothing. SetClipEndGroup works the same way for
    // the out point.
    if (m_clip->getIn() != long(in)) {
        m_clip->setIn(in);
        m_clip->setInGroup(long(in));
    }
}

void Slug::SetClipEndGroup(unsigned long out)
{
    if (!m_clip) {
        m_clipOut = out;
        return;
    }
    if (m_clip->getOut() != long(out)) {
        m_clip->setOut(out);
        m_clip->setOutGroup(long(out));
    }
}

void Slug::SetSlugStartGroup(unsigned long frame, TrackUndoMap* undoMap)
{
    moveGroupEdge(frame, false, undoMap, nullptr);
}

void Slug::SetSlugEndGroup(unsigned long frame, TrackUndoMap* undoMap)
{
    moveGroupEdge(frame, true, undoMap, nullptr);
}

void Slug::moveGroupEdge(unsigned long frame, bool end, TrackUndoMap* undoMap, SlugList* deferred)
{
    // frame is a timeline frame. End() lies one past the last frame shown: a slug at 100 that
    // shows 50 frames ends at 150.
    if (frame == (end ? End() : Start()))
        return;
    // Copied before the move and used by both passes, so recording and announcing work from the
    // same members.
    SlugList const members = m_group ? m_group->getGroupSlugList() : SlugList();
    forMembersOnUndoTracks(members, undoMap,
                           [end](SlugPtr const& m, boost::shared_ptr<TrackUndoState> const& undo) {
                               if (!undo)
                                   return;
                               // Undo needs the old values, so this pass must run before the group
                               // moves. Start positions are recorded for the left edge only.
                               undo->rememberInOut(m);
                               if (!end)
                                   undo->rememberPosition(m);
                           });
    if (m_group) {
        if (end)
            m_group->setSlugEndSlugGroup(frame);
        else
            m_group->setSlugStartSlugGroup(frame);
    }
    // Announced only after the group call has returned, so listeners do not read bounds from the
    // middle of the move.
    forMembersOnUndoTracks(members, undoMap,
                           [deferred](SlugPtr const& m, boost::shared_ptr<TrackUndoState> const&) {
                               if (deferred)
                                   deferred->append(m);
                               else
                                   m->boundsChanged();
                           });
}

bool Slug::TrimGroup(unsigned long in, unsigned long out)
{
    return trimGroupWith(in, out, false);
}

bool Slug::TrimGroupOverwrite(unsigned long in, unsigned long out)
{
    return trimGroupWith(in, out, true);
}

bool Slug::trimGroupWith(unsigned long in, unsigned long out, bool throughClipSignals)
{
    out = std::max(out, in);
    if (m_clip) {
        long const last = m_clip->frame_count() - 1;
        if (last >= 0 && out > static_cast<unsigned long>(last))
            out = static_cast<unsigned long>(last);
    }
    bool applied = false;
    if (m_clip) {
        // False tells the caller that nothing changed. The clamping comes first, so asking for a
        // frame past the clip's end while already at its last frame counts as no change.
        if (in == ClipStart() && out == ClipEnd())
            return false;
        // Kept because setIn and setOut change what ClipStart and ClipEnd return, while the group
        // needs the differences: going from 10 to 59 to 15 to 49 gives +5 and -10.
        unsigned long const oldIn = ClipStart();
        unsigned long const oldOut = ClipEnd();
        if (throughClipSignals) {
            if (!groupHasMembers()) {
                m_clip->setIn(in);
                m_clip->setOut(out);
            } else {
                // These signals reach each slug connected to the clip, and through onSetInGroupDx
                // and onSetOutGroupDx their groups. The out difference is worked out after the in
                // signal has run, so it counts from the end as it stands then.
                m_clip->setInGroupDx(long(in) - long(ClipStart()));
                m_clip->setOutGroupDx(long(out) - long(ClipEnd()));
                applied = true;
            }
        } else {
            m_clip->setIn(in);
            m_clip->setOut(out);
            applied = true;
            if (groupHasMembers())
                m_group->trimSlugGroupDx(this, int(long(in) - long(oldIn)), int(long(out) - long(oldOut)));
        }
    }
    if (!groupHasMembers())
        return true;
    for (SlugPtr const& m : m_group->getGroupSlugList()) {
        // Members without a clip take in and out as absolute points. Those other than this slug
        // also shift by the change of their in point: from 0 to 5 moves the start 5 frames right.
        // The shift must precede Trim, which overwrites the ClipStart it is measured from.
        if (m->isEmpty()) {
            if (m.get() != this)
                m->Shift(long(in) - long(m->ClipStart()));
            // Trim is called on the member alone, not TrimGroup, which would start this walk over
            // the group again.
            m->Trim(in, out);
        } else if (!applied) {
            // Reached only when this slug has no clip, as both clip branches have set applied by
            // now. The first member whose points differ trims the whole group once, and applied
            // keeps later members from repeating it.
            if (m->ClipStart() != in || m->ClipEnd() != out) {
                applied = true;
                m_group->trimSlugGroupDx(nullptr, int(long(in) - long(ClipStart())),
                                         int(long(out) - long(ClipEnd())));
            }
        }
    }
    return true;
}

void Slug::SetOffsetDeltaGroup(long dx)
{
    if (groupHasMembers())
        m_group->setOffsetSlugGroup(nullptr, dx);
    else
        Shift(dx);
}

bool Slug::doSplitGroup()
{
    return groupHasMembers() && m_group->doSplitGroup();
}

void Slug::setSplitGroupSettings(long a, long b, long c)
{
    if (groupHasMembers())
        m_group->setSplitGroupSettings(a, b, c);
}

void Slug::getSplitGroupSettings(long& a, long& b, long& c)
{
    // When the slug has no group members, the three values stay as the caller set them, so they
    // need starting values.
    if (groupHasMembers())
        m_group->getSplitGroupSettings(a, b, c);
}

QSize Slug::maxSourcesize(bool selectedOnly) const
{
    if (!m_clip || !m_clip->is_loaded() || (selectedOnly && !m_selected))
        return QSize(0, 0);
    return m_clip->source_size();
}

QSize Slug::minFramesize(bool selectedOnly) const
{
    // The largest int cannot win a minimum taken over several slugs, just as the 0 by 0 of
    // maxSourcesize cannot win a maximum, so a slug that does not count drops out.
    if (!m_clip || !m_clip->is_loaded() || (selectedOnly && !m_selected))
        return QSize(2147483647, 2147483647);
    return m_clip->frame_size();
}

SlugList Slug::getMarkedFramesAsSlugs(unsigned long& position) const
{
    SlugList result;
    if (!m_clip)
        return result;
    // Only what the slug shows of its clip's marks, each frame once, in the order the slug shows them: a
    // mark outside its range is a frame the sequence never shows.
    long const first = long(ClipStart()), last = long(ClipEnd());
    std::vector<boost::shared_ptr<TOVA::Clip>> inside;
    for (boost::shared_ptr<TOVA::Clip> const& marked : m_clip->getMarkedFramesAsClips())
        if (marked && marked->getIn() <= last && marked->getOut() >= first)
            inside.push_back(marked);
    // Ordering by in point lets the single number shown stand for everything covered so far in the
    // loop below.
    std::stable_sort(inside.begin(), inside.end(),
                     [](auto const& a, auto const& b) { return a->getIn() < b->getIn(); });
    long shown = first - 1;
    for (boost::shared_ptr<TOVA::Clip> const& marked : inside) {
        // For a slug that shows 10 to 50, marks 5 to 20, 12 to 18 and 15 to 30 give 10 to 20,
        // nothing, and 21 to 30. The second starts at 21, past its out of 18, and is skipped.
        long const in = std::max({marked->getIn(), first, shown + 1});
        long const out = std::min(marked->getOut(), last);
        if (in > out)
            continue;
        // The range has to be on the clip before the slug is made, since the slug takes its length
        // from there.
        marked->setInAndOut(in, out);
        shown = out;
        SlugPtr slug(new Slug(marked, position, 0, 0));
        result.append(slug);
        // Both end frames count: from position 100, the ranges 10 to 20 and 21 to 30 start at 100
        // and 111 and leave position at 121.
        position += slug->Duration();
    }
    return result;
}

void Slug::connectToClip()
{
    // Without this the previous clip would go on driving the slug. The slots hold a bare this, so
    // they must not outlive it either; m_connections keeps them together for both cases.
    m_connections->removeAll();
    if (!m_clip)
        return;
    TOVA::Clip& clip = *m_clip;
    m_connections->add(clip.boundsChanged.connect([this] { onClipBoundsChangedGroup(); }));
    m_connections->add(clip.setInGroupAbsAndShift.connect([this](bool clearing, bool inSequence, bool undoing,
                                                                 long frame, TOVA::Clip::ClipShiftMap clips,
                                                                 TOVA::Clip::SlugShiftMap slugs) {
        onSetInGroupAbsAndShift(clearing, inSequence, undoing, frame, clips, slugs);
    }));
    m_connections->add(
        clip.setOutGroupAbs.connect([this](bool clearing, bool undoing, long frame,
                                           TOVA::Clip::ClipShiftMap clips, TOVA::Clip::SlugShiftMap slugs) {
            onSetOutGroupAbs(clearing, undoing, frame, clips, slugs);
        }));
    m_connections->add(clip.setInGroupDx.connect([this](long dx) { onSetInGroupDx(dx); }));
    m_connections->add(clip.setOutGroupDx.connect([this](long dx) { onSetOutGroupDx(dx); }));
    m_connections->add(clip.setInGroup.connect([this](long in) { onSetInGroup(in); }));
    m_connections->add(clip.setOutGroup.connect([this](long out) { onSetOutGroup(out); }));
    m_connections->add(clip.offsetDeltaGroup.connect([this](long dx) { SetOffsetDeltaGroup(dx); }));
    m_connections->add(clip.aboutToClose.connect([this] { return onClipAboutToClose(); }));
}

// Emits this slug's own signal. The clip's signal is tied to onClipBoundsChangedGroup instead,
// which tells the group.
void Slug::onClipBoundsChanged()
{
    boundsChanged();
}

void Slug::onClipBoundsChangedGroup()
{
    if (groupHasMembers())
        m_group->clipBoundsChangedSlugGroup();
}

void Slug::onSetInGroupAbsAndShift(bool clearing, bool inSequence, bool undoing, long frame,
                                   TOVA::Clip::ClipShiftMap clipRecord, TOVA::Clip::SlugShiftMap slugRecord)
{
    // The frame arrives counted in the clip and goes on as a timeline frame, which members with
    // other clips or starts can share. For a slug at 100 whose clip starts at 10, clip frame 25
    // becomes 115. onSetOutGroupAbs converts in the same way.
    if (groupHasMembers())
        m_group->setClipInSlugGroupAbsAndShift(clearing, inSequence, undoing, sharedSelf(),
                                               clipFrameToTimelineFrame(frame), clipRecord, slugRecord);
}

void Slug::onSetOutGroupAbs(bool clearing, bool undoing, long frame, TOVA::Clip::ClipShiftMap clipRecord,
                            TOVA::Clip::SlugShiftMap slugRecord)
{
    if (groupHasMembers())
        m_group->setClipOutSlugGroupAbs(clearing, undoing, sharedSelf(), clipFrameToTimelineFrame(frame),
                                        clipRecord, slugRecord);
}

void Slug::onSetInGroupDx(long dx)
{
    // A difference is the same in clip and timeline frames, so it needs no conversion.
    if (groupHasMembers())
        m_group->setClipInSlugGroupDx(int(dx));
}

void Slug::onSetOutGroupDx(long dx)
{
    if (groupHasMembers())
        m_group->setClipOutSlugGroupDx(int(dx));
}

void Slug::onSetInGroup(long in)
{
    // Passed on as a clip frame, unlike the frame in onSetInGroupAbsAndShift.
    if (groupHasMembers())
        m_group->setClipInSlugGroup(int(in));
}

void Slug::onSetOutGroup(long out)
{
    if (groupHasMembers())
        m_group->setClipOutSlugGroup(int(out));
}

bool Slug::onClipAboutToClose()
{
    // The listeners' combined answer goes back to the clip as this slot's result, so a refusal is
    // not lost here.
    return aboutToClose();
}

} // namespace TIMELINE
