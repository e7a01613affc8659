#pragma once

#include <boost/enable_shared_from_this.hpp>

#include <memory>

namespace ZarnImageProcessing {

class Context;

// Splits one run of a job into numbered sub-tasks: sub-task 0 on the caller, the others on the
// context's sub-task workers. The object must be owned by a boost::shared_ptr.
class SubTaskJob : public boost::enable_shared_from_this<SubTaskJob>
{
public:
    explicit SubTaskJob(Context* ownerContext);
    SubTaskJob(const SubTaskJob&) = delete;
    SubTaskJob& operator=(const SubTaskJob&) = delete;
    virtual ~SubTaskJob();

    // Runs the job as `count` sub-tasks (below 1: one per sub-task worker, at least one).
    void parallelProcess(int count, bool wait);
    void waitForComplete();
    int getAvailableJobs() const;

    // Does sub-task `index` of `count`; overrides do their share and then call this base exactly once.
    virtual void doMultithreadedSubtask(int index, int count, int threadCount, int threadIndex);

    // Counts one sub-task as finished without running it (a sub-task dropped by a stopping queue).
    void subtaskDone();

protected:
    Context* context = nullptr;
    int jobCount = 0;

private:
    // The count of unfinished sub-tasks and its lock live in the source: every component includes this
    // header, and the thread headers are heavy.
    struct Completion;
    std::unique_ptr<Completion> completion;
};

} // namespace ZarnImageProcessing
