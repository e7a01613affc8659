#pragma once

#include "ui/widgets/ThumbnailRenderJob.h"

#include <QList>
#include <QMutex>
#include <QReadWriteLock>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>
#include <boost/shared_ptr.hpp>

#include <atomic>

// The one worker thread that runs thumbnail jobs for every view: the waiting job of the highest rank starts
// first, jobs of one rank in the order they were added; at most five run at a time, and each delivers its
// result on this thread once it has ended; a job whose preparation, start or delivery finds no memory ends
// there, and the window says so. A job that needs preparing is prepared on a helper thread and
// counts as running from then on, so a slow open holds back neither the other starts nor their renders. Views
// rank the jobs of what they show now above the rest. The owner starts the thread right after construction;
// the worker sleeps while there is nothing to do.
class ThumbnailRenderQueue : public QThread
{
public:
    using JobPtr = boost::shared_ptr<ThumbnailRenderJob>;

    static constexpr int MaxActiveJobs = 5;

    explicit ThumbnailRenderQueue(QObject* parent = nullptr);
    ~ThumbnailRenderQueue() override;

    // Callable from any thread. Adding a job also ends a pause.
    void addJob(JobPtr job, quint64 rank = 0);
    // Gives a waiting job another rank; false when the job does not wait (it has started, or was never
    // added).
    bool rankJob(JobPtr const& job, quint64 rank);
    // Takes a job out of the waiting list; one that has started runs on and still delivers its result.
    void removeJob(JobPtr job);
    // Honoured once the waiting list and the running jobs have both run empty.
    void pause();
    void resume();
    // Stops the worker without waiting for it; the worker ends once its preparations have.
    void cancel();
    // Stops the worker, waits for it and drops the waiting jobs; the thread stays stopped until restart().
    // Never call from the worker's own thread (a job's finish()).
    void clear();
    void restart();
    // Whether nothing waits; running jobs do not count.
    bool noJobs();
    // Says, on the window's thread, that thumbnail work found no memory and was ended; one box at a time.
    // Callable from any thread.
    void tellNoMemoryOnce();

protected:
    void run() override;

private:
    JobPtr getNextJob();
    void wake();
    // Wakes a worker sleeping after an idle pass, without ending a pause.
    void nudge();
    void stopWorkerAndWait();
    // Runs passes over the running jobs until the list and the set are empty; false when stopped.
    bool runPasses();
    // Sleeps on the wake condition for a short while after a pass in which no job started or ended.
    void waitAfterIdlePass();
    // Runs a job's step on the worker; a step that finds no memory ends its job, which is said.
    template <typename Work> bool ranWholeOrTold(Work&& work);

    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_tellingNoMemory{false};
    QMutex m_pauseMutex;
    QWaitCondition m_wakeCondition;
    bool m_paused = true;
    struct Waiting
    {
        JobPtr job;
        quint64 rank;
    };
    QList<Waiting> m_waitingJobs;
    QReadWriteLock m_listLock;
    QThreadPool m_preparers;
};
