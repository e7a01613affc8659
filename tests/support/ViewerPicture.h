#pragma once
// A frame as the viewer received it, read pixel by pixel in its own pixel type into 8-bit RGB.
#include "frames/TovaZarnImage.h"

#include <QImage>

namespace pellix::test {

inline QImage viewerPicture(TOVA::TovaZarnImage& image)
{
    int const width = int(image.getImageWidth()), height = int(image.getImageHeight());
    int const pixelBytes = int(image.getBytesPerChannel() * image.getNumChannels());
    QImage shown(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            shown.setPixelColor(x, y, image.getRGB((y * width + x) * pixelBytes));
    return shown;
}

} // namespace pellix::test
