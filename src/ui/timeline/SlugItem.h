#pragma once

#include <QGraphicsItem>
#include <QImage>
#include <QList>
#include <QObject>

#include <boost/shared_ptr.hpp>

class BoostConnectionList;
class K7QMarker;
class QUndoCommand;
class SlugItemParent;
class SizerItem;
class SlugMarkerItem;
class SlugTextItem;
class SlugThumbnailTileSet;
class ThumbnailRenderJob;
class QTimer;
class ThumbnailRenderQueue;
class TimelineGuiSettings;

namespace TOVA {
class Clip;
} // namespace TOVA

namespace TIMELINE {
class Slug;
} // namespace TIMELINE

// One slug of a track: its box, label colour, name, rating, selection and markers. A top-level scene item
// (the scene's index finds it); its track item places it and reaches it through SlugItemParent.
class SlugItem : public QObject, public QGraphicsItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)
public:
    enum
    {
        Type = UserType + 32
    };

    SlugItem(boost::shared_ptr<TIMELINE::Slug> const& slug, ThumbnailRenderQueue* queue,
             QImage const& spacerImage, boost::shared_ptr<TimelineGuiSettings> const& settings,
             SlugItemParent* parent, QGraphicsItem* parentItem);
    ~SlugItem() override;

    int type() const override { return Type; }

    boost::shared_ptr<TIMELINE::Slug> getSlug() const { return m_slug; }
    bool isSpacer() const { return m_spacer; }
    SlugItemParent* getParent() const { return m_parent; }
    void connectToSlug(boost::shared_ptr<TIMELINE::Slug> const& slug);
    void connectToClip(boost::shared_ptr<TOVA::Clip> const& clip);
    void setSpacerSlugImage(QImage const& image);
    QImage const& spacerSlugImage() const { return m_spacerImage; }

    unsigned long offset() const { return Start(); }
    unsigned long Start() const;
    unsigned long End() const;
    unsigned long duration() const;
    unsigned long ClipStart() const;
    unsigned long ClipEnd() const;
    long clipLength() const;
    double getWidth() const;
    QRectF boundingRect() const override;

    void shiftOffset(unsigned long frames);
    void setOffset(unsigned long start);
    void trim(unsigned long in, unsigned long out);
    void trimGroup(unsigned long in, unsigned long out);
    void shiftDuration(unsigned long frames);
    void notifyBoundsChanged();
    void updateSizer() { notifyBoundsChanged(); }

    void trimLeft(long frame);
    void trimRight(long frame);
    void manualTrimLeft(long frame);
    void manualTrimRight(long frame);
    QUndoCommand* makeReloadVmkCommand(QUndoCommand* parent);
    void beginTrimGroupWrapper(bool left);
    void endTrimGroupWrapper();

    void render();
    void refresh();
    void resizeToTrack();
    // The track's scale at the item's last resize: a rescale of a long track reaches items off screen later.
    double scaledFor() const { return m_scaledFor; }
    // The start the item stands at: a parent that places it later lets it lag behind its slug's.
    unsigned long placedAt() const { return m_placedAt; }
    void scheduleRender();
    void drawMarkers();
    // Moves the item, and its markers with it, to its start on the track.
    void moveToStart();
    void setTrackOpacity(qreal opacity);

    bool wasPainted() const { return m_painted; }
    SlugThumbnailTileSet const* tileSet() const { return m_tiles; }
    QList<boost::shared_ptr<ThumbnailRenderJob>> const& renderJobs() const { return m_jobs; }
    void cancelExistingRenderJob();
    void onClipClosed();
    SlugTextItem const* nameText() const { return m_nameText.get(); }
    QList<boost::shared_ptr<SlugMarkerItem>> const& markerItems() const { return m_markerItems; }
    SizerItem* leftSizer() const { return m_leftSizer; }
    SizerItem* rightSizer() const { return m_rightSizer; }

    void paint(QPainter* painter, QStyleOptionGraphicsItem const* option, QWidget* widget) override;
    // Narrower than this a slug shows no box, name or picture of its own: its track paints it as part of a
    // band. Thousands of slugs in sight (a long sequence zoomed out) then cost the view one rectangle.
    static constexpr double NarrowWidth = 3.0;
    bool isNarrow() const { return m_rect.width() < NarrowWidth; }

signals:
    void dragged(SlugItem* slug, qreal x);
    void pressed(SlugItem* slug, qreal x);
    void released(SlugItem* slug, qreal x);

public slots:
    void renderThumbnail();
    void onTileAdded();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    QVariant itemChange(GraphicsItemChange change, QVariant const& value) override;
    bool sceneEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;

private:
    void setSlug(boost::shared_ptr<TIMELINE::Slug> const& slug);
    // The slugs whose track items take part in a trim gesture of this one: its group, and itself.
    QList<boost::shared_ptr<TIMELINE::Slug>> trimGroupMembers() const;
    void updateGeometry();
    // Whether one of the edge handles holds the pointer's grab or the keys.
    bool handleInUse() const;
    // Makes or drops the name text for the thumbnail style.
    void updateNameText();
    void layOutThumbnails();
    void onStartChanged();
    void onBoundsChanged();
    void onClipReplaced();
    void onTrimSlugItemOnTrack(bool left, unsigned long in, unsigned long out);

    boost::shared_ptr<TIMELINE::Slug> m_slug;
    SlugItemParent* m_parent;
    QImage m_spacerImage;
    bool m_spacer = false;
    ThumbnailRenderQueue* m_queue;
    QList<boost::shared_ptr<ThumbnailRenderJob>> m_jobs;
    SlugThumbnailTileSet* m_tiles;
    QTimer* m_renderTimer = nullptr;
    boost::shared_ptr<TimelineGuiSettings> m_settings;
    boost::shared_ptr<SlugTextItem> m_nameText;
    boost::shared_ptr<BoostConnectionList> m_clipConnections;
    boost::shared_ptr<BoostConnectionList> m_slugConnections;
    bool m_painted = false;
    double m_scaledFor = 0.0;
    unsigned long m_placedAt = 0;
    QList<boost::shared_ptr<SlugMarkerItem>> m_markerItems;
    QRectF m_rect;
    SizerItem* m_leftSizer = nullptr;
    SizerItem* m_rightSizer = nullptr;
};
