/*
 * Spreads a counted loop over a fixed set of threads. parallelFor wraps the loop in a shared Job,
 * queues one reference per helper under m_mutex and then runs iterations itself, while work() on
 * each woken thread takes a reference and joins in through runTasks. An atomic counter hands out
 * the indices, so no two threads run the same one. Completion and the first error are kept under
 * the job's own mutex, apart from the queue lock.
 */
#include "platform/metal/ThreadPool.h"

#include <new>
#include <system_error>

#include "platform/os/WorkerPriority.h"

#include "platform/os/UsableCpuCount.h"

#include <algorithm>
#include <atomic>
#include <exception>

#include <pthread.h>

namespace MTL {

struct ThreadPool::Job
{
    uint64_t count = 0;
    // Borrowed from the caller of parallelFor, which waits until every index has run. A helper
    // that arrives later draws an index at or past count and never touches the pointer.
    const std::function<void(uint64_t)>* task = nullptr;
    std::atomic<uint64_t> next{0};
    std::mutex mutex;
    std::condition_variable done;
    uint64_t finished = 0; // under mutex
    std::exception_ptr error;
};

ThreadPool& ThreadPool::instance()
{
    static ThreadPool pool(zarn::os::usableCpuCount());
    return pool;
}

ThreadPool::ThreadPool(unsigned threadCount)
{
    // Where the process has no room for more threads the pool works with those that started: the caller of
    // parallelFor runs tasks itself, so even none is enough. A throw here would end the process, the
    // started threads being still joinable.
    try {
        m_threads.reserve(threadCount);
        for (unsigned i = 0; i < threadCount; ++i)
            m_threads.emplace_back([this] {
                // Named, so a check for threads left behind can tell the process-wide pool apart.
                pthread_setname_np(pthread_self(), "MTLRasterPool");
                zarn::os::lowerCurrentThreadToWorkerPriority();
                work();
            });
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
}

ThreadPool::~ThreadPool()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

void ThreadPool::runTasks(Job& job)
{
    uint64_t ran = 0;
    std::exception_ptr error;
    // With count 3 and two threads, one may draw 0 and 2 and the other 1; the draws 3 and 4 then
    // end both loops.
    for (uint64_t i = job.next.fetch_add(1); i < job.count; i = job.next.fetch_add(1)) {
        try {
            (*job.task)(i);
        } catch (...) {
            if (!error)
                error = std::current_exception();
        }
        ++ran;
    }
    if (ran == 0)
        return;
    std::lock_guard lock(job.mutex);
    if (error && !job.error)
        job.error = error;
    job.finished += ran;
    if (job.finished == job.count)
        job.done.notify_all();
}

void ThreadPool::work()
{
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
            // Stopping alone does not end a worker: entries still queued are taken first.
            if (m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        runTasks(*job);
    }
}

void ThreadPool::parallelFor(uint64_t count, const std::function<void(uint64_t)>& task)
{
    if (count == 0)
        return;
    auto job = std::make_shared<Job>();
    job->count = count;
    job->task = &task;
    // The caller is a runner too, so a count of 1 queues nothing.
    const uint64_t helpers = std::min<uint64_t>(count - 1, m_threads.size());
    if (helpers > 0) {
        {
            std::lock_guard lock(m_mutex);
            for (uint64_t i = 0; i < helpers; ++i)
                m_jobs.push_back(job);
        }
        if (helpers == 1)
            m_wake.notify_one();
        else
            m_wake.notify_all();
    }
    runTasks(*job);
    std::unique_lock lock(job->mutex);
    job->done.wait(lock, [&] { return job->finished == job->count; });
    if (job->error)
        std::rethrow_exception(job->error);
}

} // namespace MTL
