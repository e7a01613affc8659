/*
 * Holds a slug's strip of thumbnails and paints the part of it that falls into a view. Tiles
 * arrive through addTile, which keeps those of the current layout and emits tileAdded. The set's
 * paint turns strip offsets into view positions and crop edges, which the tile's own paint turns
 * into a source rectangle.
 */
#include "ui/timeline/SlugThumbnailTile.h"

#include <QPainter>

#include <cmath>

SlugThumbnailTile::SlugThumbnailTile(QImage const& image, double offset, int index, int generation)
    : m_image(image), m_offset(offset), m_index(index), m_generation(generation)
{
}

void SlugThumbnailTile::paint(QPainter& painter, double x, double left, double right) const
{
    QPointF const target(x < 0 ? 0.0 : x, 0.0);
    if (left < 0 && right < 0) {
        painter.drawImage(target, m_image);
        return;
    }
    QRectF source(0, 0, m_image.width(), m_image.height());
    if (left > 0) {
        source.setX(left);
        source.setWidth(m_image.width() - left);
    }
    if (right > 0)
        source.setWidth(left + right - std::fabs(x) - source.x());
    if (source.width() <= 0 || source.height() <= 0)
        return;
    painter.drawImage(target, m_image, source);
}

SlugThumbnailTileSet::SlugThumbnailTileSet(QObject* parent) : QObject(parent)
{
    // Tiles come from the render queue's thread through queued signals; the module registers the type
    // itself, so that no window has to.
    static int const registered = qRegisterMetaType<SlugThumbnailTilePtr>("SlugThumbnailTilePtr");
    (void)registered;
}

void SlugThumbnailTileSet::addTile(SlugThumbnailTilePtr const& tile)
{
    // The count starts at 0, the default generation of a tile, so a tile made without one is
    // accepted until the first nextGeneration().
    if (!tile || tile->getGeneration() != m_generation)
        return;
    m_tiles.append(tile);
    emit tileAdded();
}

void SlugThumbnailTileSet::paint(double origin, double width, QPainter& painter) const
{
    if (width <= 0)
        return;
    QVector<SlugThumbnailTilePtr> const tiles = m_tiles;
    for (SlugThumbnailTilePtr const& tile : tiles) {
        double const d = tile->getOffset() - origin;
        if (d > width)
            continue;
        double const w = tile->image().width();
        if (d + w < 0)
            continue;
        // An edge of -1 is not cut, and with both at -1 the tile draws its whole image. With a
        // view 50 wide and a tile 100 wide at d = -20, left is 0 and right is 50 + 20 = 70, from
        // which the tile's paint takes a source width of 70 - 20 = 50.
        double right = d + w > width ? width : -1.0;
        double left = -1.0;
        if (d < 0) {
            left = 0.0;
            right = right == -1.0 ? w : right - d;
        }
        tile->paint(painter, d, left, right);
    }
}

namespace SpacerSlugThumbnailRenderJob {

SlugThumbnailTilePtr create(QImage const& image, double offset, int index, int generation)
{
    return SlugThumbnailTilePtr(new SlugThumbnailTile(image, offset, index, generation));
}

} // namespace SpacerSlugThumbnailRenderJob
