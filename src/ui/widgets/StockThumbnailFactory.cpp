/*
 * Paints a grey double note on a dark 160 by 90 picture and keeps it for the process; until
 * initMusicImage() has run, musicImage() returns a null QImage.
 */
#include "ui/widgets/StockThumbnailFactory.h"

#include <QPainter>

namespace {

QImage& storedMusicImage()
{
    // Built on the first call instead of at program load, ahead of any use.
    static QImage image;
    return image;
}

} // namespace

void StockThumbnailFactory::initMusicImage()
{
    QImage image(160, 90, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(40, 40, 40));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(170, 170, 170));
    // A quaver: two heads joined by a beam.
    painter.drawEllipse(QRectF(58, 52, 16, 12));
    painter.drawEllipse(QRectF(88, 46, 16, 12));
    painter.drawRect(QRectF(70, 22, 4, 36));
    painter.drawRect(QRectF(100, 16, 4, 36));
    painter.drawRect(QRectF(70, 16, 34, 6));
    storedMusicImage() = image;
}

QImage StockThumbnailFactory::musicImage()
{
    return storedMusicImage();
}
