#pragma once

#include "ui/browser/model/BrowserIconMetadata.h"

#include <QImage>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <boost/shared_ptr.hpp>

#include <functional>

class BoostConnectionList;
class BrowserThumbnailCache;
class BrowserThumbnailRenderJob;
class ThumbnailRenderQueue;

template <typename T> class QFutureWatcher;

namespace TOVA {
class Clip;
class LazyClip;
} // namespace TOVA

// The picture, overlay facts and scrub frames of one browser or bin item: a stock picture, else the disk
// cache, else a job on the shared render queue. GUI thread; results come back queued. Without a disk cache
// every picture is rendered and none is kept.
class BrowserClipThumbnailHandler : public QObject
{
    Q_OBJECT
public:
    typedef boost::shared_ptr<TOVA::LazyClip> LazyClipPtr;

    // `diskCache` (its owner's, which outlives the handler) also computes the clip's facts.
    BrowserClipThumbnailHandler(LazyClipPtr lazyClip, QModelIndex const& index, ThumbnailRenderQueue* queue,
                                bool project, BrowserThumbnailCache* diskCache);
    ~BrowserClipThumbnailHandler() override;

    // The first call starts the search for a picture; the result arrives through thumbnailChanged. Null
    // until a picture has arrived. A call from a widget's paint counts as the item being shown now: its
    // render waits ahead of those of items last painted earlier. Other calls (a size, a tooltip) rank
    // nothing.
    QPixmap getThumbnail();
    // The picture as the views' cells show it: a small clip's (a 1/16 picture of a few pixels) scaled up to
    // the cells' thumbnail size, as a large clip's fills it; icons only ever scale a picture down.
    QPixmap getShownThumbnail();
    static QSize shownThumbnailSize() { return QSize(256, 128); }
    // Whether a picture has arrived: a stock one, a cached one or a rendered one.
    bool hasPicture() const { return m_hasPicture; }
    // Whether its picture is being rendered: a job of it waits on the queue or runs.
    bool rendering() const { return m_renderJob != nullptr; }
    LazyClipPtr lazyClip() const { return m_lazyClip; }
    // The item's index in the model that made this handler; invalid once the item has gone.
    QModelIndex modelIndex() const { return m_index; }
    // Whether the clip's facts are being computed: deleting the handler now would wait for them.
    bool computingFacts() const { return m_iconMetadataWatcher != nullptr; }
    // Scrub: the frame, clamped to the clip, becomes its poster frame and is rendered on this thread.
    void setThumbnailSync(long frame);
    long getLastThumbnailFrameNumber() const { return long(m_lastThumbnailFrame); }
    QString getIconMetadata() const { return m_iconMetadata; }
    int getStillMarkersCount() const;
    QString getDuration() const;
    // Negative until the facts are known.
    double getDurationSeconds() const;
    // The project path when this item belongs to a project bin, else empty.
    QString getProjectPath() const;

    // The project under whose path project thumbnails are cached. GUI thread.
    static void setProjectPath(QString const& path);

    static QString getMetadataText(boost::shared_ptr<TOVA::Clip> const& clip);
    static QString getErrorText(boost::shared_ptr<TOVA::Clip> const& clip);

public slots:
    void setThumbnail(QImage const& image);
    QImage processThumbnail(QImage const& image);
    void processCachedThumbnail(QImage const& image);
    void connectToClip();
    void onIconMetadataFinished();
    void startRenderJob();

signals:
    void thumbnailChanged(QModelIndex const& index);
    void thumbnailChanged(LazyClipPtr const& lazyClip);
    void thumbnailChangedSync(QModelIndex const& index);
    void thumbnailChangedSync(LazyClipPtr const& lazyClip);

private:
    static QString metadataTextOf(boost::shared_ptr<TOVA::Clip> const& clip);
    // A bin item's, or a browser row's over a clip a bin holds.
    bool drawsProjectLook() const;
    void refresh();
    void onClipClosed();
    void scheduleRender(int milliseconds);
    // Looks for the picture in the disk cache; a miss queues the render from the lookup's own thread.
    void lookUpOrRender();
    void makeRenderJob();
    void dropWaitingRender();
    void cancelExistingRenderJob();
    // A boost slot that runs `call` on this handler's thread, and not at all once the handler is gone
    // (clips may signal from worker threads).
    std::function<void()> deferred(std::function<void(BrowserClipThumbnailHandler*)> call);
    void emitChanged();
    QString metadataKey() const;

    LazyClipPtr m_lazyClip;
    QPixmap m_pixmap;
    QPixmap m_shownPixmap;  // m_pixmap scaled up, made when first asked for
    qint64 m_shownFrom = 0; // the cache key of the m_pixmap it was made from
    bool m_stockPicture = false;
    boost::shared_ptr<BrowserThumbnailRenderJob> m_renderJob;
    // The render a pending lookup queues when it finds no picture.
    struct WaitingRender;
    boost::shared_ptr<WaitingRender> m_waitingRender;
    // The window's queue, gone once the window is while a project held elsewhere keeps this handler.
    QPointer<ThumbnailRenderQueue> m_queue;
    BrowserThumbnailCache* m_diskCache;
    bool m_requested = false;
    bool m_hasPicture = false;
    // The paint in which the item was last shown: the rank of its render; 0 while never painted.
    quint64 m_shownPass = 0;
    boost::shared_ptr<BoostConnectionList> m_lazyClipConnections;
    boost::shared_ptr<BoostConnectionList> m_clipConnections;
    QTimer m_renderTimer;
    qint64 m_lastThumbnailFrame = 0;
    bool m_project;
    QPersistentModelIndex m_index;
    QString m_iconMetadata;
    QFutureWatcher<CacheMetadata>* m_iconMetadataWatcher = nullptr;
    // Lives on this handler's thread; deferred calls are posted to it.
    boost::shared_ptr<QObject> m_relay;
};
