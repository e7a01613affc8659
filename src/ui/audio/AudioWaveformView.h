/*
 * Declares the graphics items of a two-track waveform display and the view that holds them. The
 * view owns a scene with a header item and a waveform item, the waveform item owns its tracks, and
 * a track owns its scrubber, renderer and tiles. Setters pass values down this tree and signals
 * carry scrubber offsets and the marker position back up. Header, waveform item and tracks answer
 * boundingRect from a stored size, so a size has to be set through setSize, which tells the scene
 * beforehand.
 */
#pragma once

#include "playback/AudioWaveform.h"
#include "playback/AudioWaveformSource.h"
#include "playback/AudioWaveformStream.h"
#include "playback/AudioWaveformTileSet.h"

#include <QGraphicsObject>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QTimer>

#include <boost/shared_ptr.hpp>

class AudioWaveformRenderer;
class BoostConnectionList;
class QGraphicsRectItem;
class QGraphicsSimpleTextItem;

namespace TOVA {
class Clip;
}

// The scrubber line of a waveform track.
class AudioWaveformScrubber : public QGraphicsItem
{
public:
    explicit AudioWaveformScrubber(QGraphicsItem* parent = nullptr);
    void setHeight(double height);
    // Covers the line that paint draws at x 0; the width stays 1 whatever the height.
    QRectF boundingRect() const override { return QRectF(0, 0, 1, m_height); }
    void paint(QPainter* painter, QStyleOptionGraphicsItem const* option, QWidget* widget) override;

private:
    double m_height = 0.0;
};

// The frame number over the frame marker and the window's half-widths at the sides.
class AudioWaveformHeaderItem : public QGraphicsObject
{
    Q_OBJECT
public:
    explicit AudioWaveformHeaderItem(QGraphicsItem* parent = nullptr);
    ~AudioWaveformHeaderItem() override;

    void setSize(QSizeF const& size);
    void setFrameCount(int64_t count);
    void setFrame(int64_t frame);
    void setClip(boost::shared_ptr<TOVA::Clip> const& clip);
    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), m_size); }
    // Draws nothing itself: the three text items are children, and the scene paints them.
    void paint(QPainter*, QStyleOptionGraphicsItem const*, QWidget*) override {}

    QGraphicsSimpleTextItem* frameText() const { return m_frameText; }
    QGraphicsSimpleTextItem* leftText() const { return m_leftText; }
    QGraphicsSimpleTextItem* rightText() const { return m_rightText; }

public slots:
    // Takes the rectangle in the coordinates of the waveform item. Its x can be used unchanged
    // because the view places both items at x 0.
    void onFrameMarkerRectChanged(QRectF rect);

private:
    void positionGuides();
    void centerFrameNumber();
    void updateTextColor();

    // Negative until the first setSize.
    QSizeF m_size{-1, -1};
    QGraphicsSimpleTextItem* m_frameText;
    QGraphicsSimpleTextItem* m_leftText;
    QGraphicsSimpleTextItem* m_rightText;
    boost::shared_ptr<TOVA::Clip> m_clip;
    int64_t m_frame = 0;
    QRectF m_markerRect;
    // Holds the connection to the base audio of m_clip and is emptied whenever a clip is set.
    boost::shared_ptr<BoostConnectionList> m_connections;
};

// One waveform track: its tiles, its renderer and stream, and the scrubber the user drags.
class AudioWaveformTrackItem : public QGraphicsObject
{
    Q_OBJECT
public:
    // Time in milliseconds in which further requests are folded into the redraw already asked for.
    static constexpr int RenderDelayMs = 80;

    AudioWaveformTrackItem(int trackIndex, QGraphicsItem* parent = nullptr);
    ~AudioWaveformTrackItem() override;

    void setSize(QSizeF const& size);
    void setClip(boost::shared_ptr<TOVA::Clip> const& clip);
    void setFrame(int64_t frame);
    void setFrameCount(int64_t count);
    void setAudioSource(AudioWaveformSourcePtr const& source);
    // Only asks for a redraw and returns; the work happens in doRender when the timer fires.
    void render();
    void findSlatePoint();
    void moveScrubber(double x);
    // Unlike the renderer's own peaks, the offset returned includes the sample index at which the
    // rendered window starts.
    AudioWaveformPeak getPeakAt(double x) const;

    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), m_size); }
    void paint(QPainter* painter, QStyleOptionGraphicsItem const* option, QWidget* widget) override;

    AudioWaveformRenderer* renderer() const { return m_renderer; }
    AudioWaveformTileSet* tileSet() const { return m_tileSet; }
    AudioWaveformScrubber* scrubber() const { return m_scrubber; }
    // True between a request and the start of its redraw; it says nothing about whether the
    // renderer is still working.
    bool renderPending() const { return m_timer.isActive(); }
    double zoomFactor() const { return m_zoom; }
    int32_t lowScale() const { return m_lowScale; }
    int32_t highScale() const { return m_highScale; }

signals:
    // Sent after a click, a drag or a slate search, and also when new peaks arrive, so a listener
    // has to expect it without any action by the user.
    void scrubberOffsetChanged(int trackIndex, qint32 offset);

public slots:
    void doRender();
    void onTileAdded(AudioWaveformTilePtr tile);
    void onPeaksCalculated();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void wheelEvent(QGraphicsSceneWheelEvent* event) override;

private:
    void calculateScrubberPeak();
    void placeScrubber(double x);

    // A width of 0 or less keeps doRender from starting the renderer, so a track does not render
    // before its first layout.
    QSizeF m_size{-1, -1};
    AudioWaveformTileSet* m_tileSet;
    AudioWaveformRenderer* m_renderer;
    // One stream per track, handed to the renderer at each setup.
    AudioWaveformStreamPtr m_stream;
    boost::shared_ptr<TOVA::Clip> m_clip;
    AudioWaveformSourcePtr m_source;
    AudioWaveformScrubber* m_scrubber;
    int m_trackIndex;
    // Frames in the window; 0 until setFrameCount, which also holds back the rendering.
    int64_t m_frameCount = 0;
    int64_t m_frame = 0;
    // Set by a left press and cleared on release; moves are ignored while it is false.
    bool m_mousePressed = false;
    QTimer m_timer;
    // Written as a difference because 2147483648 does not fit a 32-bit int, and the minus sign is
    // not part of the literal.
    int32_t m_lowScale = -2147483647 - 1;
    int32_t m_highScale = 2147483647;
    // Share of the full 32-bit sample range that the track's height stands for; the two scales
    // above are derived from it in wheelEvent.
    double m_zoom = 1.0;
    boost::shared_ptr<BoostConnectionList> m_connections;
};

// The two tracks (external and camera audio) and the frame marker over them.
class AudioWaveformItem : public QGraphicsObject
{
    Q_OBJECT
public:
    explicit AudioWaveformItem(QGraphicsItem* parent = nullptr);

    void setSize(QSizeF const& size);
    void setClip(boost::shared_ptr<TOVA::Clip> const& clip);
    void setFrame(int64_t frame);
    void setFrameCount(int64_t count);
    // An index without a track is ignored, here and in findSlatePoint.
    void setAudioSource(int index, AudioWaveformSourcePtr const& source);
    void findSlatePoint(int index);
    void updateFrameMarkerItem();
    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), m_size); }
    void paint(QPainter*, QStyleOptionGraphicsItem const*, QWidget*) override {}

    QList<AudioWaveformTrackItem*> const& tracks() const { return m_tracks; }
    QGraphicsRectItem* frameMarker() const { return m_marker; }

signals:
    void scrubberOffsetChanged(int trackIndex, qint32 offset);
    // Sent after a change of size or of frame count, with the rectangle in this item's
    // coordinates.
    void frameMarkerRectChanged(QRectF rect);

private:
    QSizeF m_size{-1, -1};
    // The position in this list is the track index used by the setters and by
    // scrubberOffsetChanged.
    QList<AudioWaveformTrackItem*> m_tracks;
    QGraphicsRectItem* m_marker;
    int64_t m_frameCount = 0;
};

class AudioWaveformScene : public QGraphicsScene
{
    Q_OBJECT
public:
    explicit AudioWaveformScene(QObject* parent = nullptr);
};

// The waveform display of the audio sync tool: a header line and two waveform tracks around the frame.
class AudioWaveformView : public QGraphicsView
{
    Q_OBJECT
public:
    explicit AudioWaveformView(QWidget* parent = nullptr);

    void setFrameCount(int64_t count);
    void setClip(boost::shared_ptr<TOVA::Clip> const& clip);
    void setFrame(int64_t frame);
    void setAudioSource(int trackIndex, AudioWaveformSourcePtr const& source);

    AudioWaveformHeaderItem* header() const { return m_header; }
    AudioWaveformItem* waveform() const { return m_waveform; }

public slots:
    void findSlatePoint(int trackIndex);

signals:
    void scrubberOffsetChanged(int trackIndex, qint32 offset);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    AudioWaveformScene* m_scene;
    AudioWaveformHeaderItem* m_header;
    AudioWaveformItem* m_waveform;
};
