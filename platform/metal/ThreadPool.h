#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace MTL {

// The CPU cores the device's threadgroups run on: one pool for the process, a thread per core.
class ThreadPool
{
public:
    static ThreadPool& instance();

    explicit ThreadPool(unsigned threadCount);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    unsigned threadCount() const { return unsigned(m_threads.size()); }

    // Runs task(i) for every i below count and returns when all have run. The calling thread takes part, so
    // a busy pool delays the work but never blocks it. The first exception a task raised is raised here
    // once every task has ended.
    void parallelFor(uint64_t count, const std::function<void(uint64_t)>& task);

private:
    struct Job;
    void work();
    static void runTasks(Job& job);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<Job>> m_jobs; // one entry per helper a job asked for
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

} // namespace MTL
