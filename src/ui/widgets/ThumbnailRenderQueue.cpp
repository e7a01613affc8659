#include "ui/widgets/ThumbnailRenderQueue.h"

#include "core/PooledWork.h"
#include "core/ThreadName.h"
#include "ui/widgets/NoMemoryNotice.h"

#include <QReadLocker>
#include <QRunnable>
#include <QWriteLocker>

#include <atomic>
#include <functional>
#include <memory>

namespace {

// Jobs do not tell the queue when they end, so a pass that changed nothing is followed by a short sleep
// rather than the next pass at once: the worker polls a few hundred times a second instead of spinning a
// core. Adding a job or stopping the queue wakes it early.
constexpr unsigned long IdlePassWaitMs = 2;

} // namespace

ThumbnailRenderQueue::ThumbnailRenderQueue(QObject* parent) : QThread(parent)
{
    m_preparers.setMaxThreadCount(MaxActiveJobs);
    // Preparations come in bursts (a screen at a time); idle helpers go soon.
    m_preparers.setExpiryTimeout(2000);
}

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

void ThumbnailRenderQueue::nudge()
{
    QMutexLocker const lock(&m_pauseMutex);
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

template <typename Work> bool ThumbnailRenderQueue::ranWholeOrTold(Work&& work)
{
    bool const whole = PooledWork::ranWhole(std::forward<Work>(work));
    if (!whole)
        tellNoMemoryOnce();
    return whole;
}

void ThumbnailRenderQueue::tellNoMemoryOnce()
{
    // One box at a time, on the window's thread, where the queue lives; a screen of thumbnails that find
    // no memory is said once.
    if (m_tellingNoMemory.exchange(true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            tellNoMemory(QStringLiteral("make a thumbnail"));
            m_tellingNoMemory = false;
        },
        Qt::QueuedConnection);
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
        bool const stopped = !runPasses() || m_stop;
        // No job's work runs on once the worker has ended.
        m_preparers.waitForDone();
        if (stopped) {
            return;
        }
    }
}

namespace {

struct Preparation
{
    std::atomic<bool> done{false};
    // Set before done when the preparation found no memory: the job then ends there.
    std::atomic<bool> noMemory{false};
};

class PrepareTask : public QRunnable
{
public:
    PrepareTask(ThumbnailRenderQueue::JobPtr job, std::shared_ptr<Preparation> preparation,
                std::function<void()> onDone)
        : m_job(std::move(job)), m_preparation(std::move(preparation)), m_onDone(std::move(onDone))
    {
    }

    void run() override
    {
        VOS::thread_setname("ThumbnailPrepare");
        m_preparation->noMemory = !PooledWork::ranWhole([this] { m_job->prepare(); });
        m_job.reset();
        m_preparation->done = true;
        m_onDone();
    }

private:
    ThumbnailRenderQueue::JobPtr m_job;
    std::shared_ptr<Preparation> m_preparation;
    std::function<void()> m_onDone;
};

} // namespace

bool ThumbnailRenderQueue::runPasses()
{
    struct Active
    {
        JobPtr job;
        // Set while the job is being prepared; it starts once that is done.
        std::shared_ptr<Preparation> preparation;
    };
    // Jobs still here when the worker stops are released without delivering.
    QList<Active> active;
    for (;;) {
        if (noJobs() && active.isEmpty()) {
            return true;
        }
        bool changed = false;
        while (active.size() < MaxActiveJobs && !m_stop) {
            JobPtr job = getNextJob();
            if (!job) {
                changed = changed || !noJobs(); // an empty entry was skipped
                break;
            }
            changed = true;
            if (job->needsPreparing()) {
                auto preparation = std::make_shared<Preparation>();
                m_preparers.start(new PrepareTask(job, preparation, [this] { nudge(); }));
                active.append(Active{std::move(job), std::move(preparation)});
            } else if (ranWholeOrTold([&job] { job->start(); })) {
                active.append(Active{std::move(job), nullptr});
            }
        }
        if (m_stop) {
            return false;
        }
        for (auto it = active.begin(); it != active.end();) {
            if (m_stop) {
                return false;
            }
            ThumbnailRenderJob& job = *it->job;
            if (it->preparation) {
                if (!it->preparation->done) {
                    ++it;
                    continue;
                }
                changed = true;
                bool const prepared = !it->preparation->noMemory;
                it->preparation.reset();
                if (!prepared)
                    tellNoMemoryOnce();
                if (!prepared || !ranWholeOrTold([&job] { job.start(); }))
                    it = active.erase(it);
                else
                    ++it;
                continue;
            }
            if (!job.isFinished()) {
                ++it;
                continue;
            }
            changed = true;
            if (!job.wasAborted()) {
                ranWholeOrTold([&job] { job.finish(); });
                it = active.erase(it);
            } else if (ranWholeOrTold([&job] { job.start(); })) {
                ++it;
            } else {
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
