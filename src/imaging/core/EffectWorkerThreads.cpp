#include "imaging/core/EffectWorkerThreads.h"

#include "core/PooledWork.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace Effect {

namespace {

struct Job
{
    const std::function<void(int)>* task = nullptr;
    int count = 0;
    std::atomic<int> next{1}; // task 0 is the caller's
    std::mutex mutex;
    std::condition_variable finished;
    int done = 0; // under mutex
    // A task found no memory: the caller throws that once every task has ended.
    std::atomic<bool> noMemory{false};

    void runTask(int k)
    {
        if (!PooledWork::ranWhole([&] { (*task)(k); }))
            noMemory = true;
    }

    // Takes tasks until none are left; true when it ran any.
    bool work()
    {
        int ran = 0;
        for (int k = next.fetch_add(1); k < count; k = next.fetch_add(1)) {
            runTask(k);
            ++ran;
        }
        if (ran == 0)
            return false;
        std::lock_guard lock(mutex);
        done += ran;
        if (done == count)
            finished.notify_all();
        return true;
    }
};

} // namespace

struct WorkerThreads::Private
{
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::shared_ptr<Job>> jobs;
    std::vector<std::thread> threads;
    bool stopping = false;

    void loop()
    {
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [&] { return stopping || !jobs.empty(); });
                if (jobs.empty())
                    return;
                job = jobs.front();
                // A job whose tasks are all taken leaves the queue; its callers wait on the job itself.
                if (job->next.load() >= job->count) {
                    jobs.pop_front();
                    continue;
                }
            }
            job->work();
        }
    }

    // Called with the mutex held.
    void grow(size_t wanted)
    {
        while (threads.size() < wanted) {
            try {
                threads.emplace_back([this] { loop(); });
            } catch (const std::system_error&) {
                return; // the callers take the tasks themselves
            }
        }
    }
};

WorkerThreads::WorkerThreads() : d(std::make_unique<Private>()) {}

WorkerThreads::~WorkerThreads()
{
    {
        std::lock_guard lock(d->mutex);
        d->stopping = true;
    }
    d->wake.notify_all();
    for (std::thread& thread : d->threads)
        thread.join();
}

void WorkerThreads::run(int count, const std::function<void(int)>& task)
{
    if (count <= 0)
        return;
    if (count == 1) {
        task(0);
        return;
    }
    auto job = std::make_shared<Job>();
    job->task = &task;
    job->count = count;
    {
        std::lock_guard lock(d->mutex);
        d->grow(size_t(count - 1));
        d->jobs.push_back(job);
    }
    d->wake.notify_all();
    // The workers hold the task: it must outlive every one of them, whatever task 0 meets.
    job->runTask(0);
    job->work();
    {
        std::unique_lock lock(job->mutex);
        ++job->done; // task 0
        job->finished.wait(lock, [&] { return job->done == job->count; });
    }
    std::lock_guard lock(d->mutex);
    for (auto it = d->jobs.begin(); it != d->jobs.end(); ++it)
        if (*it == job) {
            d->jobs.erase(it);
            break;
        }
    if (job->noMemory)
        throw std::bad_alloc();
}

} // namespace Effect
