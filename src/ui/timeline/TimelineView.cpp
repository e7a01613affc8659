/*
 * Shows one sequence as a scene of track items, a ruler, a play-head and a snap line, and turns
 * input and the timeline's signals into changes of that scene or into commands. setTimeLine builds
 * the scene and connects the signals. A zoom has two stages: the shared m_scale changes at once,
 * and doZoomX later rescales the items and scrolls so that the play-head keeps its place. Zoom
 * levels work only once doUpdateZoomSlider has filled m_zoomTable. Deletes and splits gather the
 * track items' commands under one parent command.
 */
#include "ui/timeline/TimelineView.h"

#include "clip/ClipMimeData.h"
#include "core/BoostConnectionList.h"
#include "core/Logger.h"
#include "frames/FrameRequest.h"
#include "prefs/TimelineGuiSettings.h"
#include "timeline/GroupMove.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"
#include "ui/timeline/RulerItem.h"
#include "ui/timeline/ScrubberItem.h"
#include "ui/timeline/TimelineCommands.h"
#include "ui/timeline/TrackGapItem.h"
#include "ui/timeline/TrackItem.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <QUndoCommand>

#include <algorithm>
#include <optional>
#include <utility>

#include <cmath>
#include <cstdlib>

namespace {

// Keeps presses of buttons other than the left from the items. A press no item takes would clear
// the selection, and left unaccepted it would start the view's rubber band; accepted here, the
// selected slugs are still selected when the context menu opens.
class TrackScene : public QGraphicsScene
{
public:
    explicit TrackScene(TimelineView* view) : QGraphicsScene(view), m_view(view) {}

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            QGraphicsScene::mousePressEvent(event);
        else
            event->accept();
    }
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override
    {
        // exec blocks until the menu closes; the menu is made for the clicked scene position and
        // deleted on return.
        std::unique_ptr<QMenu> const menu = m_view->makeContextMenu(event->scenePos());
        menu->exec(QCursor::pos());
    }

private:
    TimelineView* m_view;
};

int primaryScreenWidth()
{
    QScreen const* const screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->geometry().width() : 0;
}

} // namespace

TimelineView::TimelineView(boost::shared_ptr<TimelineGuiSettings> const& settings,
                           ThumbnailRenderQueue* queue, QSlider* zoomSlider, QSlider* heightSlider,
                           QWidget* parent)
    : QGraphicsView(parent), m_settings(settings), m_zoomTimer(new QTimer(this)),
      m_connections(new BoostConnectionList), m_queue(queue),
      m_zoomInCursor(QPixmap(QStringLiteral(":/images/cursors/zoom-in"))),
      m_zoomOutCursor(QPixmap(QStringLiteral(":/images/cursors/zoom-out"))),
      m_scrubberTimer(new QTimer(this)), m_zoomSlider(zoomSlider), m_heightSlider(heightSlider),
      m_zoomSliderTimer(new QTimer(this))
{
    setAcceptDrops(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFrameShape(QFrame::NoFrame);
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setDragMode(QGraphicsView::RubberBandDrag);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    m_zoomTimer->setInterval(100);
    m_zoomTimer->setSingleShot(true);
    connect(m_zoomTimer, &QTimer::timeout, this, &TimelineView::doZoomX);
    m_zoomSliderTimer->setInterval(100);
    m_zoomSliderTimer->setSingleShot(true);
    connect(m_zoomSliderTimer, &QTimer::timeout, this, &TimelineView::doUpdateZoomSlider);
    m_scrubberTimer->setInterval(200);
    m_scrubberTimer->setSingleShot(true);
    connect(m_scrubberTimer, &QTimer::timeout, this, &TimelineView::onScrubberTimer);
    TrackScene* const scene = new TrackScene(this);
    // Slugs, gaps and markers are top-level items: the index finds the few a paint or a press touches.
    scene->setItemIndexMethod(QGraphicsScene::BspTreeIndex);
    setScene(scene);
    connect(scene, &QGraphicsScene::selectionChanged, this, &TimelineView::onSelectionChanged);
    onToolChanged(m_settings ? m_settings->editTool : 0);
    horizontalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
}

TimelineView::~TimelineView()
{
    // The timeline's signals hold this view in their lambdas, so they are cut first. The track
    // items go while the scene still exists; as a child of the view it is deleted only after this
    // body.
    m_connections->removeAll();
    deleteTrackItems();
}

void TimelineView::deleteTrackItems()
{
    // A track item deletes its own slug, gap and marker items, which the scene must not delete first.
    QList<TrackItem*> const items = m_trackItems;
    // The list is emptied before the deletes: deleting a selected item can raise selectionChanged,
    // and onSelectionChanged walks m_trackItems.
    m_trackItems.clear();
    qDeleteAll(items);
}

void TimelineView::setTimeLine(boost::shared_ptr<TIMELINE::TimeLine_Core> timeline)
{
    if (!timeline)
        return;
    m_timeline = timeline;
    deleteTrackItems();
    // clear() deletes the ruler, the play-head and the snap line, so the pointers to them are
    // reset at once.
    scene()->clear();
    m_scrubber = nullptr;
    m_ruler = nullptr;
    m_snapLine = nullptr;
    setExtent(QRectF(-1.0, -1.0, 0, 0));

    m_ruler = new RulerItem(m_timeline, m_scale);
    m_ruler->setPos(0, 0);
    scene()->addItem(m_ruler);
    connect(scene(), &QGraphicsScene::sceneRectChanged, m_ruler, &RulerItem::updateRect);

    for (boost::shared_ptr<TIMELINE::Track> const& track : m_timeline->getTracks())
        addTrack(track, -1);

    m_scrubber = new ScrubberItem(1.0, m_scale);
    m_scrubber->setFrame(0);
    scene()->addItem(m_scrubber);
    connect(m_scrubber, &ScrubberItem::moved, this, &TimelineView::scrubbedToFrame);
    connect(m_scrubber, &ScrubberItem::scrubbingStarted, this, &TimelineView::onScrubbingStarted);
    connect(m_scrubber, &ScrubberItem::scrubbingFinished, this, &TimelineView::onScrubbingFinished);
    // The order of these two connections matters: the play-head first takes the raw frame from the
    // ruler, then scrubbedToFrame may move it to a snapped one. The other way round the raw frame
    // would undo the snap.
    connect(m_ruler, &RulerItem::moved, m_scrubber, &ScrubberItem::setFrame);
    connect(m_ruler, &RulerItem::moved, this, &TimelineView::scrubbedToFrame);
    connect(m_ruler, &RulerItem::scrubbingStarted, this, &TimelineView::onRulerScrubbingStarted);
    connect(m_ruler, &RulerItem::scrubbingFinished, this, &TimelineView::onScrubbingFinished);

    m_snapLine = new QGraphicsLineItem();
    QColor colour(80, 80, 80);
    colour.setAlpha(200);
    m_snapLine->setPen(QPen(colour));
    m_snapLine->setZValue(100.0);
    m_snapLine->hide();
    scene()->addItem(m_snapLine);

    layoutTracks();

    m_connections->removeAll();
    TIMELINE::TimeLine_Core* const t = m_timeline.get();
    m_connections->add(t->trackAdded.connect([this](int index) { onTrackAdded(index); }));
    m_connections->add(t->trackRemoved.connect([this] { onTrackRemoved(); }));
    m_connections->add(t->trackMoved.connect([this](int from, int to) { onTrackMoved(from, to); }));
    m_connections->add(t->nameChanged.connect([this] { onRenamed(); }));
    m_connections->add(t->slugsInserted.connect([this](TIMELINE::SlugList) { onSlugsInserted(); }));
    m_connections->add(t->slugsRemoved.connect([this](TIMELINE::SlugList) { onSlugsInserted(); }));
    m_connections->add(t->boundsChanged.connect([this] { onBoundsChanged(); }));
    m_connections->add(
        t->setAudioLayoutDropDownSig.connect([this](int index) { emit loadAudioLayoutDropDown(index); }));
    m_connections->add(t->visibilityChanged.connect([this] { visibilityChanged(); }));

    emit loadAudioLayoutDropDown(m_timeline->getAudioLayoutDropDown());
    // The zoom levels are derived from the sequence's length, so a new timeline needs them
    // computed anew.
    startTimer(m_zoomSliderTimer);
}

void TimelineView::removeSlugs(QList<boost::shared_ptr<TIMELINE::Slug>> slugs)
{
    for (TrackItem* item : m_trackItems)
        item->removeSlugs(slugs);
}

TIMELINE::frame_t TimelineView::getTimelineFrame() const
{
    return TIMELINE::frame_t(m_timeline, m_scrubber != nullptr ? m_scrubber->currentFrame() : 0);
}

void TimelineView::addTrack(boost::shared_ptr<TIMELINE::Track> const& track, int index)
{
    TrackItem* const item = new TrackItem(m_trackHeight, m_queue, m_settings, m_scale, this, nullptr);
    if (index < 0 || index > m_trackItems.size())
        m_trackItems.append(item);
    else
        m_trackItems.insert(index, item);
    scene()->addItem(item);
    item->setTrack(track);
    connect(scene(), &QGraphicsScene::sceneRectChanged, item, &TrackItem::updateRect);
    connect(item, &TrackItem::addClipToBin, this, &TimelineView::addClipToBin);
    connect(item, &TrackItem::trackSizeChanged, this, &TimelineView::resizeSceneToTracksAndNotify);
    connect(item, &TrackItem::drawSnapLineSig, this, &TimelineView::drawSnapLine);
    connect(item, &TrackItem::setScrubberToFrameSig, this, &TimelineView::onSetScrubberToFrame);
    // A signal without a receiver returns no value; the drop then counts as not taken.
    item->addConnection(
        item->lookDroppedOnTimeline.connect([this](boost::shared_ptr<ClipLookPreset> const& preset) {
            return lookPresetDroppedSig(preset).value_or(false);
        }));
    item->addConnection(item->clipsAddedToTimelineByUser.connect(clipsDroppedSig));
}

void TimelineView::layoutTracks()
{
    if (!m_timeline)
        return;
    double width = primaryScreenWidth();
    // The tracks are stacked from here down, with one gap of 5 above the first audio track. With a
    // track height of 30, one other track and two audio tracks land at 38, 73 and 103, and the
    // play-head and the snap line get the full height of 133.
    double y = 38.0;
    bool gapTaken = false;
    for (TrackItem* item : m_trackItems) {
        item->setHeight(m_trackHeight);
        boost::shared_ptr<TIMELINE::Track> const track = item->getTrack();
        if (!gapTaken && track && track->trackType() == TIMELINE::TrackAudio) {
            y += 5.0;
            gapTaken = true;
        }
        item->setPos(0, y);
        if (track)
            width = std::max(width, m_scale.mapToView(track->Total()));
        y += m_trackHeight;
    }
    if (m_scrubber != nullptr)
        m_scrubber->setHeight(y);
    if (m_snapLine != nullptr)
        m_snapLine->setLine(0, 0, 0, y);
    setExtent(QRectF(-30.0, 0, width, y));
}

void TimelineView::setExtent(QRectF const& extent)
{
    setSceneRect(extent);
    // The scene's own rectangle bounds its item index, and each change of it indexes every item anew: on a
    // long sequence that is most of a zoom step's paint. It follows the extent at twice its width, and only
    // when the extent leaves it or shrinks to a quarter of it.
    QRectF const indexed = scene()->sceneRect();
    // With the scene's rectangle 4000 wide, extents from just over 1000 up to 4000 pass and leave
    // it alone; one of 1000 fails, since 4000 is not below 4 * 1000, and the rectangle is set to
    // 2000. A changed left, top or height also fails.
    bool const holds = indexed.left() == extent.left() && indexed.top() == extent.top() &&
                       indexed.height() == extent.height() && indexed.width() >= extent.width() &&
                       indexed.width() < 4.0 * extent.width();
    if (!holds)
        scene()->setSceneRect(extent.x(), extent.y(), 2.0 * extent.width(), extent.height());
}

void TimelineView::resizeSceneToTracks()
{
    double w = 0.0;
    for (TrackItem* item : m_trackItems)
        w = std::max(w, item->getWidth());
    QRectF const rect = sceneRect();
    // Adds a screen's width of room after the longest track: 5000 on a 1920 screen gives 6920.
    // Left, top and height stay as they were.
    setExtent(QRectF(rect.x(), rect.y(), primaryScreenWidth() + w, rect.height()));
    viewport()->update();
}

void TimelineView::resizeSceneToTracksAndNotify()
{
    resizeSceneToTracks();
    QRectF const rect = sceneRect();
    emit boundsChanged(rect.x() + rect.width());
}

void TimelineView::refresh()
{
    for (TrackItem* item : m_trackItems)
        item->refresh();
}

void TimelineView::onTrackAdded(int index)
{
    if (!m_timeline)
        return;
    QList<boost::shared_ptr<TIMELINE::Track>> const tracks = m_timeline->getTracks();
    // A negative index means the track was appended: with three tracks, -1 becomes 2. addTrack
    // still gets the raw index, for which it appends too.
    int const at = index < 0 ? tracks.size() - 1 : index;
    if (at < 0 || at >= tracks.size())
        return;
    addTrack(tracks.at(at), index);
    layoutTracks();
}

void TimelineView::onTrackRemoved()
{
    if (!m_timeline)
        return;
    QList<boost::shared_ptr<TIMELINE::Track>> const tracks = m_timeline->getTracks();
    // Walks a copy, since entries leave m_trackItems on the way. The handler gets no index, so an
    // item is judged gone when its track is no longer in the timeline.
    QList<TrackItem*> const items = m_trackItems;
    for (TrackItem* item : items) {
        if (!tracks.contains(item->getTrack())) {
            m_trackItems.removeOne(item);
            scene()->removeItem(item);
            delete item;
        }
    }
    layoutTracks();
}

void TimelineView::onTrackMoved(int from, int to)
{
    if (from < 0 || to < 0 || !m_timeline || from >= m_trackItems.size())
        return;
    if (to < m_trackItems.size()) {
        m_trackItems.move(from, to);
    } else {
        TrackItem* const item = m_trackItems.takeAt(from);
        m_trackItems.append(item);
    }
    layoutTracks();
}

void TimelineView::onRenamed()
{
    emit renamed(m_timeline);
}

// Also the handler for removed slugs: both can change the length of the sequence, from which the
// zoom levels follow.
void TimelineView::onSlugsInserted()
{
    startTimer(m_zoomSliderTimer);
    m_timeline->updateMarkersVisibility();
}

void TimelineView::onBoundsChanged()
{
    startTimer(m_zoomSliderTimer);
    m_timeline->updateMarkersVisibility();
    for (QGraphicsItem* item : scene()->selectedItems()) {
        if (item->type() == TrackGapItem::Type) {
            // The gap's own selected-change hook tells its track item that it is gone.
            emit static_cast<TrackGapItem*>(item)->deselected(static_cast<TrackGapItem*>(item));
            break;
        }
    }
}

void TimelineView::visibilityChanged()
{
    m_timeline->updateMarkersVisibility();
}

// A running timer is left alone, not restarted. Under a steady stream of slider moves the work is
// thus done about once per interval, while restarting would put it off until the stream stops.
void TimelineView::startTimer(QTimer* timer)
{
    if (!timer->isActive())
        timer->start();
}

// Keeps the first place of a burst: further calls find the anchor set, until doZoomX takes it and
// clears it.
void TimelineView::holdScrubberPlace()
{
    // Taken before the scale changes: until the rescale runs, the items stand at the old scale, and a
    // play-head placed meanwhile by the new one would be judged out of sight.
    if (!m_zoomAnchor && m_scrubber != nullptr)
        m_zoomAnchor = scrubberViewX();
}

int TimelineView::scrubberViewX() const
{
    // Cut to whole pixels as the rescale cuts the new place, so that steps do not creep by one pixel.
    return mapFromScene(QPointF(int(m_scrubber->scenePos().x()), 0)).x();
}

// Takes the level's scale at once but leaves the items to doZoomX, so several quick steps cost one
// rescale. Returns false, with level and scale untouched, when the table has no such level.
bool TimelineView::applyZoom(int level)
{
    // Before the first refit, or beyond its levels, there is no scale to take.
    auto const found = m_zoomTable.constFind(level);
    if (found == m_zoomTable.constEnd())
        return false;
    Logger::Instance().log(11, "Zoom %d : %f", level, double(*found));
    holdScrubberPlace();
    m_zoomLevel = level;
    m_scale.setScale(*found);
    startTimer(m_zoomTimer);
    return true;
}

void TimelineView::zoom(int level)
{
    applyZoom(level);
}

void TimelineView::zoomInOnScrubber()
{
    // Levels run from -2 to 49, so 48 is the last one with a level above it. applyZoom has stored
    // the new level by the time the slider is set.
    if (m_zoomLevel <= 48 && applyZoom(m_zoomLevel + 1) && m_zoomSlider != nullptr)
        m_zoomSlider->setValue(m_zoomLevel);
}

void TimelineView::zoomOutOnScrubber()
{
    if (m_zoomLevel >= -1 && applyZoom(m_zoomLevel - 1) && m_zoomSlider != nullptr)
        m_zoomSlider->setValue(m_zoomLevel);
}

void TimelineView::zoomIn(QPointF const&)
{
    zoomInOnScrubber();
}

void TimelineView::zoomOut(QPointF const&)
{
    zoomOutOnScrubber();
}

void TimelineView::fitTimelineInWindow()
{
    startTimer(m_zoomSliderTimer);
    // Level 0 stands for the fit of the whole sequence into the view. Before the first refit the
    // table is empty and the scale stays as it is.
    zoom(0);
    if (m_zoomSlider != nullptr)
        m_zoomSlider->setValue(0);
    horizontalScrollBar()->setValue(0);
}

// Takes any scale, not just one from the table; m_zoomLevel catches up at the next refit of the
// visible view, which looks for the closest level.
void TimelineView::scaleTrackWidth(double pixelsPerFrame)
{
    holdScrubberPlace();
    m_scale.setScale(pixelsPerFrame);
    startTimer(m_zoomTimer);
}

void TimelineView::zoomHeight(int level)
{
    m_heightLevel = level;
    // Level 1 gives 30, level 3 gives 60.
    m_trackHeight = 15.0 * level + 15.0;
    layoutTracks();
}

void TimelineView::scaleTrackHeight(int value)
{
    double const height = (value * 93) / 100.0;
    for (TrackItem* item : m_trackItems)
        item->setHeight(height);
}

void TimelineView::updateZoomSlider()
{
    startTimer(m_zoomSliderTimer);
}

// Refills the zoom table for the present length and width, then finds the level nearest to the
// scale in use. For 2000 frames in a view of 1000 pixels the fit is 0.5 pixels per frame, levels
// -1 and -2 are 0.33 and 0.22, and levels 1 to 49 climb by a factor of 20^0.02, about 1.062, to
// about 9.4.
void TimelineView::doUpdateZoomSlider()
{
    unsigned long const total = m_timeline ? m_timeline->Total() : 0;
    // An empty sequence counts as two frames and a view without width as one pixel, so the fit is
    // neither divided by zero nor zero itself.
    double const frames = total == 0 ? 2.0 : double(total);
    double const fit = std::max(viewport()->width(), 1) / frames;
    m_zoomTable[0] = float(fit);
    m_zoomTable[-1] = float(fit / 1.5);
    m_zoomTable[-2] = float(fit / 1.5 / 1.5);
    double const current = m_scale.getScale();
    // A short sequence can fit at more than 10: 50 frames in 1000 pixels fit at 20. The top then
    // becomes 21, so that the step stays above 1 and the levels still rise.
    double const top = fit > 10.0 ? fit + 1.0 : 10.0;
    float const step = float(std::pow(top / fit, 0.02));
    float value = float(fit);
    for (int level = 1; level <= 49; ++level) {
        value *= step;
        m_zoomTable[level] = value;
    }
    // If every level is 500 or more away from the scale, level 0 stands. On a tie the lower level
    // wins, as the comparison is strict.
    int best = 0;
    double bestDistance = 500.0;
    double const lowest = std::fabs(double(m_zoomTable[-2]) - current);
    if (lowest < 500.0) {
        best = -2;
        bestDistance = lowest;
    }
    for (int level = -1; level <= 49; ++level) {
        double const distance = std::fabs(double(m_zoomTable[level]) - current);
        if (distance < bestDistance) {
            best = level;
            bestDistance = distance;
        }
    }
    // The nearest level takes the scale in use as its own, so choosing that level leaves the
    // picture as it is: with a scale of 0.48 and a fit of 0.5, level 0 becomes 0.48.
    m_zoomTable[best] = float(current);
    if (!isVisible())
        return;
    if (m_zoomSlider != nullptr) {
        m_zoomSlider->setRange(-2, 49);
        m_zoomSlider->setValue(best);
    }
    m_zoomLevel = best;
    if (m_heightSlider != nullptr)
        m_heightSlider->setValue(m_heightLevel);
}

// Second stage of a zoom: brings the items to the scale set earlier, then scrolls so that the
// play-head stands where it stood before.
void TimelineView::doZoomX()
{
    m_zoomTimer->stop();
    // Cleared at once, so the next zoom step records a fresh place even if this call returns
    // early.
    std::optional<int> const anchor = std::exchange(m_zoomAnchor, std::nullopt);
    if (m_scrubber == nullptr || m_ruler == nullptr)
        return;
    int const x0 = anchor ? *anchor : scrubberViewX();
    for (TrackItem* item : m_trackItems)
        item->scaleX();
    m_ruler->scaleX();
    m_scrubber->scaleX();
    // The extent has to grow before the scroll: the scroll bar cuts its value to a range that
    // follows the scene rectangle.
    resizeSceneToTracks();
    int const px = int(transform().map(QPointF(int(m_scrubber->scenePos().x()), 0)).x());
    int const width = viewport()->width();
    // If the play-head stood at 300 and is now at 2000 in the scene, the view scrolls to 1700 and
    // it stands at 300 again. A play-head left of the view, with a negative x0, is brought to the
    // left edge; one right of it lands 10 pixels inside the right edge.
    int s = px - x0;
    if (px < s)
        s = px;
    else if (s + width < px)
        s = px - width + 10;
    horizontalScrollBar()->setValue(s);
    // scrollContentsBy does this only when the view moved sideways; with the scroll bar unchanged
    // the visible items still need it.
    rescaleInSight();
    // A play-head update that came in while the rescale waited is made up for now; the anchor is
    // already cleared, so it is not put off again.
    if (std::exchange(m_scrubberDeferred, false))
        onScrubberTimer();
}

void TimelineView::rescaleInSight()
{
    for (TrackItem* item : m_trackItems)
        item->rescaleInSight();
}

void TimelineView::scrollContentsBy(int dx, int dy)
{
    QGraphicsView::scrollContentsBy(dx, dy);
    // Items a rescale has not reached yet take the scale before they show.
    if (dx != 0)
        rescaleInSight();
}

void TimelineView::setFrame(TIMELINE::frame_t const& frame)
{
    // Frames of another sequence do not move this play-head, nor do frames that come while the
    // user holds it. The item's place on screen follows with the timer, so a quick run of frames
    // moves it about once per 200 ms.
    if (frame.source == m_timeline && m_scrubber != nullptr && !m_scrubbing) {
        if (m_scrubber->setFrameWithoutUpdate(frame.frame))
            startTimer(m_scrubberTimer);
    }
    for (TrackItem* item : m_trackItems)
        item->setScrubberFramePos(frame.frame);
}

void TimelineView::setFrame(boost::shared_ptr<TIMELINE::TimeLine_Core> timeline, unsigned long frame)
{
    setFrame(TIMELINE::frame_t(std::move(timeline), frame));
}

void TimelineView::onScrubberTimer()
{
    if (m_scrubber == nullptr)
        return;
    // While a rescale waits, the play-head is placed and brought into sight after it.
    if (m_zoomAnchor) {
        m_scrubberDeferred = true;
        return;
    }
    m_scrubber->updatePosToFrame();
    ensureVisibleX(m_scrubber, 50);
}

// Scrolls sideways only, unlike QGraphicsView::ensureVisible. In a view of 1000 pixels at scroll
// 0, a rectangle from 980 to 982 with margin 50 reaches past 950, so the bar goes to 982 - 1000 +
// 50 = 32 and the right edge ends 50 pixels inside.
void TimelineView::ensureVisibleX(QRectF const& rect, int margin)
{
    QRectF const r = transform().mapRect(rect);
    double const left = mapToScene(0, 0).x();
    double const right = left + viewport()->width();
    if (r.left() <= left + margin)
        horizontalScrollBar()->setValue(int(r.left() - margin - 0.5));
    if (r.right() >= right - margin)
        horizontalScrollBar()->setValue(int(r.right() - viewport()->width() + margin + 0.5));
}

void TimelineView::ensureVisibleX(QGraphicsItem* item, int margin)
{
    ensureVisibleX(item->sceneBoundingRect(), margin);
}

// Asks each track for a snapped frame, with -1 for none, and takes the nearest. At frame 100 with
// candidates 96 and 103 the play-head goes to 103; on a tie the upper track's candidate stays, and
// without candidates the frame itself is used.
void TimelineView::scrubbedToFrame(std::size_t frame)
{
    long result = long(frame);
    long bestDistance = -1;
    for (TrackItem* item : m_trackItems) {
        long const candidate = item->snapScrubberToSlug(frame);
        if (candidate == -1)
            continue;
        long const distance = std::labs(long(frame) - candidate);
        if (bestDistance == -1 || distance < bestDistance) {
            result = candidate;
            bestDistance = distance;
        }
    }
    moveScrubberTo(static_cast<unsigned long>(result));
}

void TimelineView::moveScrubberTo(unsigned long frame)
{
    if (m_scrubber != nullptr)
        m_scrubber->setFrame(std::size_t(frame));
    scrubbedToFrameSig(frame);
    for (TrackItem* item : m_trackItems)
        item->setScrubberFramePos(frame);
}

void TimelineView::onScrubbingStarted()
{
    m_scrubbing = true;
    setCursor(Qt::ClosedHandCursor);
    scrubbingStartedSig();
}

void TimelineView::onRulerScrubbingStarted(nframe_t frame)
{
    m_scrubbing = true;
    setCursor(Qt::ClosedHandCursor);
    rulerScrubbingStartedSig(static_cast<unsigned long>(frame));
}

void TimelineView::onScrubbingFinished()
{
    // Sent while m_scrubbing still holds, so frames the receivers pass to setFrame do not move the
    // play-head yet.
    scrubbingFinishedSig();
    onToolChanged(zoomToolCurrent() ? ZoomTool : 0);
    m_scrubbing = false;
}

void TimelineView::onSetScrubberToFrame(nframe_t frame)
{
    if (m_scrubber != nullptr)
        m_scrubber->setFrame(std::size_t(frame));
}

void TimelineView::drawSnapLine(nframe_t const& frame)
{
    if (m_snapLine == nullptr)
        return;
    // Frame 0 is the sign for no snap line.
    if (frame == 0) {
        m_snapLine->hide();
        return;
    }
    m_snapLine->setPos(m_scale.mapToView(static_cast<unsigned long>(frame)), 0);
    m_snapLine->show();
}

void TimelineView::onToolChanged(int tool)
{
    if (tool == ZoomTool) {
        setCursor(m_zoomInCursor);
        viewport()->setCursor(m_zoomInCursor);
    } else {
        unsetCursor();
        viewport()->unsetCursor();
    }
}

void TimelineView::onAudioLayoutChanged(int index)
{
    if (m_timeline)
        m_timeline->saveAudioLayoutDropDown(index);
}

void TimelineView::onSelectionChanged()
{
    if (m_selectingAll)
        return;
    // A ripple delete is offered only while no track has several slugs selected; keyPressEvent
    // asks the same action before it runs one.
    if (m_rippleDeleteAction != nullptr)
        m_rippleDeleteAction->setEnabled(!multipleSlugsSelectedOnATrack());
}

void TimelineView::selectAll()
{
    // One look at the selection when it is complete, not one per slug selected.
    m_selectingAll = true;
    scene()->clearSelection();
    for (TrackItem* item : m_trackItems)
        item->selectAll();
    m_selectingAll = false;
    onSelectionChanged();
}

namespace {

// Runs the parent when a track added a child to it; else it goes unexecuted.
void executeIfFilled(QUndoCommand* parent)
{
    if (parent->childCount() > 0)
        TimelineCommands::executeCommand(parent);
    else
        delete parent;
}

// The selected slugs of every track, in track order.
QList<boost::shared_ptr<TIMELINE::Slug>>
selectedSlugs(boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline)
{
    QList<boost::shared_ptr<TIMELINE::Slug>> slugs;
    for (TIMELINE::TrackPtr const& track : timeline->getTracks())
        for (TIMELINE::SlugPtr const& slug : track->getSlugs())
            if (slug->isSelected())
                slugs.append(slug);
    return slugs;
}

} // namespace

void TimelineView::deleteSelected()
{
    QUndoCommand* const parent = new QUndoCommand(QStringLiteral("Remove Selected Clips from Sequence"));
    for (TrackItem* item : m_trackItems)
        item->makeDeleteSelectedCommand(parent);
    // The commands are made from the selection, so it can go only now; it is cleared before they
    // run.
    scene()->clearSelection();
    executeIfFilled(parent);
}

// Looks over all tracks for the selected slug that ends last: of 100 to 200 and 150 to 250 the
// second is taken. start and end keep their values when nothing is found.
bool TimelineView::findRightSelectedSlugStartEnd(long& start, long& end) const
{
    bool found = false;
    for (TrackItem* item : m_trackItems) {
        long s = 0;
        long e = 0;
        if (item->findRightSelectedSlugStartEnd(s, e) && (!found || e > end)) {
            start = s;
            end = e;
            found = true;
        }
    }
    return found;
}

void TimelineView::widenOverSelectedSlugs(long& start, long& end) const
{
    // A group's members need not line up: the span grows until no selected slug of an unlocked track
    // reaches past either edge while touching it.
    for (bool grown = true; grown;) {
        grown = false;
        for (TrackItem* item : m_trackItems) {
            if (item->isLocked())
                continue;
            for (TIMELINE::SlugPtr const& slug : item->getSelectedSlugs()) {
                long const s = long(slug->Start());
                long const e = long(slug->End());
                // Skips slugs clear of the span and slugs already inside it; one that just touches
                // an edge is taken in. From 100 to 200, slugs at 180 to 260 and 260 to 300 widen
                // the span to 100 to 300 whatever their order, since the loop runs until a pass
                // changes nothing.
                if (s > end || e < start || (s >= start && e <= end))
                    continue;
                start = std::min(start, s);
                end = std::max(end, e);
                grown = true;
            }
        }
    }
}

QString TimelineView::whyRippleStays(long position, long shift) const
{
    if (!m_timeline || shift == 0)
        return QString();
    // What the ripple moves: the later slugs of the unlocked tracks. Every member of their groups must move
    // with them; one on a locked track, or one before the cut, would stay behind.
    QList<boost::shared_ptr<TIMELINE::Slug>> moving;
    QList<boost::shared_ptr<TIMELINE::Slug>> leaving;
    for (TrackItem* item : m_trackItems) {
        if (item->isLocked() || !item->getTrack())
            continue;
        QList<boost::shared_ptr<TIMELINE::Slug>> const selected = item->getSelectedSlugs();
        leaving += selected;
        for (TIMELINE::SlugPtr const& slug : item->getTrack()->getSlugs())
            if (slug->Start() > static_cast<unsigned long>(position) && !selected.contains(slug))
                moving.append(slug);
    }
    TIMELINE::GroupMove const plan =
        TIMELINE::planGroupMove(m_timeline->getTracks(), moving, -shift, false, leaving);
    // Only the full distance will do: if the plan allows 30 of 50 frames, the reason it was held
    // comes back in the message. An empty string means the ripple may go ahead.
    return plan.frames == -shift ? QString() : QStringLiteral("Nothing is deleted: %1.").arg(plan.held);
}

void TimelineView::rippleDeleteSelected()
{
    long start = -1;
    long end = -1;
    // Without a selected slug there is nothing to close; an empty step would make the next undo do nothing.
    if (!findRightSelectedSlugStartEnd(start, end)) {
        scene()->clearSelection();
        return;
    }
    widenOverSelectedSlugs(start, end);
    long shift = end - start;
    for (TrackItem* item : m_trackItems)
        item->findMinTrackShiftLeft(start, shift);
    // Checked before any command exists, so a refused ripple leaves the sequence and the selection
    // as they were.
    QString const held = whyRippleStays(start, shift);
    if (!held.isEmpty()) {
        TimelineCommands::tellHeld(held);
        return;
    }
    QUndoCommand* const parent =
        new QUndoCommand(QStringLiteral("Remove Selected Clips from Sequence (Ripple)"));
    for (TrackItem* item : m_trackItems)
        item->makeRippleDeleteSelectedCommand(start, shift, parent);
    scene()->clearSelection();
    executeIfFilled(parent);
}

void TimelineView::splitAtScrubber()
{
    unsigned long const frame = m_scrubber != nullptr ? m_scrubber->currentFrame() : 0;
    QUndoCommand* const parent = new QUndoCommand(QStringLiteral("Split Clip in Sequence"));
    if (m_trackItems.isEmpty()) {
        delete parent;
        return;
    }
    // The last item is told that it is the last. The parent is neither run nor freed after this
    // loop; that is left to splitAt.
    for (int i = 0; i < m_trackItems.size(); ++i)
        m_trackItems.at(i)->splitAt(frame, i == m_trackItems.size() - 1, parent);
}

void TimelineView::clipToStart()
{
    unsigned long const frame = m_scrubber != nullptr ? m_scrubber->currentFrame() : 0;
    for (TrackItem* item : m_trackItems)
        item->clipToStart(frame);
}

void TimelineView::clipToEnd()
{
    unsigned long const frame = m_scrubber != nullptr ? m_scrubber->currentFrame() : 0;
    for (TrackItem* item : m_trackItems)
        item->clipToEnd(frame);
}

bool TimelineView::multipleSlugsSelectedOnATrack() const
{
    return std::any_of(m_trackItems.begin(), m_trackItems.end(),
                       [](TrackItem* item) { return item->multipleSlugsSelectedOnATrack(); });
}

bool TimelineView::mixedEmptyNormalSlugs() const
{
    bool normal = false;
    bool empty = false;
    for (TrackItem* item : m_trackItems)
        item->findEmptyNormalSlugs(normal, empty);
    return normal && empty;
}

void TimelineView::groupSlugs()
{
    if (!m_timeline)
        return;
    TimelineCommands::executeCommand(TimelineCommands::makeGroupSlugsCommand(
        m_timeline, selectedSlugs(m_timeline), QStringLiteral("Group Selected Slugs")));
}

void TimelineView::ungroupSlugs()
{
    if (!m_timeline)
        return;
    TimelineCommands::executeCommand(TimelineCommands::makeUngroupSlugsCommand(
        m_timeline, selectedSlugs(m_timeline), QStringLiteral("Ungroup Selected Slugs")));
    scene()->clearSelection();
}

void TimelineView::appendSpacerSlug()
{
    if (!m_trackItems.isEmpty())
        m_trackItems.front()->appendSpacerSlug();
}

bool TimelineView::zoomToolCurrent() const
{
    return m_settings && m_settings->editTool == ZoomTool;
}

// While the zoom tool is current, presses, moves and double clicks stop at the view, so nothing is
// selected or dragged; the release does the zooming.
void TimelineView::mousePressEvent(QMouseEvent* event)
{
    if (!zoomToolCurrent())
        QGraphicsView::mousePressEvent(event);
}

void TimelineView::mouseMoveEvent(QMouseEvent* event)
{
    if (!zoomToolCurrent())
        QGraphicsView::mouseMoveEvent(event);
}

void TimelineView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!zoomToolCurrent())
        QGraphicsView::mouseDoubleClickEvent(event);
}

void TimelineView::contextMenuEvent(QContextMenuEvent* event)
{
    if (!zoomToolCurrent())
        QGraphicsView::contextMenuEvent(event);
}

void TimelineView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!zoomToolCurrent()) {
        QGraphicsView::mouseReleaseEvent(event);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (event->modifiers() & Qt::AltModifier)
        zoomOutOnScrubber();
    else
        zoomInOnScrubber();
}

void TimelineView::wheelEvent(QWheelEvent* event)
{
    // The wheel scrolls along time rather than up and down, since the event goes straight to the
    // horizontal bar.
    QApplication::sendEvent(horizontalScrollBar(), event);
}

void TimelineView::keyPressEvent(QKeyEvent* event)
{
    int const key = event->key();
    bool const shift = event->modifiers() & Qt::ShiftModifier;
    if (key >= Qt::Key_0 && key <= Qt::Key_5) {
        emit addMarkerRequested(key - Qt::Key_0);
    } else if (key == Qt::Key_A) {
        if (event->modifiers() & Qt::ControlModifier)
            selectAll();
    } else if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        // Shift makes it a ripple delete, and then the action's enabled state decides, as
        // onSelectionChanged keeps it.
        if (!shift)
            deleteSelected();
        else if (m_rippleDeleteAction != nullptr && m_rippleDeleteAction->isEnabled())
            rippleDeleteSelected();
    } else if (key == Qt::Key_Home || key == Qt::Key_End) {
        // The play-head jumps to the first or last frame as a scrub does, so the picture and the readouts
        // go with it; no snapping, which could carry it past the last frame.
        unsigned long const total = m_timeline ? m_timeline->Total() : 0;
        if (total > 0) {
            onScrubbingStarted();
            moveScrubberTo(key == Qt::Key_Home ? 0 : total - 1);
            onScrubbingFinished();
        }
    } else if (key == Qt::Key_Alt) {
        if (zoomToolCurrent()) {
            setCursor(m_zoomOutCursor);
            viewport()->setCursor(m_zoomOutCursor);
        }
    } else if (scene() != nullptr && scene()->focusItem() != nullptr) {
        // A focused handle or slug takes its nudge keys; whatever no item takes stops at the view.
        QCoreApplication::sendEvent(scene(), event);
    }
    event->accept();
}

void TimelineView::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Alt) {
        if (zoomToolCurrent()) {
            setCursor(m_zoomInCursor);
            viewport()->setCursor(m_zoomInCursor);
        }
        return;
    }
    QGraphicsView::keyReleaseEvent(event);
}

void TimelineView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    // The fit depends on the width alone. A wider view can show items that a rescale has not
    // reached yet, so they are brought to scale first.
    if (event->size().width() != event->oldSize().width()) {
        rescaleInSight();
        startTimer(m_zoomSliderTimer);
    }
}

// Without tracks no track item is there to take a drop, so the view takes it itself. The cast
// yields null for data that is not ClipMimeData; a drag of slugs passes it, as
// TimelineSlugMimeData derives from that class.
bool TimelineView::takesDropWithoutTracks(QMimeData const* data) const
{
    auto const* const clips = qobject_cast<ClipMimeData const*>(data);
    return m_timeline && m_timeline->getTracks().isEmpty() && clips != nullptr && clips->hasClips();
}

void TimelineView::dragEnterEvent(QDragEnterEvent* event)
{
    if (takesDropWithoutTracks(event->mimeData()))
        event->acceptProposedAction();
    else
        QGraphicsView::dragEnterEvent(event);
}

void TimelineView::dragMoveEvent(QDragMoveEvent* event)
{
    if (takesDropWithoutTracks(event->mimeData()))
        event->acceptProposedAction();
    else
        QGraphicsView::dragMoveEvent(event);
}

void TimelineView::dropEvent(QDropEvent* event)
{
    if (!takesDropWithoutTracks(event->mimeData())) {
        QGraphicsView::dropEvent(event);
        return;
    }
    // The cast cannot fail here: takesDropWithoutTracks has already made it.
    appendClipsAndNotify(qobject_cast<ClipMimeData const*>(event->mimeData())->getClips());
    event->acceptProposedAction();
}
