#pragma once

#include "ui/timeline/TimelineTypes.h"
#include "ui/timeline/TrackItemParent.h"
#include "ui/timeline/TrackScale.h"

#include <QAction>
#include <QCursor>
#include <QGraphicsView>
#include <QMap>
#include <QPointer>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>

#include <cstddef>
#include <memory>
#include <optional>

class QMimeData;
class BoostConnectionList;
class ClipLookPreset;
class QMenu;
class QGraphicsLineItem;
class QSlider;
class QTimer;
class RulerItem;
class ScrubberItem;
class ThumbnailRenderQueue;
class TimelineGuiSettings;

namespace TIMELINE {
class Track;
struct frame_t;
} // namespace TIMELINE

namespace TOVA {
class LazyClip;
} // namespace TOVA

// The graphics view of one sequence: a ruler, a play-head, one band per track and a snap line. It keeps
// them in step with the sequence, zooms through a table of levels refitted to the sequence length, and
// scrubs with snapping to slug edges.
class TimelineView : public QGraphicsView, public TrackItemParent
{
    Q_OBJECT
public:
    static constexpr int ZoomTool = TimelineTool::Zoom;

    boost::signals2::signal<void()> scrubbingStartedSig;
    boost::signals2::signal<void(unsigned long)> rulerScrubbingStartedSig;
    boost::signals2::signal<void()> scrubbingFinishedSig;
    boost::signals2::signal<void(unsigned long)> scrubbedToFrameSig;
    boost::signals2::signal<bool(boost::shared_ptr<ClipLookPreset> const&),
                            boost::signals2::optional_last_value<bool>>
        lookPresetDroppedSig;
    boost::signals2::signal<void(QList<boost::shared_ptr<TOVA::Clip>> const&)> clipsDroppedSig;

    TimelineView(boost::shared_ptr<TimelineGuiSettings> const& settings, ThumbnailRenderQueue* queue,
                 QSlider* zoomSlider, QSlider* heightSlider, QWidget* parent = nullptr);
    ~TimelineView() override;

    void setRippleDeleteAction(QAction* action) { m_rippleDeleteAction = action; }
    void setZoomInAction(QAction* action) { m_zoomInAction = action; }
    void setZoomOutAction(QAction* action) { m_zoomOutAction = action; }

    void setTimeLine(boost::shared_ptr<TIMELINE::TimeLine_Core> timeline);
    boost::shared_ptr<TIMELINE::TimeLine_Core> getTimeLine() const override { return m_timeline; }
    QList<TrackItem*> getTrackItems() const override { return m_trackItems; }
    void removeSlugs(QList<boost::shared_ptr<TIMELINE::Slug>> slugs) override;
    TIMELINE::frame_t getTimelineFrame() const;

    void addTrack(boost::shared_ptr<TIMELINE::Track> const& track, int index);
    void layoutTracks();
    void resizeSceneToTracks();
    void refresh();

    void zoom(int level);
    void zoomIn(QPointF const& point);
    void zoomOut(QPointF const& point);
    void fitTimelineInWindow();
    void scaleTrackWidth(double pixelsPerFrame);
    void zoomHeight(int level);
    void scaleTrackHeight(int value);
    void updateZoomSlider();

    void setFrame(TIMELINE::frame_t const& frame);
    void setFrame(boost::shared_ptr<TIMELINE::TimeLine_Core> timeline, unsigned long frame);
    void ensureVisibleX(QRectF const& rect, int margin);
    void ensureVisibleX(QGraphicsItem* item, int margin);

    void onToolChanged(int tool);

    void splitAtScrubber();
    void clipToStart();
    void clipToEnd();
    void rateSelectedClips(int rating);
    void reloadProjectAudio();
    void appendClipsAndNotify(QList<boost::shared_ptr<TOVA::LazyClip>> const& clips);
    void appendClipReferences(boost::shared_ptr<TIMELINE::Track> const& track,
                              QList<boost::shared_ptr<TOVA::LazyClip>> const& clips);
    void removeClips(boost::shared_ptr<TIMELINE::Track> const& track,
                     QList<boost::shared_ptr<TOVA::LazyClip>> const& clips);
    // The scene's context menu at a scene point: a slug there joins the selection first.
    std::unique_ptr<QMenu> makeContextMenu(QPointF const& scenePos);
    // Every track item's selected clips, in track order.
    QList<boost::shared_ptr<TOVA::Clip>> selectedClips() const;
    bool multipleSlugsSelectedOnATrack() const;
    bool mixedEmptyNormalSlugs() const;
    // The rightmost selected slug or gap over all tracks; false with nothing selected.
    bool findRightSelectedSlugStartEnd(long& start, long& end) const;
    // Widens [start, end) over the selected slugs that overlap or touch it, so that a ripple delete closes
    // all it removes.
    void widenOverSelectedSlugs(long& start, long& end) const;
    // Why a ripple from `position` by `shift` would leave a member of a group it moves behind; empty when
    // it would not.
    QString whyRippleStays(long position, long shift) const;

    TrackScale const& scale() const { return m_scale; }
    QMap<int, float> const& zoomTable() const { return m_zoomTable; }
    int zoomLevel() const { return m_zoomLevel; }
    int heightLevel() const { return m_heightLevel; }
    double trackHeight() const { return m_trackHeight; }
    bool isScrubbing() const { return m_scrubbing; }
    ScrubberItem* scrubber() const { return m_scrubber; }
    RulerItem* ruler() const { return m_ruler; }
    QGraphicsLineItem* snapLine() const { return m_snapLine; }
    QCursor const& zoomInCursor() const { return m_zoomInCursor; }
    QCursor const& zoomOutCursor() const { return m_zoomOutCursor; }

signals:
    void addClipToBin(Clipptr_t const& clip);
    void boundsChanged(double rightX);
    void renamed(SequencePtr const& sequence);
    void loadAudioLayoutDropDown(int index);
    void addMarkerRequested(int rating);

public slots:
    void deleteSelected();
    void rippleDeleteSelected();
    void selectAll();
    void showInFolder();
    void reloadVmk();
    void reconnectClips();
    void groupSlugs();
    void ungroupSlugs();
    void showMetadata();
    void labelSelectedClips();
    void rateSelectedClips();
    void saveVmk();
    void showVmkInFolder();
    void appendSpacerSlug();
    void resizeSceneToTracksAndNotify();
    void zoomInOnScrubber();
    void zoomOutOnScrubber();
    void doZoomX();
    void doUpdateZoomSlider();
    void scrubbedToFrame(std::size_t frame);
    // Puts the scrubber on the frame and tells the listeners, as a scrub to it does.
    void moveScrubberTo(unsigned long frame);
    void onScrubbingStarted();
    void onRulerScrubbingStarted(nframe_t frame);
    void onScrubbingFinished();
    void onScrubberTimer();
    void onSetScrubberToFrame(nframe_t frame);
    void drawSnapLine(nframe_t const& frame);
    void onAudioLayoutChanged(int index);
    void onSelectionChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Clips dropped on a sequence without tracks (nothing there to take them) land as Copy to Timeline does.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // What the view scrolls over, and the scene's rectangle that holds it (see the definition).
    void setExtent(QRectF const& extent);
    void rescaleInSight();
    bool takesDropWithoutTracks(QMimeData const* data) const;
    void onTrackAdded(int index);
    void onTrackRemoved();
    void onTrackMoved(int from, int to);
    void onRenamed();
    void onSlugsInserted();
    void onBoundsChanged();
    void visibilityChanged();
    // False, with nothing changed, for a level the table does not hold.
    bool applyZoom(int level);
    void holdScrubberPlace();
    int scrubberViewX() const;
    bool zoomToolCurrent() const;
    void startTimer(QTimer* timer);
    void deleteTrackItems();

    // The window's actions: a window going away may drop them before its views, whose last selection
    // change still reaches them.
    QPointer<QAction> m_rippleDeleteAction;
    QPointer<QAction> m_zoomInAction;
    QPointer<QAction> m_zoomOutAction;
    boost::shared_ptr<TIMELINE::TimeLine_Core> m_timeline;
    QList<TrackItem*> m_trackItems;
    ScrubberItem* m_scrubber = nullptr;
    RulerItem* m_ruler = nullptr;
    TrackScale m_scale;
    boost::shared_ptr<TimelineGuiSettings> m_settings;
    QTimer* m_zoomTimer;
    boost::shared_ptr<BoostConnectionList> m_connections;
    ThumbnailRenderQueue* m_queue;
    QCursor m_zoomInCursor;
    QCursor m_zoomOutCursor;
    QTimer* m_scrubberTimer;
    bool m_scrubbing = false;
    bool m_selectingAll = false;
    QMap<int, float> m_zoomTable;
    int m_zoomLevel = 0;
    // The play-head's viewport x when the scale changed, until the rescale keeps it there.
    std::optional<int> m_zoomAnchor;
    bool m_scrubberDeferred = false;
    int m_heightLevel = 2;
    QSlider* m_zoomSlider;
    QSlider* m_heightSlider;
    QTimer* m_zoomSliderTimer;
    double m_trackHeight = 45.0;
    QGraphicsLineItem* m_snapLine = nullptr;
};
