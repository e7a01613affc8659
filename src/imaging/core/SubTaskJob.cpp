#include "imaging/core/SubTaskJob.h"

#include "imaging/core/Context.h"

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>

#include <algorithm>

namespace ZarnImageProcessing {

struct SubTaskJob::Completion
{
    int remainingJobs = 0;
    // Queued sub-tasks whose items still hold the job: a worker drops its item only after the sub-task
    // reported done, and the job (with the images it holds) must not end on that worker after the
    // caller went on.
    int heldItems = 0;
    boost::mutex jobMutex;
    boost::condition_variable jobDone;
};

SubTaskJob::SubTaskJob(Context* ownerContext)
    : context(ownerContext), completion(std::make_unique<Completion>())
{
}

SubTaskJob::~SubTaskJob() = default;

int SubTaskJob::getAvailableJobs() const
{
    return context ? context->subtaskThreadCount() : Context::defaultSubtaskThreads();
}

void SubTaskJob::parallelProcess(int count, bool wait)
{
    const int n = count >= 1 ? count : std::max(1, getAvailableJobs());
    jobCount = n;
    {
        boost::unique_lock<boost::mutex> lock(completion->jobMutex);
        completion->remainingJobs = n;
    }
    const int workers = context ? context->subtaskQueue.workerCount() : 0;
    if (workers == 0) {
        // Nobody would ever take queued sub-tasks, so the caller runs every one of them.
        for (int i = 0; i < n; ++i)
            doMultithreadedSubtask(i, n, 0, 0);
        return;
    }
    if (n > 1) {
        boost::shared_ptr<SubTaskJob> self = shared_from_this();
        {
            boost::unique_lock<boost::mutex> lock(completion->jobMutex);
            completion->heldItems += n - 1;
        }
        for (int i = 1; i < n; ++i) {
            // The item's handle lets go of the job and counts itself released in one step under the lock, so
            // the waiting caller, who still holds the job, is the one to let go of it last.
            Completion* const done = completion.get();
            boost::shared_ptr<SubTaskJob> handle(this, [held = self, done](SubTaskJob*) mutable {
                boost::unique_lock<boost::mutex> lock(done->jobMutex);
                if (held.use_count() == 1) {
                    // Nobody waits (the job is ending with its last holder): leave the lock alone.
                    lock.unlock();
                    held.reset();
                    return;
                }
                held.reset();
                --done->heldItems;
                // Under the lock: once it is free the caller may return and the job, with `done`, go.
                done->jobDone.notify_all();
            });
            context->subtaskQueue.addJob(SubtaskJobQueueItem{std::move(handle), i, n});
        }
    }
    doMultithreadedSubtask(0, n, workers, 0);
    if (wait)
        waitForComplete();
}

void SubTaskJob::waitForComplete()
{
    if (jobCount <= 1)
        return;
    boost::unique_lock<boost::mutex> lock(completion->jobMutex);
    while (completion->remainingJobs > 0 || completion->heldItems > 0)
        completion->jobDone.wait(lock);
}

void SubTaskJob::doMultithreadedSubtask(int, int, int, int)
{
    subtaskDone();
}

void SubTaskJob::subtaskDone()
{
    {
        boost::unique_lock<boost::mutex> lock(completion->jobMutex);
        --completion->remainingJobs;
    }
    completion->jobDone.notify_all();
}

} // namespace ZarnImageProcessing
