#pragma once

#include <QPixmap>
#include <QString>

// Images by resource path through the process-wide pixmap cache, so a file is read once.
class PixmapCache
{
public:
    // The key is the path when empty. A path that cannot be loaded gives a null pixmap, cached like any
    // other.
    static QPixmap get(QString const& path, QString const& key);
};
