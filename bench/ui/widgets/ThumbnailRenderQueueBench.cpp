// CPU time the thumbnail queue's worker spends while it has nothing to deliver: with five jobs in hand
// that have not ended (it polls them), and with no job at all (it sleeps).
#include "ui/widgets/ThumbnailRenderQueue.h"

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>

#include <pthread.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

double seconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A job that ends at once or never; the first one started tells which CPU clock the worker thread runs on.
class ProbeJob : public ThumbnailRenderJob
{
public:
    ProbeJob(bool ends, std::atomic<clockid_t*>& workerClock, clockid_t& storage)
        : m_ends(ends), m_workerClock(workerClock), m_storage(storage)
    {
    }
    void start() override
    {
        if (m_workerClock.load() == nullptr && pthread_getcpuclockid(pthread_self(), &m_storage) == 0) {
            m_workerClock.store(&m_storage);
        }
    }
    bool isFinished() const override { return m_ends; }
    void finish() override {}
    bool wasAborted() const override { return false; }

private:
    bool const m_ends;
    std::atomic<clockid_t*>& m_workerClock;
    clockid_t& m_storage;
};

// Each iteration is a stretch of wall time; the counter is the worker's CPU time per second of it.
void measureWorker(benchmark::State& state, bool jobsEnd, int jobs)
{
    ThumbnailRenderQueue queue;
    queue.start();
    std::atomic<clockid_t*> workerClock{nullptr};
    clockid_t storage{};
    for (int i = 0; i < jobs; ++i) {
        queue.addJob(boost::make_shared<ProbeJob>(jobsEnd, workerClock, storage));
    }
    while (workerClock.load() == nullptr || !queue.noJobs()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Let the worker settle: deliver what ended and fall asleep.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    clockid_t const clock = *workerClock.load();
    double cpu = 0.0;
    double wall = 0.0;
    for (auto _ : state) {
        double const cpuStart = seconds(clock);
        auto const wallStart = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        double const stretch =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        cpu += seconds(clock) - cpuStart;
        wall += stretch;
        state.SetIterationTime(stretch);
    }
    state.counters["worker_cpu_ms_per_s"] = wall > 0.0 ? 1000.0 * cpu / wall : 0.0;
}

void BM_WorkerPollingUnfinishedJobs(benchmark::State& state)
{
    measureWorker(state, false, ThumbnailRenderQueue::MaxActiveJobs);
}
BENCHMARK(BM_WorkerPollingUnfinishedJobs)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_WorkerSleepingWithoutJobs(benchmark::State& state)
{
    measureWorker(state, true, 1);
}
BENCHMARK(BM_WorkerSleepingWithoutJobs)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace
