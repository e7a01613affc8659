#include "ui/timeline/TrackItem.h"

#include "clip/Clip.h"
#include "clip/K7QMarker.h"
#include "core/BoostConnectionList.h"
#include "prefs/TimelineGuiSettings.h"
#include "timeline/Slug.h"
#include "timeline/SlugGroup.h"
#include "timeline/Track.h"
#include "ui/timeline/SlugItem.h"
#include "ui/timeline/TrackGapItem.h"
#include "ui/timeline/TrackItemParent.h"
#include "ui/timeline/TrackScale.h"
#include "ui/widgets/NoMemoryNotice.h"

#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QTimer>
#include <QUndoCommand>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>

namespace {

constexpr int SlugOrderKey = 0;
// The items a turn of the event loop makes, about 50 ms' worth.
constexpr int SlugsMadeAtOnce = 400;
// The items off screen a turn of the event loop rescales after a zoom step, or moves after an edit.
constexpr int SlugsRescaledAtOnce = 400;

QImage scaledTile(QImage const& tile, double trackHeight)
{
    return tile.scaledToHeight(int(0.75 * trackHeight), Qt::SmoothTransformation);
}

} // namespace

TrackItem::TrackItem(double height, ThumbnailRenderQueue* queue,
                     boost::shared_ptr<TimelineGuiSettings> const& settings, TrackScale const& scale,
                     TrackItemParent* parent, QGraphicsItem* parentItem)
    : QGraphicsItem(parentItem), m_height(height), m_scale(&scale), m_queue(queue), m_settings(settings),
      m_connections(new BoostConnectionList), m_zoneLine(new QGraphicsLineItem(this)), m_parent(parent)
{
    m_zoneLine->setPen(QPen(QColor(80, 80, 80, 60)));
    m_tileImage = scaledTile(QImage(QStringLiteral(":/images/timeline/slug_tile"), "png"), height);
    setAcceptDrops(true);
    // Its slug items stand beside it in the scene and move with it.
    setFlag(ItemSendsGeometryChanges);
    // The band of narrow slugs is painted for the exposed part alone.
    setFlag(ItemUsesExtendedStyleOption);
}

TrackItem::~TrackItem()
{
    m_pendingSlugs.clear();
    m_connections->removeAll();
    clearGapItems();
    qDeleteAll(m_slugItems);
    m_slugItems.clear();
}

double TrackItem::mapToView(long frame) const
{
    return m_scale->mapToView(static_cast<unsigned long>(frame));
}

long TrackItem::mapToModel(double x) const
{
    return m_scale->mapToModel(x);
}

void TrackItem::setTrack(boost::shared_ptr<TIMELINE::Track> track)
{
    if (!track)
        return;
    m_track.reset();
    addNewSlugs(track->getSlugs());
    m_track = track;
    connectToTrack(track);
    applyOpacity();
}

void TrackItem::connectToTrack(boost::shared_ptr<TIMELINE::Track> const& track)
{
    m_connections->removeAll();
    TIMELINE::Track* const t = track.get();
    m_connections->add(
        t->slugsInserted.connect([this](TIMELINE::SlugList slugs) { onSlugsInserted(slugs); }));
    m_connections->add(t->slugsRemoved.connect([this](TIMELINE::SlugList slugs) { onSlugsRemoved(slugs); }));
    m_connections->add(t->visibilityChanged.connect([this] { onVisibilityChanged(); }));
    m_connections->add(t->clearSelection.connect([this] { onClearSelection(); }));
    m_connections->add(t->lockTrackToggled.connect([this](bool locked) { onLockTrackToggled(locked); }));
    m_connections->add(t->updateClipOnTrack.connect(
        [this](boost::shared_ptr<TOVA::Clip> clip) { onUpdateClipOnTrack(clip); }));
    m_connections->add(t->placeholdersInserted.connect(
        [this](QList<TIMELINE::TrackPlaceholderPtr> placeholders) { onPlaceholdersInserted(placeholders); }));
    m_connections->add(t->placeholdersRemoved.connect(
        [this](QList<TIMELINE::TrackPlaceholderPtr> placeholders) { onPlaceholdersRemoved(placeholders); }));
}

void TrackItem::addNewSlugs(QList<boost::shared_ptr<TIMELINE::Slug>> const& slugs)
{
    // Slugs still waiting for their items were passed by the track's layout.
    bool const late = !m_pendingSlugs.isEmpty();
    m_pendingSlugs.append(slugs);
    if (m_pendingSlugs.size() <= SlugsMadeAtOnce)
        makeSlugItems(m_pendingSlugs.size(), late);
    else
        makeNextSlugItems(late);
    if (m_track) {
        m_width = mapToView(long(m_track->Total()));
        emit trackSizeChanged();
    }
}

void TrackItem::makeSlugItems(int count, bool late)
{
    QList<boost::shared_ptr<TIMELINE::Slug>> const batch = m_pendingSlugs.mid(0, count);
    // A slug leaves the waiting list once its item is whole: one that finds no memory takes its item
    // with it and waits, with those after it, for the next batch.
    for (boost::shared_ptr<TIMELINE::Slug> const& slug : batch) {
        std::unique_ptr<SlugItem> made(new SlugItem(slug, m_queue, m_tileImage, m_settings, this, nullptr));
        SlugItem* const item = made.get();
        item->setData(SlugOrderKey, m_nextSlugOrder++);
        item->setTrackOpacity(opacity());
        item->setEnabled(isEnabled());
        if (scene() != nullptr)
            scene()->addItem(item);
        // A slug made selected (a piece of a selected slug, one an undo brings back) shows so, or is not.
        if (slug->isSelected()) {
            item->setSelected(true);
            if (!item->isSelected())
                slug->SetSelected(false);
        }
        connect(item, &SlugItem::pressed, this, &TrackItem::slugPressed);
        connect(item, &SlugItem::dragged, this, &TrackItem::slugDragged);
        connect(item, &SlugItem::released, this, &TrackItem::slugReleased);
        // Items made after the track's layout take its height, scale and look as they now are.
        if (late) {
            item->resizeToTrack();
            item->refresh();
        }
        m_slugItems.append(item);
        made.release();
        if (m_pendingSlugs.first() == slug)
            m_pendingSlugs.removeFirst();
        else
            m_pendingSlugs.removeOne(slug);
    }
}

void TrackItem::makeNextSlugItems(bool late)
{
    makeSlugItems(SlugsMadeAtOnce, late);
    // One turn's batch at a time, however often slugs come in meanwhile.
    if (m_pendingSlugs.isEmpty() || m_pendingScheduled)
        return;
    m_pendingScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_pendingScheduled = false;
        try {
            makeNextSlugItems(true);
        } catch (std::bad_alloc const&) {
            // The rest are made when next looked up or when the track changes.
            tellNoMemory(QStringLiteral("show every clip of the timeline"));
        }
    });
}

QList<SlugItem*> const& TrackItem::madeSlugItems()
{
    if (!m_pendingSlugs.isEmpty())
        makeSlugItems(m_pendingSlugs.size(), true);
    return m_slugItems;
}

QList<SlugItem*> const& TrackItem::allSlugItems() const
{
    TrackItem* const self = const_cast<TrackItem*>(this);
    self->madeSlugItems();
    // Whatever looks items up finds each at its place under the view's scale.
    while (!slugItemsScaled())
        self->rescaleNext();
    return m_slugItems;
}

void TrackItem::onSlugsInserted(QList<boost::shared_ptr<TIMELINE::Slug>> const& slugs)
{
    clearGapItems();
    addNewSlugs(slugs);
}

void TrackItem::onSlugsRemoved(QList<boost::shared_ptr<TIMELINE::Slug>> const& slugs)
{
    clearGapItems();
    QList<SlugItem*> taken;
    // Which items go, not where the others stand: the ones a ripple left to follow keep following.
    QList<SlugItem*> const& items = madeSlugItems();
    for (boost::shared_ptr<TIMELINE::Slug> const& slug : slugs) {
        auto const found =
            std::find_if(items.begin(), items.end(), [&](SlugItem* item) { return item->getSlug() == slug; });
        if (found != items.end() && !taken.contains(*found))
            taken.append(*found);
    }
    for (SlugItem* item : taken)
        removeSlug(item);
}

void TrackItem::removeSlug(SlugItem* item)
{
    int const index = m_slugItems.indexOf(item);
    if (index < 0)
        return;
    m_slugItems.removeAt(index);
    if (index < m_rescaleFrom)
        --m_rescaleFrom;
    if (item->scene() != nullptr)
        item->scene()->removeItem(item);
    delete item;
}

void TrackItem::removeSlugs(QList<boost::shared_ptr<TIMELINE::Slug>> slugs)
{
    QList<SlugItem*> const items = madeSlugItems();
    for (SlugItem* item : items) {
        if (slugs.contains(item->getSlug()))
            removeSlug(item);
    }
}

void TrackItem::applyOpacity()
{
    if (!m_track)
        return;
    qreal const value = !m_track->isVisible() ? 0.25 : m_locked ? 0.75 : 1.0;
    setOpacity(value);
    for (SlugItem* item : m_slugItems)
        item->setTrackOpacity(value);
    for (TrackGapItem* gap : m_gapItems)
        gap->setOpacity(value);
}

void TrackItem::onVisibilityChanged()
{
    applyOpacity();
}

void TrackItem::onClearSelection()
{
    if (scene() != nullptr)
        scene()->clearSelection();
}

void TrackItem::onLockTrackToggled(bool locked)
{
    if (locked == m_locked)
        return;
    m_locked = locked;
    if (m_track)
        m_track->setLocked(locked);
    setEnabled(!locked);
    for (SlugItem* item : m_slugItems)
        item->setEnabled(!locked);
    applyOpacity();
    update();
    for (SlugItem* item : allSlugItems()) {
        boost::shared_ptr<TIMELINE::Slug> const slug = item->getSlug();
        SlugGroup* const group = slug->getSlugGroup();
        if (group == nullptr)
            continue;
        if (locked)
            group->removeSlugFromGroup(slug);
        else
            group->addSlugToGroup(slug);
    }
}

void TrackItem::onUpdateClipOnTrack(Clipptr_t const& clip)
{
    nframe_t start = 0;
    for (SlugItem* item : allSlugItems()) {
        boost::shared_ptr<TOVA::Clip> const slugClip = item->getSlug()->getClip();
        if (slugClip && slugClip->is_loaded() && slugClip == clip) {
            start = nframe_t(item->Start());
            break;
        }
    }
    emit setScrubberToFrameSig(start);
}

void TrackItem::updateRect(QRectF const& sceneRect)
{
    prepareGeometryChange();
    m_rect = QRectF(-30, 0, sceneRect.width(), m_height);
}

void TrackItem::setHeight(double height)
{
    m_height = height;
    m_tileImage = scaledTile(m_tileImage, height);
    prepareGeometryChange();
    for (SlugItem* item : m_slugItems) {
        item->setSpacerSlugImage(m_tileImage);
        item->resizeToTrack();
        item->refresh();
    }
}

double TrackItem::scaleX()
{
    clearGapItems();
    // A step costs what is on screen: the view rescales the items in sight once it has scrolled to its new
    // place, and the turns after it the rest.
    m_rescaleFrom = 0;
    scheduleRescale();
    m_width = m_track ? mapToView(long(m_track->Total())) : 0.0;
    return m_width;
}

bool TrackItem::scaledNow(SlugItem const* item) const
{
    return item->scaledFor() == mapToView(1L);
}

bool TrackItem::currentNow(SlugItem const* item) const
{
    return scaledNow(item) && item->placedAt() == item->Start();
}

void TrackItem::bringUpToDate(SlugItem* item)
{
    if (!scaledNow(item))
        item->resizeToTrack();
    else if (item->placedAt() != item->Start())
        item->moveToStart();
}

bool TrackItem::inSight(double left, double right, double otherLeft, double otherRight) const
{
    if (scene() == nullptr)
        return false;
    for (QGraphicsView const* view : scene()->views()) {
        QRectF const seen = view->mapToScene(view->viewport()->rect()).boundingRect();
        if ((right >= seen.left() && left <= seen.right()) ||
            (otherRight >= seen.left() && otherLeft <= seen.right()))
            return true;
    }
    return false;
}

bool TrackItem::placesLater(SlugItem* item)
{
    // A ripple moves every slug after the cut: those in sight, at their old place or their new one, move
    // in the edit's turn, and the rest a batch per turn after it, or when they come into sight.
    if (scene() == nullptr || !scaledNow(item))
        return false;
    double const left = pos().x() + mapToView(long(item->Start()));
    double const width = item->boundingRect().width();
    if (inSight(left, left + width, item->x(), item->x() + width))
        return false;
    m_rescaleFrom = 0;
    scheduleRescale();
    return true;
}

void TrackItem::rescaleInSight()
{
    if (slugItemsScaled() || scene() == nullptr)
        return;
    double const origin = pos().x();
    for (QGraphicsView const* view : scene()->views()) {
        QRectF const seen = view->mapToScene(view->viewport()->rect()).boundingRect();
        for (int i = m_rescaleFrom; i < m_slugItems.size(); ++i) {
            SlugItem* const item = m_slugItems.at(i);
            if (currentNow(item))
                continue;
            double const left = origin + mapToView(long(item->Start()));
            double const right = left + mapToView(long(item->duration()));
            double const oldLeft = item->x();
            double const oldRight = oldLeft + item->boundingRect().width();
            bool const there = right >= seen.left() && left <= seen.right();
            bool const was = oldRight >= seen.left() && oldLeft <= seen.right();
            // A slug narrow before and after paints nothing of its own either way (the band shows it at
            // the new scale): it waits for the turns after the step, which bounds the step by the view's
            // width, not by the thousands of slugs a zoomed-out sequence has in sight.
            if (item->isNarrow() && right - left < SlugItem::NarrowWidth)
                continue;
            if (there || was)
                bringUpToDate(item);
        }
    }
}

void TrackItem::rescaleNext()
{
    int done = 0;
    while (m_rescaleFrom < m_slugItems.size() && done < SlugsRescaledAtOnce) {
        SlugItem* const item = m_slugItems.at(m_rescaleFrom++);
        if (!currentNow(item)) {
            bringUpToDate(item);
            ++done;
        }
    }
    if (!slugItemsScaled())
        scheduleRescale();
}

void TrackItem::scheduleRescale()
{
    if (m_rescaleScheduled)
        return;
    m_rescaleScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_rescaleScheduled = false;
        rescaleNext();
    });
}

void TrackItem::refresh()
{
    for (SlugItem* item : m_slugItems)
        item->refresh();
}

void TrackItem::addConnection(boost::signals2::connection const& connection)
{
    m_connections->add(connection);
}

bool TrackItem::nearEnoughToSnap(long a, long b) const
{
    return std::abs(mapToView(a) - mapToView(b)) < 10.0;
}

long TrackItem::snapScrubberToSlug(unsigned long const& frame) const
{
    if (!m_settings->snappingEnabled)
        return long(frame);
    allSlugItems();
    long const f = long(frame);
    // Only slugs that reach within 10 pixels of the frame can offer a candidate: ask the scene's index
    // for those, then visit them in the order they were made.
    QList<SlugItem*> near;
    if (scene() != nullptr) {
        double const x = pos().x() + mapToView(f);
        QRectF const window(x - 10.0, pos().y(), 20.0, std::max(m_height, 1.0));
        for (QGraphicsItem* item : scene()->items(window, Qt::IntersectsItemBoundingRect)) {
            if (item->type() == SlugItem::Type) {
                SlugItem* const slugItem = static_cast<SlugItem*>(item);
                if (slugItem->getParent() == this)
                    near.append(slugItem);
            }
        }
        std::sort(near.begin(), near.end(), [](SlugItem* a, SlugItem* b) {
            return a->data(SlugOrderKey).toULongLong() < b->data(SlugOrderKey).toULongLong();
        });
    } else {
        near = m_slugItems;
    }
    long best = -1;
    for (SlugItem* item : near) {
        boost::shared_ptr<TIMELINE::Slug> const slug = item->getSlug();
        if (!slug)
            continue;
        long const start = long(slug->Start());
        long const end = long(slug->End());
        long candidate = std::labs(f - end) < std::labs(f - start) ? end : start;
        if (boost::shared_ptr<TOVA::Clip> const clip = slug->getClip()) {
            for (boost::shared_ptr<K7QMarker> const& marker : clip->getMarkers()) {
                if (!marker)
                    continue;
                long const p = marker->getFrameNumber() - long(slug->ClipStart()) + start;
                if (p >= start && p <= end && std::labs(f - p) < std::labs(f - candidate))
                    candidate = p;
            }
        }
        if (nearEnoughToSnap(candidate, f) && (best == -1 || std::labs(f - candidate) < std::labs(f - best)))
            best = candidate;
    }
    return best;
}

void TrackItem::paintNarrowSlugs(QPainter& painter, QRectF const& exposed) const
{
    // The runs of narrow slugs as one box each, a cut line wherever two cuts are far enough apart to be
    // seen, and the selected ones tinted: what their own boxes would show at that width.
    QColor const fill(60, 60, 60);
    QColor const cut(0, 0, 0);
    QColor const selected(181, 213, 255, 77);
    // Frame 0 of the track in the band's own coordinates.
    double const offset = mapFromScene(origin()).x();
    double const h = m_height;
    double runLeft = 0, runRight = -1, lastCut = -1e9;
    double pickLeft = 0, pickRight = -1;
    auto const flushRun = [&] {
        if (runRight > runLeft)
            painter.fillRect(QRectF(runLeft, 0, runRight - runLeft, h), fill);
    };
    QVector<QLineF> cuts;
    QVector<QRectF> picks;
    for (SlugItem const* item : m_slugItems) {
        // At the view's scale, which items still to be rescaled have not taken yet.
        double const left = mapToView(long(item->Start())) + offset;
        double const right = left + mapToView(long(item->duration()));
        if (right - left >= SlugItem::NarrowWidth || right < exposed.left() || left > exposed.right())
            continue;
        if (left > runRight + 0.5) {
            flushRun();
            runLeft = left;
        }
        runRight = std::max(runRight, right);
        if (left - lastCut >= 3.0) {
            cuts.append(QLineF(left, 0, left, h));
            lastCut = left;
        }
        if (item->isSelected()) {
            if (left > pickRight + 0.5) {
                if (pickRight > pickLeft)
                    picks.append(QRectF(pickLeft, 0, pickRight - pickLeft, h));
                pickLeft = left;
            }
            // A selected slug narrower than a pixel is tinted a whole pixel, so that it shows.
            pickRight = std::max(pickRight, std::max(right, left + 1.0));
        }
    }
    flushRun();
    if (pickRight > pickLeft)
        picks.append(QRectF(pickLeft, 0, pickRight - pickLeft, h));
    painter.setPen(cut);
    painter.drawLines(cuts);
    for (QRectF const& pick : picks)
        painter.fillRect(pick, selected);
}

void TrackItem::paint(QPainter* painter, QStyleOptionGraphicsItem const* option, QWidget*)
{
    painter->save();
    paintNarrowSlugs(*painter, option ? option->exposedRect : boundingRect());
    painter->setPen(QColor(80, 80, 80, 120));
    int const w = int(m_rect.width());
    int const h = int(m_height);
    painter->drawLine(-30, 0, w, 0);
    painter->drawLine(-30, h, w, h);
    if (m_locked) {
        painter->setBackgroundMode(Qt::OpaqueMode);
        QBrush const hatch(QColor(80, 80, 80, 100), Qt::BDiagPattern);
        painter->setBrush(hatch);
        painter->setBackground(hatch);
        painter->drawRect(-30, 0, w, h);
    }
    painter->restore();
}

QVariant TrackItem::itemChange(GraphicsItemChange change, QVariant const& value)
{
    if (change == ItemPositionHasChanged) {
        for (SlugItem* item : m_slugItems)
            item->moveToStart();
        for (TrackGapItem* gap : m_gapItems)
            gap->setPos(pos());
    } else if (change == ItemSceneHasChanged) {
        QGraphicsScene* const now = scene();
        for (SlugItem* item : m_slugItems) {
            if (item->scene() != nullptr && item->scene() != now)
                item->scene()->removeItem(item);
            if (now != nullptr && item->scene() == nullptr)
                now->addItem(item);
        }
    }
    return QGraphicsItem::itemChange(change, value);
}

void TrackItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        return;
    if (m_rubberBandPending) {
        QGraphicsItem::mousePressEvent(event);
        m_rubberBandPending = false;
        return;
    }
    m_pressedGap = nullptr;
    long const total = m_track ? long(m_track->Total()) : 0;
    long const f = mapToModel(event->pos().x());
    if (f >= total) {
        QGraphicsItem::mousePressEvent(event);
        return;
    }
    long next = total;
    long prev = -1;
    for (SlugItem* item : allSlugItems()) {
        long const start = long(item->Start());
        long const end = long(item->End());
        if (start > f && start < next)
            next = start;
        if (end <= f && end > prev)
            prev = end;
    }
    if (next >= total) {
        QGraphicsItem::mousePressEvent(event);
        return;
    }
    TrackGapItem* const gap = new TrackGapItem();
    if (prev >= 0)
        gap->setRect(QRectF(mapToView(prev), 0, mapToView(next - prev), m_height));
    else
        gap->setRect(QRectF(0, 0, mapToView(next), m_height));
    gap->setPos(pos());
    gap->setOpacity(opacity());
    if (scene() != nullptr)
        scene()->addItem(gap);
    m_pressedGap = gap;
    connect(gap, &TrackGapItem::deselected, this, &TrackItem::onGapDeselected);
    connect(gap, &QObject::destroyed, this, &TrackItem::onGapDestroyed);
    connect(gap, &TrackGapItem::showRubberBand, this, &TrackItem::onShowRubberBand);
    m_gapItems.append(gap);
    event->accept();
}

void TrackItem::mouseMoveEvent(QGraphicsSceneMouseEvent*) {}

void TrackItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        return;
    if (scene() != nullptr)
        scene()->clearSelection();
    if (m_pressedGap != nullptr)
        m_pressedGap->setSelected(true);
    else
        QGraphicsItem::mouseReleaseEvent(event);
}

void TrackItem::dropGap(TrackGapItem* gap)
{
    if (gap->scene() != nullptr)
        gap->scene()->removeItem(gap);
    gap->deleteLater();
}

void TrackItem::onGapDeselected(TrackGapItem* item)
{
    dropGap(item);
    m_gapItems.removeOne(item);
}

void TrackItem::onGapDestroyed(QObject* item)
{
    if (item == m_pressedGap)
        m_pressedGap = nullptr;
}

void TrackItem::onShowRubberBand(QGraphicsSceneMouseEvent* event)
{
    m_rubberBandPending = true;
    QGraphicsItem::mousePressEvent(event);
}

void TrackItem::clearGapItems()
{
    m_pressedGap = nullptr;
    for (TrackGapItem* gap : m_gapItems)
        dropGap(gap);
    m_gapItems.clear();
}
