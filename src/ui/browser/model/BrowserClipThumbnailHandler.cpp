#include "ui/browser/model/BrowserClipThumbnailHandler.h"

#include "clip/ClipPath.h"
#include "clip/kinds/ImportSourceClip.h"
#include "clip/kinds/K7QClip.h"
#include "clip/kinds/LazyClip.h"
#include "clip/kinds/StillSequenceClip.h"
#include "core/BoostConnectionList.h"
#include "core/Logger.h"
#include "core/PooledWork.h"
#include "look/ClipLookTypeConversions.h"
#include "ui/browser/model/BrowserThumbnailCache.h"
#include "ui/browser/model/BrowserThumbnailRenderJob.h"
#include "ui/widgets/NoMemoryNotice.h"
#include "ui/widgets/ThumbnailRenderQueue.h"
#include "ui/widgets/model/StockThumbnailFactory.h"

#include <QFutureWatcher>
#include <QPainter>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QThreadPool>
#include <QVector>
#include <QWidget>
#include <QtConcurrent>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <mutex>
#include <new>
#include <utility>

namespace {

QString& projectPath()
{
    static QString path;
    return path;
}

bool disablesCaching(QImage const& image)
{
    return !image.text(QStringLiteral("disable_caching")).isEmpty();
}

// The stock pictures (folder, file, failures) as pixmaps, one each: a screen of folders made a pixmap per
// row while it painted. GUI thread.
QPixmap stockPixmap(QImage const& image)
{
    constexpr int KeptStock = 32;
    static QHash<qint64, QPixmap> made;
    auto const found = made.constFind(image.cacheKey());
    if (found != made.constEnd())
        return found.value();
    if (made.size() >= KeptStock)
        made.clear();
    QPixmap const pixmap = QPixmap::fromImage(image);
    made.insert(image.cacheKey(), pixmap);
    return pixmap;
}

quint64 shownPassCount = 1;

// Every paint starts a pass of its own: the items one paint shows share it and so keep their order on the
// queue, and a later paint's items go ahead of them (a busy loop may paint twice in one turn). An ask from
// outside a paint (a view measuring an item, a tooltip) shows nothing and moves no rank.
class PaintPassCounter : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            ++shownPassCount;
            prune();
            m_painting.append(static_cast<QWidget*>(watched));
        }
        return false;
    }

    // The filter sees a paint only as it begins; a widget is painting while Qt marks it so.
    bool painting()
    {
        prune();
        return !m_painting.isEmpty();
    }

private:
    void prune()
    {
        m_painting.erase(std::remove_if(m_painting.begin(), m_painting.end(),
                                        [](QPointer<QWidget> const& widget) {
                                            return !widget ||
                                                   !widget->testAttribute(Qt::WA_WState_InPaintEvent);
                                        }),
                         m_painting.end());
    }

    QVector<QPointer<QWidget>> m_painting;
};

PaintPassCounter* paintPasses()
{
    static QPointer<PaintPassCounter> paints;
    QCoreApplication* const app = QCoreApplication::instance();
    if (app && !paints) {
        paints = new PaintPassCounter(app);
        app->installEventFilter(paints);
    }
    return paints;
}

// The pass of the paint now running; none (0) outside a paint.
quint64 paintingPass()
{
    PaintPassCounter* const paints = paintPasses();
    return paints && paints->painting() ? shownPassCount : 0;
}

constexpr int LookChangeDelayMs = 50;
constexpr int PosterChangeDelayMs = 1000;
constexpr int ColorSpaceWithoutOverlay = 3;
constexpr int GammaWithoutOverlay = 7;

} // namespace

struct BrowserClipThumbnailHandler::WaitingRender
{
    // Held while the lookup queues the render, so a drop or a new rank comes before or after it whole.
    std::mutex mutex;
    // The rank the render gets when queued; the handler moves it while the lookup runs.
    quint64 rank = 0;
    bool dropped = false;
    bool queued = false;
};

void BrowserClipThumbnailHandler::setProjectPath(QString const& path)
{
    projectPath() = path;
}

BrowserClipThumbnailHandler::BrowserClipThumbnailHandler(LazyClipPtr lazyClip, QModelIndex const& index,
                                                         ThumbnailRenderQueue* queue, bool project,
                                                         BrowserThumbnailCache* diskCache)
    : m_lazyClip(std::move(lazyClip)), m_queue(queue), m_diskCache(diskCache),
      m_lazyClipConnections(boost::make_shared<BoostConnectionList>()),
      m_clipConnections(boost::make_shared<BoostConnectionList>()), m_project(project), m_index(index),
      m_relay(new QObject, [](QObject* relay) { relay->deleteLater(); })
{
    static int const registered = qRegisterMetaType<LazyClipPtr>("LazyClipPtr");
    (void)registered;
    m_renderTimer.setParent(this);
    m_renderTimer.setSingleShot(true);
    connect(&m_renderTimer, &QTimer::timeout, this, &BrowserClipThumbnailHandler::startRenderJob);
    if (!m_lazyClip)
        return;
    if (m_lazyClip->isClipLoaded())
        connectToClip();
    m_lazyClipConnections->add(m_lazyClip->pathChanged.connect(
        deferred([](BrowserClipThumbnailHandler* self) { self->refresh(); })));
    // Loads finish on worker threads: the connection to the clip is made on this thread.
    m_lazyClipConnections->add(m_lazyClip->loaded.connect(
        deferred([](BrowserClipThumbnailHandler* self) { self->connectToClip(); })));
}

BrowserClipThumbnailHandler::~BrowserClipThumbnailHandler()
{
    cancelExistingRenderJob();
    m_lazyClipConnections->removeAll();
    m_clipConnections->removeAll();
    if (!m_iconMetadataWatcher)
        return;
    // Facts that found no memory go with the handler: no view is left to show them, or a box.
    try {
        m_iconMetadataWatcher->waitForFinished();
    } catch (std::bad_alloc const&) {
        Logger::Instance().log(2, "Not enough memory to compute the facts of %s.",
                               m_lazyClip ? m_lazyClip->getPath().toLocal8Bit().constData() : "");
    }
}

std::function<void()>
BrowserClipThumbnailHandler::deferred(std::function<void(BrowserClipThumbnailHandler*)> call)
{
    boost::weak_ptr<QObject> const relay = m_relay;
    QPointer<BrowserClipThumbnailHandler> const self(this);
    return [relay, self, call] {
        if (boost::shared_ptr<QObject> const target = relay.lock()) {
            QMetaObject::invokeMethod(
                target.get(),
                [self, call] {
                    if (self)
                        call(self.data());
                },
                Qt::QueuedConnection);
        }
    };
}

void BrowserClipThumbnailHandler::connectToClip()
{
    boost::shared_ptr<TOVA::Clip> const clip =
        m_lazyClip ? m_lazyClip->getClip() : boost::shared_ptr<TOVA::Clip>();
    if (!clip || !clip->is_loaded())
        return;
    m_clipConnections->removeAll();
    // A browser row may draw a clip that is graded in the viewer or a bin: every item follows its look.
    m_clipConnections->add(clip->colorCorrectionChanged.connect(
        deferred([](BrowserClipThumbnailHandler* self) { self->scheduleRender(LookChangeDelayMs); })));
    auto const closing = deferred([](BrowserClipThumbnailHandler* self) { self->onClipClosed(); });
    m_clipConnections->add(clip->aboutToClose.connect([closing] {
        closing();
        return true;
    }));
    m_clipConnections->add(clip->posterFrameChanged.connect(
        deferred([](BrowserClipThumbnailHandler* self) { self->scheduleRender(PosterChangeDelayMs); })));
}

void BrowserClipThumbnailHandler::scheduleRender(int milliseconds)
{
    m_renderTimer.stop();
    m_renderTimer.setInterval(milliseconds);
    m_renderTimer.start();
}

void BrowserClipThumbnailHandler::refresh()
{
    startRenderJob();
}

void BrowserClipThumbnailHandler::onClipClosed()
{
    setThumbnail(StockThumbnailFactory::createBadClipImage());
}

bool BrowserClipThumbnailHandler::drawsProjectLook() const
{
    if (m_project)
        return true;
    // A browser row over a clip a bin holds: its look is the project's, not the one its sidecar keeps.
    boost::shared_ptr<TOVA::Clip> const clip =
        m_lazyClip && m_lazyClip->isClipLoaded() ? m_lazyClip->getClip() : nullptr;
    auto const* const raw = dynamic_cast<TOVA::K7QClip const*>(clip.get());
    return raw && !raw->getStandAloneClip();
}

QString BrowserClipThumbnailHandler::getProjectPath() const
{
    return drawsProjectLook() ? projectPath() : QString();
}

QPixmap BrowserClipThumbnailHandler::getShownThumbnail()
{
    QPixmap const picture = getThumbnail();
    QSize const cell = shownThumbnailSize();
    // Stock pictures keep their own drawn size.
    if (picture.isNull() || m_stockPicture || picture.width() >= cell.width() || picture.height() >= cell.height())
        return picture;
    if (m_shownFrom != picture.cacheKey()) {
        m_shownPixmap = picture.scaled(cell, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        m_shownFrom = picture.cacheKey();
    }
    return m_shownPixmap;
}

QPixmap BrowserClipThumbnailHandler::getThumbnail()
{
    quint64 const pass = paintingPass();
    if (pass != 0 && pass != m_shownPass) {
        m_shownPass = pass;
        if (m_waitingRender) {
            std::lock_guard<std::mutex> const lock(m_waitingRender->mutex);
            m_waitingRender->rank = pass;
            if (m_waitingRender->queued && m_queue)
                m_queue->rankJob(m_renderJob, pass);
        } else if (m_renderJob && m_queue) {
            m_queue->rankJob(m_renderJob, pass);
        }
    }
    if (!m_requested && m_lazyClip) {
        m_requested = true;
        QString const path = m_lazyClip->getPath();
        if (m_lazyClip->isBinClip() || m_lazyClip->isFolderClip())
            setThumbnail(StockThumbnailFactory::createFolderImage());
        else if (m_lazyClip->isGenericFileClip())
            setThumbnail(StockThumbnailFactory::createGenericFileImage());
        else if (m_lazyClip->isSequenceClip())
            setThumbnail(StockThumbnailFactory::createSequenceImage());
        else if (m_lazyClip->isProjectClip())
            setThumbnail(StockThumbnailFactory::createProjectImage());
        else if (TOVA::ImportSourceClip::isImportSourceClipPath(path))
            setThumbnail(StockThumbnailFactory::createFileExtensionImage(path.right(3)));
        // The file's cached picture shows its sidecar's look; an unsaved project has no cache of its own.
        else if (!m_diskCache || (!m_project && drawsProjectLook() && projectPath().isEmpty()))
            startRenderJob();
        else
            lookUpOrRender();
    }
    return m_pixmap;
}

void BrowserClipThumbnailHandler::lookUpOrRender()
{
    if (!m_queue) {
        m_diskCache->getThumbnail(m_lazyClip, getProjectPath(), this, SLOT(processCachedThumbnail(QImage)));
        return;
    }
    // This thread may still be painting the rest of the screen: a miss queues its render at once rather
    // than after the paint.
    cancelExistingRenderJob();
    makeRenderJob();
    auto const waiting = boost::make_shared<WaitingRender>();
    waiting->rank = m_shownPass;
    m_waitingRender = waiting;
    ThumbnailRenderQueue* const queue = m_queue;
    boost::shared_ptr<BrowserThumbnailRenderJob> const job = m_renderJob;
    m_diskCache->getThumbnail(m_lazyClip, getProjectPath(), this, SLOT(processCachedThumbnail(QImage)),
                              [queue, job, waiting] {
                                  std::lock_guard<std::mutex> const lock(waiting->mutex);
                                  if (waiting->dropped)
                                      return;
                                  waiting->queued = true;
                                  queue->addJob(job, waiting->rank);
                              });
}

void BrowserClipThumbnailHandler::processCachedThumbnail(QImage const& image)
{
    if (image.isNull()) {
        if (!m_waitingRender)
            startRenderJob();
        return;
    }
    // The picture is in the cache: the render made in case it was not is never queued.
    if (m_waitingRender) {
        dropWaitingRender();
        m_renderJob.reset();
    }
    Logger::Instance().log(11, "Using cached thumbnail for %s",
                           m_lazyClip->getPath().toLocal8Bit().constData());
    setThumbnail(image);
}

void BrowserClipThumbnailHandler::cancelExistingRenderJob()
{
    if (!m_renderJob)
        return;
    // Once dropped, its lookup queues it no more; one queued already is taken out below.
    if (m_waitingRender)
        dropWaitingRender();
    if (m_queue)
        m_queue->removeJob(m_renderJob);
    m_renderJob.reset();
}

void BrowserClipThumbnailHandler::dropWaitingRender()
{
    {
        std::lock_guard<std::mutex> const lock(m_waitingRender->mutex);
        m_waitingRender->dropped = true;
    }
    m_waitingRender.reset();
}

void BrowserClipThumbnailHandler::makeRenderJob()
{
    m_renderJob = BrowserThumbnailRenderJob::create(m_lazyClip);
    connect(m_renderJob.get(), &BrowserThumbnailRenderJob::thumbnailCreated, this,
            &BrowserClipThumbnailHandler::setThumbnail);
}

void BrowserClipThumbnailHandler::startRenderJob()
{
    cancelExistingRenderJob();
    if (!m_lazyClip)
        return;
    makeRenderJob();
    if (m_queue)
        m_queue->addJob(m_renderJob, m_shownPass);
}

void BrowserClipThumbnailHandler::setThumbnail(QImage const& image)
{
    if (image.isNull() || !m_lazyClip)
        return;
    QString const path = m_lazyClip->getPath();
    if (disablesCaching(image) && !m_lazyClip->isStillSequenceClip()) {
        // Never stored nor computed for: only the facts already kept for it are read.
        m_iconMetadata = BrowserIconMetadata::getIconMetadata(path);
        m_pixmap = stockPixmap(image);
        m_stockPicture = true;
        m_hasPicture = true;
        emitChanged();
        return;
    }
    QImage const working = m_lazyClip->isStillSequenceClip()
                               ? image.scaled(320, 160, Qt::KeepAspectRatio, Qt::FastTransformation)
                               : image.copy();
    if (m_renderJob && m_diskCache && !(drawsProjectLook() && projectPath().isEmpty()) &&
        !disablesCaching(working)) {
        Logger::Instance().log(11, "Adding thumbnail for %s to the cache", path.toLocal8Bit().constData());
        m_diskCache->addThumbnail(path, working, getProjectPath());
        m_renderJob.reset();
        m_waitingRender.reset();
    }
    // Facts of a clip replaced or re-sidecarred since they were stored are computed again.
    bool const current = BrowserIconMetadata::factsAreCurrent(metadataKey());
    m_iconMetadata = BrowserIconMetadata::getIconMetadata(path);
    if (!disablesCaching(working) && (m_iconMetadata.isEmpty() || !current) && !m_iconMetadataWatcher) {
        m_iconMetadataWatcher = new QFutureWatcher<CacheMetadata>(this);
        connect(m_iconMetadataWatcher, &QFutureWatcherBase::finished, this,
                &BrowserClipThumbnailHandler::onIconMetadataFinished);
        QThreadPool* const pool = m_diskCache ? m_diskCache->factsPool() : QThreadPool::globalInstance();
        auto const facts = [lazy = m_lazyClip] { return BrowserIconMetadata::setMetadataSync(lazy); };
        m_iconMetadataWatcher->setFuture(QtConcurrent::run(pool, PooledWork::forFuture(facts)));
    }
    m_pixmap = QPixmap::fromImage(processThumbnail(working));
    m_stockPicture = false;
    m_hasPicture = true;
    emitChanged();
}

void BrowserClipThumbnailHandler::emitChanged()
{
    emit thumbnailChanged(QModelIndex(m_index));
    emit thumbnailChanged(m_lazyClip);
}

QImage BrowserClipThumbnailHandler::processThumbnail(QImage const& image)
{
    if (!m_lazyClip || !m_lazyClip->isStillSequenceClip())
        return image;
    auto const stills = boost::dynamic_pointer_cast<TOVA::StillSequenceClip>(m_lazyClip->getClip());
    if (!stills)
        return image;
    ClipLookTypes::ColorSpaceType const space = stills->colorSpace();
    ClipLookTypes::GammaCurveType const gamma = stills->gammaCurve();
    if (int(space) == ColorSpaceWithoutOverlay || int(gamma) == GammaWithoutOverlay)
        return image;
    QImage drawn = image.copy();
    int const w = drawn.width();
    int const h = drawn.height();
    QString const looks = ClipLookTypeConversions::getColorSpaceTextShort(space) + QLatin1Char('/') +
                          ClipLookTypeConversions::getGammaSpaceTextShort(gamma);
    QString const rate = QString::number(stills->frame_rate().fps, 'f', 2);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(std::max(1, w / 10));
    QRect const bounds = QFontMetrics(font).boundingRect(looks);
    int const width = bounds.right() - bounds.left() + 1;
    if (width >= w)
        font.setPointSize(std::max(1, int(double(w) / width * font.pointSize())));
    QFont shadow(QStringLiteral("Arial"));
    shadow.setPointSize(std::max(1, w / 10 + 1));
    QPainter painter(&drawn);
    painter.setFont(shadow);
    painter.setPen(QColor(0, 0, 0, 200));
    painter.drawText(QRect(0, 0, w, h), Qt::AlignLeft | Qt::AlignTop, looks);
    painter.setFont(font);
    painter.setPen(QColor(200, 0, 0, 200));
    painter.drawText(QRect(1, 1, w, h), Qt::AlignLeft | Qt::AlignTop, looks);
    painter.drawText(QRect(1, 1, w, h), Qt::AlignRight | Qt::AlignTop, rate);
    return drawn;
}

void BrowserClipThumbnailHandler::setThumbnailSync(long frame)
{
    if (!m_lazyClip)
        return;
    boost::shared_ptr<TOVA::Clip> const clip = m_lazyClip->getClip();
    if (!clip || !clip->is_loaded() || m_lazyClip->isBinClip() || m_lazyClip->isFolderClip() ||
        m_lazyClip->isSequenceClip() || m_lazyClip->isGenericFileClip())
        return;
    long const count = clip->frame_count();
    long clamped = std::max<long>(frame, 0);
    if (clamped >= count)
        clamped = std::max<long>(count - 1, 0);
    m_lastThumbnailFrame = clamped;
    clip->setPosterFrame(clamped);
    m_pixmap = QPixmap::fromImage(processThumbnail(BrowserThumbnailRenderJob::getThumbnailSync(m_lazyClip)));
    m_stockPicture = false;
    emit thumbnailChangedSync(QModelIndex(m_index));
    emit thumbnailChangedSync(m_lazyClip);
}

QString BrowserClipThumbnailHandler::metadataKey() const
{
    QString const path = m_lazyClip ? m_lazyClip->getPath() : QString();
    return TOVA::ClipPath::isCameraStill(path) ? TOVA::ClipPath::getStillPathK7qPath(path) : path;
}

int BrowserClipThumbnailHandler::getStillMarkersCount() const
{
    return BrowserIconMetadata::getStillMarkersCount(metadataKey());
}

QString BrowserClipThumbnailHandler::getDuration() const
{
    return BrowserIconMetadata::getDuration(m_lazyClip ? m_lazyClip->getPath() : QString());
}

double BrowserClipThumbnailHandler::getDurationSeconds() const
{
    return BrowserIconMetadata::getDurationSeconds(m_lazyClip ? m_lazyClip->getPath() : QString());
}

void BrowserClipThumbnailHandler::onIconMetadataFinished()
{
    if (!m_iconMetadataWatcher)
        return;
    QFutureWatcher<CacheMetadata>* const watcher = std::exchange(m_iconMetadataWatcher, nullptr);
    watcher->deleteLater();
    CacheMetadata facts;
    try {
        facts = watcher->result();
    } catch (std::bad_alloc const&) {
        // Nothing is stored: the facts are computed again when the picture next comes.
        if (m_queue)
            m_queue->tellNoMemoryOnce();
        else
            tellNoMemory(QStringLiteral("make a thumbnail"));
        return;
    }
    m_iconMetadata = facts.iconMetadata;
    // One commit for all the facts: a commit each would hold the window's thread once per key and clip.
    BrowserIconMetadata::cacheFacts(metadataKey(), facts);
    emitChanged();
}
