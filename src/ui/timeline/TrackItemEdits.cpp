// The editing side of a track item: what is selected on it, the edits it adds to the view's undo steps,
// and the limits that keep a moved or trimmed edge clear of its neighbours.
#include "ui/timeline/TrackItem.h"

#include "audio/ClipBaseAudio.h"
#include "clip/Clip.h"
#include "clip/kinds/LazyClip.h"
#include "prefs/TimelineGuiSettings.h"
#include "timeline/Slug.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"
#include "ui/bins/model/BrowserActions.h"
#include "ui/timeline/SlugItem.h"
#include "ui/timeline/TimelineCommands.h"
#include "ui/timeline/TimelineSlugMimeData.h"
#include "ui/timeline/TrackGapItem.h"
#include "ui/timeline/TrackItemParent.h"

#include <QDrag>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QUndoCommand>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <climits>
#include <utility>

namespace {

constexpr int SelectTool = TimelineTool::Select;
constexpr int RollTool = TimelineTool::Roll;
constexpr int RippleTool = TimelineTool::Ripple;
// Returned when nothing bounds the edge. It fits a 32-bit signed long, so the conversion to long
// in maxSlugTrimRightValue stays positive.
constexpr unsigned long NoMaximum = 2147483647;

} // namespace

// Filters the scene-wide selection down to this track. The result follows the scene's selection
// list, not the order of the slugs on the track.
QList<SlugItem*> TrackItem::getSelectedSlugItems() const
{
    QList<SlugItem*> result;
    if (scene() == nullptr)
        return result;
    // The item knows its track: asking the list of slugs would cost a pass over the track per selected slug.
    for (QGraphicsItem* item : scene()->selectedItems())
        if (item->type() == SlugItem::Type && static_cast<SlugItem*>(item)->getParent() == this)
            result.append(static_cast<SlugItem*>(item));
    return result;
}

// A null slug is passed through, which is why getSelectedClips and findEmptyNormalSlugs test each
// entry.
QList<boost::shared_ptr<TIMELINE::Slug>> TrackItem::getSelectedSlugs() const
{
    QList<boost::shared_ptr<TIMELINE::Slug>> result;
    for (SlugItem* item : getSelectedSlugItems())
        result.append(item->getSlug());
    return result;
}

// A gap is known as this track's own by its presence in m_gapItems. The type test comes first
// because the cast is valid only for a TrackGapItem.
QList<TrackGapItem*> TrackItem::getSelectedTrackGaps() const
{
    QList<TrackGapItem*> result;
    if (scene() == nullptr)
        return result;
    for (QGraphicsItem* item : scene()->selectedItems())
        if (item->type() == TrackGapItem::Type && m_gapItems.contains(static_cast<TrackGapItem*>(item)))
            result.append(static_cast<TrackGapItem*>(item));
    return result;
}

// Spacers have no clip and drop out here. A clip used by two selected slugs appears twice.
QList<boost::shared_ptr<TOVA::Clip>> TrackItem::getSelectedClips() const
{
    QList<boost::shared_ptr<TOVA::Clip>> result;
    for (boost::shared_ptr<TIMELINE::Slug> const& slug : getSelectedSlugs())
        if (slug && slug->getClip())
            result.append(slug->getClip());
    return result;
}

QList<boost::shared_ptr<TOVA::LazyClip>>
TrackItem::lazyClips(QList<boost::shared_ptr<TOVA::Clip>> const& clips)
{
    QList<boost::shared_ptr<TOVA::LazyClip>> result;
    for (boost::shared_ptr<TOVA::Clip> const& clip : clips)
        result.append(boost::make_shared<TOVA::LazyClip>(clip, 0));
    return result;
}

void TrackItem::showInFolder() const
{
    BrowserActions::showInFolder(lazyClips(getSelectedClips()));
}

void TrackItem::showVmkInFolder() const
{
    BrowserActions::showVmkInFolder(lazyClips(getSelectedClips()));
}

// Slugs and gaps share one count, so one selected slug plus one selected gap on this track already
// gives true.
bool TrackItem::multipleSlugsSelectedOnATrack() const
{
    if (scene() == nullptr)
        return false;
    // Stops at the second one: the view asks this on every change of the selection.
    int count = 0;
    for (QGraphicsItem* item : scene()->selectedItems()) {
        bool const mine =
            item->type() == SlugItem::Type
                ? static_cast<SlugItem*>(item)->getParent() == this
                : item->type() == TrackGapItem::Type && m_gapItems.contains(static_cast<TrackGapItem*>(item));
        // The short circuit matters: the count grows only for an item that belongs to this track.
        if (mine && ++count > 1)
            return true;
    }
    return false;
}

// The flags are raised but never cleared, so the caller sets both to false first and can pass the
// same pair through several tracks. A selected spacer and a selected clip together leave both
// true.
void TrackItem::findEmptyNormalSlugs(bool& normal, bool& empty) const
{
    for (boost::shared_ptr<TIMELINE::Slug> const& slug : getSelectedSlugs()) {
        if (!slug)
            continue;
        if (slug->isEmpty())
            empty = true;
        else
            normal = true;
    }
}

void TrackItem::selectAll()
{
    for (SlugItem* item : allSlugItems())
        item->setSelected(true);
}

// Slugs win over gaps: a gap is looked at only when no slug is selected here. On false, start and
// end keep the values the caller gave them.
bool TrackItem::findRightSelectedSlugStartEnd(long& start, long& end) const
{
    if (m_locked)
        return false;
    QList<SlugItem*> const slugs = getSelectedSlugItems();
    if (!slugs.isEmpty()) {
        start = long(slugs.front()->Start());
        end = long(slugs.front()->End());
        return true;
    }
    QList<TrackGapItem*> const gaps = getSelectedTrackGaps();
    if (!gaps.isEmpty()) {
        // A gap has no slug to ask, so its frames are read back from its rectangle in the view.
        start = mapToModel(gaps.front()->rect().left());
        end = start + mapToModel(gaps.front()->rect().width());
        return true;
    }
    return false;
}

// Lowers shift to the room this track leaves and never raises it, so one variable carried over
// several tracks ends as the smallest room. The caller must give it a starting value. With
// position 100 and unselected slugs at 0-80 and 120-200, the room is 120 - 80 = 40.
void TrackItem::findMinTrackShiftLeft(long const& position, long& shift) const
{
    if (m_locked || !m_track)
        return;
    // The first slug that starts after the position, against the end of the one that starts last before
    // it: one walk in the track's order, not a sorted copy of a long track.
    TIMELINE::Slug const* next = nullptr;
    TIMELINE::Slug const* previous = nullptr;
    // Unsigned on purpose: the view passes -1 when nothing is selected, and then no slug lies after it.
    unsigned long const after = static_cast<unsigned long>(position);
    for (boost::shared_ptr<TIMELINE::Slug> const& slug : m_track->getSlugs()) {
        // A selected slug leaves with the delete, wherever it starts: it bounds nothing.
        if (!slug || slug->isSelected())
            continue;
        unsigned long const start = slug->Start();
        // Among slugs that start at the same frame before the position, the one that ends last
        // counts, since it reaches furthest into the room being measured.
        if (start > after) {
            if (next == nullptr || start < next->Start())
                next = slug.get();
        } else if (previous == nullptr || start > previous->Start() ||
                   (start == previous->Start() && slug->End() > previous->End())) {
            previous = slug.get();
        }
    }
    // Without a later slug there is nothing to pull left and shift stays as it was. Without an
    // earlier one the room runs back to frame 0.
    if (next != nullptr)
        shift = std::min(shift, long(next->Start()) - (previous != nullptr ? long(previous->End()) : 0L));
}

// With selectRule set, the limits follow Select whatever tool is active. beginTrimGroup uses this
// for Roll, whose limits start out as Select's.
int TrackItem::limitTool(bool selectRule) const
{
    return selectRule ? SelectTool : m_settings->editTool;
}

// The lowest timeline frame the item's left edge may reach. When limiting is given, it receives
// the neighbour that sets the limit under Select or Roll, and is left untouched when there is
// none.
unsigned long TrackItem::minSlugTrimLeftValue(SlugItem* item, SlugItem** limiting, bool flag)
{
    if (m_locked)
        return 0;
    long const s = long(item->Start());
    int const tool = limitTool(flag);
    // Ripple is bounded by the empty frames ahead of the track's first slug. With the item at 100
    // and the first slug at 10 the result is 90, so the edge can go 10 frames left, which is just
    // how far the first slug can move before frame 0.
    if (tool == RippleTool) {
        QList<boost::shared_ptr<TIMELINE::Slug>> const sorted = m_track->getSortedSlugs();
        return sorted.isEmpty() ? 0
                                : static_cast<unsigned long>(std::max(0L, s - long(sorted.front()->Start())));
    }
    // Select stops at the nearest end at or before the item's start: with other slugs ending at 40
    // and 75 and the item starting at 100, the limit is 75.
    if (tool == SelectTool) {
        long best = 0;
        for (SlugItem* other : allSlugItems()) {
            long const end = long(other->End());
            if (other != item && end <= s && end >= best) {
                best = end;
                if (limiting != nullptr)
                    *limiting = other;
            }
        }
        return static_cast<unsigned long>(std::max(best, 0L));
    }
    // Roll may eat into the neighbour but leaves it one frame: a neighbour starting at 30 gives
    // 31. The found flag separates a neighbour that starts at 0, which gives 1, from no neighbour
    // at all, which gives 0.
    if (tool == RollTool) {
        long best = 0;
        bool found = false;
        for (SlugItem* other : allSlugItems()) {
            long const start = long(other->Start());
            if (other != item && start <= s && start >= best) {
                best = start;
                found = true;
                if (limiting != nullptr)
                    *limiting = other;
            }
        }
        return found ? static_cast<unsigned long>(std::max(best + 1, 0L)) : 0;
    }
    return 0;
}

// End is the frame after the last one, so End - 1 is the furthest start that still leaves one
// frame.
unsigned long TrackItem::maxSlugTrimLeftValue(SlugItem* item)
{
    return m_locked ? NoMaximum : item->End() - 1;
}

unsigned long TrackItem::minSlugTrimRightValue(SlugItem* item)
{
    return m_locked ? 0 : item->Start() + 1;
}

unsigned long TrackItem::maxSlugTrimRightValue(SlugItem* item, SlugItem** limiting, bool flag)
{
    if (m_locked)
        return NoMaximum;
    long const e = long(item->End());
    bool const hasClip = item->getSlug() && item->getSlug()->getClip();
    // Where the end would lie if the slug ran to the end of its source. ClipEnd is the last frame
    // shown, so this is one too many and the users below take 1 off: with End 200, clipLength 500
    // and ClipEnd 299 it is 401, and Ripple returns 400.
    long const sourceEnd = e + item->clipLength() - long(item->ClipEnd());
    int const tool = limitTool(flag);
    if (tool == RippleTool)
        return hasClip ? static_cast<unsigned long>(sourceEnd - 1) : NoMaximum;
    if (tool == SelectTool || tool == RollTool) {
        long best = long(NoMaximum);
        for (SlugItem* other : allSlugItems()) {
            // Select stops where the next slug starts, Roll where that slug ends, because a roll
            // shortens the neighbour instead of stopping at it.
            long const edge = tool == SelectTool ? long(other->Start()) : long(other->End());
            if (other != item && edge >= e && edge <= best) {
                best = edge;
                if (limiting != nullptr)
                    *limiting = other;
            }
        }
        // The source's length is not applied here. trimRight holds the out point inside the clip
        // itself.
        if (tool == SelectTool)
            return static_cast<unsigned long>(best);
        long const limit = hasClip ? std::min(best, sourceEnd) : best;
        return static_cast<unsigned long>(limit - 1);
    }
    return NoMaximum;
}

void TrackItem::shiftSelected(long frames)
{
    if (m_locked || m_settings->editTool != SelectTool)
        return;
    // The selection of every track, not only the focused slug's: a click selects a clip's picture and its
    // sound together, and they move as one.
    QList<boost::shared_ptr<TIMELINE::Slug>> slugs;
    for (TrackItem const* item : m_parent->getTrackItems())
        if (!item->isLocked())
            slugs += item->getSelectedSlugs();
    // Without a sequence the command sees this track alone.
    boost::shared_ptr<TIMELINE::TimeLine_Core> const sequence = m_parent->getTimeLine();
    QString held;
    QUndoCommand* const command = TimelineCommands::makeShiftCommand(
        sequence ? sequence->getTracks() : QList<boost::shared_ptr<TIMELINE::Track>>() << m_track, slugs,
        frames, nullptr, &held);
    // Also a held move of 0 is one undo step, so that each key press undoes as one.
    TimelineCommands::executeCommand(command);
    TimelineCommands::tellHeld(held);
}

// The split reaches the undo step only as a child of parent, so a caller must supply one. Several
// tracks can add to the same parent, with execute set on the last call. That call runs the step
// even if its own track is locked, so the splits of the others are not lost.
void TrackItem::splitAt(unsigned long frame, bool execute, QUndoCommand* parent)
{
    if (!m_locked && m_track)
        TimelineCommands::makeSplitCommand(m_track, long(frame), QString(), parent);
    if (execute)
        TimelineCommands::executeCommand(parent);
}

// Both comparisons are strict: at a cut between two touching slugs neither is returned, so
// clipToStart and clipToEnd do nothing there.
SlugItem* TrackItem::slugItemAt(unsigned long frame) const
{
    double const x = mapToView(long(frame));
    for (SlugItem* item : allSlugItems()) {
        double const left = item->pos().x() - origin().x();
        if (item->isVisible() && left < x && left + item->boundingRect().width() > x)
            return item;
    }
    return nullptr;
}

void TrackItem::clipToStart(unsigned long frame)
{
    // The timeline frame becomes a clip frame: with Start 100 and ClipStart 20, frame 130 gives
    // the in point 50. The unsigned subtraction relies on slugItemAt accepting only an item whose
    // left edge lies before the frame.
    if (SlugItem* const item = slugItemAt(frame))
        item->trim(frame - item->Start() + item->ClipStart(), item->ClipEnd());
}

void TrackItem::clipToEnd(unsigned long frame)
{
    // The same conversion gives the out point, and the frame itself remains as the last one shown.
    if (SlugItem* const item = slugItemAt(frame))
        item->trim(item->ClipStart(), frame - item->Start() + item->ClipStart());
}

void TrackItem::appendSpacerSlug()
{
    if (!m_track || !m_parent->getTimeLine())
        return;
    unsigned long const end = m_track->Total();
    // The null clip is what makes this slug a spacer. It goes at the track's own end, not the
    // sequence's.
    boost::shared_ptr<TIMELINE::Slug> const spacer(
        new TIMELINE::Slug(boost::shared_ptr<TOVA::Clip>(), end, 0, 86));
    TimelineCommands::executeCommand(TimelineCommands::makeOverlayCommand(
        m_track, m_parent->getTimeLine()->getTracks(), QList<boost::shared_ptr<TIMELINE::Slug>>() << spacer,
        long(end), QStringLiteral("Overlay Slug"), nullptr));
}

void TrackItem::removeClips(QList<boost::shared_ptr<TOVA::LazyClip>> const& clips)
{
    if (!m_track)
        return;
    // The slugs are gathered over all the clips first, so that one command removes them and one
    // undo restores them. The contains test covers a clip that is listed twice.
    QList<boost::shared_ptr<TIMELINE::Slug>> slugs;
    for (boost::shared_ptr<TOVA::LazyClip> const& lazy : clips) {
        boost::shared_ptr<TOVA::Clip> const clip = lazy ? lazy->getClip() : boost::shared_ptr<TOVA::Clip>();
        // A clip that cannot be loaded names nothing, not the spacers that have no clip either.
        if (!clip)
            continue;
        for (SlugItem* item : allSlugItems()) {
            boost::shared_ptr<TIMELINE::Slug> const slug = item->getSlug();
            if (slug && slug->getClip() == clip && !slugs.contains(slug))
                slugs.append(slug);
        }
    }
    if (slugs.isEmpty())
        return;
    // The items leave through the track's slugs-removed signal, so an undo brings them back.
    TimelineCommands::executeCommand(TimelineCommands::makeDeleteCommand(
        m_track, slugs, QStringLiteral("Remove Clips from Sequence"), nullptr));
    update();
}

QUndoCommand* TrackItem::makeDeleteSelectedGapsCommand(QUndoCommand* parent)
{
    QList<TrackGapItem*> const gaps = getSelectedTrackGaps();
    if (gaps.isEmpty() || !m_track)
        return nullptr;
    boost::shared_ptr<TIMELINE::TimeLine_Core> const sequence = m_parent->getTimeLine();
    QList<boost::shared_ptr<TIMELINE::Track>> const tracks =
        sequence ? sequence->getTracks() : QList<boost::shared_ptr<TIMELINE::Track>>() << m_track;
    // A gap whose later slugs cannot close up, each with its group, stays and says why: it adds nothing to
    // the step, so that a step made of it alone is not pushed.
    QList<std::pair<long, long>> closing;
    // The frames are copied out of the gap items before clearGapItems is called, and the item
    // pointers are not used after it.
    for (TrackGapItem* gap : gaps) {
        long const start = mapToModel(gap->rect().left());
        long const length = int(mapToModel(gap->rect().width()));
        QString const held = TimelineCommands::whyGapStays(m_track, tracks, start, length);
        if (held.isEmpty())
            closing.append({start, length});
        TimelineCommands::tellHeld(held);
    }
    clearGapItems();
    if (closing.isEmpty())
        return nullptr;
    // Created only once a gap is known to close: a QUndoCommand joins its parent on construction,
    // so an empty one would still count as a child.
    QUndoCommand* const command = new QUndoCommand(QStringLiteral("Delete Gaps from Sequence"), parent);
    for (auto const& [start, length] : closing)
        TimelineCommands::makeDeleteGapCommand(m_track, tracks, start, length, QString(), command);
    return command;
}

// The gap command is kept through parent and its return value dropped. A null result therefore
// speaks only of the slugs, and parent may still have gained the gap step.
QUndoCommand* TrackItem::makeDeleteSelectedCommand(QUndoCommand* parent)
{
    makeDeleteSelectedGapsCommand(parent);
    QList<boost::shared_ptr<TIMELINE::Slug>> const slugs = getSelectedSlugs();
    if (slugs.isEmpty() || !m_track)
        return nullptr;
    return TimelineCommands::makeDeleteCommand(m_track, slugs,
                                               QStringLiteral("Remove Selected Clips from Sequence"), parent);
}

// Unlike the plain delete, an empty selection is passed on, so a track with nothing selected can
// still take part in the ripple.
QUndoCommand* TrackItem::makeRippleDeleteSelectedCommand(long const& position, long const& shift,
                                                         QUndoCommand* parent)
{
    if (m_locked || !m_track)
        return nullptr;
    return TimelineCommands::makeRippleDeleteCommand(
        m_track, getSelectedSlugs(), position, shift,
        QStringLiteral("Remove Selected Clips from Sequence (Ripple)"), parent);
}

// Places the clips at the end of the whole sequence, whereas appendClipReferences uses the end of
// this track, which may come earlier.
void TrackItem::appendClipsAndNotify(QList<boost::shared_ptr<TOVA::LazyClip>> const& clips)
{
    if (boost::shared_ptr<TIMELINE::TimeLine_Core> const sequence = m_parent->getTimeLine())
        dropClips(clips, long(sequence->Total()), false);
}

bool TrackItem::appendClipReferences(QList<boost::shared_ptr<TOVA::LazyClip>> const& clips)
{
    return m_track && dropClips(clips, long(m_track->Total()), false);
}

// Returns a command even when nothing was added to it, so a caller has to look at its child count
// to know whether there is work.
QUndoCommand* TrackItem::makeReloadVmkCommand(QUndoCommand* parent)
{
    QUndoCommand* const command = new QUndoCommand(QStringLiteral("Reload VMK"), parent);
    for (SlugItem* item : getSelectedSlugItems()) {
        boost::shared_ptr<TOVA::Clip> const clip = item->getSlug() ? item->getSlug()->getClip() : nullptr;
        // In-camera audio has no sidecar of its own; its picture clip's reload covers it.
        if (clip && clip->getClipType() == 4) {
            boost::shared_ptr<ClipBaseAudio> const audio = clip->getBaseAudio();
            if (audio && !audio->isExternalAudio())
                continue;
        }
        item->makeReloadVmkCommand(command);
    }
    return command;
}

bool TrackItem::reloadProjectCreatingAudioClips()
{
    if (allSlugItems().isEmpty())
        return false;
    // The loop runs over its own list because removeSlug and dropClips change the track's items
    // while it is under way.
    QList<SlugItem*> const items = allSlugItems();
    for (SlugItem* item : items) {
        boost::shared_ptr<TIMELINE::Slug> const slug = item->getSlug();
        boost::shared_ptr<TOVA::Clip> const clip = slug ? slug->getClip() : nullptr;
        if (!clip || !clip->is_loaded())
            continue;
        // Read before the slug is removed, since the clip is dropped again at this same frame.
        long const start = long(slug->Start());
        removeSlug(item);
        dropClips(QList<boost::shared_ptr<TOVA::Clip>>() << clip, start, false);
    }
    return true;
}

// Remembers how many frames into the slug the press fell. makeSlugDragData adds it to the slug's
// start: a press 12 frames into a slug at 100 makes 112 the frame the drag began at.
void TrackItem::slugPressed(SlugItem*, qreal x)
{
    m_pressOffset = double(mapToModel(x));
}

void TrackItem::slugReleased(SlugItem*, qreal) {}

TimelineSlugMimeData* TrackItem::makeSlugDragData(SlugItem* item) const
{
    TimelineSlugMimeData* const data = new TimelineSlugMimeData;
    QList<SlugItem*> items;
    // The drag takes the selection of all tracks, and each slug is stored with the track it came
    // from.
    if (scene() != nullptr)
        for (QGraphicsItem* selected : scene()->selectedItems())
            if (selected->type() == SlugItem::Type)
                items.append(static_cast<SlugItem*>(selected));
    // The item under the mouse goes along even when it is not selected.
    if (!items.contains(item))
        items.append(item);
    for (SlugItem* dragged : items) {
        auto const* const parent = dynamic_cast<TrackItem const*>(dragged->getParent());
        data->addSlugs(QList<boost::shared_ptr<TIMELINE::Slug>>() << dragged->getSlug(),
                       parent != nullptr ? parent->getTrack() : boost::shared_ptr<TIMELINE::Track>());
    }
    if (boost::shared_ptr<TIMELINE::Slug> const slug = item->getSlug())
        data->setOriginatingItems(long(double(slug->Start()) + m_pressOffset), slug, m_track,
                                  m_parent->getTimeLine());
    return data;
}

void TrackItem::slugDragged(SlugItem* item, qreal)
{
    if (item == nullptr || !item->getSlug() || scene() == nullptr || scene()->views().isEmpty())
        return;
    TimelineSlugMimeData* const data = makeSlugDragData(item);
    // setMimeData gives data to the drag, so the slugs are copied out before exec and data is not
    // touched after it.
    QList<boost::shared_ptr<TIMELINE::Slug>> const slugs = data->getAllSlugs();
    QDrag* const drag = new QDrag(scene()->views().front());
    drag->setMimeData(data);
    drag->setHotSpot(QPoint(int(mapToView(long(m_pressOffset))), 0));
    drag->exec(Qt::MoveAction);
    // The selection is restored through the slugs, not through item pointers, which a drop could
    // have made stale.
    for (boost::shared_ptr<TIMELINE::Slug> const& slug : slugs)
        if (slug)
            slug->selectSlugItem(true);
}
