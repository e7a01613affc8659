/*
 * Distributes queued jobs to a fixed set of worker threads. addJob appends to one list under
 * m_mutex and wakes a worker; the worker's loop in run() calls getNextJob, which lets the pick
 * function choose under that mutex, and then runs the job unlocked. The lists exist only between
 * start() and endAndWait(), so jobs offered outside that span are refused. The workers share one
 * pick data object, which carries the rule's memory from one pick to the next.
 */
#pragma once

#include "imaging/core/ThreadSetName.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ZarnImageProcessing {

// Worker threads serving several job lists through a pick rule. The pick data type tells how long a
// declined pick may wait before the rule could accept what is queued (`retryDelay`).
template <class Job, class PickData> class JobMultiQueue
{
public:
    using Queues = std::vector<std::deque<Job>>;
    using JobFunction = std::function<void(Job, int)>;
    using ThreadStartFunction = std::function<void(PickData&)>;
    using PickFunction = std::function<Job(Queues&, std::uint64_t, PickData&)>;

    JobMultiQueue(JobFunction job, ThreadStartFunction threadStart, PickFunction pick, int workers,
                  std::uint64_t queueCount, std::string name)
        : m_queueCount(queueCount), m_job(std::move(job)), m_threadStart(std::move(threadStart)),
          m_pick(std::move(pick)), m_name(std::move(name)), m_workerCount(workers)
    {
    }
    // Derived members are already destroyed when this runs, so a derived class whose callbacks use
    // its own members must call endAndWait() in its own destructor.
    virtual ~JobMultiQueue() { endAndWait(); }
    JobMultiQueue(const JobMultiQueue&) = delete;
    JobMultiQueue& operator=(const JobMultiQueue&) = delete;

    // Lists and flags are built before the threads, because run() indexes m_running at once.
    void start()
    {
        {
            std::lock_guard lock(m_mutex);
            m_queues.assign(m_queueCount, {});
            m_running = std::vector<std::unique_ptr<std::atomic<int>>>();
            // Held by pointer, since an atomic can be neither copied nor moved into a vector.
            for (int i = 0; i < m_workerCount; ++i)
                m_running.push_back(std::make_unique<std::atomic<int>>(0));
        }
        for (int i = 0; i < m_workerCount; ++i)
            m_workers.emplace_back([this, i] {
                run(i);
                std::lock_guard lock(m_doneMutex);
                // Recorded as the thread's last step, so a join on a listed id returns almost at
                // once.
                m_done.push_back(std::this_thread::get_id());
            });
        // Waits until each worker has stored its 1. Otherwise an early endAndWait() could store 0
        // first, and the worker would overwrite it and never stop. The thread start function may
        // still be running when this returns.
        for (;;) {
            bool all = true;
            for (auto& flag : m_running)
                all = all && flag->load() != 0;
            if (all)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // False (the job is not queued) for an index outside the lists or before start.
    bool addJob(Job job, std::uint64_t queue)
    {
        {
            std::lock_guard lock(m_mutex);
            if (queue >= m_queues.size())
                return false;
            m_queues[queue].push_back(std::move(job));
        }
        m_condition.notify_one();
        return true;
    }

    void run(int index)
    {
        ThreadSetName(m_name.c_str());
        m_running[index]->store(1);
        m_threadStart(m_pickData);
        while (m_running[index]->load() != 0) {
            Job job = getNextJob(index);
            if (job)
                m_job(std::move(job), index);
        }
    }

    // Waits at most once per call and returns an empty job after a stop, a declined pick or a
    // wake-up; run() then checks its flag and calls again.
    Job getNextJob(int index)
    {
        std::unique_lock lock(m_mutex);
        // Read under the mutex that endAndWait() holds while clearing the flags: the worker either
        // sees 0 here or is already waiting when the notification comes.
        if (m_running[index]->load() == 0)
            return Job();
        bool anyQueued = false;
        for (auto& q : m_queues)
            anyQueued = anyQueued || !q.empty();
        if (anyQueued) {
            // The pick must remove the job from its list itself. It runs with m_mutex held, so
            // calling back into this queue would deadlock.
            Job job = m_pick(m_queues, m_queueCount, m_pickData);
            // A declined pick sleeps until the rule could take what is queued, or until new work comes.
            if (!job)
                m_condition.wait_for(lock, m_pickData.retryDelay());
            return job;
        }
        // Negative waits until notified, positive is a limit in milliseconds, and 0 returns at
        // once, which makes run() poll.
        if (m_waitTime < 0)
            m_condition.wait(lock);
        else if (m_waitTime > 0)
            m_condition.wait_for(lock, std::chrono::milliseconds(m_waitTime));
        return Job();
    }

    // Lets running jobs finish and discards queued ones; call takeQueued() first to keep them. It
    // must not be called from a worker, whose id is listed only after run() returns, so the wait
    // would never end. A second call finds no workers and does nothing more.
    void endAndWait()
    {
        {
            std::lock_guard lock(m_mutex);
            for (auto& flag : m_running)
                flag->store(0);
        }
        m_condition.notify_all();
        for (std::thread& worker : m_workers) {
            // A worker busy in a long job is woken again every 250 ms until it has ended.
            while (worker.joinable()) {
                if (joinWithin(worker, std::chrono::milliseconds(250)))
                    break;
                m_condition.notify_all();
            }
        }
        std::lock_guard lock(m_mutex);
        m_workers.clear();
        m_running.clear();
        {
            std::lock_guard doneLock(m_doneMutex);
            // Thread ids can be reused, and a stale one would make a new worker look finished
            // after a restart.
            m_done.clear();
        }
        m_queues.clear();
    }

    // The jobs still queued, taken out of the lists.
    std::vector<Job> takeQueued()
    {
        std::lock_guard lock(m_mutex);
        std::vector<Job> jobs;
        for (auto& q : m_queues) {
            for (Job& job : q)
                jobs.push_back(std::move(job));
            q.clear();
        }
        return jobs;
    }

    // Jobs already handed to a worker are not counted.
    std::size_t queuedCount()
    {
        std::lock_guard lock(m_mutex);
        std::size_t n = 0;
        for (auto& q : m_queues)
            n += q.size();
        return n;
    }

    const std::string& name() const { return m_name; }
    int workerCount() const { return m_workerCount; }
    std::uint64_t queueCount() const { return m_queueCount; }
    void setWaitTime(int milliseconds) { m_waitTime = milliseconds; }

private:
    // std::thread has no timed join, so the list of finished ids is polled every millisecond.
    bool joinWithin(std::thread& worker, std::chrono::milliseconds limit)
    {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            if (finishedWorker(worker)) {
                worker.join();
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    bool finishedWorker(std::thread& worker)
    {
        std::lock_guard lock(m_doneMutex);
        for (auto id : m_done)
            if (id == worker.get_id())
                return true;
        return false;
    }

    std::vector<std::thread> m_workers;
    Queues m_queues;
    std::uint64_t m_queueCount;
    PickData m_pickData;
    std::mutex m_mutex;
    std::condition_variable m_condition;
    JobFunction m_job;
    ThreadStartFunction m_threadStart;
    PickFunction m_pick;
    std::string m_name;
    int m_workerCount;
    std::vector<std::unique_ptr<std::atomic<int>>> m_running;
    int m_waitTime = -1;
    std::mutex m_doneMutex;
    std::vector<std::thread::id> m_done;
};

} // namespace ZarnImageProcessing
