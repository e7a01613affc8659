#pragma once

#include "ui/tools/framing/FramingTypes.h"

#include <QImage>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QTimer>

#include <boost/shared_ptr.hpp>

class BoostConnectionList;
class BrowserThumbnailRenderJob;
class ThumbnailRenderQueue;

// Renders and keeps the picture of one marker's frame, from a clip copy whose poster frame is that frame.
// It keeps its row as a persistent index, so a picture that arrives after rows moved names its own row.
class MarkerThumbnailHandler : public QObject
{
    Q_OBJECT
public:
    MarkerThumbnailHandler(Clipptr_t clip, QModelIndex const& index, ThumbnailRenderQueue* queue,
                           QObject* parent = nullptr);
    ~MarkerThumbnailHandler() override;

    QPixmap getThumbnail() const { return m_thumbnail; }
    void scheduleRender();
    void onClipClosed();
    void cancelExistingRenderJob();

public slots:
    void startRenderJob();
    void setThumbnail(QImage const& image);

signals:
    void thumbnailChanged(QModelIndex const& index);

private:
    Clipptr_t m_clip;
    QPersistentModelIndex m_index;
    ThumbnailRenderQueue* m_queue;
    QPixmap m_thumbnail;
    boost::shared_ptr<BrowserThumbnailRenderJob> m_job;
    boost::shared_ptr<BoostConnectionList> m_clipConnections;
    QTimer m_renderTimer;
};
