#pragma once
// The live preview of the camera stream: the last decoded frame scaled to fit, with the frame's lens
// values drawn over it or handed to the control panel; the logo while no preview runs.

#include "camera/stream/PerFrameMetadata.h"

#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QMetaType>
#include <QPixmap>
#include <QString>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>
#include <boost/thread/mutex.hpp>

#include <thread>

namespace K7QStreamServer {
class StreamServer;
}

Q_DECLARE_METATYPE(boost::shared_ptr<void>)
Q_DECLARE_METATYPE(K7QStreamServer::PerFrameMetadataPtr)

// White text with a black outline, readable over any picture.
class OutlinedTextItem : public QGraphicsTextItem
{
public:
    using QGraphicsTextItem::QGraphicsTextItem;
    ~OutlinedTextItem() override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
};

class PreviewWidget : public QGraphicsView
{
    Q_OBJECT
public:
    PreviewWidget(K7QStreamServer::StreamServer* server, QWidget* parent);
    ~PreviewWidget() override;

    int heightForWidth(int width) const override;
    virtual int widthForHeight(int height) const;

    // Called on the preview decoder's thread; hands the frame to the GUI thread and touches nothing else.
    void onDecodeComplete(boost::shared_ptr<void> pixels, size_t size, size_t width, size_t height,
                          K7QStreamServer::PerFrameMetadataPtr metadata, bool rgb);
    void enableZarnLogo(bool on);
    bool isLogoEnabled() const { return logoEnabled; }
    int metadataLocation() const { return metadataDisplayLocation; }
    void clear();
    void sceneClear();
    void resizeAndCenterLogo();

signals:
    void decodeComplete(boost::shared_ptr<void> pixels, size_t size, size_t width, size_t height,
                        K7QStreamServer::PerFrameMetadataPtr metadata, bool rgb);
    void onPerFrameMetadata(const QString& aperture, const QString& focalLength, const QString& focusDist);

public slots:
    void updateImage(boost::shared_ptr<void> pixels, size_t size, size_t width, size_t height,
                     K7QStreamServer::PerFrameMetadataPtr metadata, bool rgb);
    void onMetadataViewChanged(int location);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool onGuiThread() const { return std::this_thread::get_id() == guiThread; }

    K7QStreamServer::StreamServer* server;
    QGraphicsScene* m_scene = nullptr;
    bool logoEnabled = true;
    boost::mutex sceneLock;
    QPixmap logo;
    boost::signals2::connection decoderConnection;
    int metadataDisplayLocation = 0;
    std::thread::id guiThread;
};
