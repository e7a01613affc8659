/*
 * Shows the images presented to a Metal layer as the picture of a Qt window. The layer's callback
 * posts a frame event to the view, and event() answers it by painting the latest presented
 * drawable into the backing store, so painting happens on the view's own thread. The event filter
 * keeps the layer's drawable size in step with the window and flushes the stored picture again on
 * expose.
 */
#include "platform/metal/MetalView.h"

#include "platform/metal/Device.h"
#include "platform/metal/Texture.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QWindow>

#include <cmath>

namespace CA {

namespace {
const QEvent::Type kFrameEvent = QEvent::Type(QEvent::registerEventType());
} // namespace

// The lookup goes by type among direct children, so repeated calls give the same view. The window
// is the parent and deletes it.
MetalView* MetalView::forWindow(QWindow* window)
{
    if (!window)
        return nullptr;
    if (auto* view = window->findChild<MetalView*>(QString(), Qt::FindDirectChildrenOnly))
        return view;
    return new MetalView(window);
}

MetalView::MetalView(QWindow* window)
    : QObject(window), m_window(window), m_backingStore(std::make_unique<QBackingStore>(window)),
      m_layer(std::make_shared<MetalLayer>())
{
    window->setSurfaceType(QSurface::RasterSurface);
    window->installEventFilter(this);
    updateDrawableSize();
    m_layer->setPresentedCallback([this] {
        // One posted frame at a time: the GUI thread shows the latest image when it gets to it.
        if (!m_framePosted.exchange(true))
            QCoreApplication::postEvent(this, new QEvent(kFrameEvent));
    });
}

MetalView::~MetalView()
{
    // The callback captures this, and the shared layer can outlive the view, so it is emptied
    // first.
    m_layer->setPresentedCallback({});
}

void MetalView::updateDrawableSize()
{
    const qreal ratio = m_window->devicePixelRatio();
    // Layer sizes are in device pixels: a width of 801 at ratio 1.25 is 1001.25, rounded to 1001.
    m_layer->setDrawableSize(uint64_t(std::lround(m_window->width() * ratio)),
                             uint64_t(std::lround(m_window->height() * ratio)));
}

bool MetalView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::Resize) {
            updateDrawableSize();
        } else if (event->type() == QEvent::Expose && m_window->isExposed()) {
            // The backing store still holds the last picture.
            m_backingStore->flush(QRect(QPoint(), m_window->size()));
        }
    }
    return QObject::eventFilter(watched, event);
}

bool MetalView::event(QEvent* event)
{
    if (event->type() != kFrameEvent)
        return QObject::event(event);
    // Cleared before painting, so an image presented meanwhile posts another event. Cleared
    // afterwards, that image could stay unshown.
    m_framePosted = false;
    paintPresented();
    return true;
}

void MetalView::paintPresented()
{
    MetalDrawablePtr drawable = m_layer->takePresented();
    if (!drawable)
        return;
    const MTL::Texture& texture = *drawable->texture();
    const QSize size = m_window->size();
    if (size.isEmpty())
        return;
    // The texture's BGRA bytes are ARGB32 words on this little-endian machine: no copy, no conversion.
    const QImage picture(static_cast<const uchar*>(texture.texel(0, 0)), int(texture.width()),
                         int(texture.height()), qsizetype(texture.bytesPerRow()), QImage::Format_ARGB32);
    const QRect area(QPoint(), size);
    if (m_backingStore->size() != size)
        m_backingStore->resize(size);
    m_backingStore->beginPaint(area);
    {
        QPainter painter(m_backingStore->paintDevice());
        // Source mode replaces the old pixels, alpha included, instead of blending over them.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(area, picture);
    }
    m_backingStore->endPaint();
    m_backingStore->flush(area);
    // Dropping the drawable gives the image back to the layer.
}

} // namespace CA
