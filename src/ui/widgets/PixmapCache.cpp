/*
 * Looks in the shared cache first; a second path under the same key gets the first one's image
 * while cached.
 */
#include "ui/widgets/PixmapCache.h"

#include <QPixmapCache>

QPixmap PixmapCache::get(QString const& path, QString const& key)
{
    QString const cacheKey = key.isEmpty() ? path : key;
    QPixmap pixmap;
    if (QPixmapCache::find(cacheKey, &pixmap)) {
        return pixmap;
    }
    pixmap.load(path);
    QPixmapCache::insert(cacheKey, pixmap);
    return pixmap;
}
