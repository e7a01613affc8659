#pragma once

#include <QImage>
#include <QObject>
#include <QRectF>
#include <QVector>

#include <boost/shared_ptr.hpp>

class QPainter;

// A strip of a painted waveform at its x position in the track.
class AudioWaveformTile
{
public:
    AudioWaveformTile(QImage image, double x) : m_image(std::move(image)), m_x(x) {}
    void paint(QPainter* painter) const;
    QRectF getRect() const { return QRectF(m_x, 0, m_image.width(), m_image.height()); }
    QImage const& image() const { return m_image; }
    double x() const { return m_x; }

private:
    QImage m_image;
    double m_x;
};

typedef boost::shared_ptr<AudioWaveformTile> AudioWaveformTilePtr;
Q_DECLARE_METATYPE(AudioWaveformTilePtr)

// The tiles of one waveform track, in the order they arrived.
class AudioWaveformTileSet : public QObject
{
    Q_OBJECT
public:
    static constexpr int TileWidth = 50;

    explicit AudioWaveformTileSet(QObject* parent = nullptr);

    void clear() { m_tiles.clear(); }
    // Makes room for a new render of the whole width and drops the old tiles.
    void render();
    void setWidth(double width) { m_width = width; }
    double width() const { return m_width; }
    void paint(QPainter* painter) const;
    QVector<AudioWaveformTilePtr> const& tiles() const { return m_tiles; }

public slots:
    void addTile(AudioWaveformTilePtr tile);

signals:
    void tileAdded(AudioWaveformTilePtr tile);

private:
    QVector<AudioWaveformTilePtr> m_tiles;
    double m_width = 0.0;
};
