/*
 * Shows one slug on a track: sizes and places it, paints its background, pictures, name, rating
 * and selection, and turns mouse and keys into signals or calls on the parent. The slug holds the
 * real state. Edits go to it directly or through m_parent, and its signals come back to handlers
 * here that resize, move and redraw the item. Pictures are normally first asked for at the first
 * paint, laid out by layOutThumbnails and collected in m_tiles. Markers are separate items that
 * must be moved, faded and rebuilt along with the slug. A trim gesture needs its begin and end
 * wrappers as a pair.
 */
#include "ui/timeline/SlugItem.h"

#include "clip/Clip.h"
#include "clip/ClipLabel.h"
#include "clip/K7QMarker.h"
#include "core/BoostConnectionList.h"
#include "core/Logger.h"
#include "core/PooledWork.h"
#include "prefs/TimelineGuiSettings.h"
#include "timeline/Slug.h"
#include "timeline/SlugGroup.h"
#include "ui/timeline/SizerItem.h"
#include "ui/timeline/SlugItemParent.h"
#include "ui/timeline/SlugMarkerItem.h"
#include "ui/timeline/SlugTextItem.h"
#include "ui/timeline/SlugThumbnailRenderJobs.h"
#include "ui/timeline/SlugThumbnailTile.h"
#include "ui/timeline/TimelineCommands.h"
#include "ui/widgets/StarRatingWidget.h"
#include "ui/widgets/ThumbnailRenderQueue.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <QUndoCommand>

#include <boost/make_shared.hpp>

#include <limits>

namespace {

enum ThumbnailStyle
{
    NamePlusThumbnail = 0,
    Filmstrip = 1,
    NameOnly = 2
};

// Built when the first rated slug is painted, then shared by all slug items.
StarRatingPainter const& starPainter()
{
    static StarRatingPainter const painter;
    return painter;
}

QByteArray local8(QString const& text)
{
    return text.toLocal8Bit();
}

} // namespace

SlugItem::SlugItem(boost::shared_ptr<TIMELINE::Slug> const& slug, ThumbnailRenderQueue* queue,
                   QImage const& spacerImage, boost::shared_ptr<TimelineGuiSettings> const& settings,
                   SlugItemParent* parent, QGraphicsItem* parentItem)
    : QObject(nullptr), QGraphicsItem(parentItem), m_parent(parent), m_spacerImage(spacerImage),
      m_queue(queue), m_tiles(new SlugThumbnailTileSet(this)), m_settings(settings),
      m_clipConnections(new BoostConnectionList), m_slugConnections(new BoostConnectionList)
{
    connect(m_tiles, &SlugThumbnailTileSet::tileAdded, this, &SlugItem::onTileAdded);
    // The handles are made before setSlug, whose updateGeometry sizes them and decides whether
    // they show.
    m_leftSizer = SlugSizerItem::createLeftSizer(this);
    m_rightSizer = SlugSizerItem::createRightSizer(this);
    setFlag(ItemIsSelectable);
    setFlag(ItemIsFocusable);
    // The edge handles stay inside the slug: the scene's index holds the slug alone, not its four handle
    // items, so a rescale touches a fifth of the entries.
    setFlag(ItemContainsChildrenInShape);
    // Above the track band, which is a sibling in the flat scene.
    setZValue(1.0);
    setSlug(slug);
    drawMarkers();
}

// Takes the waiting jobs out of the queue, so that none is left there for an item that is gone.
// The markers are not children of this item, so Qt would not delete them along with it.
SlugItem::~SlugItem()
{
    cancelExistingRenderJob();
    m_markerItems.clear();
}

// The slug must not be null, but it may have no clip: it is then a spacer, drawn from
// m_spacerImage, and the only kind that shiftDuration lengthens. Size and place are set before the
// signals are connected.
void SlugItem::setSlug(boost::shared_ptr<TIMELINE::Slug> const& slug)
{
    m_slug = slug;
    m_scaledFor = m_parent->mapToView(1L);
    updateGeometry();
    moveToStart();
    connectToSlug(slug);
    if (boost::shared_ptr<TOVA::Clip> const clip = slug->getClip())
        connectToClip(clip);
    else
        m_spacer = true;
}

void SlugItem::connectToSlug(boost::shared_ptr<TIMELINE::Slug> const& slug)
{
    // Dropping the old connections first keeps a replaced slug from driving this item, and keeps a
    // second call from doubling every handler.
    m_slugConnections->removeAll();
    TIMELINE::Slug* const s = slug.get();
    m_slugConnections->add(s->startChanged.connect([this] { onStartChanged(); }));
    m_slugConnections->add(s->boundsChanged.connect([this] { onBoundsChanged(); }));
    m_slugConnections->add(s->clipReplaced.connect([this] { onClipReplaced(); }));
    m_slugConnections->add(
        s->selectSlugItemOnTrack.connect([this](bool selected) { setSelected(selected); }));
    m_slugConnections->add(s->trimSlugItemOnTrack.connect(
        [this](bool left, unsigned long in, unsigned long out) { onTrimSlugItemOnTrack(left, in, out); }));
    // The limit signals are questions: the slug emits one, and the value the lambda returns,
    // worked out by the parent from this item's place on the track, is the answer.
    m_slugConnections->add(s->getMinSlugTrimLeftLimit.connect(
        [this](bool flag) { return m_parent->minSlugTrimLeftValue(this, nullptr, flag); }));
    m_slugConnections->add(
        s->getMaxSlugTrimLeftLimit.connect([this] { return m_parent->maxSlugTrimLeftValue(this); }));
    m_slugConnections->add(s->getMaxSlugTrimRightLimit.connect(
        [this](bool flag) { return m_parent->maxSlugTrimRightValue(this, nullptr, flag); }));
    m_slugConnections->add(
        s->getMinSlugTrimRightLimit.connect([this] { return m_parent->minSlugTrimRightValue(this); }));
    // This is how a trim reaches the other members of a group: beginTrimGroupWrapper emits on each
    // member's slug, and the item showing that member passes it on to its own parent.
    m_slugConnections->add(
        s->callBeginTrimGroup.connect([this](bool left) { m_parent->beginTrimGroup(this, left); }));
    m_slugConnections->add(
        s->callEndTrimGroup.connect([this](QUndoCommand* command) { m_parent->endTrimGroup(command); }));
}

// A null clip only disconnects the old one. Colour corrections go through the delayed
// scheduleRender, because each one would otherwise decode the pictures again, while marker changes
// are drawn at once.
void SlugItem::connectToClip(boost::shared_ptr<TOVA::Clip> const& clip)
{
    m_clipConnections->removeAll();
    if (!clip)
        return;
    m_clipConnections->add(clip->colorCorrectionChanged.connect([this] { scheduleRender(); }));
    m_clipConnections->add(clip->closed.connect([this] { onClipClosed(); }));
    m_clipConnections->add(clip->markersChanged.connect([this] { drawMarkers(); }));
}

// Only stores the image; it shows after the next layout of the thumbnails.
void SlugItem::setSpacerSlugImage(QImage const& image)
{
    m_spacerImage = image;
}

unsigned long SlugItem::Start() const
{
    return m_slug->Start();
}

unsigned long SlugItem::End() const
{
    return m_slug->End();
}

unsigned long SlugItem::duration() const
{
    return m_slug->Duration();
}

unsigned long SlugItem::ClipStart() const
{
    return m_slug->ClipStart();
}

unsigned long SlugItem::ClipEnd() const
{
    return m_slug->ClipEnd();
}

long SlugItem::clipLength() const
{
    boost::shared_ptr<TOVA::Clip> const clip = m_slug->getClip();
    // A spacer has no media to run out of. The largest long keeps the callers' clamp to the length
    // less one from ever taking effect.
    return clip ? clip->frame_count() : std::numeric_limits<long>::max();
}

double SlugItem::getWidth() const
{
    return m_parent->mapToView(long(duration()));
}

QRectF SlugItem::boundingRect() const
{
    return m_rect;
}

void SlugItem::updateGeometry()
{
    // The rectangle follows the scale and the track height only here, so that the scene's index always
    // knows the rectangle the item answers.
    prepareGeometryChange();
    m_rect = QRectF(0, 0, getWidth(), m_parent->height());
    // Only a change between narrow and wide touches the flag and tells the parent, whose band
    // shows the narrow slugs; any other rescale skips both.
    if (isNarrow() != bool(flags() & ItemHasNoContents)) {
        setFlag(ItemHasNoContents, isNarrow());
        m_parent->narrowSlugsChanged();
    }
    if (m_leftSizer != nullptr) {
        m_leftSizer->slugGeometryChanged();
        m_rightSizer->slugGeometryChanged();
        // Below a pixel no pointer picks an edge: the handles leave the paint's walk through the items in
        // sight, of which a zoomed-out long sequence has thousands. One that holds the pointer or the keys
        // stays until its gesture ends.
        bool const handles = m_rect.width() >= 1.0 || handleInUse();
        if (m_leftSizer->isVisible() != handles) {
            m_leftSizer->setVisible(handles);
            m_rightSizer->setVisible(handles);
        }
    }
}

// Hiding an item takes the mouse grab and the focus away from it, which would cut a drag short
// when the slug shrinks below a pixel in the middle of it. Either handle being in use keeps both
// visible.
bool SlugItem::handleInUse() const
{
    QGraphicsScene const* const shown = scene();
    if (shown == nullptr || m_leftSizer == nullptr)
        return false;
    for (SizerItem const* sizer : {m_leftSizer, m_rightSizer})
        if (shown->mouseGrabberItem() == sizer->hotspot() || shown->focusItem() == sizer->hotspot())
            return true;
    return false;
}

void SlugItem::shiftOffset(unsigned long frames)
{
    m_slug->Shift(long(frames));
}

void SlugItem::setOffset(unsigned long start)
{
    // The slug moves by a distance, not to a place. The subtraction is done in signed numbers
    // because it may be negative: from start 120 to 100 is a shift of -20, where unsigned values
    // would wrap to a huge number.
    m_slug->Shift(long(start) - long(Start()));
}

void SlugItem::trim(unsigned long in, unsigned long out)
{
    m_slug->Trim(in, out);
    notifyBoundsChanged();
}

void SlugItem::trimGroup(unsigned long in, unsigned long out)
{
    m_slug->TrimGroup(in, out);
    notifyBoundsChanged();
}

// Only a spacer can grow freely, as a clip is bound by its frames. The in point stays and the out
// point moves on: a spacer from 0 to 24 lengthened by 10 runs from 0 to 34.
void SlugItem::shiftDuration(unsigned long frames)
{
    if (!m_spacer)
        return;
    m_slug->Trim(ClipStart(), ClipEnd() + frames);
    render();
}

// The signal is raised on the clip where there is one, and on the slug itself for a spacer.
void SlugItem::notifyBoundsChanged()
{
    if (boost::shared_ptr<TOVA::Clip> const clip = m_slug->getClip())
        clip->boundsChanged();
    else
        m_slug->boundsChanged();
}

// Used by the edge handles, which clamp the frame before they call; nothing is clamped here. The
// manual variants serve trims asked for through the slug's signal and pass false as the last
// argument instead.
void SlugItem::trimLeft(long frame)
{
    m_parent->trimLeft(frame, this, true);
}

void SlugItem::trimRight(long frame)
{
    m_parent->trimRight(frame, this, true);
}

void SlugItem::manualTrimLeft(long frame)
{
    // The frame is brought between 0 and the out point: with the out point at 80, a request for -5
    // gives 0 and one for 95 gives 80.
    frame = std::max(frame, 0L);
    if (frame > long(ClipEnd()))
        frame = long(ClipEnd());
    m_parent->trimLeft(frame, this, false);
}

void SlugItem::manualTrimRight(long frame)
{
    boost::shared_ptr<TOVA::Clip> const clip = m_slug->getClip();
    long const count = clip ? clip->frame_count() : long(ClipEnd());
    if (frame > count)
        frame = count - 1;
    if (frame < long(ClipStart()))
        frame = long(ClipStart());
    m_parent->trimRight(frame, this, false);
}

QUndoCommand* SlugItem::makeReloadVmkCommand(QUndoCommand* parent)
{
    return TimelineCommands::makeReloadVmkCommand(m_slug, parent);
}

// A slug without a group gives a list of itself alone, so the two wrappers below need no separate
// case for it.
QList<TIMELINE::SlugPtr> SlugItem::trimGroupMembers() const
{
    SlugGroup* const group = m_slug->getSlugGroup();
    QList<TIMELINE::SlugPtr> members =
        group != nullptr ? group->getGroupSlugList() : QList<TIMELINE::SlugPtr>();
    // A dissolved group leaves its former members outside any list; the trimmed slug still takes part.
    if (!members.contains(m_slug))
        members.prepend(m_slug);
    return members;
}

// Opens one trim gesture, first on every member of the group and then for roll and ripple trims at
// this item's parent. endTrimGroupWrapper closes them in the same order and must follow.
void SlugItem::beginTrimGroupWrapper(bool left)
{
    Logger::Instance().log(10, ".... %s\n", "beginTrimGroupWrapper");
    for (TIMELINE::SlugPtr const& member : trimGroupMembers())
        member->callBeginTrimGroup(left);
    m_parent->beginRollTrimWrapper(this, left);
    m_parent->beginRippleTrimWrapper(this, left);
}

void SlugItem::endTrimGroupWrapper()
{
    Logger::Instance().log(10, ".... %s\n", "endTrimGroupWrapper");
    // One command is passed to every member and to the roll and ripple ends before it is executed,
    // so whatever they add to it belongs to a single step.
    QUndoCommand* const command = new QUndoCommand();
    for (TIMELINE::SlugPtr const& member : trimGroupMembers())
        member->callEndTrimGroup(command);
    m_parent->endRollTrimWrapper(command);
    m_parent->endRippleTrimWrapper(command);
    m_parent->executeGenericTrackGroupCommand(command);
}

void SlugItem::moveToStart()
{
    m_placedAt = Start();
    // The item is not placed relative to its track, so the parent's origin has to be added. With 2
    // view units to a frame, a slug that starts at frame 50 stands 100 units right of that origin.
    setPos(m_parent->origin() + QPointF(m_parent->mapToView(long(m_placedAt)), 0));
    for (boost::shared_ptr<SlugMarkerItem> const& marker : m_markerItems)
        marker->setPos(pos());
}

void SlugItem::setTrackOpacity(qreal opacity)
{
    setOpacity(opacity);
    // Opacity passes down only to children, which the markers are not, so each one is set by hand.
    for (boost::shared_ptr<SlugMarkerItem> const& marker : m_markerItems)
        marker->setOpacity(opacity);
}

void SlugItem::render()
{
    // With a clip, only the rectangle and the paint are renewed here; the tiles stay as they are.
    if (m_slug->getClip()) {
        updateGeometry();
        update();
        return;
    }
    m_slug->Trim(ClipStart(), ClipEnd());
    updateGeometry();
    // Only the filmstrip has a number of tiles that depends on the width. The other styles show
    // one picture or none, which a new length does not change.
    if (m_settings->thumbnailStyle == Filmstrip)
        renderThumbnail();
    update();
}

void SlugItem::refresh()
{
    // An item never on screen asks for its pictures at its first paint, as scheduleRender has it: a long
    // cut's thousands of items out of sight would each decode a frame and hold its picture.
    if (!m_painted) {
        updateNameText();
        return;
    }
    renderThumbnail();
}

void SlugItem::resizeToTrack()
{
    m_scaledFor = m_parent->mapToView(1L);
    updateGeometry();
    // The rectangle follows the new scale at once, but new pictures wait for scheduleRender, so a
    // run of zoom steps does not decode a strip for each of them.
    if (m_settings->thumbnailStyle == Filmstrip)
        scheduleRender();
    moveToStart();
    // Marker positions are worked out from the scale, so moving the old ones would not be enough.
    drawMarkers();
}

void SlugItem::scheduleRender()
{
    // Nothing is rendered for an item that was never on screen; a burst renders once, after the last call.
    if (!m_painted)
        return;
    if (m_renderTimer == nullptr) {
        m_renderTimer = new QTimer(this);
        m_renderTimer->setSingleShot(true);
        connect(m_renderTimer, &QTimer::timeout, this, &SlugItem::renderThumbnail);
    }
    // Each call starts the second over: calls at 0, 400 and 900 ms lead to one render, at 1900 ms.
    m_renderTimer->stop();
    m_renderTimer->start(1000);
}

void SlugItem::cancelExistingRenderJob()
{
    // The loop runs over a copy, so m_jobs may change while jobs are being removed. A tile already
    // being decoded is not stopped here; its generation number gets it dropped on arrival.
    QList<boost::shared_ptr<ThumbnailRenderJob>> const jobs = m_jobs;
    if (m_queue != nullptr)
        for (boost::shared_ptr<ThumbnailRenderJob> const& job : jobs)
            m_queue->removeJob(job);
    m_jobs.clear();
}

void SlugItem::onTileAdded()
{
    update();
}

void SlugItem::onClipClosed()
{
    renderThumbnail();
}

void SlugItem::updateNameText()
{
    // The filmstrip covers the whole slug, so it carries no name.
    if (m_settings->thumbnailStyle == Filmstrip) {
        m_nameText.reset();
        return;
    }
    boost::shared_ptr<TOVA::Clip> const clip = m_slug->getClip();
    QFont font;
    font.setPointSize(10);
    double const h = m_parent->height();
    double x = 5.0;
    if (m_settings->thumbnailStyle == NamePlusThumbnail)
        x = clip ? 2.0 * h : double(m_spacerImage.width() + 15);
    double const y = (h - QFontMetrics(font).height()) * 0.5;
    m_nameText = boost::make_shared<SlugTextItem>(QPointF(x, y), font, QPen(QColor(165, 165, 165, 175)),
                                                  clip ? clip->name() : QStringLiteral("Slug"));
}

void SlugItem::renderThumbnail()
{
    // Asked for by a paint, a timer or the clip: a layout that finds no memory is dropped whole, so that no
    // half set of tiles and jobs stands, and it is said; a later change of the clip asks again.
    if (PooledWork::ranWhole([this] { layOutThumbnails(); }))
        return;
    cancelExistingRenderJob();
    m_tiles->clear();
    if (m_queue != nullptr)
        m_queue->tellNoMemoryOnce();
}

// Drops the previous jobs and tiles, then steps from the slug's left end by one tile width until
// its width is covered. A clip gets a queued job for each tile; a spacer gets its tile at once. As
// a filmstrip on a track 60 high, a tile is 120 wide; at 2 view units to a frame it spans 60
// frames, so a slug 300 wide gets tiles at 0, 120 and 240 for frames 0, 60 and 120.
void SlugItem::layOutThumbnails()
{
    updateNameText();
    if (m_settings->thumbnailStyle == NameOnly) {
        cancelExistingRenderJob();
        m_tiles->clear();
        update();
        return;
    }
    cancelExistingRenderJob();
    boost::shared_ptr<TOVA::Clip> const clip = m_slug->getClip();
    double const total = m_parent->mapToView(long(m_slug->Duration()));
    double const h = m_parent->height();
    double const th = m_settings->thumbnailStyle == NamePlusThumbnail ? h - 10.0 : h;
    double const tw = clip ? 2.0 * th : double(m_spacerImage.width());
    double const ppf = m_parent->mapToView(1L);
    m_tiles->clear();
    // Tiles of the layout before this one that are still being decoded are dropped when they arrive.
    int const generation = m_tiles->nextGeneration();
    // With a tile width of zero, as from an empty spacer image, the offset would never grow and
    // the loop below would not end. A scale of zero would divide by zero.
    if (tw <= 0 || ppf <= 0)
        return;
    double const fpt = tw / ppf;
    double offset = 0.0;
    int index = 0;
    long frame = 0;
    while (total > offset) {
        if (clip) {
            if (m_queue != nullptr) {
                // The queue's thread may hold a job last; it is deleted on the window's thread all the same,
                // where it lives, and not while that thread delivers its tile.
                boost::shared_ptr<ClipSlugThumbnailRenderJob> const job(
                    new ClipSlugThumbnailRenderJob(clip, frame, offset, th, index, generation),
                    [](ClipSlugThumbnailRenderJob* made) { made->deleteLater(); });
                // Connected before the job is queued, since the queue's thread could otherwise
                // deliver the tile before anyone listens.
                connect(job.get(), &ClipSlugThumbnailRenderJob::thumbnailCreated, m_tiles,
                        &SlugThumbnailTileSet::addTile);
                m_queue->addJob(job);
                m_jobs.append(job);
            }
        } else {
            m_tiles->addTile(SpacerSlugThumbnailRenderJob::create(m_spacerImage, offset, index, generation));
        }
        frame = long(double(frame) + fpt);
        offset += tw;
        ++index;
        // This style shows one picture beside the name, so the loop ends after the first tile.
        if (m_settings->thumbnailStyle == NamePlusThumbnail)
            break;
    }
    update();
}

// When the parent answers that it places this item later, the item stays where it is for now.
void SlugItem::onStartChanged()
{
    // The markers stand where the slug does, at places relative to it: a new start only moves them.
    if (!m_parent->placesLater(this))
        moveToStart();
}

// A trim can change length, start and in point together. The markers come last because they are
// worked out from the new bounds.
void SlugItem::onBoundsChanged()
{
    render();
    moveToStart();
    drawMarkers();
}

void SlugItem::onClipReplaced()
{
    boost::shared_ptr<TOVA::Clip> const clip = m_slug->getClip();
    if (!clip)
        return;
    connectToClip(clip);
    renderThumbnail();
}

// Only the value for the side being trimmed is used; the other is ignored.
void SlugItem::onTrimSlugItemOnTrack(bool left, unsigned long in, unsigned long out)
{
    if (left)
        manualTrimLeft(long(in));
    else
        manualTrimRight(long(out));
}

// Rebuilds the markers from the clip's list, leaving out those before the in point or after the
// out point; a marker exactly on either point is kept. A clip with in point 100 and out point 199
// has a span of 99 and covers 100 frames, so on a slug 200 wide each frame takes 2 units, and a
// marker at frame 150 stands at x 100.
void SlugItem::drawMarkers()
{
    boost::shared_ptr<TOVA::Clip> const clip = m_slug->getClip();
    if (!clip) {
        Logger::Instance().log(10, "Can't get a pointer to a clip from inside SlugItem");
        return;
    }
    // Cleared before the list is checked, so that removing a clip's last marker also takes it off
    // the timeline.
    m_markerItems.clear();
    QList<boost::shared_ptr<K7QMarker>> const markers = clip->getMarkers();
    if (markers.isEmpty())
        return;
    // Kept in a variable because the log calls below use a pointer into its bytes.
    QByteArray const clipName = local8(clip->name());
    long const span = clip->getOut() - clip->getIn();
    if (span <= 0) {
        Logger::Instance().log(
            10, "Can't set markers in timeline for the Clip: %s because frame count : %d (<= 0) !!! \n",
            clipName.constData(), int(span));
        return;
    }
    // The in and out points both count as frames of the slug, hence the one added to their
    // difference.
    double const ppf = m_parent->mapToView(long(duration())) / double(span + 1);
    for (boost::shared_ptr<K7QMarker> const& marker : markers) {
        if (!marker)
            continue;
        long const frame = marker->getFrameNumber();
        long const rel = frame - clip->getIn();
        if (rel < 0) {
            Logger::Instance().log(10,
                                   "clip : %s  can't set marker :%s in timeline. Markers frameNum = %d \n",
                                   clipName.constData(), local8(marker->getName()).constData(), int(frame));
            continue;
        }
        if (frame > clip->getOut()) {
            Logger::Instance().log(10,
                                   "clip : %s  can't set marker :%s in timeline. Markers frameNum = %d "
                                   "because it is beyound out point\n",
                                   clipName.constData(), local8(marker->getName()).constData(), int(frame));
            continue;
        }
        long const x = long(double(rel) * ppf);
        m_markerItems.append(boost::make_shared<SlugMarkerItem>(int(x), this, marker));
        Logger::Instance().log(10,
                               "Drawing markers in timeline for the Clip: %s  frameNum: %lld (relative to In "
                               "point)  x coord: %ld ! \n",
                               clipName.constData(), static_cast<long long>(rel), x);
    }
}

// Paints from back to front: background, label colour, tiles, stars, name, then the selection tint
// over everything. A narrow slug never gets here, since updateGeometry marks it as having no
// contents.
void SlugItem::paint(QPainter* painter, QStyleOptionGraphicsItem const*, QWidget*)
{
    if (!m_painted) {
        // Set before the layout, which asks for another paint: that paint must not start the
        // layout again. From now on refresh and scheduleRender also do their work.
        m_painted = true;
        renderThumbnail();
    }
    QRectF const r = m_rect;
    double const w = r.width();
    double const h = r.height();
    boost::shared_ptr<TOVA::Clip> const clip = m_slug->getClip();
    int const style = m_settings->thumbnailStyle;

    if (style == Filmstrip) {
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QColor("#666666"));
        painter->drawRect(r);
        painter->setPen(QColor("#000000"));
        painter->drawRect(QRectF(1, 1, w - 2, h - 2));
    } else {
        painter->setBrush(QBrush(QColor(60, 60, 60, 255), Qt::SolidPattern));
        painter->setPen(QColor("#000000"));
        painter->drawRect(r);
        boost::shared_ptr<ClipLabel> const label = clip ? clip->getLabel() : boost::shared_ptr<ClipLabel>();
        if (label && label->getType() != ClipLabel::None) {
            painter->setBrush(QBrush(label->getAsColor(), Qt::SolidPattern));
            painter->setPen(QPen());
            // The label colour stops 5 units short of each edge, so the grey background remains as
            // a frame around it.
            painter->drawRect(QRectF(5, 5, w - 10, h - 10));
        }
    }

    if (!m_tiles->empty()) {
        if (style == NamePlusThumbnail) {
            painter->save();
            // The shift of 5 and the width less 10 match the picture height of the layout, which
            // is the track height less 10, and leave an equal border all round.
            painter->translate(5.0, 5.0);
            m_tiles->paint(0.0, w - 10.0, *painter);
            painter->restore();
        } else {
            // Tile offsets count from the slug's first frame, so the strip starts at the slug's left end.
            m_tiles->paint(0.0, w, *painter);
        }
    }

    // The stars take a strip 15 high along the bottom edge. A rating of 0 draws none.
    if (clip && clip->getRating() > 0)
        starPainter().paint(*painter, QRectF(5, h - 15, w - 5, 15).toRect(), clip->getRating(), 5, 10, true);

    if (m_nameText) {
        painter->save();
        // A long name is cut off at the slug's edge and does not run into the next slug. The saved
        // state brings the view's own clip back afterwards.
        painter->setClipRect(r, Qt::ReplaceClip);
        m_nameText->paint(QSize(int(w), int(h)), painter);
        painter->restore();
    }

    if (isSelected())
        painter->fillRect(r, QBrush(QColor(181, 213, 255, 77), Qt::SolidPattern));
}

void SlugItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // The base class updates the selection first, so listeners to pressed already see the new one.
    // It may also ignore the event; accepting it afterwards keeps this item the mouse grabber, so
    // that the moves and the release arrive here.
    QGraphicsItem::mousePressEvent(event);
    emit pressed(this, event->pos().x());
    event->accept();
}

void SlugItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    QPoint const moved = event->screenPos() - event->buttonDownScreenPos(Qt::LeftButton);
    // Small movements during a click are held back until the pointer is a full drag distance from
    // the press.
    if (moved.manhattanLength() < QApplication::startDragDistance())
        return;
    emit dragged(this, event->pos().x());
    event->accept();
}

void SlugItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsItem::mouseReleaseEvent(event);
    emit released(this, event->pos().x());
    event->accept();
}

QVariant SlugItem::itemChange(GraphicsItemChange change, QVariant const& value)
{
    // This change is announced before it takes effect, so the new state is read from the value and
    // not from isSelected(). Outside a scene the slug's own selected state is left untouched.
    if (change == ItemSelectedChange && scene() != nullptr)
        m_slug->SetSelected(value.toBool());
    // A narrow slug's selection shows in its track's band.
    if (change == ItemSelectedHasChanged && isNarrow())
        m_parent->narrowSlugsChanged();
    // The markers are top-level items too: they follow the slug item into and out of a scene.
    if (change == ItemSceneHasChanged) {
        // The item already belongs to its new scene here, or to none. Markers in another scene are
        // taken out first, which leaves them free to be added to the new one; when the slug leaves
        // for no scene, they are only taken out.
        QGraphicsScene* const now = scene();
        for (boost::shared_ptr<SlugMarkerItem> const& marker : m_markerItems) {
            if (marker->scene() != nullptr && marker->scene() != now)
                marker->scene()->removeItem(marker.get());
            if (now != nullptr && marker->scene() == nullptr)
                now->addItem(marker.get());
        }
    }
    return QGraphicsItem::itemChange(change, value);
}

bool SlugItem::sceneEvent(QEvent* event)
{
    // A nudge key of the focused slug is the slug's, before any window shortcut on the same key.
    if (event->type() == QEvent::ShortcutOverride && hasFocus() &&
        SizerItemHotspot::nudgeStep(*static_cast<QKeyEvent*>(event)) != 0) {
        event->accept();
        return true;
    }
    return QGraphicsItem::sceneEvent(event);
}

void SlugItem::keyPressEvent(QKeyEvent* event)
{
    if (!hasFocus())
        return;
    // With the focus on the slug itself, a nudge key moves all selected slugs by one frame through
    // the parent. With the focus on an edge handle, the same key trims that edge instead.
    int const step = SizerItemHotspot::nudgeStep(*event);
    if (step != 0)
        m_parent->shiftSelected(step);
    QGraphicsItem::keyPressEvent(event);
}

void SlugItem::hoverMoveEvent(QGraphicsSceneHoverEvent*) {}
