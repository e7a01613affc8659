/*
 * Renders a clip's picture in the background and keeps the latest one. startRenderJob queues a
 * job, the job's signal brings the image to setThumbnail, and thumbnailChanged announces it for
 * the row. One job is held at a time: a new start first cancels the one before. Until an image
 * arrives the picture is plain black.
 */
#include "ui/tools/markers/MarkerThumbnailHandler.h"

#include "clip/Clip.h"
#include "clip/kinds/LazyClip.h"
#include "core/BoostConnectionList.h"
#include "ui/browser/model/BrowserThumbnailRenderJob.h"
#include "ui/widgets/ThumbnailRenderQueue.h"
#include "ui/widgets/model/StockThumbnailFactory.h"

#include <QMetaObject>
#include <QPointer>

#include <boost/make_shared.hpp>

namespace {
constexpr int LookChangeDelayMs = 1000;
} // namespace

MarkerThumbnailHandler::MarkerThumbnailHandler(Clipptr_t clip, QModelIndex const& index,
                                               ThumbnailRenderQueue* queue, QObject* parent)
    : QObject(parent), m_clip(std::move(clip)), m_index(index), m_queue(queue), m_thumbnail(256, 128),
      m_clipConnections(boost::make_shared<BoostConnectionList>())
{
    m_thumbnail.fill(Qt::black);
    // The timer is both a member and a child. Members are destroyed before the QObject base, so it
    // has left the child list by the time the base deletes children.
    m_renderTimer.setParent(this);
    m_renderTimer.setSingleShot(true);
    m_renderTimer.setInterval(LookChangeDelayMs);
    connect(&m_renderTimer, &QTimer::timeout, this, &MarkerThumbnailHandler::startRenderJob);
    if (m_clip && m_clip->is_loaded()) {
        // Clip signals may come from any thread; the handler is only touched on its own.
        QPointer<MarkerThumbnailHandler> self(this);
        auto post = [self](void (MarkerThumbnailHandler::*slot)()) {
            return [self, slot] {
                if (MarkerThumbnailHandler* target = self.data())
                    QMetaObject::invokeMethod(target, [self, slot] {
                        if (self)
                            (self.data()->*slot)();
                    });
            };
        };
        m_clipConnections->add(m_clip->colorCorrectionChanged.connect(post(&MarkerThumbnailHandler::scheduleRender)));
        m_clipConnections->add(m_clip->closed.connect(post(&MarkerThumbnailHandler::onClipClosed)));
    }
    startRenderJob();
}

MarkerThumbnailHandler::~MarkerThumbnailHandler()
{
    m_clipConnections->removeAll();
}

// Each call restarts the wait, so a burst of changes renders once: calls at 0, 400 and 900 ms give
// one render at about 1900 ms.
void MarkerThumbnailHandler::scheduleRender()
{
    m_renderTimer.stop();
    m_renderTimer.start();
}

void MarkerThumbnailHandler::startRenderJob()
{
    cancelExistingRenderJob();
    if (!m_clip)
        return;
    auto const lazy = boost::make_shared<TOVA::LazyClip>(m_clip, 0, __FILE__, __LINE__);
    m_job = BrowserThumbnailRenderJob::create(lazy);
    connect(m_job.get(), &BrowserThumbnailRenderJob::thumbnailCreated, this, &MarkerThumbnailHandler::setThumbnail);
    if (m_queue)
        m_queue->addJob(m_job);
}

void MarkerThumbnailHandler::setThumbnail(QImage const& image)
{
    // A null image keeps the previous picture and sends no signal.
    if (image.isNull())
        return;
    m_job.reset();
    m_thumbnail = QPixmap::fromImage(image);
    // If the row was removed in the meantime, the persistent index is invalid and receivers get an
    // invalid index.
    emit thumbnailChanged(QModelIndex(m_index));
}

void MarkerThumbnailHandler::cancelExistingRenderJob()
{
    if (!m_job)
        return;
    if (m_queue)
        m_queue->removeJob(m_job);
    m_job.reset();
}

void MarkerThumbnailHandler::onClipClosed()
{
    setThumbnail(StockThumbnailFactory::createBadClipImage());
}
