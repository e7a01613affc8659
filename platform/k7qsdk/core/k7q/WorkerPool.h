// A fixed set of threads that split one job (a frame) into chunks. Several callers may run jobs at once;
// each caller also works on its own chunks, so a job never waits for a free thread and a job started from
// a pool thread cannot deadlock.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace k7q {

// The CPUs this process may run on (zarn::os::usableCpuCount), for the library's pools.
unsigned usableCpuCount();

class WorkerPool
{
public:
    using ChunkFunction = std::function<void(size_t begin, size_t end)>;

    explicit WorkerPool(unsigned threadCount);
    ~WorkerPool(); // joins every thread
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    unsigned threadCount() const { return unsigned(threads_.size()); }

    // Runs fn over [0, count) in chunks of at most `grain` items and returns when all have run.
    void parallelFor(size_t count, size_t grain, const ChunkFunction& fn);

private:
    struct Job;
    void workerLoop();
    static bool runOneChunk(Job& job);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<Job>> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace k7q
