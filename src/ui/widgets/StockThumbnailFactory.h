#pragma once

#include <QImage>

// Stock pictures for clips that have no frame of their own.
class StockThumbnailFactory
{
public:
    // Makes the audio-file picture once; audio clips show it as their display image.
    static void initMusicImage();
    static QImage musicImage();
};
