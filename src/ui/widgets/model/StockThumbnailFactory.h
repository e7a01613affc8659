#pragma once

#include <QImage>
#include <QString>

// The pictures views show where a clip has no frame of its own. Every image carries "disable_caching" so
// thumbnail caches keep it out. The cached ones are built on first use and shared by every caller; one that
// failed to build (a missing resource) is tried again on the next call. Safe from any thread.
class StockThumbnailFactory
{
public:
    static QImage createBadClipImage();
    static QImage createBadDecodeImage();
    static QImage createWavImage();
    static QImage createFolderImage();
    static QImage createSequenceImage();
    static QImage createProjectImage();
    static QImage createGenericFileImage();
    // Drawn anew on every call.
    static QImage createFileExtensionImage(QString const& extension);

    // Builds the images the thumbnail jobs ask for, before they run.
    static void init();
    // Makes the audio picture the display image of every audio clip; nothing changes without it.
    static void initMusicImage();
};
