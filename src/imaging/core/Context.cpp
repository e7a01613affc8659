#include "imaging/core/Context.h"

#include "platform/os/WorkerPriority.h"

#include "imaging/core/CpuMemoryPool.h"
#include "imaging/core/DemosaicCache.h"
#include "imaging/core/SubTaskJob.h"
#include "platform/os/UsableCpuCount.h"

#include <boost/make_shared.hpp>
#include <boost/thread/thread.hpp>

namespace ZarnImageProcessing {

namespace {

// Sub-task workers and the default sub-task count: the CPUs this process may use, less one.
const int _totalThreads = [] {
    const int cpus = static_cast<int>(zarn::os::usableCpuCount());
    return cpus > 1 ? cpus - 1 : 0;
}();

void _componentSubtaskJobQueue_processFunction(const SubtaskJobQueueItem& item, int threadIndex)
{
    item.job->doMultithreadedSubtask(item.jobIndex, item.jobCount, _totalThreads, threadIndex);
}

// Sub-tasks are parts of frames: their workers run below the window.
void _lowerToWorkerPriority()
{
    zarn::os::lowerCurrentThreadToWorkerPriority();
}

} // namespace

int Context::defaultSubtaskThreads()
{
    return _totalThreads;
}

Context::Context() : Context(_totalThreads) {}

Context::Context(int subtaskThreads)
    : memoryPool(std::make_unique<CpuMemoryPool>(kInitialMemory)),
      demosaicCache(boost::make_shared<DemosaicCache>(10, memoryPool.get())), effectsThreadPct(0.25f),
      hostCache(kInitialMemory), subtaskQueue(&_componentSubtaskJobQueue_processFunction, &_lowerToWorkerPriority,
                                              subtaskThreads, "Context Component Subtask Job Queue Thread")
{
    // Sub-tasks the stopping workers never took count as done, so no component waits for them for ever.
    subtaskQueue.setDroppedJobFunction([](const SubtaskJobQueueItem& dropped) {
        if (dropped.job)
            dropped.job->subtaskDone();
    });
    subtaskQueue.start();
}

Context::~Context()
{
    // Stop the workers before anything they may still touch goes.
    subtaskQueue.endAndWait();
    hostCache.clear();
    demosaicCache.reset();
    memoryPool.reset();
    effectsThreadPct = 0;
}

bool Context::initialize(const ContextOptions& contextOptions)
{
    memoryPool->resize(contextOptions.maxMemory);
    hostCache.resize(static_cast<std::uint64_t>(static_cast<float>(contextOptions.maxMemory) * 0.25f));
    effectsThreadPct = contextOptions.effectsThreadPct;
    options = contextOptions;
    return true;
}

void Context::setMaxMemory(std::uint64_t bytes)
{
    memoryPool->resize(bytes);
    hostCache.resize(bytes);
}

void Context::setEffectsThreadPct(float fraction)
{
    effectsThreadPct = fraction;
}

} // namespace ZarnImageProcessing
