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

namespace {

using SlugPtr = boost::shared_ptr<TIMELINE::Slug>;
constexpr long NoLimit = 2147483647;

void remember(boost::shared_ptr<TIMELINE::TrackUndoState> const& record, SlugPtr const& slug)
{
    if (!record || !slug)
        return;
    record->rememberPosition(slug);
    record->rememberInOut(slug);
}

bool isLinked(SlugPtr const& slug)
{
    SlugGroup* const group = slug->getSlugGroup();
    return group != nullptr && !group->isEmpty();
}

// Keeps the end of a slug whose in-point moved by `delta` where it was; it cannot start before frame 0.
void keepEnd(SlugPtr const& slug, long start, long delta)
{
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
    auto const* const was = dynamic_cast<TIMELINE::TrackUndoStateClass const*>(before.get());
    auto const* const now = dynamic_cast<TIMELINE::TrackUndoStateClass const*>(after.get());
    if (was == nullptr || now == nullptr)
        return true;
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

} // namespace

void TrackItem::nudgeEdge(long frame, SlugItem* item, bool left)
{
    if (m_trimContext)
        m_trimContext->snap = false;
    left ? trimLeft(frame, item, true) : trimRight(frame, item, true);
}

void TrackItem::trimLeft(long frame, SlugItem*, bool handle)
{
    if (!m_trimContext || !m_trimContext->slug || m_locked)
        return;
    boost::shared_ptr<TrimContext> const context = m_trimContext;
    SlugPtr const slug = context->slug;
    int const tool = m_settings->editTool;
    long const start = long(slug->Start());
    long const clipStart = long(slug->ClipStart());
    long const clipEnd = long(slug->ClipEnd());

    long minLeft = context->minLeft;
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
            long overrun = LONG_MIN;
            for (TrackItem* item : m_parent->getTrackItems())
                overrun = std::max(overrun, item->calcRollClipMaxStartDx(c - clipStart));
            if (overrun > 0)
                c -= overrun;
        }
    }

    long maxLeft = context->maxLeft;
    long const high = std::min(maxLeft - start + clipStart, clipEnd);
    if (maxLeft - start + clipStart > clipEnd)
        maxLeft = start - clipStart + clipEnd;
    c = std::min(c, high);
    long const delta = c - clipStart;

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
    keepEnd(slug, start, delta);

    if (tool == TimelineTool::Ripple) {
        for (SlugPtr const& moved : context->rippleSlugs)
            moved->Shift(delta);
        if (handle && context->snap)
            snapTrimToNearestSlug(slug, minLeft, maxLeft, true);
    } else if (tool == TimelineTool::Roll && roll) {
        emit drawSnapLineSig(0);
        SlugPtr const& rollSlug = context->rollSlug;
        long const before = slug->clipFrameToTimelineFrame(c) - 1;
        long out = rollSlug->timelineFrameToClipFrame(before);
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

    long maxRight = context->maxRight;
    long c = frame;
    if (c > clipEnd && maxRight > 0 && end + c - clipEnd > maxRight)
        c = maxRight - end + clipEnd;
    if (boost::shared_ptr<TOVA::Clip> const clip = slug->getClip()) {
        long const count = clip->frame_count();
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
            long lowest = LONG_MAX;
            for (TrackItem* item : m_parent->getTrackItems())
                lowest = std::min(lowest, item->calcRollClipMinEndDx(c - clipEnd));
            if (lowest < 0)
                c -= lowest;
        }
    }

    long minRight = context->minRight;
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
        long const newEnd = slug->clipFrameToTimelineFrame(c + 1);
        long const in = std::clamp(rollSlug->timelineFrameToClipFrame(newEnd), 0L, long(rollSlug->ClipEnd()));
        long const d = in - long(rollSlug->ClipStart());
        rollSlug->Trim(static_cast<unsigned long>(long(rollSlug->ClipStart()) + d), rollSlug->ClipEnd());
        rollSlug->Shift(d);
        rollSlug->boundsChanged();
    } else if (tool == TimelineTool::Roll || tool == TimelineTool::Select) {
        if (handle && context->snap)
            snapTrimToNearestSlug(slug, minRight, maxRight, false);
    }
}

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
    auto const near = [this](long a, long b) {
        double const va = mapToView(a);
        double const vb = mapToView(b);
        return va - 10.0 < vb && vb < va + 10.0;
    };

    long const scrubber = long(m_scrubberFrame);
    QList<boost::shared_ptr<TIMELINE::Track>> const tracks = sequence->getTracks();
    bool scrubberOffered = true;
    for (boost::shared_ptr<TIMELINE::Track> const& track : tracks)
        for (SlugPtr const& other : track->getSlugs())
            if (!isMember(other) && long(other->End()) - scrubber == 1)
                scrubberOffered = false;

    bool chosen = false;
    long choice = 0;
    long distance = 0;
    auto const offer = [&](long frame, long d) {
        if (!chosen || std::labs(d) < std::labs(distance)) {
            chosen = true;
            choice = frame;
            distance = d;
        }
    };
    auto const offerScrubber = [&] {
        long const compared = left ? edge : edge - 1;
        if (scrubberOffered && near(scrubber, compared))
            offer(scrubber, scrubber - compared);
    };
    for (boost::shared_ptr<TIMELINE::Track> const& track : tracks) {
        for (SlugPtr const& other : track->getSlugs()) {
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

    long const target = edge + distance;
    if (!chosen || choice == 0 || target > maxBound || target < minBound) {
        emit drawSnapLineSig(0);
        return;
    }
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
        if (!slug->isEmpty() && clip && clip->frame_count() < c) {
            emit drawSnapLineSig(0);
            return;
        }
        slug->TrimGroup(static_cast<unsigned long>(oldIn), static_cast<unsigned long>(c - 1));
        delta = c - 1 - oldOut;
    }
    rippleShiftTrackWrapper(delta);
    slug->boundsChanged();
    if (left)
        keepEnd(slug, oldStart, delta);
    if (m_settings->editTool == TimelineTool::Ripple && m_trimContext)
        for (SlugPtr const& moved : m_trimContext->rippleSlugs)
            moved->Shift(delta);
    emit drawSnapLineSig(nframe_t(choice));
}

void TrackItem::beginTrimGroup(SlugItem* item, bool left)
{
    if (m_locked)
        return;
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
        SlugItem* neighbour = nullptr;
        SlugItem** const wanted = tool == TimelineTool::Roll ? &neighbour : nullptr;
        if (left) {
            context->minLeft = long(minSlugTrimLeftValue(item, wanted, false));
            context->maxLeft = long(maxSlugTrimLeftValue(item));
            if (linked) {
                context->minLeft = start - group->groupMinTrimLeftLimitDelta(slug, false);
                context->maxLeft = start + group->groupMaxTrimLeftLimitDelta(slug);
            }
        } else {
            context->maxRight = long(maxSlugTrimRightValue(item, wanted, false));
            context->minRight = long(minSlugTrimRightValue(item));
            if (linked) {
                context->maxRight = end + group->groupMaxTrimRightLimitDelta(slug, false);
                context->minRight = end - group->groupMinTrimRightLimitDelta(slug);
            }
        }
        if (neighbour != nullptr && neighbour->getSlug()) {
            context->rollSlug = neighbour->getSlug();
            long const gap = left ? start - long(neighbour->End()) : long(neighbour->Start()) - end;
            if (m_rollOffset == -1 || gap < m_rollOffset)
                m_rollOffset = gap;
            remember(context->undoRecord, context->rollSlug);
        }
    } else if (tool == TimelineTool::Ripple) {
        if (left) {
            context->minLeft = long(minSlugTrimLeftValue(item, nullptr, false));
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
        for (SlugItem* other : allSlugItems()) {
            SlugPtr const otherSlug = other->getSlug();
            if (other == item || !otherSlug)
                continue;
            if (left ? otherSlug->Start() <= slug->Start() : otherSlug->Start() >= slug->End())
                context->rippleSlugs.append(otherSlug);
        }
        for (SlugPtr const& moved : context->rippleSlugs)
            remember(context->undoRecord, moved);
    }
    m_trimContext = context;
}

void TrackItem::endTrimGroup(QUndoCommand* parent)
{
    emit drawSnapLineSig(0);
    if (!m_trimContext || m_locked)
        return;
    boost::shared_ptr<TrimContext> const context = m_trimContext;
    context->redoRecord = TIMELINE::newTrackUndoState();
    remember(context->redoRecord, context->slug);
    int const tool = m_settings->editTool;
    if (tool == TimelineTool::Roll)
        remember(context->redoRecord, context->rollSlug);
    else if (tool == TimelineTool::Ripple)
        for (SlugPtr const& moved : context->rippleSlugs)
            remember(context->redoRecord, moved);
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

void TrackItem::beginRollTrimWrapper(SlugItem*, bool left)
{
    if (m_locked || m_settings->editTool != TimelineTool::Roll)
        return;
    QList<TrackItem*> const items = m_parent->getTrackItems();
    for (TrackItem* item : items)
        if (!item->isLocked())
            item->beginRollTrim(left);
    // The room the slugs linked to the roll neighbour have on their tracks; kept for reference only, so a
    // roll stays bounded by the trimmed group's own limits.
    long l = NoLimit;
    long r = NoLimit;
    for (TrackItem* item : items) {
        if (item->isLocked() || !item->m_trimContext)
            continue;
        l = std::min(l, item->m_trimContext->leftRoom);
        r = std::min(r, item->m_trimContext->rightRoom);
    }
    for (TrackItem* item : items) {
        if (item->isLocked() || !item->m_trimContext || !item->m_trimContext->slug)
            continue;
        TrimContext& context = *item->m_trimContext;
        if (left)
            context.rollMaxLeft = std::min(context.maxLeft, long(context.slug->Start()) + r);
        else
            context.rollMinRight = std::max(context.minRight, long(context.slug->End()) - l);
    }
}

void TrackItem::beginRollTrim(bool left)
{
    if (m_locked || m_trimContext || !m_track)
        return;
    boost::shared_ptr<TrimContext> const context(new TrimContext);
    context->rippleArmed = true;
    context->undoRecord = TIMELINE::newTrackUndoState();
    QList<TrackItem*> const items = m_parent->getTrackItems();
    long offset = m_rollOffset;
    for (TrackItem* item : items)
        if (item->m_rollOffset != -1 && (offset == -1 || item->m_rollOffset < offset))
            offset = item->m_rollOffset;
    m_rollOffset = offset;

    QList<SlugPtr> const sorted = m_track->getSortedSlugs();
    for (SlugPtr const& s : m_track->getSlugs()) {
        for (TrackItem* item : items) {
            if (!item->m_trimContext || !item->m_trimContext->rollSlug)
                continue;
            SlugGroup* const group = item->m_trimContext->rollSlug->getSlugGroup();
            if (group == nullptr || !group->slugExistsInGroup(s))
                continue;
            context->rollSlug = s;
            if (!left) {
                for (int i = sorted.size() - 1; i >= 0; --i) {
                    SlugPtr const& p = sorted[i];
                    if (p != s && p->End() <= s->Start()) {
                        context->leftRoom = long(s->Start()) - long(p->End()) - m_rollOffset;
                        break;
                    }
                }
            } else {
                for (SlugPtr const& p : sorted) {
                    if (p != s && p->Start() >= s->End()) {
                        context->rightRoom = long(p->Start()) - long(s->End()) - m_rollOffset;
                        break;
                    }
                }
            }
            break;
        }
    }
    remember(context->undoRecord, context->rollSlug);
    m_trimContext = context;
}

long TrackItem::calcRollClipMaxStartDx(long dx) const
{
    if (m_locked || !m_trimContext || !m_trimContext->rollSlug)
        return 0;
    SlugPtr const& rollSlug = m_trimContext->rollSlug;
    boost::shared_ptr<TOVA::Clip> const clip = rollSlug->getClip();
    // A track without a trimmed slug rolls its slug along whatever the distance: its media bounds the roll.
    if (!clip || (m_trimContext->slug && m_trimContext->slug->Start() > rollSlug->End()))
        return 0;
    return long(rollSlug->ClipEnd()) + dx - long(clip->getLastFrame());
}

long TrackItem::calcRollClipMinEndDx(long dx) const
{
    if (m_locked || !m_trimContext || !m_trimContext->rollSlug)
        return 0;
    SlugPtr const& rollSlug = m_trimContext->rollSlug;
    SlugPtr const& slug = m_trimContext->slug;
    if (!rollSlug->getClip() ||
        (slug && (slug->Start() > rollSlug->End() || slug->End() < rollSlug->Start())))
        return 0;
    return long(rollSlug->ClipStart()) + dx;
}

void TrackItem::rollAlong(long delta, bool left)
{
    if (m_locked || !m_trimContext || m_trimContext->slug || !m_trimContext->rollSlug || delta == 0)
        return;
    SlugPtr const& rollSlug = m_trimContext->rollSlug;
    boost::shared_ptr<TOVA::Clip> const clip = rollSlug->getClip();
    if (left) {
        // The trimmed side's in point moved: this slug, before the cut, ends where it now starts.
        long out = long(rollSlug->ClipEnd()) + delta;
        if (clip)
            out = std::min(out, long(clip->getLastFrame()));
        out = std::max(out, long(rollSlug->ClipStart()));
        rollSlug->Trim(rollSlug->ClipStart(), static_cast<unsigned long>(out));
    } else {
        // The trimmed side's out point moved: this slug, after the cut, starts where it now ends.
        long const in = std::clamp(long(rollSlug->ClipStart()) + delta, 0L, long(rollSlug->ClipEnd()));
        long const d = in - long(rollSlug->ClipStart());
        rollSlug->Trim(static_cast<unsigned long>(in), rollSlug->ClipEnd());
        rollSlug->Shift(d);
    }
    rollSlug->boundsChanged();
}

void TrackItem::endRollTrimWrapper(QUndoCommand* parent)
{
    if (m_settings->editTool != TimelineTool::Roll)
        return;
    for (TrackItem* item : m_parent->getTrackItems())
        if (!item->isLocked())
            item->endRollTrim(parent);
}

void TrackItem::endRollTrim(QUndoCommand* parent)
{
    m_rollOffset = -1;
    if (m_locked || !m_trimContext)
        return;
    boost::shared_ptr<TrimContext> const context = m_trimContext;
    context->redoRecord = TIMELINE::newTrackUndoState();
    remember(context->redoRecord, context->rollSlug);
    if (changedSince(context->undoRecord, context->redoRecord))
        TimelineCommands::makeGenericTrackCommand(m_track, context->redoRecord, context->undoRecord,
                                                  QStringLiteral("Roll Sequence Clip"), parent);
    m_trimContext.reset();
}

void TrackItem::beginRippleTrimWrapper(SlugItem* item, bool left)
{
    if (m_locked || m_settings->editTool != TimelineTool::Ripple || item == nullptr || !item->getSlug())
        return;
    SlugPtr const slug = item->getSlug();
    SlugGroup* const group = slug->getSlugGroup();
    bool const linked = isLinked(slug);
    long edit = 0;
    if (left)
        edit = linked ? group->findBiggestStart() : long(item->Start());
    else
        edit = linked ? group->findSmallestEnd() : long(item->End());
    QList<TrackItem*> const items = m_parent->getTrackItems();
    for (TrackItem* other : items)
        if (!other->isLocked())
            other->beginRippleTrim(edit, left);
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
        context.minLeft = start - l;
        context.maxLeft = std::min(context.maxLeft, start + r);
        context.minRight = std::max(context.minRight, end - l);
    }
}

void TrackItem::beginRippleTrim(long edit, bool left)
{
    if (m_locked || m_trimContext || !m_track)
        return;
    boost::shared_ptr<TrimContext> const context(new TrimContext);
    context->rippleArmed = true;
    context->undoRecord = TIMELINE::newTrackUndoState();
    QList<SlugPtr> const sorted = m_track->getSortedSlugs();
    unsigned long const at = static_cast<unsigned long>(edit);
    if (!left) {
        for (int i = sorted.size() - 1; i >= 0; --i) {
            if (sorted[i]->Start() >= at) {
                context->rippleSlugs.append(sorted[i]);
                continue;
            }
            if (i + 1 < sorted.size())
                context->leftRoom = long(sorted[i + 1]->Start()) - long(sorted[i]->End());
            break;
        }
    } else {
        for (int i = 0; i < sorted.size(); ++i) {
            if (sorted[i]->End() <= at) {
                context->rippleSlugs.append(sorted[i]);
                continue;
            }
            if (i > 0)
                context->rightRoom = long(sorted[i]->Start()) - long(sorted[i - 1]->End());
            break;
        }
        if (!context->rippleSlugs.isEmpty())
            context->leftRoom = long(sorted.front()->Start());
    }
    for (SlugPtr const& moved : context->rippleSlugs)
        remember(context->undoRecord, moved);
    m_trimContext = context;
}

void TrackItem::rippleShiftTrackWrapper(long delta)
{
    if (m_locked || m_settings->editTool != TimelineTool::Ripple)
        return;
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
