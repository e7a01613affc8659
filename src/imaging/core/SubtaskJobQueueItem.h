#pragma once

#include <boost/shared_ptr.hpp>

namespace ZarnImageProcessing {

class SubTaskJob;

// One queued sub-task: the job and which of its jobCount parts to run. The default item is no job.
struct SubtaskJobQueueItem
{
    boost::shared_ptr<SubTaskJob> job;
    int jobIndex = 0;
    int jobCount = 0;

    bool operator!=(const SubtaskJobQueueItem& other) const
    {
        return job != other.job || jobIndex != other.jobIndex || jobCount != other.jobCount;
    }
    bool operator==(const SubtaskJobQueueItem& other) const { return !(*this != other); }
};

} // namespace ZarnImageProcessing
