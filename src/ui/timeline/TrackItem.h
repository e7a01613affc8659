#pragma once

#include "timeline/GroupMove.h"
#include "ui/timeline/SlugItemParent.h"
#include "ui/timeline/TimelineTypes.h"

#include <QGraphicsItem>
#include <QImage>
#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

class BoostConnectionList;
class QUndoCommand;
class ClipLookPreset;
class QGraphicsLineItem;
class ClipMimeData;
class QGraphicsSceneDragDropEvent;
class QGraphicsSceneMouseEvent;
class SlugItem;
class ThumbnailRenderQueue;
class TimelineGuiSettings;
class TimelineSlugMimeData;
class TrackGapItem;
class TrackItemParent;
class TrackPlaceholderItem;
class TrackScale;

namespace TOVA {
class LazyClip;
} // namespace TOVA

namespace TIMELINE {
class Slug;
class Track;
class TrackPlaceholder;
class TrackUndoState;
} // namespace TIMELINE

// One track of the shown sequence: a band as high as a track and as wide as the scene. Its slug and gap
// items are top-level scene items beside it, which the scene's index finds; the track item creates,
// places, dims and deletes them and answers their calls.
class TrackItem : public QObject, public QGraphicsItem, public SlugItemParent
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)
public:
    enum
    {
        Type = UserType + 31
    };

    // The state of one trim gesture on this track, from its begin to its end.
    struct TrimContext
    {
        SlugItem* item = nullptr;
        boost::shared_ptr<TIMELINE::Slug> slug;
        boost::shared_ptr<TIMELINE::TrackUndoState> redoRecord;
        boost::shared_ptr<TIMELINE::TrackUndoState> undoRecord;
        long leftRoom = 2147483647;
        long rightRoom = 2147483647;
        long minLeft = 0;
        long maxRight = 0;
        long maxLeft = 0;
        long minRight = 0;
        QList<boost::shared_ptr<TIMELINE::Slug>> rippleSlugs;
        // The slug that meets the trimmed edge on this track and moves with it under Roll.
        boost::shared_ptr<TIMELINE::Slug> rollSlug;
        // Under Roll, the slugs of this track linked to the other side's slug that meet no slug of the
        // trimmed group: their edge follows the cut by itself.
        QList<boost::shared_ptr<TIMELINE::Slug>> rollAlongSlugs;
        bool rippleArmed = false;
        // False for a nudge: the edge stays where the key put it.
        bool snap = true;
        // Why the edge cannot ripple, told once a gesture, when it tries to move.
        QString held;
        bool told = false;
    };

    boost::signals2::signal<bool(boost::shared_ptr<ClipLookPreset> const&),
                            boost::signals2::optional_last_value<bool>>
        lookDroppedOnTimeline;
    boost::signals2::signal<void(QList<boost::shared_ptr<TOVA::Clip>> const&)> clipsAddedToTimelineByUser;

    TrackItem(double height, ThumbnailRenderQueue* queue,
              boost::shared_ptr<TimelineGuiSettings> const& settings, TrackScale const& scale,
              TrackItemParent* parent, QGraphicsItem* parentItem);
    ~TrackItem() override;

    int type() const override { return Type; }

    void setTrack(boost::shared_ptr<TIMELINE::Track> track);
    boost::shared_ptr<TIMELINE::Track> getTrack() const override { return m_track; }
    double height() const override { return m_height; }
    double mapToView(long frame) const override;
    long mapToModel(double x) const override;
    QPointF origin() const override { return pos(); }
    void narrowSlugsChanged() override { update(); }
    bool placesLater(SlugItem* item) override;
    double getWidth() const { return m_width; }
    bool isLocked() const { return m_locked; }
    void setLocked(bool locked) { onLockTrackToggled(locked); }
    boost::shared_ptr<TrimContext> trimContext() const { return m_trimContext; }

    void setHeight(double height);
    // Takes the view's new scale: the slug items in sight follow it at once, the others a batch per turn
    // of the event loop, or when they come into sight.
    double scaleX();
    // Rescales the slug items that a view shows, at their new place or still at their old one.
    void rescaleInSight();
    // Whether every slug item has the view's scale, and stands at its slug's start, yet.
    bool slugItemsScaled() const { return m_rescaleFrom >= m_slugItems.size(); }
    void refresh();
    void removeSlug(SlugItem* item);
    void removeSlugs(QList<boost::shared_ptr<TIMELINE::Slug>> slugs);
    void clearGapItems();
    void addConnection(boost::signals2::connection const& connection);
    void setScrubberFramePos(unsigned long frame) { m_scrubberFrame = frame; }
    unsigned long scrubberFramePos() const { return m_scrubberFrame; }
    long snapScrubberToSlug(unsigned long const& frame) const;
    bool nearEnoughToSnap(long a, long b) const;

    // Every slug's item, the ones still to be made too.
    QList<SlugItem*> const& slugItems() const { return allSlugItems(); }
    // Whether every slug of the track has its item yet.
    bool slugItemsMade() const { return m_pendingSlugs.isEmpty(); }
    QList<TrackGapItem*> const& gapItems() const { return m_gapItems; }
    QImage const& tileImage() const { return m_tileImage; }

    QRectF boundingRect() const override { return m_rect; }
    void paint(QPainter* painter, QStyleOptionGraphicsItem const* option, QWidget* widget) override;
    // Paints the slug items narrower than SlugItem::NarrowWidth, which paint nothing themselves.
    void paintNarrowSlugs(QPainter& painter, QRectF const& exposed) const;

    // Selection and edits of this track; the view runs them track by track.
    QList<SlugItem*> getSelectedSlugItems() const;
    QList<boost::shared_ptr<TIMELINE::Slug>> getSelectedSlugs() const;
    QList<TrackGapItem*> getSelectedTrackGaps() const;
    QList<boost::shared_ptr<TOVA::Clip>> getSelectedClips() const;
    void showInFolder() const;
    void showVmkInFolder() const;
    // Loaded clips as lazy ones (colour version 0), the form the bins' clip actions take.
    static QList<boost::shared_ptr<TOVA::LazyClip>>
    lazyClips(QList<boost::shared_ptr<TOVA::Clip>> const& clips);
    bool multipleSlugsSelectedOnATrack() const;
    void findEmptyNormalSlugs(bool& normal, bool& empty) const;
    void selectAll();
    bool findRightSelectedSlugStartEnd(long& start, long& end) const;
    void findMinTrackShiftLeft(long const& position, long& shift) const;
    void splitAt(unsigned long frame, bool execute, QUndoCommand* parent);
    void clipToStart(unsigned long frame);
    void clipToEnd(unsigned long frame);
    void appendSpacerSlug();
    void removeClips(QList<boost::shared_ptr<TOVA::LazyClip>> const& clips);
    QUndoCommand* makeDeleteSelectedGapsCommand(QUndoCommand* parent);
    QUndoCommand* makeDeleteSelectedCommand(QUndoCommand* parent);
    // What a drag of `item` carries: the selected slugs of every track, then the item's own.
    TimelineSlugMimeData* makeSlugDragData(SlugItem* item) const;
    QUndoCommand* makeRippleDeleteSelectedCommand(long const& position, long const& shift,
                                                  QUndoCommand* parent);
    // Clips dropped at the end of the sequence, or of this track.
    void appendClipsAndNotify(QList<boost::shared_ptr<TOVA::LazyClip>> const& clips);
    bool appendClipReferences(QList<boost::shared_ptr<TOVA::LazyClip>> const& clips);
    QUndoCommand* makeReloadVmkCommand(QUndoCommand* parent);
    // Lays every loaded clip of the track out again, with its audio; false for a track without slugs.
    bool reloadProjectCreatingAudioClips();

    // Trims: the edge limits of each tool, the edits of one gesture and its undo step.
    void trimLeft(long frame, SlugItem* item, bool handle) override;
    void trimRight(long frame, SlugItem* item, bool handle) override;
    void nudgeEdge(long frame, SlugItem* item, bool left) override;
    unsigned long minSlugTrimLeftValue(SlugItem* item, SlugItem** limiting, bool flag) override;
    unsigned long maxSlugTrimLeftValue(SlugItem* item) override;
    unsigned long minSlugTrimRightValue(SlugItem* item) override;
    unsigned long maxSlugTrimRightValue(SlugItem* item, SlugItem** limiting, bool flag) override;
    void shiftSelected(long frames) override;
    void beginTrimGroup(SlugItem* item, bool left) override;
    void endTrimGroup(QUndoCommand* parent) override;
    void beginRollTrimWrapper(SlugItem* item, bool left) override;
    void beginRippleTrimWrapper(SlugItem* item, bool left) override;
    void endRollTrimWrapper(QUndoCommand* parent) override;
    void endRippleTrimWrapper(QUndoCommand* parent) override;
    void executeGenericTrackGroupCommand(QUndoCommand* command) override;
    void snapTrimToNearestSlug(boost::shared_ptr<TIMELINE::Slug> const& slug, long const& minBound,
                               long const& maxBound, bool left);
    void beginRollTrim(bool left);
    void endRollTrim(QUndoCommand* parent);
    long calcRollClipMaxStartDx(long dx) const;
    long calcRollClipMinEndDx(long dx) const;
    // Moves the edge of this track's slugs that roll along by `delta`.
    void rollAlong(long delta, bool left);
    // Opens this track's context of a ripple with the lane the ripple's plan gives it.
    void beginRippleTrim(TIMELINE::RippleRun::Lane const& lane);
    void endRippleTrim(QUndoCommand* parent);
    void rippleShiftTrackWrapper(long delta);
    void rippleShiftTrack(long delta);

    // Drags over the track and drops onto it.
    using TrackMap = QMap<boost::shared_ptr<TIMELINE::Track>, boost::shared_ptr<TIMELINE::Track>>;
    using PlaceholderMap =
        QMap<boost::shared_ptr<TIMELINE::Track>, QList<boost::shared_ptr<TIMELINE::TrackPlaceholder>>>;
    TrackMap mapSourceToDestinationTracks(TimelineSlugMimeData const* data);
    // Why the dragged slugs may not go where their placeholders stand: a member of their groups would stay
    // behind; empty when they may.
    static QString whyMoveLeavesAGroupBehind(QList<boost::shared_ptr<TIMELINE::Track>> const& tracks,
                                             TimelineSlugMimeData const* data);
    void findSlugsBeingDragged();
    void snapToNearestSlug();
    bool dropClips(QList<boost::shared_ptr<TOVA::LazyClip>> const& clips, long position, bool ripple);
    Q_INVOKABLE bool dropClips(QList<boost::shared_ptr<TOVA::Clip>> const& clips, long position, bool ripple);
    PlaceholderMap const& placeholderMap() const { return m_placeholderMap; }
    QList<TrackPlaceholderItem*> const& placeholderItems() const { return m_placeholderItems; }
    QGraphicsLineItem const* zoneLine() const { return m_zoneLine; }

    void onSlugsInserted(QList<boost::shared_ptr<TIMELINE::Slug>> const& slugs);
    void onSlugsRemoved(QList<boost::shared_ptr<TIMELINE::Slug>> const& slugs);
    void onVisibilityChanged();
    void onClearSelection();
    void onLockTrackToggled(bool locked);
    void onUpdateClipOnTrack(Clipptr_t const& clip);

signals:
    void addClipToBin(Clipptr_t const& clip);
    void trackSizeChanged();
    void setGuideTextRequested(QString const& text);
    void drawSnapLineSig(nframe_t const& frameNum);
    void setScrubberToFrameSig(nframe_t frame);

public slots:
    void slugPressed(SlugItem* item, qreal x);
    void slugDragged(SlugItem* item, qreal x);
    void slugReleased(SlugItem* item, qreal x);
    void updateRect(QRectF const& sceneRect);
    void onGapDeselected(TrackGapItem* item);
    void onGapDestroyed(QObject* item);
    void onShowRubberBand(QGraphicsSceneMouseEvent* event);

protected:
    QVariant itemChange(GraphicsItemChange change, QVariant const& value) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void dragEnterEvent(QGraphicsSceneDragDropEvent* event) override;
    void dragMoveEvent(QGraphicsSceneDragDropEvent* event) override;
    void dragLeaveEvent(QGraphicsSceneDragDropEvent* event) override;
    void dropEvent(QGraphicsSceneDragDropEvent* event) override;

private:
    long pointerFrame(QGraphicsSceneDragDropEvent const* event) const;
    bool inInsertZone(QGraphicsSceneDragDropEvent const* event) const;
    // Whether dragged clips suit this kind of track: one clip of the track's kind is enough.
    bool suitsTrack(ClipMimeData const* data) const;
    void addClipPlaceholders(ClipMimeData const* data, long frame);
    void addPlaceholders(boost::shared_ptr<TIMELINE::Track> const& track,
                         QList<boost::shared_ptr<TIMELINE::TrackPlaceholder>> const& placeholders);
    void removeDragPlaceholders();
    void setGuideText(QString const& text);
    bool trackItemLockedAt(int index) const;
    // Shows, over the view's window, a box naming the clips whose sound a drop left out.
    void tellSoundLeftOut(QStringList const& notes);
    void onPlaceholdersInserted(QList<boost::shared_ptr<TIMELINE::TrackPlaceholder>> const& placeholders);
    void onPlaceholdersRemoved(QList<boost::shared_ptr<TIMELINE::TrackPlaceholder>> const& placeholders);

    void addNewSlugs(QList<boost::shared_ptr<TIMELINE::Slug>> const& slugs);
    // A long track's items are made a batch per turn of the event loop, so that the window answers while a
    // long sequence opens; whatever looks items up makes the rest first.
    void makeSlugItems(int count, bool late);
    void makeNextSlugItems(bool late);
    QList<SlugItem*> const& allSlugItems() const;
    // Every slug's item, made, at whatever scale and place it has yet.
    QList<SlugItem*> const& madeSlugItems();
    bool scaledNow(SlugItem const* item) const;
    // Whether the item has the view's scale and stands at its slug's start.
    bool currentNow(SlugItem const* item) const;
    // Gives the item the view's scale and its slug's start.
    void bringUpToDate(SlugItem* item);
    // Whether a view shows any part of either scene span, one from `left` to `right`, the other from
    // `otherLeft` to `otherRight`: each view's sight is mapped once for both.
    bool inSight(double left, double right, double otherLeft, double otherRight) const;
    void rescaleNext();
    void scheduleRescale();
    void connectToTrack(boost::shared_ptr<TIMELINE::Track> const& track);
    void applyOpacity();
    SlugItem* slugItemAt(unsigned long frame) const;
    // The limit rule of the current tool; the Select rule when `selectRule` is set.
    int limitTool(bool selectRule) const;
    void dropGap(TrackGapItem* gap);
    // On the trimmed slug's track item under Roll, once every track has its context: which slugs move
    // with the cut, and the limits that keep each of them inside its source and off the slugs that stay.
    void prepareRoll(boost::shared_ptr<TIMELINE::Slug> const& trimmed, bool left,
                     QList<TrackItem*> const& items);

    boost::shared_ptr<TIMELINE::Track> m_track;
    QList<SlugItem*> m_slugItems;
    // Slugs whose items are still to be made, in order.
    QList<boost::shared_ptr<TIMELINE::Slug>> m_pendingSlugs;
    bool m_pendingScheduled = false;
    // Items before this index have the view's scale and their place; the rest may still lag behind.
    int m_rescaleFrom = 0;
    bool m_rescaleScheduled = false;
    double m_height;
    double m_width = 0.0;
    QRectF m_rect;
    TrackScale const* m_scale;
    ThumbnailRenderQueue* m_queue;
    QImage m_tileImage;
    boost::shared_ptr<TimelineGuiSettings> m_settings;
    boost::shared_ptr<BoostConnectionList> m_connections;
    QGraphicsLineItem* m_zoneLine;
    QList<TrackGapItem*> m_gapItems;
    TrackGapItem* m_pressedGap = nullptr;
    TrackItemParent* m_parent;
    bool m_rubberBandPending = false;
    unsigned long m_scrubberFrame = 0;
    bool m_locked = false;
    boost::shared_ptr<TrimContext> m_trimContext;
    PlaceholderMap m_placeholderMap;
    bool m_moving = false;
    boost::shared_ptr<TIMELINE::TrackPlaceholder> m_pivotPlaceholder;
    // What the drops of this turn left out, until the box names it.
    QStringList m_soundLeftOut;
    QList<boost::shared_ptr<TIMELINE::Slug>> m_slugsBeingDragged;
    QList<TrackPlaceholderItem*> m_placeholderItems;
    double m_pressOffset = 0.0;
    // The order of creation, which the scene's index does not keep.
    quint64 m_nextSlugOrder = 0;
};
