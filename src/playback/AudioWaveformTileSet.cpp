/*
 * Keeps the finished tiles of a track and paints them in order of arrival, each at a whole pixel
 * column.
 */
#include "playback/AudioWaveformTileSet.h"

#include <QPainter>

#include <cmath>

void AudioWaveformTile::paint(QPainter* painter) const
{
    painter->drawImage(QPointF(std::trunc(m_x), 0), m_image);
}

AudioWaveformTileSet::AudioWaveformTileSet(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<AudioWaveformTilePtr>("AudioWaveformTilePtr");
}

void AudioWaveformTileSet::render()
{
    m_tiles.clear();
    // m_width is a double, so the division keeps its fraction: 120 / 50 = 2.4 reserves 3 places.
    m_tiles.reserve(int(std::ceil(m_width / TileWidth)));
}

void AudioWaveformTileSet::paint(QPainter* painter) const
{
    for (AudioWaveformTilePtr const& tile : m_tiles)
        tile->paint(painter);
}

void AudioWaveformTileSet::addTile(AudioWaveformTilePtr tile)
{
    if (!tile)
        return;
    m_tiles.append(tile);
    emit tileAdded(tile);
}
