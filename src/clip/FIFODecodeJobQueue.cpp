/*
 * Runs one worker thread that hands queued jobs to the decoder, waiting first for a free decoder
 * slot and then for a job. addDecodeJob() wakes the job wait; the decode signals wake the slot
 * wait. The list, both waits and the idle flag each have their own mutex. The worker takes
 * m_jobsMutex or m_idleMutex while holding a wait mutex, so taking a wait mutex while holding
 * either of those could deadlock.
 */
#include "clip/FIFODecodeJobQueue.h"

#include "core/Logger.h"
#include "core/ThreadName.h"
#include "frames/TovaZarnImage.h"

#include <QMutexLocker>

namespace ZARNGLUE {

FIFODecodeJobQueue::FIFODecodeJobQueue(Decoder* decoder) : DecodeJobQueue(decoder) {}

FIFODecodeJobQueue::~FIFODecodeJobQueue()
{
    // Joins the worker while the list, mutexes and conditions it uses still exist; they are
    // destroyed right after this body.
    endAndWait();
}

bool FIFODecodeJobQueue::addDecodeJob(boost::shared_ptr<DecodeJobQueueItem> const& item)
{
    {
        QMutexLocker lock(&m_jobsMutex);
        m_jobs.append(item);
    }
    // The job is already in the list here. The worker checks the list under this mutex before it
    // sleeps, so it either finds the job or is waiting when the wake comes.
    QMutexLocker lock(&m_jobWaitMutex);
    m_jobAdded.wakeOne();
    return true;
}

bool FIFODecodeJobQueue::HasJobs()
{
    QMutexLocker lock(&m_jobsMutex);
    return !m_jobs.isEmpty();
}

boost::shared_ptr<DecodeJobQueueItem> FIFODecodeJobQueue::getFirstDecodeJob()
{
    QMutexLocker lock(&m_jobsMutex);
    return m_jobs.isEmpty() ? boost::shared_ptr<DecodeJobQueueItem>() : m_jobs.takeFirst();
}

boost::shared_ptr<DecodeJobQueueItem> FIFODecodeJobQueue::getLastDecodeJob()
{
    QMutexLocker lock(&m_jobsMutex);
    return m_jobs.isEmpty() ? boost::shared_ptr<DecodeJobQueueItem>() : m_jobs.takeLast();
}

void FIFODecodeJobQueue::signalDecodeComplete()
{
    --m_jobCount;
    QMutexLocker lock(&m_slotWaitMutex);
    m_decoderReady.wakeOne();
}

void FIFODecodeJobQueue::signalDecodeEnabled()
{
    QMutexLocker lock(&m_slotWaitMutex);
    m_decoderReady.wakeAll();
}

// Idle means the worker sleeps in either of its two waits or has left its loop.
void FIFODecodeJobQueue::setIdle(bool idle)
{
    QMutexLocker lock(&m_idleMutex);
    m_idle = idle;
    if (idle)
        m_idleReached.wakeAll();
}

void FIFODecodeJobQueue::dropJob(DecodeJobQueueItem const& item, char const* reason)
{
    // Ending the image releases whoever waits for it; otherwise a dropped frame would be awaited forever.
    if (item.image && item.image->isDecoding())
        item.image->endAsync(false, QString::fromLatin1(reason));
}

void FIFODecodeJobQueue::run()
{
    VOS::thread_setname("FIFODecodeQueue");
    for (;;) {
        {
            QMutexLocker lock(&m_slotWaitMutex);
            if (!m_decoder->canDecodeAnotherFrame(this)) {
                if (m_stop)
                    break;
                setIdle(true);
                m_decoderReady.wait(&m_slotWaitMutex);
                setIdle(false);
                lock.unlock();
                if (m_stop)
                    break;
                // A wake does not promise a free slot, so the decoder is asked again before a job
                // leaves the list.
                continue;
            }
        }

        boost::shared_ptr<DecodeJobQueueItem> item;
        {
            QMutexLocker waitLock(&m_jobWaitMutex);
            {
                QMutexLocker jobsLock(&m_jobsMutex);
                if (!m_jobs.isEmpty())
                    item = m_jobs.takeFirst();
            }
            if (!item) {
                if (m_stop)
                    break;
                setIdle(true);
                m_jobAdded.wait(&m_jobWaitMutex);
                setIdle(false);
            }
        }

        if (item) {
            if (item->image && item->image->isAbortRequested()) {
                dropJob(*item, "Decode abort was requested.");
            } else if (m_decoder->decodeFrame(item)) {
                ++m_jobCount;
                Logger::Instance().log(11, "FIFODecodeQueue JobCount: %d Frame: %d", int(m_jobCount.load()),
                                       int(item->frame));
            } else {
                --m_jobCount;
                dropJob(*item, "Unable to assign frame to decoder.");
            }
            item.reset();
        }
        if (m_stop)
            break;
    }
    setIdle(true);
}

void FIFODecodeJobQueue::endAndWait()
{
    // Set before the wakes: the worker tests m_stop under each wait mutex before sleeping, so it
    // cannot miss the stop.
    m_stop = true;
    {
        QMutexLocker lock(&m_jobWaitMutex);
        m_jobAdded.wakeAll();
    }
    {
        QMutexLocker lock(&m_slotWaitMutex);
        m_decoderReady.wakeAll();
    }
    wait();
}

void FIFODecodeJobQueue::abortAndWaitUntilFinished()
{
    {
        QMutexLocker lock(&m_jobsMutex);
        const QList<boost::shared_ptr<DecodeJobQueueItem>> jobs = m_jobs;
        for (auto const& job : jobs) {
            if (job->image)
                job->image->abortDecode();
        }
    }
    if (!isRunning())
        return;
    QMutexLocker lock(&m_idleMutex);
    // The 50 ms limit makes the loop look at isRunning() again even if no wake comes.
    while (!m_idle && isRunning())
        m_idleReached.wait(&m_idleMutex, 50);
}

} // namespace ZARNGLUE
