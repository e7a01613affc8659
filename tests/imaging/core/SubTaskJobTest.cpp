/*
 * Tests sub-task jobs, the context that owns their workers, and the job queues underneath,
 * including shutdown, a lack of workers and a lack of address space. A job is split into indexed
 * sub-tasks; index 0 runs on the calling thread, and parallelProcess returns once all of them are
 * counted as done. The job classes here override the sub-task method to record, block or delay,
 * then hand on to the base class. Ending a queue waits for its workers but not for jobs still
 * queued, so tests that need every job processed wait for that first.
 */
#include "imaging/core/SubTaskJob.h"
#include "imaging/core/Context.h"
#include "imaging/core/JobQueue.h"
#include "support/NoRoomForThreads.h"

#include <atomic>
#include <boost/make_shared.hpp>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <numeric>
#include <pthread.h>
#include <set>
#include <thread>

using namespace ZarnImageProcessing;

namespace {

// Records which sub-tasks ran and what each was told. Sub-tasks run at the same time on several
// threads, hence the mutex around the sets. As counts is a set, a single element in it shows that
// all sub-tasks saw the same total.
class CountingJob : public SubTaskJob
{
public:
    explicit CountingJob(Context* context) : SubTaskJob(context) {}
    void doMultithreadedSubtask(int index, int count, int threadCount, int threadIndex) override
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            indices.insert(index);
            counts.insert(count);
            if (index == 0)
                callerThread = std::this_thread::get_id() == testThread;
        }
        // The base call reports the sub-task as done, which can release the waiting caller.
        // Recording has to come first, or the test could read the sets too early.
        SubTaskJob::doMultithreadedSubtask(index, count, threadCount, threadIndex);
    }
    std::mutex mutex;
    std::set<int> indices;
    std::set<int> counts;
    bool callerThread = false;
    // Taken when the job is constructed, so callerThread means something only if the same thread
    // later calls parallelProcess.
    std::thread::id testThread = std::this_thread::get_id();
};

} // namespace

class SubTaskJobTest : public ::testing::TestWithParam<int>
{
};

TEST_P(SubTaskJobTest, EverySubtaskRunsOnceAndTheCallerWaits)
{
    Context context(GetParam());
    EXPECT_EQ(context.subtaskThreadCount(), GetParam());
    for (int requested : {0, 1, 5}) {
        auto job = boost::make_shared<CountingJob>(&context);
        job->parallelProcess(requested, true);
        // A request of 0 means one sub-task per worker and at least one: 8 with eight workers, 1
        // with none. A request of 5 stays 5 even when there is one worker or none.
        const int expected = requested >= 1 ? requested : std::max(1, GetParam());
        std::lock_guard<std::mutex> lock(job->mutex);
        EXPECT_EQ(static_cast<int>(job->indices.size()), expected) << "requested " << requested;
        EXPECT_EQ(job->counts, std::set<int>{expected});
        EXPECT_TRUE(job->callerThread);
    }
}

INSTANTIATE_TEST_SUITE_P(Workers, SubTaskJobTest, ::testing::Values(0, 1, 8));

TEST(ContextTest, InitializeSizesPoolAndHostCache)
{
    Context context(1);
    ContextOptions options;
    options.maxMemory = 4ull << 30;
    options.effectsThreadPct = 0.5f;
    EXPECT_TRUE(context.initialize(options));
    // The same 4 GiB gives a host cache of 1 GiB through initialize but the full 4 GiB through
    // setMaxMemory, so the two calls are not interchangeable.
    EXPECT_EQ(context.hostCache.bound(), 1ull << 30);
    EXPECT_FLOAT_EQ(context.effectsThreadPct, 0.5f);
    context.setMaxMemory(4ull << 30);
    EXPECT_EQ(context.hostCache.bound(), 4ull << 30);
}

TEST(JobQueueTest, ZeroWorkersDropJobsAndEndAndWaitKeepsQueuedJobs)
{
    std::atomic<int> processed{0};
    JobQueue<boost::shared_ptr<int>> none([&](const boost::shared_ptr<int>&, int) { ++processed; }, [] {}, 0,
                                          "none");
    none.start();
    // With no worker to take it, the job is discarded instead of waiting in the queue for good.
    none.addJob(boost::make_shared<int>(1));
    EXPECT_EQ(none.queuedJobs(), 0u);
    none.endAndWait();

    JobQueue<boost::shared_ptr<int>> one([&](const boost::shared_ptr<int>&, int) { ++processed; }, [] {}, 1,
                                         "a name longer than fifteen");
    one.start();
    one.endAndWait();
    // This queue was given a worker, so even after the worker has ended it accepts jobs and holds
    // them until takeQueuedJobs collects them.
    one.addJob(boost::make_shared<int>(2));
    one.addJob(boost::make_shared<int>(3));
    EXPECT_EQ(one.queuedJobs(), 2u);
    EXPECT_EQ(processed, 0);
    EXPECT_EQ(one.takeQueuedJobs().size(), 2u);
}

// Where the process has room for some workers, as under a tight "ulimit -v", the queue keeps those and
// runs every job; where it has room for none, starting says so instead of ending the program.
TEST(JobQueueTest, AQueueWithRoomForSomeWorkersKeepsThemAndOneWithoutRoomSaysSo)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers' allocator cannot run in a held address space";
#endif
    // Changes the default stack size of the whole process for threads created without attributes
    // of their own. Returns false if the system refuses the size.
    auto withStacks = [](std::size_t megabytes) {
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, megabytes << 20);
        int const defaulted = pthread_setattr_default_np(&attributes);
        pthread_attr_destroy(&attributes);
        return defaulted == 0;
    };
    // The callback reports through its return value: 0 for success, 77 for a skip, other numbers
    // for the check that failed. Five stacks of 8 MiB would use up the 40 MiB passed at the end,
    // so a queue asking for 32 workers can start some but not all.
    int const some = pellix::test::runWithoutRoomForThreads(
        [&] {
            if (!withStacks(8))
                return 77;
            std::atomic<int> processed{0};
            JobQueue<boost::shared_ptr<int>> queue([&](const boost::shared_ptr<int>&, int) { ++processed; },
                                                   [] {}, 32, "held");
            queue.start();
            if (queue.workerCount() == 0 || queue.workerCount() >= 32)
                return 2;
            for (int i = 0; i < 100; ++i)
                queue.addJob(boost::make_shared<int>(i));
            // Waits at most 5000 pauses of a millisecond, so a lost job ends in result 3 and not
            // in a hang. This must come before endAndWait, which would leave unprocessed jobs in
            // the queue.
            for (int wait = 0; processed.load() < 100 && wait < 5000; ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            queue.endAndWait();
            return processed.load() == 100 ? 0 : 3;
        },
        std::size_t(40) << 20);
    if (some == 77)
        GTEST_SKIP() << "the address space could not be held";
    EXPECT_EQ(some, 0);
    int const none = pellix::test::runWithoutRoomForThreads([&] {
        JobQueue<boost::shared_ptr<int>> queue([](const boost::shared_ptr<int>&, int) {}, [] {}, 4, "none");
        try {
            queue.start();
        } catch (const boost::thread_resource_error&) {
            // A failed start must leave the queue with no workers, not with a count of threads
            // that never came to be.
            return queue.workerCount() == 0 ? 0 : 2;
        }
        return 3;
    });
    EXPECT_EQ(none, 0);
}

TEST(JobQueueTest, WorkersCarryTheQueueNameCutToFifteenCharacters)
{
    std::mutex mutex;
    std::vector<std::string> names;
    JobQueue<boost::shared_ptr<int>> queue([](const boost::shared_ptr<int>&, int) {},
                                           [&] {
                                               // This callback runs once on each worker, so two
                                               // workers give two names. Linux allows 16 bytes for
                                               // a thread name including the terminator, which
                                               // leaves 15 characters.
                                               char name[32] = {};
                                               pthread_getname_np(pthread_self(), name, sizeof(name));
                                               std::lock_guard<std::mutex> lock(mutex);
                                               names.emplace_back(name);
                                           },
                                           2, "GraphImageProcessorThread");
    queue.start();
    queue.endAndWait();
    // Read without the lock, as endAndWait has already seen both workers finish.
    EXPECT_EQ(names, (std::vector<std::string>{"GraphImageProce", "GraphImageProce"}));
}

TEST(JobQueueTest, BlockingQueueProcessesEveryJobInOrderWithOneWorker)
{
    std::vector<int> seen;
    std::mutex mutex;
    // The order of seen can be checked because there is a single worker; with two, a later job
    // could be recorded before an earlier one.
    BlockingJobQueue<boost::shared_ptr<int>> queue(
        [&](const boost::shared_ptr<int>& job, int) {
            std::lock_guard<std::mutex> lock(mutex);
            seen.push_back(*job);
        },
        [] {}, 1, "blocking");
    queue.start();
    for (int i = 1; i <= 20; ++i)
        queue.addJob(boost::make_shared<int>(i));
    while (true) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (seen.size() == 20)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    queue.endAndWait();
    std::vector<int> expected(20);
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(seen, expected);
}

// With one worker, sub-task 0 runs on the caller, 1 holds the worker at the gate and 2 stays
// queued. Ending the queue then has to count 2 as done, or parallelProcess would wait for it
// forever.
TEST(ContextTest, StoppingTheWorkersReleasesACallerWaitingForDroppedSubtasks)
{
    struct GatedJob : CountingJob
    {
        using CountingJob::CountingJob;
        void doMultithreadedSubtask(int index, int count, int threadCount, int threadIndex) override
        {
            if (index == 1) {
                std::unique_lock<std::mutex> lock(gateMutex);
                entered = true;
                gateCondition.notify_all();
                // Both flags share one condition variable, so a wake-up may be meant for the other
                // side; the predicate sends the worker back to waiting until open is set.
                gateCondition.wait(lock, [this] { return open; });
            }
            CountingJob::doMultithreadedSubtask(index, count, threadCount, threadIndex);
        }
        std::mutex gateMutex;
        std::condition_variable gateCondition;
        bool entered = false, open = false;
    };
    Context context(1);
    auto job = boost::make_shared<GatedJob>(&context);
    std::thread caller([&] { job->parallelProcess(3, true); });
    {
        std::unique_lock<std::mutex> lock(job->gateMutex);
        job->gateCondition.wait(lock, [&] { return job->entered; });
    }
    std::thread stopper([&] { context.subtaskQueue.endAndWait(); });
    // Gives the stopper time to ask for the end while the worker is still held. Were the gate
    // opened first, the worker could simply go on to sub-task 2.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    {
        std::lock_guard<std::mutex> lock(job->gateMutex);
        job->open = true;
    }
    job->gateCondition.notify_all();
    stopper.join();
    caller.join(); // returns: the sub-task left in the queue was counted as done
    std::lock_guard<std::mutex> lock(job->mutex);
    // Index 2 is not checked, because on a slow machine the worker may still get to run it.
    EXPECT_TRUE(job->indices.count(0) && job->indices.count(1));
}

// A worker that is slow to let go of its sub-task after reporting it done still lets go before the caller
// returns: the job's last reference, and so the images its destructor hands back to their pool, stay on
// the caller's side.
TEST(ContextTest, NoWorkerHoldsTheJobOnceTheCallerReturns)
{
    struct LingeringJob : CountingJob
    {
        using CountingJob::CountingJob;
        void doMultithreadedSubtask(int index, int count, int threadCount, int threadIndex) override
        {
            CountingJob::doMultithreadedSubtask(index, count, threadCount, threadIndex);
            // Sleeping after the base call stretches the time between reporting done and dropping
            // the reference to the job. Index 0 is left out, as it runs on the caller.
            if (index != 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    };
    Context context(4);
    for (int run = 0; run < 5; ++run) {
        auto job = boost::make_shared<LingeringJob>(&context);
        job->parallelProcess(5, true);
        // The local pointer must be the sole owner; a worker still holding on would make the count
        // 2 or more.
        EXPECT_EQ(job.use_count(), 1) << "run " << run;
    }
}
