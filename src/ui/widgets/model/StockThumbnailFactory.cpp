/*
 * Supplies stock pictures, some painted on a small black canvas and the others read from PNG
 * resources. Each fixed picture lives in a function-local static cache, so its build step runs on
 * first request and later calls get a copy. Pictures for file extensions bypass the caches because
 * their text varies. One start-up step fills part of the caches ahead of use; another copies the
 * audio picture's pixels into a clip image and gives that to the audio clips.
 */
#include "ui/widgets/model/StockThumbnailFactory.h"

#include "clip/kinds/AudioClip.h"
#include "core/Logger.h"
#include "frames/TovaZarnImage.h"

#include <QColor>
#include <QFont>
#include <QPainter>

#include <boost/shared_ptr.hpp>

#include <cstring>
#include <mutex>
#include <shared_mutex>

namespace {

int const DrawnWidth = 130;
int const DrawnHeight = 65;

// One cached picture. Copies are taken under the shared lock; a still-null picture is built under the
// exclusive lock, so threads asking at the same moment build it once and none sees it half assigned. The
// standard lock, so that ThreadSanitizer sees it.
class CachedImage
{
public:
    template <typename Build> QImage get(Build const& build)
    {
        {
            // The inner scope ends the shared lock before the exclusive one is asked for: a
            // std::shared_mutex can't be upgraded, and a thread that held both would block itself.
            std::shared_lock<std::shared_mutex> const reading(m_lock);
            if (!m_image.isNull())
                return m_image;
        }
        std::lock_guard<std::shared_mutex> const writing(m_lock);
        // Looked at again because another thread may have built the picture between the two locks.
        if (m_image.isNull())
            m_image = build();
        // The copy shares its pixels with the cache; a caller that changes its copy detaches it
        // and leaves the cached picture alone.
        return m_image;
    }

private:
    std::shared_mutex m_lock;
    QImage m_image;
};

QImage markedStock(QImage image)
{
    // A null image goes through unmarked, so callers can still test for a failed load.
    if (!image.isNull())
        image.setText(QStringLiteral("disable_caching"), QStringLiteral("1"));
    return image;
}

QImage blackCanvas()
{
    QImage image(DrawnWidth, DrawnHeight, QImage::Format_RGB32);
    // A QImage made from a size has uninitialised pixels, so the fill must come before any
    // drawing.
    image.fill(Qt::black);
    return image;
}

QImage centredText(QString const& text, QColor const& colour)
{
    QImage image = blackCanvas();
    QPainter painter(&image);
    QFont font;
    // A size in pixels, not points, keeps the text in proportion to the canvas at any screen
    // resolution.
    font.setPixelSize(24);
    painter.setFont(font);
    painter.setPen(QPen(colour));
    painter.drawText(image.rect(), Qt::AlignCenter, text);
    // Ended before the image is passed on, since copying a QImage that is still being painted
    // copies all its pixels.
    painter.end();
    return markedStock(image);
}

QImage withError(QImage image, char const* error)
{
    image.setText(QStringLiteral("error"), QString::fromLatin1(error));
    return image;
}

QImage resourceImage(char const* path)
{
    return markedStock(QImage(QString::fromLatin1(path), "PNG"));
}

} // namespace

QImage StockThumbnailFactory::createBadClipImage()
{
    static CachedImage cache;
    return cache.get([] { return withError(centredText(QStringLiteral("OFFLINE"), Qt::red), "bad_clip"); });
}

QImage StockThumbnailFactory::createBadDecodeImage()
{
    static CachedImage cache;
    return cache.get([] {
        QImage image = blackCanvas();
        QPainter painter(&image);
        painter.setPen(QPen(QColor(Qt::red)));
        // The two strokes cross at (65, 32), the middle of the 130 by 65 canvas.
        painter.drawLine(55, 22, 75, 42);
        painter.drawLine(75, 22, 55, 42);
        painter.end();
        return withError(markedStock(image), "bad_decode");
    });
}

QImage StockThumbnailFactory::createWavImage()
{
    static CachedImage cache;
    return cache.get([] {
        // A null result isn't kept, so a missing resource is looked up and logged again on each
        // call.
        QImage image = resourceImage(":/images/file_browser/notes");
        if (image.isNull())
            Logger::Instance().log(4, "Failed to load audio image");
        return image;
    });
}

QImage StockThumbnailFactory::createFolderImage()
{
    static CachedImage cache;
    return cache.get([] { return resourceImage(":/images/file_browser/folder"); });
}

QImage StockThumbnailFactory::createSequenceImage()
{
    static CachedImage cache;
    return cache.get([] { return resourceImage(":/images/timeline/slug_tile"); });
}

QImage StockThumbnailFactory::createProjectImage()
{
    static CachedImage cache;
    return cache.get([] { return resourceImage(":/images/window/zarn_logo"); });
}

QImage StockThumbnailFactory::createGenericFileImage()
{
    static CachedImage cache;
    return cache.get([] { return resourceImage(":/images/file_browser/file"); });
}

QImage StockThumbnailFactory::createFileExtensionImage(QString const& extension)
{
    return centredText(extension.toUpper(), QColor(255, 150, 0, 255));
}

// The audio and generic file pictures aren't built here; they wait for their first request.
void StockThumbnailFactory::init()
{
    createBadClipImage();
    createBadDecodeImage();
    createFolderImage();
    createSequenceImage();
    createProjectImage();
}

void StockThumbnailFactory::initMusicImage()
{
    QImage const wav = createWavImage();
    if (wav.isNull())
        return;
    QImage const rgb = wav.convertToFormat(QImage::Format_RGB888);
    unsigned long const width = (unsigned long)rgb.width();
    unsigned long const height = (unsigned long)rgb.height();
    boost::shared_ptr<TOVA::TovaZarnImage> picture(new TOVA::TovaZarnImage(width, height, ZarnImage::BGR8));
    picture->makeBlack();
    unsigned long size = 0;
    auto* const pixels = reinterpret_cast<unsigned char*>(picture->getDecodeBuffer(size));
    // Three bytes a pixel: at a width of 10 a packed row takes 30 bytes, while the QImage row
    // takes 32.
    unsigned long const rowBytes = 3 * width;
    // A buffer too small for the packed rows ends the call before the copy, and the display image
    // stays as it was.
    if (!pixels || size < rowBytes * height)
        return;
    // QImage rows are padded to 32 bits; the clip image's rows are packed.
    for (unsigned long y = 0; y < height; ++y)
        std::memcpy(pixels + rowBytes * y, rgb.constScanLine(int(y)), rowBytes);
    TOVA::AudioClip::setDisplayImage(picture);
}
