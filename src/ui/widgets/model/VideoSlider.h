#pragma once

#include <QList>
#include <QMap>
#include <QPixmap>
#include <QReadWriteLock>
#include <QRect>
#include <QSlider>

#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <memory>

class K7QMarker;
class QPainter;

// The position slider under the viewer, one value per frame. It paints a dark track, the run of frames
// the precache reports as buffered, the clip's markers (with a tool tip of name, rating and comment) and
// a thin handle. A wheel turn reaches listeners as a short drag: pressed, moved, released.
class VideoSlider : public QSlider
{
    Q_OBJECT
public:
    VideoSlider(bool showHandle, QWidget* parent);
    explicit VideoSlider(QWidget* parent = nullptr);
    ~VideoSlider() override;

signals:
    void sigUpdate();

public slots:
    // Any thread. The bar starts at the current value; the percentage is not used.
    void updateFramesBuffered(size_t framesCached, float percent);
    // While off, the bars drawn last stay as they are.
    void enableCacheUpdate(bool enable);
    void setCacheBackwards(bool backwards);
    // Takes a heap-allocated QList<boost::shared_ptr<K7QMarker>> (or null) and deletes the one held before.
    void setTimeMarkersHandler(void* markers);

protected:
    bool event(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private slots:
    void onRangeChanged(int minimum, int maximum);

private:
    typedef QList<boost::shared_ptr<K7QMarker>> MarkerList;

    int positionOf(int value) const;
    // Recomputes the bars from the counters; the caller holds the cache lock.
    void computeCacheBars(int value);
    void showMarkerToolTip(QPoint const& pos, QPoint const& globalPos);
    void paintMarkers(QPainter& painter);
    // The marker's picture at the size it is drawn, made once for the screen's pixel ratio.
    QPixmap const& scaledMarker(bool thumbnailVisible);

    std::unique_ptr<MarkerList> m_markers;
    QMap<unsigned long, boost::shared_ptr<K7QMarker>> m_markerPositions;
    QPixmap m_handlePixmap;
    QPixmap m_markerPixmap;
    QPixmap m_hiddenMarkerPixmap;
    QPixmap m_scaledMarkers[2];
    qreal m_scaledMarkerRatio = 0;
    QRect m_handleRect;
    bool m_showHandle;
    QReadWriteLock m_cacheLock;
    int m_cachedFrames = 0;
    int m_frameCount = 0;
    int m_cacheAnchor = 0;
    bool m_cacheUpdate = true;
    bool m_cacheBackwards = false;
    QList<QRect> m_cacheRects;
};
