#include "ui/widgets/ThumbnailRenderQueue.h"

#include "core/ThreadName.h"

#include <QReadLocker>
#include <QWriteLocker>

namespace {

// Jobs do not tell the queue when they end, so a pass that changed nothing is followed by a short sleep
// rather than the next pass at once: the worker polls a few hundred times a second instead of spinning a
// core. Adding a job or stopping the queue wakes it early.
constexpr unsigned long IdlePassWaitMs = 2;

} // namespace

ThumbnailRenderQueue::ThumbnailRenderQueue(QObject* parent) : QThread(parent) {}

ThumbnailRenderQueue::~ThumbnailRenderQueue()
{
    stopWorkerAndWait();
    QWriteLocker const lock(&m_listLock);
    m_waitingJobs.clear();
}

void ThumbnailRenderQueue::addJob(JobPtr job, quint64 rank)
{
    {
        QWriteLocker const lock(&m_listLock);
        m_waitingJobs.append(Waiting{std::move(job), rank});
    }
    wake();
}

bool ThumbnailRenderQueue::rankJob(JobPtr const& job, quint64 rank)
{
    QWriteLocker const lock(&m_listLock);
    for (Waiting& waiting : m_waitingJobs) {
        if (waiting.job.get() == job.get()) {
            waiting.rank = rank;
            return true;
        }
    }
    return false;
}

void ThumbnailRenderQueue::removeJob(JobPtr job)
{
    QWriteLocker const lock(&m_listLock);
    for (auto it = m_waitingJobs.begin(); it != m_waitingJobs.end(); ++it) {
        if (it->job.get() == job.get()) {
            m_waitingJobs.erase(it);
            return;
        }
    }
}

void ThumbnailRenderQueue::pause()
{
    QMutexLocker const lock(&m_pauseMutex);
    m_paused = true;
}

void ThumbnailRenderQueue::resume()
{
    wake();
}

void ThumbnailRenderQueue::cancel()
{
    m_stop = true;
    wake();
}

void ThumbnailRenderQueue::clear()
{
    stopWorkerAndWait();
    QList<Waiting> dropped;
    {
        QWriteLocker const lock(&m_listLock);
        dropped.swap(m_waitingJobs);
    }
    m_stop = false;
}

void ThumbnailRenderQueue::restart()
{
    clear();
    start();
}

bool ThumbnailRenderQueue::noJobs()
{
    QReadLocker const lock(&m_listLock);
    return m_waitingJobs.isEmpty();
}

ThumbnailRenderQueue::JobPtr ThumbnailRenderQueue::getNextJob()
{
    {
        QReadLocker const lock(&m_listLock);
        if (m_waitingJobs.isEmpty()) {
            return {};
        }
    }
    QWriteLocker const lock(&m_listLock);
    if (m_waitingJobs.isEmpty()) {
        return {};
    }
    int best = 0;
    for (int i = 1; i < m_waitingJobs.size(); ++i) {
        if (m_waitingJobs.at(i).rank > m_waitingJobs.at(best).rank) {
            best = i;
        }
    }
    return m_waitingJobs.takeAt(best).job;
}

// Also wakes a worker that sleeps after an idle pass, so new jobs and stops are seen at once.
void ThumbnailRenderQueue::wake()
{
    QMutexLocker const lock(&m_pauseMutex);
    m_paused = false;
    m_wakeCondition.wakeAll();
}

void ThumbnailRenderQueue::stopWorkerAndWait()
{
    // The owner is told nothing: the thread ends on purpose.
    bool const blocked = blockSignals(true);
    m_stop = true;
    wake();
    wait();
    blockSignals(blocked);
}

void ThumbnailRenderQueue::waitAfterIdlePass()
{
    QMutexLocker const lock(&m_pauseMutex);
    if (!m_stop) {
        m_wakeCondition.wait(&m_pauseMutex, IdlePassWaitMs);
    }
}

void ThumbnailRenderQueue::run()
{
    VOS::thread_setname("ThumbnailRenderQueue");
    if (m_stop) {
        return;
    }
    for (;;) {
        {
            QMutexLocker const lock(&m_pauseMutex);
            while (m_paused && !m_stop) {
                m_wakeCondition.wait(&m_pauseMutex);
            }
            m_paused = false;
        }
        if (noJobs()) {
            {
                QMutexLocker const lock(&m_pauseMutex);
                m_paused = true;
            }
            if (m_stop) {
                return;
            }
            continue;
        }
        if (!runPasses() || m_stop) {
            return;
        }
    }
}

bool ThumbnailRenderQueue::runPasses()
{
    // Jobs still here when the worker stops are released without delivering.
    QList<JobPtr> active;
    for (;;) {
        if (noJobs() && active.isEmpty()) {
            return true;
        }
        bool changed = false;
        if (active.size() < MaxActiveJobs) {
            if (JobPtr job = getNextJob()) {
                job->start();
                active.append(std::move(job));
                changed = true;
            } else if (!noJobs()) {
                changed = true; // an empty entry was skipped
            }
        }
        if (m_stop) {
            return false;
        }
        for (auto it = active.begin(); it != active.end();) {
            if (m_stop) {
                return false;
            }
            ThumbnailRenderJob& job = **it;
            if (!job.isFinished()) {
                ++it;
                continue;
            }
            changed = true;
            if (job.wasAborted()) {
                job.start();
                ++it;
            } else {
                job.finish();
                it = active.erase(it);
            }
        }
        if (m_stop) {
            return false;
        }
        if (!changed) {
            waitAfterIdlePass();
        }
    }
}
