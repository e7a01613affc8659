// The trim side of a track item: one gesture per handle press or nudge key, the edge moves it makes under
// the Select, Roll and Ripple tools, the snap of a trimmed edge and the one undo step that closes it.
#include "ui/timeline/TrackItem.h"

#include "clip/Clip.h"
#include "prefs/TimelineGuiSettings.h"
#include "timeline/Slug.h"
#include "timeline/SlugGroup.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"
#include "timeline/TrackUndoState.h"
#include "ui/timeline/SlugItem.h"
#include "ui/timeline/TimelineCommands.h"
#include "ui/timeline/TrackItemParent.h"

#include <QUndoCommand>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <optional>

namespace {

using SlugPtr = boost::shared_ptr<TIMELINE::Slug>;
// The starting value for the searches for the smallest room. Its negative also fits a 32-bit long,
// which prepareRoll needs for its lower bound.
constexpr long NoLimit = 2147483647;

// Stores position and in/out together, because a trim can change both. Null arguments are ignored,
// so a roll slug that may not exist can be passed without a test.
void remember(boost::shared_ptr<TIMELINE::TrackUndoState> const& record, SlugPtr const& slug)
{
    if (!record || !slug)
        return;
    record->rememberPosition(slug);
    record->rememberInOut(slug);
}

// The slug before (`left`) or after `slug` among a track's slugs sorted by start; none at either end.
SlugPtr neighbourOf(QList<SlugPtr> const& sorted, SlugPtr const& slug, bool left)
{
    // A slug that is not in the list has no neighbour. Without this check the index -1 would make
    // the first slug look like the one after it.
    int const index = int(sorted.indexOf(slug));
    if (index < 0)
        return SlugPtr();
    int const next = left ? index - 1 : index + 1;
    return next >= 0 && next < sorted.size() ? sorted.at(next) : SlugPtr();
}

// A slug can carry a group object that is empty, and that counts as not linked. The slug itself
// must not be null.
bool isLinked(SlugPtr const& slug)
{
    SlugGroup* const group = slug->getSlugGroup();
    return group != nullptr && !group->isEmpty();
}

// What a roll moved on one track: the roll slug and the slugs that roll along.
void rememberRoll(boost::shared_ptr<TIMELINE::TrackUndoState> const& record,
                  TrackItem::TrimContext const& context)
{
    remember(record, context.rollSlug);
    for (SlugPtr const& along : context.rollAlongSlugs)
        remember(record, along);
}

// Keeps the end of a slug whose in-point moved by `delta` where it was; it cannot start before frame 0.
void keepEnd(SlugPtr const& slug, long start, long delta)
{
    // A slug at 5 with a delta of -8 would land on -3, so it moves by -5 and stops at 0.
    if (start + delta <= 0)
        slug->Shift(-start);
    else
        slug->Shift(delta);
}

// Whether a gesture changed any slug it recorded: a click on a handle, or a nudge against a limit, is
// no undo step.
bool changedSince(boost::shared_ptr<TIMELINE::TrackUndoState> const& before,
                  boost::shared_ptr<TIMELINE::TrackUndoState> const& after)
{
    // Records of another kind cannot be compared. They count as changed, so that a real edit is
    // not dropped from the undo steps.
    auto const* const was = dynamic_cast<TIMELINE::TrackUndoStateClass const*>(before.get());
    auto const* const now = dynamic_cast<TIMELINE::TrackUndoStateClass const*>(after.get());
    if (was == nullptr || now == nullptr)
        return true;
    // The walk follows the later record: a slug found there but not in the earlier one counts as a
    // change.
    for (TIMELINE::TrackUndoStateClass::PositionState const& state : now->positions()) {
        auto const found = std::find_if(was->positions().begin(), was->positions().end(),
                                        [&](auto const& old) { return old.slug == state.slug; });
        if (found == was->positions().end() || found->start != state.start)
            return true;
    }
    for (TIMELINE::TrackUndoStateClass::InOutState const& state : now->inOuts()) {
        auto const found = std::find_if(was->inOuts().begin(), was->inOuts().end(),
                                        [&](auto const& old) { return old.slug == state.slug; });
        if (found == was->inOuts().end() || found->in != state.in || found->out != state.out)
            return true;
    }
    return false;
}

// The reason a gesture's edge stays, once, when the user first tries to move it.
void tellHeld(TrackItem::TrimContext& context)
{
    // Trims run again on each step of a drag, so the told flag keeps the message to one per
    // gesture.
    if (context.held.isEmpty() || context.told)
        return;
    context.told = true;
    TimelineCommands::tellHeld(context.held);
}

} // namespace

// Takes a clip frame, as trimLeft and trimRight do. Snapping is switched off for the rest of the
// gesture, because an edge moved by one frame beside a snap point would be pulled straight back to
// it.
void TrackItem::nudgeEdge(long frame, SlugItem* item, bool left)
{
    if (m_trimContext)
        m_trimContext->snap = false;
    left ? trimLeft(frame, item, true) : trimRight(frame, item, true);
}

// Takes the wanted in point as a clip frame, not a timeline frame, and needs the context that
// beginTrimGroup sets up. With handle true this is the edge the user moves, and the call also
// carries the group, the other tracks and the snap. With handle false only this slug, its own
// ripple slugs and its roll slug follow.
void TrackItem::trimLeft(long frame, SlugItem*, bool handle)
{
    if (!m_trimContext || !m_trimContext->slug || m_locked)
        return;
    // This copy keeps the context alive for the whole call, even if a signal raised on the way
    // resets m_trimContext.
    boost::shared_ptr<TrimContext> const context = m_trimContext;
    SlugPtr const slug = context->slug;
    int const tool = m_settings->editTool;
    long const start = long(slug->Start());
    long const clipStart = long(slug->ClipStart());
    long const clipEnd = long(slug->ClipEnd());
    if (handle && frame != clipStart)
        tellHeld(*context);

    long minLeft = context->minLeft;
    // The limit is a timeline frame and becomes a clip frame here. With minLeft 80, Start 100 and
    // ClipStart 5 it is -15, but the source has only 5 frames in front: low becomes 0 and minLeft
    // 95, so the snap later works with the same limit.
    long low = minLeft - start + clipStart;
    if (low < 0) {
        minLeft = start - clipStart;
        low = 0;
    }
    long c = std::max(frame, low);

    bool roll = false;
    if (tool == TimelineTool::Roll) {
        SlugPtr const& rollSlug = context->rollSlug;
        roll =
            rollSlug && (static_cast<unsigned long>(slug->clipFrameToTimelineFrame(c)) <= rollSlug->End() ||
                         slug->Start() <= rollSlug->End());
        if (handle) {
            // The tracks must all roll by the same amount, so the one whose roll slug would run
            // furthest past its source decides how much is taken off the move.
            long overrun = LONG_MIN;
            for (TrackItem* item : m_parent->getTrackItems())
                overrun = std::max(overrun, item->calcRollClipMaxStartDx(c - clipStart));
            if (overrun > 0)
                c -= overrun;
        }
    }

    long maxLeft = context->maxLeft;
    // ClipEnd is the last frame shown, so an in point equal to it still leaves one frame.
    long const high = std::min(maxLeft - start + clipStart, clipEnd);
    if (maxLeft - start + clipStart > clipEnd)
        maxLeft = start - clipStart + clipEnd;
    c = std::min(c, high);
    long const delta = c - clipStart;

    // Only the handle call reaches out to the other tracks, as each further call for the same move
    // would shift them again. The ripple wrapper moves just the tracks armed by beginRippleTrim. A
    // track with a trimmed slug moves its own ripple slugs further down.
    if (handle) {
        slug->TrimGroup(static_cast<unsigned long>(c), static_cast<unsigned long>(clipEnd));
        rippleShiftTrackWrapper(delta);
        if (tool == TimelineTool::Roll)
            for (TrackItem* item : m_parent->getTrackItems())
                item->rollAlong(delta, true);
    } else {
        slug->Trim(static_cast<unsigned long>(c), static_cast<unsigned long>(clipEnd));
    }
    slug->boundsChanged();
    // Moving the in point changes the length, so the slug is shifted to hold its end: 100-200 with
    // the in point moved from 20 to 30 becomes 110-200. The roll and the snap below read the new
    // start and must come after this.
    keepEnd(slug, start, delta);

    if (tool == TimelineTool::Ripple) {
        // The slugs that ripple keep their distance to the edge: if it moved 10 frames later, so
        // do they.
        for (SlugPtr const& moved : context->rippleSlugs)
            moved->Shift(delta);
        // The snap comes last because it measures from the edge as just trimmed and adds its own
        // correction on top.
        if (handle && context->snap)
            snapTrimToNearestSlug(slug, minLeft, maxLeft, true);
    } else if (tool == TimelineTool::Roll && roll) {
        emit drawSnapLineSig(0);
        SlugPtr const& rollSlug = context->rollSlug;
        // The roll slug must end on the frame before the new start. If that start is 110 and the
        // roll slug lies at 50 with ClipStart 0, frame 109 gives the out point 59, which is 60
        // frames, so the two still meet.
        long const before = slug->clipFrameToTimelineFrame(c) - 1;
        long out = rollSlug->timelineFrameToClipFrame(before);
        // An out point before the in point would leave no frame, so the roll slug is then left as
        // it is.
        if (out >= long(rollSlug->ClipStart())) {
            if (boost::shared_ptr<TOVA::Clip> const clip = rollSlug->getClip())
                out = std::min(out, long(clip->getLastFrame()));
            rollSlug->Trim(rollSlug->ClipStart(), static_cast<unsigned long>(out));
            rollSlug->boundsChanged();
        }
    } else if (tool == TimelineTool::Roll || tool == TimelineTool::Select) {
        if (handle && context->snap)
            snapTrimToNearestSlug(slug, minLeft, maxLeft, true);
    }
}

// The mirror of trimLeft: frame is the wanted out point, the last clip frame to show. The start
// does not move, so no shift is needed to hold the other end.
void TrackItem::trimRight(long frame, SlugItem*, bool handle)
{
    if (!m_trimContext || !m_trimContext->slug || m_locked)
        return;
    boost::shared_ptr<TrimContext> const context = m_trimContext;
    SlugPtr const slug = context->slug;
    int const tool = m_settings->editTool;
    long const end = long(slug->End());
    long const clipStart = long(slug->ClipStart());
    long const clipEnd = long(slug->ClipEnd());
    if (handle && frame != clipEnd)
        tellHeld(*context);

    long maxRight = context->maxRight;
    long c = frame;
    // The limit is applied only when the edge moves outwards. With End 200, ClipEnd 99 and
    // maxRight 210, a request for 130 would end at 231, so it is cut to 109.
    if (c > clipEnd && maxRight > 0 && end + c - clipEnd > maxRight)
        c = maxRight - end + clipEnd;
    if (boost::shared_ptr<TOVA::Clip> const clip = slug->getClip()) {
        long const count = clip->frame_count();
        // A request for frame 520 of a 500-frame clip becomes 499, and maxRight gives up the same
        // 21 frames before it is handed to the snap.
        if (c >= count) {
            maxRight -= c - (count - 1);
            c = count - 1;
        }
    }

    bool roll = false;
    if (tool == TimelineTool::Roll) {
        SlugPtr const& rollSlug = context->rollSlug;
        roll =
            rollSlug && (static_cast<unsigned long>(slug->clipFrameToTimelineFrame(c)) >= rollSlug->Start() ||
                         rollSlug->Start() <= slug->End());
        if (handle) {
            // The most negative answer belongs to the roll slug with the fewest source frames
            // before its in point. Subtracting it raises the out point until that slug has enough.
            long lowest = LONG_MAX;
            for (TrackItem* item : m_parent->getTrackItems())
                lowest = std::min(lowest, item->calcRollClipMinEndDx(c - clipEnd));
            if (lowest < 0)
                c -= lowest;
        }
    }

    long minRight = context->minRight;
    // At least one frame stays. For a slug at 100-200 that shows 0-99, a minRight of 90 gives -11.
    // The out point then stops at 0 and minRight becomes 101.
    long low = minRight - end + clipEnd;
    if (low < clipStart) {
        minRight = minRight - low + clipStart;
        low = clipStart;
    }
    c = std::max(c, low);
    long const delta = c - clipEnd;

    if (handle) {
        slug->TrimGroup(static_cast<unsigned long>(clipStart), static_cast<unsigned long>(c));
        rippleShiftTrackWrapper(delta);
        if (tool == TimelineTool::Roll)
            for (TrackItem* item : m_parent->getTrackItems())
                item->rollAlong(delta, false);
    } else {
        slug->Trim(static_cast<unsigned long>(clipStart), static_cast<unsigned long>(c));
    }
    slug->boundsChanged();

    if (tool == TimelineTool::Ripple) {
        for (SlugPtr const& moved : context->rippleSlugs)
            moved->Shift(delta);
        if (handle && context->snap)
            snapTrimToNearestSlug(slug, minRight, maxRight, false);
    } else if (tool == TimelineTool::Roll && roll) {
        emit drawSnapLineSig(0);
        SlugPtr const& rollSlug = context->rollSlug;
        // The out point is the last frame shown, so the frame after it is where the roll slug now
        // has to start.
        long const newEnd = slug->clipFrameToTimelineFrame(c + 1);
        long const in = std::clamp(rollSlug->timelineFrameToClipFrame(newEnd), 0L, long(rollSlug->ClipEnd()));
        // The real change after clamping, taken before Trim replaces ClipStart. Trimming by d and
        // then shifting by d leaves the roll slug's end in place.
        long const d = in - long(rollSlug->ClipStart());
        rollSlug->Trim(static_cast<unsigned long>(long(rollSlug->ClipStart()) + d), rollSlug->ClipEnd());
        rollSlug->Shift(d);
        rollSlug->boundsChanged();
    } else if (tool == TimelineTool::Roll || tool == TimelineTool::Select) {
        if (handle && context->snap)
            snapTrimToNearestSlug(slug, minRight, maxRight, false);
    }
}

// Runs after a trim and moves the edge once more to the nearest slug edge or the scrubber within
// reach. The bounds are timeline frames, already narrowed by the caller to what the source allows.
// If no candidate fits, the edge stays where the trim put it and the snap line is cleared.
void TrackItem::snapTrimToNearestSlug(SlugPtr const& slug, long const& minBound, long const& maxBound,
                                      bool left)
{
    if (!m_settings->snappingEnabled)
        return;
    boost::shared_ptr<TIMELINE::TimeLine_Core> const sequence = m_parent->getTimeLine();
    if (!sequence)
        return;
    long const edge = long(left ? slug->Start() : slug->End());
    SlugGroup* const group = slug->getSlugGroup();
    QList<SlugPtr> const members = group != nullptr ? group->getGroupSlugList() : QList<SlugPtr>();
    // The slug itself is never a candidate, also when the model left it out of its group's list.
    auto const isMember = [&](SlugPtr const& other) { return other == slug || members.contains(other); };
    // The reach is 10 units of the view, not frames, so it covers more frames when the timeline is
    // zoomed out.
    auto const near = [this](long a, long b) {
        double const va = mapToView(a);
        double const vb = mapToView(b);
        return va - 10.0 < vb && vb < va + 10.0;
    };

    long const scrubber = long(m_scrubberFrame);
    QList<boost::shared_ptr<TIMELINE::Track>> const tracks = sequence->getTracks();
    bool scrubberOffered = true;
    // A scrubber on the last frame of some other slug is not offered: that slug's end lies one
    // frame further on and is a candidate itself.
    for (boost::shared_ptr<TIMELINE::Track> const& track : tracks)
        for (SlugPtr const& other : track->getSlugs())
            if (!isMember(other) && long(other->End()) - scrubber == 1)
                scrubberOffered = false;

    bool chosen = false;
    long choice = 0;
    long distance = 0;
    auto const offer = [&](long frame, long d) {
        // The strict comparison keeps the first of two equally near candidates, so offering the
        // scrubber again for each slug changes nothing.
        if (!chosen || std::labs(d) < std::labs(distance)) {
            chosen = true;
            choice = frame;
            distance = d;
        }
    };
    auto const offerScrubber = [&] {
        // End is the frame after the last one shown, so a right edge is compared by its last
        // frame. With the scrubber on 149 and End 150 the distance is 0.
        long const compared = left ? edge : edge - 1;
        if (scrubberOffered && near(scrubber, compared))
            offer(scrubber, scrubber - compared);
    };
    for (boost::shared_ptr<TIMELINE::Track> const& track : tracks) {
        for (SlugPtr const& other : track->getSlugs()) {
            // A member of the group moves with the trim, so its edges would draw the edge to
            // itself. The scrubber is still offered here.
            if (isMember(other)) {
                offerScrubber();
                continue;
            }
            long const start = long(other->Start());
            long const end = long(other->End());
            if (near(start, edge))
                offer(start, start - edge);
            else if (near(end, edge))
                offer(end, end - edge);
            else
                offerScrubber();
        }
    }

    // The distance is added instead of using the chosen frame, because for a right edge on the
    // scrubber the two differ by one frame.
    long const target = edge + distance;
    // Frame 0 is the signal for no snap line, so it cannot be a snap target either.
    if (!chosen || choice == 0 || target > maxBound || target < minBound) {
        emit drawSnapLineSig(0);
        return;
    }
    // These values already include the trim that has just been made, so delta holds only the extra
    // frames of the snap.
    long const oldStart = long(slug->Start());
    long const oldIn = long(slug->ClipStart());
    long const oldOut = long(slug->ClipEnd());
    long const c = slug->timelineFrameToClipFrame(target);
    long delta = 0;
    if (left) {
        slug->TrimGroup(static_cast<unsigned long>(c), static_cast<unsigned long>(oldOut));
        delta = c - oldIn;
    } else {
        boost::shared_ptr<TOVA::Clip> const clip = slug->getClip();
        // The frame c lies one past the new out point, so c equal to the frame count is still
        // inside the source. Anything beyond is refused before the slug is touched.
        if (!slug->isEmpty() && clip && clip->frame_count() < c) {
            emit drawSnapLineSig(0);
            return;
        }
        slug->TrimGroup(static_cast<unsigned long>(oldIn), static_cast<unsigned long>(c - 1));
        delta = c - 1 - oldOut;
    }
    // The ripple slugs have already followed the trim and now need the snap's correction as well:
    // this call serves the armed tracks, the loop below this track's own.
    rippleShiftTrackWrapper(delta);
    slug->boundsChanged();
    if (left)
        keepEnd(slug, oldStart, delta);
    if (m_settings->editTool == TimelineTool::Ripple && m_trimContext)
        for (SlugPtr const& moved : m_trimContext->rippleSlugs)
            moved->Shift(delta);
    emit drawSnapLineSig(nframe_t(choice));
}

// Opens a gesture and must run before trimLeft or trimRight, which do nothing without its context.
// It records the slug before any change and sets the limits of the chosen edge. For Roll and
// Ripple, beginRollTrimWrapper or beginRippleTrimWrapper then brings in the other tracks.
void TrackItem::beginTrimGroup(SlugItem* item, bool left)
{
    if (m_locked)
        return;
    // Dropped before the item is checked, so that a call without a usable item does not leave an
    // earlier gesture open.
    m_trimContext.reset();
    if (item == nullptr || !item->getSlug())
        return;
    SlugPtr const slug = item->getSlug();
    boost::shared_ptr<TrimContext> const context(new TrimContext);
    context->item = item;
    context->slug = slug;
    context->undoRecord = TIMELINE::newTrackUndoState();
    remember(context->undoRecord, slug);

    SlugGroup* const group = slug->getSlugGroup();
    bool const linked = isLinked(slug);
    long const start = long(item->Start());
    long const end = long(item->End());
    int const tool = m_settings->editTool;
    if (tool == TimelineTool::Select || tool == TimelineTool::Roll) {
        // Under Roll the limits start as Select's; the roll's preparation widens them where a slug that
        // meets the edge moves with it.
        if (left) {
            context->minLeft = long(minSlugTrimLeftValue(item, nullptr, true));
            context->maxLeft = long(maxSlugTrimLeftValue(item));
            // When the slug is linked, the group's limits replace its own, since the linked slugs
            // move their edges too.
            if (linked) {
                context->minLeft = start - group->groupMinTrimLeftLimitDelta(slug, true);
                context->maxLeft = start + group->groupMaxTrimLeftLimitDelta(slug);
            }
        } else {
            context->maxRight = long(maxSlugTrimRightValue(item, nullptr, true));
            context->minRight = long(minSlugTrimRightValue(item));
            if (linked) {
                context->maxRight = end + group->groupMaxTrimRightLimitDelta(slug, true);
                context->minRight = end - group->groupMinTrimRightLimitDelta(slug);
            }
        }
        if (tool == TimelineTool::Roll) {
            // Only a slug that meets the edge takes part in a roll: across a gap there is no cut to move.
            QList<SlugPtr> const sorted = m_track->getSortedSlugs();
            if (SlugPtr const neighbour = neighbourOf(sorted, slug, left);
                neighbour && (left ? neighbour->End() == slug->Start() : neighbour->Start() == slug->End())) {
                context->rollSlug = neighbour;
                remember(context->undoRecord, context->rollSlug);
            }
        }
    } else if (tool == TimelineTool::Ripple) {
        if (left) {
            context->minLeft = long(minSlugTrimLeftValue(item, nullptr, false));
            // Turns the limit back into a distance, which beginRippleTrimWrapper compares with the
            // room on the other tracks.
            context->leftRoom = start - context->minLeft;
            context->maxLeft = long(maxSlugTrimLeftValue(item));
            if (linked)
                context->maxLeft = start + group->groupMaxTrimLeftLimitDelta(slug);
        } else {
            context->maxRight = long(maxSlugTrimRightValue(item, nullptr, false));
            context->minRight = long(minSlugTrimRightValue(item));
            if (linked) {
                context->minRight = end - group->groupMinTrimRightLimitDelta(slug);
                context->maxRight = end + group->groupMaxTrimRightLimitDelta(slug, false);
            }
        }
        // What moves along with the edge is the ripple's plan, over every track (beginRippleTrimWrapper).
    }
    m_trimContext = context;
}

// Closes the gesture of the trimmed slug and adds its change to parent. Under Roll and Ripple it
// must run before endRollTrimWrapper or endRippleTrimWrapper: those reset each context they find,
// and their records leave out the trimmed slug itself.
void TrackItem::endTrimGroup(QUndoCommand* parent)
{
    emit drawSnapLineSig(0);
    if (!m_trimContext || m_locked)
        return;
    boost::shared_ptr<TrimContext> const context = m_trimContext;
    // The later record has to hold the slugs the earlier one does, or a moved slug would be
    // missing from the redo.
    context->redoRecord = TIMELINE::newTrackUndoState();
    remember(context->redoRecord, context->slug);
    int const tool = m_settings->editTool;
    if (tool == TimelineTool::Roll)
        rememberRoll(context->redoRecord, *context);
    else if (tool == TimelineTool::Ripple)
        for (SlugPtr const& moved : context->rippleSlugs)
            remember(context->redoRecord, moved);
    // Nothing is added to parent here, which is how executeGenericTrackGroupCommand can tell that
    // a gesture changed nothing.
    if (!changedSince(context->undoRecord, context->redoRecord)) {
        m_trimContext.reset();
        return;
    }
    if (tool == TimelineTool::Select) {
        TimelineCommands::makeGenericTrackCommand(m_track, context->redoRecord, context->undoRecord,
                                                  QStringLiteral("Trim Sequence Clip"), parent);
    } else if (tool == TimelineTool::Roll) {
        TimelineCommands::makeGenericTrackCommand(m_track, context->redoRecord, context->undoRecord,
                                                  QStringLiteral("Roll Sequence Clip"), parent);
    } else if (tool == TimelineTool::Ripple) {
        TimelineCommands::makeGenericTrackCommand(m_track, context->redoRecord, context->undoRecord,
                                                  QStringLiteral("Ripple Sequence Clip"), parent);
    }
    m_trimContext.reset();
}

// Runs after beginTrimGroup has given the trimmed slugs their contexts. The remaining unlocked
// tracks get an empty one first, because prepareRoll needs somewhere to put the slugs that roll
// along.
void TrackItem::beginRollTrimWrapper(SlugItem* item, bool left)
{
    if (m_locked || m_settings->editTool != TimelineTool::Roll)
        return;
    QList<TrackItem*> const items = m_parent->getTrackItems();
    for (TrackItem* other : items)
        if (!other->isLocked())
            other->beginRollTrim(left);
    prepareRoll(item != nullptr ? item->getSlug() : SlugPtr(), left, items);
}

// A track that already has a context holds a trimmed slug and keeps it.
void TrackItem::beginRollTrim(bool)
{
    if (m_locked || m_trimContext || !m_track)
        return;
    boost::shared_ptr<TrimContext> const context(new TrimContext);
    context->rippleArmed = true;
    context->undoRecord = TIMELINE::newTrackUndoState();
    m_trimContext = context;
}

void TrackItem::prepareRoll(SlugPtr const& trimmed, bool left, QList<TrackItem*> const& items)
{
    // The cut is where this track's slug meets its roll slug. The trimmed group's slugs move their edge
    // with it; so do the slugs linked to the roll slug, each on its own track: beside a slug of the trimmed
    // group that meets it, or on its own.
    QList<SlugPtr> members;
    for (TrackItem* other : items)
        if (!other->m_locked && other->m_trimContext && other->m_trimContext->slug)
            members.append(other->m_trimContext->slug);
    // Without its own context (a second slug of its group on its track took it) the slug rolls nothing.
    SlugPtr partner =
        m_trimContext && trimmed && m_trimContext->slug == trimmed ? m_trimContext->rollSlug : SlugPtr();
    // If the slug across the cut is itself being trimmed, it cannot also be the far side of the
    // cut, and nothing rolls.
    if (partner && members.contains(partner))
        partner.reset();
    QList<SlugPtr> partners;
    if (partner) {
        SlugGroup* const group = partner->getSlugGroup();
        partners = isLinked(partner) ? group->getGroupSlugList() : QList<SlugPtr>();
        if (!partners.contains(partner))
            partners.append(partner);
    }
    // The carried slugs sit beside a trimmed slug and are moved by that slug's trim. The other
    // partners have no such slug on their track and are moved by rollAlong.
    QList<SlugPtr> carried;
    for (TrackItem* other : items) {
        TrimContext* const context = other->m_trimContext.get();
        if (other->m_locked || context == nullptr || !context->slug || !context->rollSlug)
            continue;
        // A slug that meets a linked slug's edge but belongs to neither side stays where it is.
        if (partners.contains(context->rollSlug))
            carried.append(context->rollSlug);
        else
            context->rollSlug.reset();
    }

    // How far the cut may move: every slug that moves stays inside its source, keeps a frame and reaches
    // no slug that stays.
    long low = -NoLimit;
    // Both bounds are distances the cut may travel from where it is now, so the demands of slugs
    // at different places can be combined.
    long high = NoLimit;
    auto const atLeast = [&](long value) { low = std::max(low, value); };
    auto const atMost = [&](long value) { high = std::min(high, value); };
    // A slug without a clip has no last source frame, and so sets no limit on that side.
    auto const lastFrame = [](SlugPtr const& s) {
        boost::shared_ptr<TOVA::Clip> const clip = s->getClip();
        return clip ? std::optional<long>(long(clip->getLastFrame())) : std::nullopt;
    };
    auto const length = [](SlugPtr const& s) { return long(s->Duration()); };
    QList<SlugPtr> along;
    for (TrackItem* other : items) {
        TrimContext* const context = other->m_trimContext.get();
        if (other->m_locked || context == nullptr || !other->m_track)
            continue;
        QList<SlugPtr> const sorted = other->m_track->getSortedSlugs();
        for (SlugPtr const& s : sorted)
            if (partners.contains(s) && !carried.contains(s)) {
                context->rollAlongSlugs.append(s);
                along.append(s);
                remember(context->undoRecord, s);
            }
        // A neighbour that moves with the cut is no obstacle. The list of slugs rolling along
        // already holds this track's, and neighbours are looked up on the same track.
        auto const moves = [&](SlugPtr const& s) { return members.contains(s) || along.contains(s); };
        if (SlugPtr const& m = context->slug) {
            long const start = long(m->Start());
            long const end = long(m->End());
            if (left) {
                atLeast(-start);
                atLeast(-long(m->ClipStart()));
                atMost(length(m) - 1);
                // The roll slug must keep one frame: if it starts at 50 and the cut is at 100, the
                // cut can go 49 frames left. To the right it is limited by the source frames left
                // after its out point.
                if (SlugPtr const& r = context->rollSlug) {
                    atLeast(long(r->Start()) + 1 - start);
                    if (std::optional<long> const last = lastFrame(r))
                        atMost(*last - long(r->ClipEnd()));
                } else if (SlugPtr const before = neighbourOf(sorted, m, true); before && !moves(before)) {
                    atLeast(long(before->End()) - start);
                }
            } else {
                atLeast(1 - length(m));
                if (std::optional<long> const last = lastFrame(m))
                    atMost(*last - long(m->ClipEnd()));
                // The mirror case: the roll slug lies after the cut, keeps one frame before its
                // end and can grow only by the source frames ahead of its in point.
                if (SlugPtr const& r = context->rollSlug) {
                    atMost(long(r->End()) - 1 - end);
                    atLeast(-long(r->ClipStart()));
                } else if (SlugPtr const after = neighbourOf(sorted, m, false); after && !moves(after)) {
                    atMost(long(after->Start()) - end);
                }
            }
        }
        // Slugs rolling along obey the same rules on their own tracks: one of 40 frames before the
        // cut holds the cut to 39 frames leftwards.
        for (SlugPtr const& a : context->rollAlongSlugs) {
            if (left) {
                // Before the cut: its out point follows.
                atLeast(1 - length(a));
                if (std::optional<long> const last = lastFrame(a))
                    atMost(*last - long(a->ClipEnd()));
                if (SlugPtr const after = neighbourOf(sorted, a, false); after && !moves(after))
                    atMost(long(after->Start()) - long(a->End()));
            } else {
                // After the cut: its in point follows and its end stays.
                atLeast(-long(a->ClipStart()));
                atLeast(-long(a->Start()));
                atMost(length(a) - 1);
                if (SlugPtr const before = neighbourOf(sorted, a, true); before && !moves(before))
                    atLeast(long(before->End()) - long(a->Start()));
            }
        }
    }
    // Standing still must remain allowed, even where the demands contradict each other. Otherwise
    // the limits would force a move.
    low = std::min(low, 0L);
    high = std::max(high, 0L);
    // Each trimmed slug gets the same travel around its own edge, so they all stop together: with
    // low -12, slugs starting at 100 and 340 get 88 and 328.
    for (TrackItem* other : items) {
        TrimContext* const context = other->m_trimContext.get();
        if (other->m_locked || context == nullptr || !context->slug)
            continue;
        if (left) {
            context->minLeft = long(context->slug->Start()) + low;
            context->maxLeft = long(context->slug->Start()) + high;
        } else {
            context->minRight = long(context->slug->End()) + low;
            context->maxRight = long(context->slug->End()) + high;
        }
    }
}

// Tells how many frames the roll slug's out point would pass its source if the cut moved by dx. An
// out point of 90, a dx of 15 and a last frame of 99 give 6. Zero or less fits, and a track that
// does not roll answers 0.
long TrackItem::calcRollClipMaxStartDx(long dx) const
{
    if (m_locked || !m_trimContext || !m_trimContext->slug || !m_trimContext->rollSlug)
        return 0;
    SlugPtr const& rollSlug = m_trimContext->rollSlug;
    boost::shared_ptr<TOVA::Clip> const clip = rollSlug->getClip();
    if (!clip || m_trimContext->slug->Start() > rollSlug->End())
        return 0;
    return long(rollSlug->ClipEnd()) + dx - long(clip->getLastFrame());
}

// A negative result counts the source frames the roll slug lacks before its in point: with
// ClipStart 4 and a dx of -10 it is -6, and trimRight then lets the edge go back only 4.
long TrackItem::calcRollClipMinEndDx(long dx) const
{
    if (m_locked || !m_trimContext || !m_trimContext->slug || !m_trimContext->rollSlug)
        return 0;
    SlugPtr const& rollSlug = m_trimContext->rollSlug;
    SlugPtr const& slug = m_trimContext->slug;
    if (!rollSlug->getClip() || slug->Start() > rollSlug->End() || slug->End() < rollSlug->Start())
        return 0;
    return long(rollSlug->ClipStart()) + dx;
}

// Moves the linked slugs that have no trimmed slug beside them. left tells which edge of the
// trimmed slug moved, and these slugs move the opposite one.
void TrackItem::rollAlong(long delta, bool left)
{
    if (m_locked || !m_trimContext || delta == 0)
        return;
    for (SlugPtr const& along : m_trimContext->rollAlongSlugs) {
        boost::shared_ptr<TOVA::Clip> const clip = along->getClip();
        if (left) {
            // Before the cut: it ends where the trimmed side now starts.
            long out = long(along->ClipEnd()) + delta;
            if (clip)
                out = std::min(out, long(clip->getLastFrame()));
            // The out point is held at or after the in point last, so one frame remains whatever
            // the delta.
            out = std::max(out, long(along->ClipStart()));
            along->Trim(along->ClipStart(), static_cast<unsigned long>(out));
        } else {
            // After the cut: it starts where the trimmed side now ends.
            long const in = std::clamp(long(along->ClipStart()) + delta, 0L, long(along->ClipEnd()));
            // The shift uses the clamped change, not delta, so that the slug's end stays put when
            // the source runs out.
            long const d = in - long(along->ClipStart());
            along->Trim(static_cast<unsigned long>(in), along->ClipEnd());
            along->Shift(d);
        }
        along->boundsChanged();
    }
}

void TrackItem::endRollTrimWrapper(QUndoCommand* parent)
{
    if (m_settings->editTool != TimelineTool::Roll)
        return;
    for (TrackItem* item : m_parent->getTrackItems())
        if (!item->isLocked())
            item->endRollTrim(parent);
}

// Records only the roll slug and those that roll along. A track whose own slug was trimmed has to
// be closed by endTrimGroup first, after which there is no context left and this returns at once.
void TrackItem::endRollTrim(QUndoCommand* parent)
{
    if (m_locked || !m_trimContext)
        return;
    boost::shared_ptr<TrimContext> const context = m_trimContext;
    context->redoRecord = TIMELINE::newTrackUndoState();
    rememberRoll(context->redoRecord, *context);
    if (changedSince(context->undoRecord, context->redoRecord))
        TimelineCommands::makeGenericTrackCommand(m_track, context->redoRecord, context->undoRecord,
                                                  QStringLiteral("Roll Sequence Clip"), parent);
    m_trimContext.reset();
}

// Runs after beginTrimGroup. It asks planRipple which slugs move on each track, hands out the
// answer and then narrows the trimmed edges to what the tightest track allows.
void TrackItem::beginRippleTrimWrapper(SlugItem* item, bool left)
{
    if (m_locked || m_settings->editTool != TimelineTool::Ripple || item == nullptr || !item->getSlug())
        return;
    SlugPtr const slug = item->getSlug();
    SlugGroup* const group = slug->getSlugGroup();
    bool const linked = isLinked(slug);
    // In a linked group the edges need not line up, so the ripple works from the latest start or
    // the earliest end of the group.
    long edit = 0;
    if (left)
        edit = linked ? group->findBiggestStart() : long(item->Start());
    else
        edit = linked ? group->findSmallestEnd() : long(item->End());
    QList<TrackItem*> const items = m_parent->getTrackItems();
    QList<boost::shared_ptr<TIMELINE::Track>> tracks;
    QList<SlugPtr> trimmed;
    for (TrackItem* other : items) {
        // Locked tracks are listed too, so that the lane at index i belongs to the item at index i
        // in the loop below.
        tracks.append(other->m_track);
        if (!other->isLocked() && other->m_trimContext && other->m_trimContext->slug)
            trimmed.append(other->m_trimContext->slug);
    }
    TIMELINE::RippleRun const run = TIMELINE::planRipple(tracks, edit, left, trimmed);
    for (int i = 0; i < items.size(); ++i) {
        TrackItem* const other = items.at(i);
        if (other->isLocked())
            continue;
        // A track with a trimmed slug keeps its context and adds the lane's slugs to its undo
        // record before they move. Other tracks get an armed context of their own.
        if (TrimContext* const context = other->m_trimContext.get(); context && context->slug) {
            context->rippleSlugs = run.lanes.at(i).slugs;
            for (SlugPtr const& moved : context->rippleSlugs)
                remember(context->undoRecord, moved);
        } else {
            other->beginRippleTrim(run.lanes.at(i));
        }
    }
    if (!run.held.isEmpty()) {
        // The edge stays: moving it would leave a member of a group behind.
        for (TrackItem* other : items) {
            if (other->isLocked() || !other->m_trimContext || !other->m_trimContext->slug)
                continue;
            TrimContext& context = *other->m_trimContext;
            // Setting both limits to the present edge leaves it no travel. The reason is kept only
            // on the track the gesture started from, and the first attempt to move shows it.
            context.minLeft = context.maxLeft = long(context.slug->Start());
            context.minRight = context.maxRight = long(context.slug->End());
        }
        if (m_trimContext)
            m_trimContext->held = QStringLiteral("Nothing is rippled: %1.").arg(run.held);
        return;
    }
    // All tracks shift by the same delta, so the smallest room on either side counts for every one
    // of them.
    long l = NoLimit;
    long r = NoLimit;
    for (TrackItem* other : items) {
        if (other->isLocked() || !other->m_trimContext)
            continue;
        l = std::min(l, other->m_trimContext->leftRoom);
        r = std::min(r, other->m_trimContext->rightRoom);
    }
    for (TrackItem* other : items) {
        if (other->isLocked() || !other->m_trimContext || !other->m_trimContext->slug)
            continue;
        TrimContext& context = *other->m_trimContext;
        long const start = long(context.slug->Start());
        long const end = long(context.slug->End());
        // With a smallest left room of 10, a slug starting at 100 can have its left edge pulled
        // back to 90. The source is checked later in trimLeft, and maxRight is unaffected by the
        // room.
        context.minLeft = start - l;
        context.maxLeft = std::min(context.maxLeft, start + r);
        context.minRight = std::max(context.minRight, end - l);
    }
}

// Gives a track without a trimmed slug its part in the ripple. The moved slugs are recorded here,
// before the first shift, so that an undo puts them back.
void TrackItem::beginRippleTrim(TIMELINE::RippleRun::Lane const& lane)
{
    if (m_locked || m_trimContext || !m_track)
        return;
    boost::shared_ptr<TrimContext> const context(new TrimContext);
    context->rippleArmed = true;
    context->undoRecord = TIMELINE::newTrackUndoState();
    context->rippleSlugs = lane.slugs;
    context->leftRoom = lane.leftRoom;
    context->rightRoom = lane.rightRoom;
    for (SlugPtr const& moved : context->rippleSlugs)
        remember(context->undoRecord, moved);
    m_trimContext = context;
}

void TrackItem::rippleShiftTrackWrapper(long delta)
{
    if (m_locked || m_settings->editTool != TimelineTool::Ripple)
        return;
    // This covers the track being trimmed as well, but rippleShiftTrack passes over a context that
    // is not armed, and trimLeft or trimRight shifts that track's slugs.
    for (TrackItem* item : m_parent->getTrackItems())
        item->rippleShiftTrack(delta);
}

void TrackItem::rippleShiftTrack(long delta)
{
    if (!m_trimContext || m_locked || !m_trimContext->rippleArmed)
        return;
    for (SlugPtr const& moved : m_trimContext->rippleSlugs)
        moved->Shift(delta);
}

void TrackItem::endRippleTrimWrapper(QUndoCommand* parent)
{
    if (m_settings->editTool != TimelineTool::Ripple)
        return;
    for (TrackItem* item : m_parent->getTrackItems())
        if (!item->isLocked())
            item->endRippleTrim(parent);
}

// Records only the slugs that were shifted. A track whose own slug was trimmed has to be closed by
// endTrimGroup first, or that trim would be missing from the undo step.
void TrackItem::endRippleTrim(QUndoCommand* parent)
{
    if (m_locked || !m_trimContext)
        return;
    boost::shared_ptr<TrimContext> const context = m_trimContext;
    context->redoRecord = TIMELINE::newTrackUndoState();
    for (SlugPtr const& moved : context->rippleSlugs)
        remember(context->redoRecord, moved);
    if (changedSince(context->undoRecord, context->redoRecord))
        TimelineCommands::makeGenericTrackCommand(m_track, context->redoRecord, context->undoRecord,
                                                  QStringLiteral("Ripple Sequence Clip"), parent);
    m_trimContext.reset();
}

// Takes over the command that collected the changes of all tracks, so the caller must not use it
// afterwards. The text is set on this outer command because it is the one the undo stack shows,
// not its children.
void TrackItem::executeGenericTrackGroupCommand(QUndoCommand* command)
{
    if (command->childCount() == 0) {
        delete command; // the gesture changed nothing
        return;
    }
    int const tool = m_settings->editTool;
    if (tool == TimelineTool::Select)
        command->setText(QStringLiteral("Trim Sequence Clip"));
    else if (tool == TimelineTool::Roll)
        command->setText(QStringLiteral("Roll Sequence Clip"));
    else if (tool == TimelineTool::Ripple)
        command->setText(QStringLiteral("Ripple Sequence Clip"));
    TimelineCommands::executeCommand(command);
}
