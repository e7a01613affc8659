#pragma once

#include "imaging/core/ContextOptions.h"
#include "imaging/core/HostBufferCacheItem.h"
#include "imaging/core/JobQueue.h"
#include "imaging/core/SizeBasedFIFOCache.h"
#include "imaging/core/SubtaskJobQueueItem.h"

#include <boost/shared_ptr.hpp>
#include <memory>
#include <string>

namespace ZarnImageProcessing {

class CpuMemoryPool;
class DemosaicCache;

// What every processing component shares: the CPU memory pool, the derived-table cache, the host frame
// cache and the sub-task workers.
class Context
{
public:
    static constexpr std::uint64_t kInitialMemory = 1073741824ull;

    // As many sub-task workers as hardware threads less one.
    Context();
    // An explicit number of sub-task workers (0: every sub-task runs on its caller).
    explicit Context(int subtaskThreads);
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    virtual ~Context();

    bool initialize(const ContextOptions& contextOptions);
    void setMaxMemory(std::uint64_t bytes);
    void setEffectsThreadPct(float fraction);

    int subtaskThreadCount() const { return subtaskQueue.getThreadCount(); }
    static int defaultSubtaskThreads();

    std::unique_ptr<CpuMemoryPool> memoryPool;
    boost::shared_ptr<DemosaicCache> demosaicCache;
    float effectsThreadPct = 0.25f;
    SizeBasedFIFOCache<std::string, HostBufferCacheItem> hostCache;
    JobQueue<SubtaskJobQueueItem> subtaskQueue;
    ContextOptions options;
};

} // namespace ZarnImageProcessing
