/*
 * Takes decoded frames from the stream server and shows the latest one, or the logo, in a graphics
 * scene. The decoder's callback re-emits each frame as a signal whose queued connection brings it
 * to updateImage() on the GUI thread. Code that changes the scene returns early on another thread
 * and holds sceneLock while it works. That mutex is not recursive, so the helpers that lock it
 * must be called without holding it.
 */
#include "ui/tether/PreviewWidget.h"

#include "camera/stream/CameraRecords.h"
#include "camera/stream/StreamServer.h"
#include "core/MetadataFormatter.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPen>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QWheelEvent>

#include <boost/thread/lock_guard.hpp>

// The macro has to be used outside any namespace, hence a function of its own. It must run before
// the logo is loaded from the resource path.
static void initTetherResources()
{
    Q_INIT_RESOURCE(tether);
}

OutlinedTextItem::~OutlinedTextItem() = default;

// Draws the text twice. The outline pen is 2 wide and centred on the letter edges, so half of it
// covers the letters; the second pass, with a transparent outline, paints the fill over that half.
void OutlinedTextItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    QTextCharFormat format;
    format.setTextOutline(
        QPen(QBrush(Qt::black, Qt::SolidPattern), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    cursor.mergeCharFormat(format);
    QGraphicsTextItem::paint(painter, option, widget);
    format.setTextOutline(QPen(Qt::transparent));
    cursor.mergeCharFormat(format);
    QGraphicsTextItem::paint(painter, option, widget);
}

PreviewWidget::PreviewWidget(K7QStreamServer::StreamServer* server, QWidget* parent)
    : QGraphicsView(parent), server(server)
{
    initTetherResources();
    logo = QPixmap(":/images/shot_on_brontal");
    // Queued connections copy their arguments by registered type name. Without these names Qt
    // could not deliver decodeComplete() to the slot.
    qRegisterMetaType<boost::shared_ptr<void>>("boost::shared_ptr<void>");
    qRegisterMetaType<unsigned int>("uint32_t");
    qRegisterMetaType<K7QStreamServer::PerFrameMetadataPtr>("K7QStreamServer::PerFrameMetadataPtr");
    qRegisterMetaType<QList<K7QStreamServer::generic_file_transfer_info>>(
        "QList<K7QStreamServer::generic_file_transfer_info_t>");
    qRegisterMetaType<size_t>("size_t");

    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    policy.setWidthForHeight(true);
    setSizePolicy(policy);
    setMinimumSize(512, 270);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    {
        boost::lock_guard<boost::mutex> guard(sceneLock);
        // The constructing thread counts as the GUI thread from here on, so the widget must be
        // created there.
        guiThread = std::this_thread::get_id();
        m_scene = new QGraphicsScene(this);
        m_scene->setSceneRect(0, 0, width(), height());
        m_scene->setBackgroundBrush(QBrush(Qt::black, Qt::SolidPattern));
        setScene(m_scene);
    }
    setTransformationAnchor(QGraphicsView::AnchorViewCenter);
    setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    connect(this,
            SIGNAL(decodeComplete(boost::shared_ptr<void>, size_t, size_t, size_t,
                                  K7QStreamServer::PerFrameMetadataPtr, bool)),
            this,
            SLOT(updateImage(boost::shared_ptr<void>, size_t, size_t, size_t,
                             K7QStreamServer::PerFrameMetadataPtr, bool)),
            Qt::QueuedConnection);
    // Comes after the scene and the queued connection are set up, since frames may arrive from the
    // decoder as soon as it is connected. Without a server the widget only shows the logo.
    if (server)
        decoderConnection =
            server->connectDecoder([this](boost::shared_ptr<void> pixels, unsigned long size, unsigned long w,
                                          unsigned long h, K7QStreamServer::PerFrameMetadataPtr metadata,
                                          bool rgb) { onDecodeComplete(pixels, size, w, h, metadata, rgb); });
    clear();
}

PreviewWidget::~PreviewWidget()
{
    // No callback of the decoder may reach a widget that is going.
    decoderConnection.disconnect();
}

// Keeps a 2:1 shape: a width of 512 gives a height of 256, and an odd width rounds down.
int PreviewWidget::heightForWidth(int width) const
{
    return width / 2;
}

int PreviewWidget::widthForHeight(int height) const
{
    return height * 2;
}

void PreviewWidget::onDecodeComplete(boost::shared_ptr<void> pixels, size_t size, size_t width, size_t height,
                                     K7QStreamServer::PerFrameMetadataPtr metadata, bool rgb)
{
    // The shared pointer travels inside the queued event and keeps the pixels alive until the slot
    // has run.
    emit decodeComplete(pixels, size, width, height, metadata, rgb);
}

// Switching the logo off leaves the black background until the next frame; while it is on,
// updateImage() drops frames.
void PreviewWidget::enableZarnLogo(bool on)
{
    logoEnabled = on;
    sceneClear();
    if (on)
        resizeAndCenterLogo();
}

void PreviewWidget::clear()
{
    sceneClear();
    if (logoEnabled)
        resizeAndCenterLogo();
}

void PreviewWidget::sceneClear()
{
    if (!onGuiThread())
        return;
    boost::lock_guard<boost::mutex> guard(sceneLock);
    m_scene->clear();
}

void PreviewWidget::resizeAndCenterLogo()
{
    if (!onGuiThread())
        return;
    boost::lock_guard<boost::mutex> guard(sceneLock);
    QGraphicsPixmapItem* item = m_scene->addPixmap(logo);
    item->setTransformationMode(Qt::SmoothTransformation);
    fitInView(item, Qt::KeepAspectRatio);
    // The scene rectangle is set to the item's bounds, so one left from a picture of another size
    // does not shift the centring.
    m_scene->setSceneRect(m_scene->itemsBoundingRect());
}

void PreviewWidget::updateImage(boost::shared_ptr<void> pixels, size_t, size_t width, size_t height,
                                K7QStreamServer::PerFrameMetadataPtr metadata, bool rgb)
{
    // Frames queued before the logo was switched on still arrive here and must not replace it.
    if (logoEnabled || !onGuiThread() || !pixels || !width || !height)
        return;
    // Takes and releases sceneLock itself, so it has to run before the lock further down.
    sceneClear();
    const K7QStreamServer::PerFrameMetadata lens = metadata ? *metadata : K7QStreamServer::PerFrameMetadata();
    const QString aperture =
        QString::fromStdString(MetadataFormatter::format_aperture(lens.aperture, lens.apertureKind == 1));
    const QString focalLength =
        QString::fromStdString(MetadataFormatter::format_focal_length(lens.focalLength));
    const QString focusDistance = QString::fromStdString(
        MetadataFormatter::format_focus_distance(lens.focusDistanceUnit == 1, lens.focusDistance));
    QString overlay;
    // A value of zero counts as not reported and gets no line in the overlay.
    if (lens.aperture != 0)
        overlay += QString("Aperture: %1\n").arg(aperture);
    if (lens.focalLength != 0)
        overlay += QString("Focal Length: %1\n").arg(focalLength);
    if (lens.focusDistance != 0)
        overlay += QString("Focus Dist: %1\n").arg(focusDistance);
    const int bytesPerPixel = rgb ? 3 : 4;
    // The row length is passed explicitly because the rows are packed: an RGB row of 1001 pixels
    // has 3003 bytes, while QImage would otherwise assume rows aligned to 4 bytes, here 3004. The
    // image only borrows the buffer, which the pointer argument holds until the pixmap has its own
    // copy.
    const QImage image(static_cast<const uchar*>(pixels.get()), int(width), int(height),
                       int(width) * bytesPerPixel, rgb ? QImage::Format_RGB888 : QImage::Format_ARGB32);
    {
        boost::lock_guard<boost::mutex> guard(sceneLock);
        QGraphicsPixmapItem* item = m_scene->addPixmap(QPixmap::fromImage(image));
        item->setTransformationMode(Qt::SmoothTransformation);
        fitInView(item, Qt::KeepAspectRatio);
        m_scene->setSceneRect(m_scene->itemsBoundingRect());
        if (metadataDisplayLocation == 0 && !overlay.isEmpty()) {
            auto* text = new OutlinedTextItem(overlay);
            text->setFont(QFont("Helvetica Neue"));
            // Keeps the letters at the font's size however far the picture is scaled. The text is
            // added after the scene rectangle is set, so it does not widen it.
            text->setFlag(QGraphicsItem::ItemIgnoresTransformations);
            text->setDefaultTextColor(Qt::white);
            m_scene->addItem(text);
            text->setPos(0, 0);
        }
    }
    // Emitted after the lock is released, so a directly connected slot may call back into the
    // widget without a deadlock.
    if (metadataDisplayLocation == 1)
        emit onPerFrameMetadata(aperture, focalLength, focusDistance);
}

// Location 0 draws the values over the picture, 1 sends them out by signal, and others show them
// in neither place. The empty strings clear what a receiver displayed before the change.
void PreviewWidget::onMetadataViewChanged(int location)
{
    metadataDisplayLocation = location;
    emit onPerFrameMetadata(QString(), QString(), QString());
}

void PreviewWidget::wheelEvent(QWheelEvent* event)
{
    // An ignored event goes on to the parent widget, and the view does not scroll the picture.
    event->ignore();
}

void PreviewWidget::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    if (!onGuiThread())
        return;
    // The logo is fitted again to the new size. A frame is not kept, so the preview stays black
    // until the next one arrives.
    clear();
}
