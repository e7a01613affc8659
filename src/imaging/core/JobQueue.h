#pragma once

#include "core/ThreadPriority.h"
#include "imaging/core/ThreadSetName.h"

#include <atomic>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/function.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>
#include <chrono>
#include <deque>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace ZarnImageProcessing {

struct NonBlockingQueue
{
    static constexpr bool blocking = false;
};
struct BlockingQueue
{
    static constexpr bool blocking = true;
};

// A first-in, first-out job queue served by a fixed set of named worker threads. The blocking policy
// makes addJob wait while the queue already holds as many jobs as there are workers.
template <typename Item, typename Policy> class JobQueueImpl
{
public:
    using ProcessFunction = boost::function<void(const Item&, int)>;
    using InitFunction = boost::function<void()>;

    JobQueueImpl(ProcessFunction process, InitFunction init, int threads, std::string threadName)
        : processFunction(std::move(process)), initFunction(std::move(init)), name(std::move(threadName)),
          threadCount(threads < 0 ? 0 : threads)
    {
    }
    JobQueueImpl(const JobQueueImpl&) = delete;
    JobQueueImpl& operator=(const JobQueueImpl&) = delete;
    virtual ~JobQueueImpl() { endAndWait(); }

    void start()
    {
        if (threadCount == 0 || !threads.empty())
            return;
        running = std::vector<std::unique_ptr<std::atomic<int>>>();
        for (int i = 0; i < threadCount; ++i)
            running.push_back(std::make_unique<std::atomic<int>>(0));
        // Where the process has no room for more threads, the queue works with those that started; without
        // any it could run nothing, and the caller hears why.
        try {
            threads.reserve(static_cast<std::size_t>(threadCount));
            for (int i = 0; i < threadCount; ++i)
                threads.push_back(std::make_unique<boost::thread>([this, i] { run(i); }));
        } catch (const boost::thread_resource_error&) {
            if (threads.empty())
                throw;
        } catch (const std::bad_alloc&) {
            if (threads.empty())
                throw;
        }
        {
            // The workers read the count as they take jobs.
            boost::unique_lock<boost::mutex> lock(mutex);
            threadCount = static_cast<int>(threads.size());
        }
        for (int i = 0; i < threadCount; ++i)
            while (running[i]->load() == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    void addJob(const Item& item)
    {
        boost::unique_lock<boost::mutex> lock(mutex);
        if (threadCount == 0)
            return;
        if constexpr (Policy::blocking) {
            if (static_cast<int>(queue.size()) >= threadCount)
                spaceAvailable.wait(lock);
        }
        queue.push_back(item);
        jobAvailable.notify_one();
    }

    void endAndWait()
    {
        if (threadCount == 0 || threads.empty())
            return;
        {
            boost::unique_lock<boost::mutex> lock(mutex);
            for (auto& flag : running)
                flag->store(0);
            jobAvailable.notify_all();
        }
        for (auto& thread : threads) {
            while (!thread->timed_join(boost::posix_time::milliseconds(250))) {
                boost::unique_lock<boost::mutex> lock(mutex);
                jobAvailable.notify_all();
            }
        }
        threads.clear();
        running.clear();
        if (droppedJobFunction)
            for (const Item& job : takeQueuedJobs())
                droppedJobFunction(job);
    }

    // Jobs still queued when the workers stop go to this function instead of staying queued.
    void setDroppedJobFunction(boost::function<void(const Item&)> function)
    {
        droppedJobFunction = std::move(function);
    }

    // Changes the number of workers used by the next start; call only while the queue is ended.
    void setThreadCount(int count) { threadCount = count < 0 ? 0 : count; }
    int getThreadCount() const { return threadCount; }
    int workerCount() const { return static_cast<int>(threads.size()); }

    // Removes and returns the jobs still queued (after endAndWait they would otherwise never run).
    std::deque<Item> takeQueuedJobs()
    {
        boost::unique_lock<boost::mutex> lock(mutex);
        std::deque<Item> taken;
        taken.swap(queue);
        return taken;
    }

    // Workers started after this call set their scheduling priority (core's seven levels).
    void setPriority(zarn::ThreadPriority threadPriority)
    {
        priority = threadPriority;
        usePriority = true;
    }

    std::size_t queuedJobs() const
    {
        boost::unique_lock<boost::mutex> lock(mutex);
        return queue.size();
    }

protected:
    void run(int index)
    {
        ThreadSetName(name.c_str());
        if (usePriority)
            zarn::SetThreadPriority(priority);
        running[index]->store(1);
        initFunction();
        while (running[index]->load() != 0) {
            Item job = getNextJob();
            if (!(job == Item()))
                processFunction(job, index);
            if constexpr (Policy::blocking) {
                boost::unique_lock<boost::mutex> lock(mutex);
                spaceAvailable.notify_one();
            }
        }
    }

    Item getNextJob()
    {
        boost::unique_lock<boost::mutex> lock(mutex);
        if (threadCount == 0)
            return Item();
        if (!queue.empty()) {
            Item job = queue.front();
            queue.pop_front();
            return job;
        }
        jobAvailable.wait(lock);
        return Item();
    }

    std::vector<std::unique_ptr<boost::thread>> threads;
    std::deque<Item> queue;
    mutable boost::mutex mutex;
    boost::condition_variable jobAvailable;
    boost::condition_variable spaceAvailable;
    ProcessFunction processFunction;
    InitFunction initFunction;
    boost::function<void(const Item&)> droppedJobFunction;
    std::string name;
    int threadCount = 0;
    std::vector<std::unique_ptr<std::atomic<int>>> running;
    bool usePriority = false;
    zarn::ThreadPriority priority = zarn::kNormalThreadPriority;
};

template <typename Item> class JobQueue : public JobQueueImpl<Item, NonBlockingQueue>
{
public:
    using JobQueueImpl<Item, NonBlockingQueue>::JobQueueImpl;
    ~JobQueue() override = default;
};

template <typename Item> class BlockingJobQueue : public JobQueueImpl<Item, BlockingQueue>
{
public:
    using JobQueueImpl<Item, BlockingQueue>::JobQueueImpl;
    ~BlockingJobQueue() override = default;
};

} // namespace ZarnImageProcessing
