#include "k7q/WorkerPool.h"

#include "platform/os/WorkerPriority.h"

#include "platform/os/UsableCpuCount.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <new>
#include <system_error>

namespace k7q {

unsigned usableCpuCount()
{
    return zarn::os::usableCpuCount();
}

struct WorkerPool::Job
{
    const ChunkFunction* fn = nullptr;
    size_t count = 0;
    size_t grain = 1;
    std::atomic<size_t> next{0};
    std::atomic<size_t> done{0};
    size_t chunks = 0;
    std::mutex mutex;
    std::condition_variable finished;
    // The first chunk that threw: the caller rethrows it once every chunk is done, so a failed allocation
    // on a pool thread reaches the frame's own error handling instead of ending the process.
    std::atomic<bool> failed{false};
    std::exception_ptr error;
};

WorkerPool::WorkerPool(unsigned threadCount)
{
    // Where the process has no room for more threads, the pool works with those that started: every caller
    // runs chunks itself, so even none is enough.
    try {
        threads_.reserve(threadCount);
        for (unsigned i = 0; i < threadCount; ++i)
            threads_.emplace_back([this] { workerLoop(); });
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
}

WorkerPool::~WorkerPool()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_)
        t.join();
}

bool WorkerPool::runOneChunk(Job& job)
{
    const size_t index = job.next.fetch_add(1, std::memory_order_relaxed);
    if (index >= job.chunks)
        return false;
    const size_t begin = index * job.grain;
    const size_t end = std::min(job.count, begin + job.grain);
    if (!job.failed.load(std::memory_order_relaxed)) {
        try {
            (*job.fn)(begin, end);
        } catch (...) {
            std::lock_guard lock(job.mutex);
            if (!job.error)
                job.error = std::current_exception();
            job.failed = true;
        }
    }
    if (job.done.fetch_add(1, std::memory_order_acq_rel) + 1 == job.chunks) {
        std::lock_guard lock(job.mutex);
        job.finished.notify_all();
    }
    return true;
}

void WorkerPool::parallelFor(size_t count, size_t grain, const ChunkFunction& fn)
{
    if (count == 0)
        return;
    grain = std::max<size_t>(1, grain);
    auto job = std::make_shared<Job>();
    job->fn = &fn;
    job->count = count;
    job->grain = grain;
    job->chunks = (count + grain - 1) / grain;
    if (job->chunks > 1 && !threads_.empty()) {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(job);
        }
        wake_.notify_all();
    }
    while (runOneChunk(*job)) {
    }
    std::unique_lock lock(job->mutex);
    job->finished.wait(lock, [&] { return job->done.load(std::memory_order_acquire) == job->chunks; });
    if (job->error)
        std::rethrow_exception(job->error);
}

void WorkerPool::workerLoop()
{
    pthread_setname_np(pthread_self(), "K7QWorker");
    zarn::os::lowerCurrentThreadToWorkerPriority();
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            if (stopping_)
                return;
            job = jobs_.front();
            // A job whose chunks are all handed out leaves the queue; the threads still on it finish.
            if (job->next.load(std::memory_order_relaxed) >= job->chunks) {
                jobs_.pop_front();
                continue;
            }
        }
        while (runOneChunk(*job)) {
        }
        std::lock_guard lock(mutex_);
        if (!jobs_.empty() && jobs_.front() == job)
            jobs_.pop_front();
    }
}

} // namespace k7q
