/*
 * Wraps the render job that fits a clip's file ending and forwards the queue's calls to it. The
 * inner job's picture comes out through the outer job's own signal, so callers connect to one type
 * whatever the clip is. getThumbnailSync drives the same steps by hand on the calling thread:
 * start, wait until finished, finish, take the picture.
 */
#include "ui/browser/model/BrowserThumbnailRenderJob.h"

#include "clip/kinds/LazyClip.h"
#include "ui/browser/model/ClipRenderJobs.h"

namespace {

// A template because the connection needs the concrete job type, whose signal is named through
// Job.
template <class Job>
Job* makeInner(boost::shared_ptr<TOVA::LazyClip> const& lazyClip, BrowserThumbnailRenderJob* outer)
{
    auto* job = new Job(lazyClip, outer);
    // Emitted on the queue's thread; it reaches the outer job queued, on the outer job's thread.
    QObject::connect(job, &Job::thumbnailCreated, outer, &BrowserThumbnailRenderJob::thumbnailCreated);
    return job;
}

} // namespace

BrowserThumbnailRenderJob::BrowserThumbnailRenderJob(boost::shared_ptr<TOVA::LazyClip> const& lazyClip)
{
    QString const path = lazyClip ? lazyClip->getPath() : QString();
    // The first two endings match in exact case, the audio ones in either: "a.WAV" gets the audio
    // job, while "a.STILL" falls through to the last branch, as does a null clip with its empty
    // path.
    if (path.endsWith(QLatin1String(".clip3d"))) {
        auto* job = makeInner<Clip3dRenderJob>(lazyClip, this);
        // Two pointers to one object: the QObject side allows the cast in getThumbnailSync, the
        // other carries the job calls.
        m_innerObject = job;
        m_inner = job;
    } else if (path.endsWith(QLatin1String(".still"))) {
        auto* job = makeInner<StillRenderJob>(lazyClip, this);
        m_innerObject = job;
        m_inner = job;
    } else if (path.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive) ||
               path.endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive)) {
        auto* job = makeInner<AudioClipRenderJob>(lazyClip, this);
        m_innerObject = job;
        m_inner = job;
    } else {
        auto* job = makeInner<K7QClipRenderJob>(lazyClip, this);
        m_innerObject = job;
        m_inner = job;
    }
}

BrowserThumbnailRenderJob::~BrowserThumbnailRenderJob() = default;

boost::shared_ptr<BrowserThumbnailRenderJob>
BrowserThumbnailRenderJob::create(boost::shared_ptr<TOVA::LazyClip> const& lazyClip)
{
    // deleteLater needs a running event loop on the job's thread to take effect.
    return boost::shared_ptr<BrowserThumbnailRenderJob>(
        new BrowserThumbnailRenderJob(lazyClip), [](BrowserThumbnailRenderJob* job) { job->deleteLater(); });
}

bool BrowserThumbnailRenderJob::needsPreparing() const
{
    return m_inner && m_inner->needsPreparing();
}

void BrowserThumbnailRenderJob::prepare()
{
    if (m_inner)
        m_inner->prepare();
}

void BrowserThumbnailRenderJob::start()
{
    if (m_inner)
        m_inner->start();
}

bool BrowserThumbnailRenderJob::isFinished() const
{
    // Without an inner job there is nothing to wait for, so a loop on isFinished() ends at once.
    return m_inner ? m_inner->isFinished() : true;
}

void BrowserThumbnailRenderJob::finish()
{
    if (m_inner)
        m_inner->finish();
}

bool BrowserThumbnailRenderJob::wasAborted() const
{
    return m_inner ? m_inner->wasAborted() : false;
}

QImage BrowserThumbnailRenderJob::getThumbnailSync(boost::shared_ptr<TOVA::LazyClip> const& lazyClip)
{
    // Declared before the job, so it is destroyed after it and can take a picture for the job's
    // whole life.
    BrowserThumbnailRenderTarget target;
    BrowserThumbnailRenderJob job(lazyClip);
    connect(&job, &BrowserThumbnailRenderJob::thumbnailCreated, &target,
            &BrowserThumbnailRenderTarget::onThumbnailCreated, Qt::DirectConnection);
    if (!job.m_inner)
        return target.getImage();
    job.start();
    // Null for a kind that does not decode; the loop then just asks isFinished() again.
    auto* decoding = qobject_cast<DecodingRenderJob*>(job.m_innerObject);
    // An aborted decode is not started again: it ends as a failed one.
    while (!job.isFinished()) {
        if (decoding)
            decoding->waitForDecode();
    }
    // Comes before the image is read, so a picture emitted during finish() is included. If none
    // was emitted, the result is a null image.
    job.finish();
    return target.getImage();
}
