/*
 * Paints a frame slider in layers: track, buffered bars, markers, then the handle. Buffer reports
 * only store counters under the cache lock and signal a repaint; the bars are worked out from
 * those counters during painting, under the same lock. Painting also rebuilds the map from pixel
 * keys to markers, which the tool tip then searches, so tips match what was painted last. Bars,
 * markers and handle all take their pixels from one value-to-position mapping.
 */
#include "ui/widgets/model/VideoSlider.h"

#include "clip/K7QMarker.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <vector>

namespace {

int const TrackBottom = 19;
// A marker's hit key lies this far right of its position; the hit zone is the 10 pixels left of the key.
int const MarkerKeyOffset = 14;
int const MarkerHitWidth = 11;
int const MaxStars = 10;
int const MarkerWidth = 11;
int const MarkerHeight = 7;

// A QRect made from two points includes both, so a bar is 20 pixels high and its right column is
// painted.
QRect barRect(int left, int right)
{
    return QRect(QPoint(left, 0), QPoint(right, TrackBottom));
}

} // namespace

// The handle's rectangle is sized from the handle pixmap, which works because the pixmap is
// declared, and so initialised, before it.
VideoSlider::VideoSlider(bool showHandle, QWidget* parent)
    : QSlider(Qt::Horizontal, parent),
      m_handlePixmap(QPixmap(QStringLiteral(":/images/videowin/handle"), "PNG")
                         .scaledToHeight(20, Qt::FastTransformation)),
      m_markerPixmap(QStringLiteral(":/images/videowin/marker"), "PNG"),
      m_hiddenMarkerPixmap(QStringLiteral(":/images/videowin/marker_hidden"), "PNG"),
      m_handleRect(QPoint(0, 0), QPoint(m_handlePixmap.width() - 1, TrackBottom)), m_showHandle(showHandle),
      m_frameCount(maximum() - minimum() + 1)
{
    setMinimumHeight(25);
    setMaximumHeight(25);
    connect(this, &QAbstractSlider::rangeChanged, this, &VideoSlider::onRangeChanged);
    // The signal may be emitted off the GUI thread; the automatic connection then queues update(),
    // which must run on the GUI thread.
    connect(this, &VideoSlider::sigUpdate, this, qOverload<>(&QWidget::update));
}

VideoSlider::VideoSlider(QWidget* parent) : VideoSlider(true, parent) {}

VideoSlider::~VideoSlider() = default;

void VideoSlider::updateFramesBuffered(size_t framesCached, float /*percent*/)
{
    int const value = this->value();
    {
        QWriteLocker const lock(&m_cacheLock);
        // Capped at the frame count: 250 reported for 100 frames is stored as 100. The inner max
        // keeps a negative count from turning into a huge size_t.
        m_cachedFrames = int(std::min<size_t>(size_t(std::max(m_frameCount, 0)), framesCached));
        m_cacheAnchor = value;
    }
    // Emitted after the lock is released, so a directly connected receiver can take it again.
    emit sigUpdate();
}

void VideoSlider::enableCacheUpdate(bool enable)
{
    m_cacheUpdate = enable;
}

void VideoSlider::setCacheBackwards(bool backwards)
{
    m_cacheBackwards = backwards;
}

void VideoSlider::setTimeMarkersHandler(void* markers)
{
    // The tool tip map keeps shared pointers to the old markers until the repaint rebuilds it.
    m_markers.reset(static_cast<MarkerList*>(markers));
    update();
}

void VideoSlider::onRangeChanged(int minimum, int maximum)
{
    QWriteLocker const lock(&m_cacheLock);
    m_frameCount = maximum - minimum + 1;
}

// The minimum maps to 0 and the maximum to width() - 5; at a width of 105 and a range of 0 to 99,
// value 99 gives 100. Offsets to the painted track are the caller's to add.
int VideoSlider::positionOf(int value) const
{
    return QStyle::sliderPositionFromValue(minimum(), maximum(), value, width() - 5, false);
}

bool VideoSlider::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        showMarkerToolTip(help->pos(), help->globalPos());
        return true;
    }
    return QSlider::event(event);
}

void VideoSlider::showMarkerToolTip(QPoint const& pos, QPoint const& globalPos)
{
    int const x = pos.x();
    // Must come before the cast below, which would turn a negative x into a huge key.
    if (x < 0)
        return;
    auto const hit = m_markerPositions.lowerBound((unsigned long)x);
    if (hit == m_markerPositions.constEnd() || !hit.value())
        return;
    long const key = long(hit.key());
    // A marker at position 100 has key 114, so the tip shows for x from 104 to 113.
    if (!(key - MarkerHitWidth < x && x < key))
        return;
    K7QMarker& marker = *hit.value();
    QString text = QStringLiteral("Name: ") + marker.getName();
    int const rating = marker.getRating();
    // Stars stop at MaxStars, and a rating of zero or less gets no line.
    if (rating > 0)
        text += QStringLiteral("\nRating: ") + QString(std::min(rating, MaxStars), QChar(0x2605));
    QString const comment = marker.getComment();
    if (!comment.isEmpty())
        text += QStringLiteral("\nComment: ") + comment;
    QToolTip::showText(globalPos, text, this);
}

// All three signals go out even if the wheel leaves the value as it was, as at an end of the
// range.
void VideoSlider::wheelEvent(QWheelEvent* event)
{
    emit sliderPressed();
    QSlider::wheelEvent(event);
    emit sliderMoved(value());
    emit sliderReleased();
}

void VideoSlider::computeCacheBars(int value)
{
    m_cacheRects.clear();
    int const frames = m_frameCount;
    int const cached = m_cachedFrames;
    // Drops empty spans. With nothing cached, the forward bar would run from p + 3 to p + 2, so
    // none is added.
    auto const add = [this](int left, int right) {
        if (right >= left)
            m_cacheRects.append(barRect(left, right));
    };
    if (!m_cacheBackwards) {
        // A jump back before the anchor takes the anchor along, so the bar isn't stretched beyond
        // the reported count. Moving forward leaves it, and the bar shrinks from the left until
        // the next report.
        if (value < m_cacheAnchor)
            m_cacheAnchor = value;
        // With 100 frames, anchor 90 and 30 cached, this bar ends at frame 99 and the wrapped one
        // below covers frames 0 to 20.
        int const end = std::min(m_cacheAnchor + cached, frames - 1);
        add(positionOf(value) + 3, positionOf(end) + 2);
        // Looped playback buffers past the end into the start.
        if (m_cacheAnchor + cached >= frames)
            add(positionOf(0) + 3, positionOf(m_cacheAnchor + cached - frames) + 2);
    } else {
        if (value > m_cacheAnchor)
            m_cacheAnchor = value;
        // The mirror case: with 100 frames, anchor 20 and 30 cached, the bar starts at frame 0 and
        // the wrapped one covers frames 90 to 99.
        int const start = std::max(m_cacheAnchor - cached, 0);
        add(positionOf(start), positionOf(value));
        if (m_cacheAnchor < cached)
            add(positionOf(m_cacheAnchor + frames - cached), positionOf(frames - 1));
    }
}

QPixmap const& VideoSlider::scaledMarker(bool thumbnailVisible)
{
    qreal const ratio = devicePixelRatioF();
    // The stored ratio starts at 0, so the first call builds both pictures; a move to a screen
    // with another ratio builds them again.
    if (m_scaledMarkerRatio != ratio) {
        // Painted as the slider paints a marker, so a copy of it lands on the same pixels.
        auto const scaled = [ratio](QPixmap const& picture) {
            // At a ratio of 1.5 the 11 by 7 marker becomes 17 by 11 device pixels.
            QPixmap made(QSize(qRound(MarkerWidth * ratio), qRound(MarkerHeight * ratio)));
            made.setDevicePixelRatio(ratio);
            made.fill(Qt::transparent);
            QPainter painter(&made);
            painter.drawPixmap(QRect(0, 0, MarkerWidth, MarkerHeight), picture);
            return made;
        };
        m_scaledMarkers[0] = scaled(m_hiddenMarkerPixmap);
        m_scaledMarkers[1] = scaled(m_markerPixmap);
        m_scaledMarkerRatio = ratio;
    }
    return m_scaledMarkers[thumbnailVisible ? 1 : 0];
}

void VideoSlider::paintMarkers(QPainter& painter)
{
    m_markerPositions.clear();
    if (!m_markers)
        return;
    // Thousands of markers share the slider's few pixels: a marker drawn again later at its place with its
    // picture covers itself, so only the last turn of each place and picture is drawn, in list order (a
    // shared place's soft edge then shows as one marker's, not darkened by the stack).
    int const places = std::max(positionOf(maximum()), 0) + 1;
    std::vector<int> lastTurn(size_t(places) * 2, -1);
    std::vector<int> lastAtPlace(size_t(places), -1);
    // Stays -1 for a null marker, which the second pass then skips.
    std::vector<int> keys(size_t(m_markers->size()), -1);
    for (int i = 0; i < m_markers->size(); ++i) {
        K7QMarker* const marker = m_markers->at(i).get();
        if (!marker)
            continue;
        // The clamp keeps x a valid index into the vectors above.
        int const x = std::clamp(positionOf(int(marker->getFrameNumber())), 0, places - 1);
        // Packs place and picture into one index: place 40 gives 80 for the hidden picture and 81
        // for the visible one. Both can be drawn at one place.
        keys[size_t(i)] = x * 2 + (marker->isThumbnailVisible() ? 1 : 0);
        lastTurn[size_t(keys[size_t(i)])] = i;
        lastAtPlace[size_t(x)] = i;
    }
    for (int i = 0; i < m_markers->size(); ++i) {
        int const key = keys[size_t(i)];
        if (key < 0)
            continue;
        int const x = key / 2;
        // The tool tip at a shared place tells of the last marker there.
        if (lastAtPlace[size_t(x)] == i)
            m_markerPositions.insert((unsigned long)(x + MarkerKeyOffset), m_markers->at(i));
        if (lastTurn[size_t(key)] == i)
            painter.drawPixmap(QPoint(x - 2, 0), scaledMarker(key % 2 == 1));
    }
}

void VideoSlider::paintEvent(QPaintEvent* /*event*/)
{
    int const value = this->value();
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.fillRect(QRect(QPoint(3, 0), QPoint(width() - 4, TrackBottom)), QColor(14, 14, 14));

    {
        // The anchor moves here too, so the lock is taken for writing, before the first look at it.
        QWriteLocker const lock(&m_cacheLock);
        // With every frame cached the anchor follows the value, so the direct and the wrapped bar
        // together span the whole range.
        if (m_cachedFrames == m_frameCount)
            m_cacheAnchor = value;
        if (m_cacheUpdate)
            computeCacheBars(value);
        for (QRect const& bar : qAsConst(m_cacheRects))
            painter.fillRect(bar, QColor(79, 79, 79));
    }

    paintMarkers(painter);

    if (m_showHandle) {
        // One less than the handle's width, as both edges are inclusive: a handle 7 wide gives 6,
        // and w + 1 below restores 7.
        int const w = m_handleRect.right() - m_handleRect.left();
        int const left = (positionOf(value) + 3) - w / 2;
        m_handleRect = QRect(QPoint(left, 0), QPoint(left + w, TrackBottom));
        painter.drawPixmap(QRect(left, 0, w + 1, 20), m_handlePixmap);
    }
}
