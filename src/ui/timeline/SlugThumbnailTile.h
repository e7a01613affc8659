#pragma once

#include <QImage>
#include <QMetaType>
#include <QObject>
#include <QVector>

#include <boost/shared_ptr.hpp>

class QPainter;

// One picture of a slug's strip of thumbnails, at its offset in the strip. The generation names the
// layout of the strip it was made for.
class SlugThumbnailTile
{
public:
    SlugThumbnailTile(QImage const& image, double offset, int index, int generation = 0);

    QSize getSize() const { return m_image.size(); }
    QRectF getRect() const { return QRectF(QPointF(m_offset, 0), QSizeF(m_image.size())); }
    double getOffset() const { return m_offset; }
    void setOffset(double offset) { m_offset = offset; }
    int getIndex() const { return m_index; }
    int getGeneration() const { return m_generation; }
    QImage const& image() const { return m_image; }
    void paint(QPainter& painter, double x, double left, double right) const;

private:
    QImage m_image;
    double m_offset;
    int m_index;
    int m_generation;
};

typedef boost::shared_ptr<SlugThumbnailTile> SlugThumbnailTilePtr;
Q_DECLARE_METATYPE(SlugThumbnailTilePtr)

// The tiles a slug item shows, in the order they arrived.
class SlugThumbnailTileSet : public QObject
{
    Q_OBJECT
public:
    explicit SlugThumbnailTileSet(QObject* parent = nullptr);

    void clear() { m_tiles.clear(); }
    bool empty() const { return m_tiles.isEmpty(); }
    QVector<SlugThumbnailTilePtr> tiles() const { return m_tiles; }
    // A new layout: tiles made for an earlier one are dropped when they arrive late.
    int nextGeneration() { return ++m_generation; }
    int generation() const { return m_generation; }
    void paint(double origin, double width, QPainter& painter) const;

signals:
    void tileAdded();

public slots:
    void addTile(SlugThumbnailTilePtr const& tile);

private:
    QVector<SlugThumbnailTilePtr> m_tiles;
    int m_generation = 0;
};

// Spacer slugs show their picture at once, without a job.
namespace SpacerSlugThumbnailRenderJob {
SlugThumbnailTilePtr create(QImage const& image, double offset, int index, int generation = 0);
} // namespace SpacerSlugThumbnailRenderJob
