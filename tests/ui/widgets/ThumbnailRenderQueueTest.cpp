#include "ui/widgets/ThumbnailRenderQueue.h"

#include "WidgetTestSupport.h"
#include "support/ModalScript.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QThreadPool>
#include <QtConcurrent>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace {

// What the jobs did, in the order the queue made them do it.
class RenderJournal
{
public:
    struct Entry
    {
        std::string what; // "start" or "finish"
        int job;
    };

    void record(std::string what, int job)
    {
        {
            std::lock_guard<std::mutex> const lock(m_mutex);
            m_entries.push_back({std::move(what), job});
        }
        m_changed.notify_all();
    }

    std::vector<Entry> entries()
    {
        std::lock_guard<std::mutex> const lock(m_mutex);
        return m_entries;
    }

    int count(std::string const& what, int job = -1)
    {
        std::lock_guard<std::mutex> const lock(m_mutex);
        return countLocked(what, job);
    }

    // Waits until at least n entries of the kind are there (of the job, or of any job with -1).
    bool waitFor(std::string const& what, int n, int job = -1)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20),
                                  [&] { return countLocked(what, job) >= n; });
    }

private:
    int countLocked(std::string const& what, int job) const
    {
        int n = 0;
        for (Entry const& entry : m_entries) {
            n += entry.what == what && (job < 0 || entry.job == job);
        }
        return n;
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Entry> m_entries;
};

// A thumbnail job that renders a picture on a thread pool, held back by a gate the test opens. The first
// abortedRuns runs report themselves aborted.
class GatedRenderJob : public ThumbnailRenderJob
{
public:
    GatedRenderJob(int id, RenderJournal& journal, QThreadPool& pool, int abortedRuns)
        : m_id(id), m_journal(journal), m_pool(pool), m_abortedRuns(abortedRuns),
          m_gate(m_opener.get_future())
    {
    }

    void open()
    {
        std::call_once(m_opened, [this] { m_opener.set_value(); });
    }

    void start() override
    {
        ++m_runs;
        m_journal.record("start", m_id);
        m_future = QtConcurrent::run(&m_pool, [this] {
            m_gate.wait();
            QImage image(64, 36, QImage::Format_RGB32);
            image.fill(Qt::black);
            QPainter painter(&image);
            painter.fillRect(QRect(0, 0, 8 * (m_id + 1), 36), QColor(200, 100, 50));
            return image;
        });
    }
    bool isFinished() const override { return m_future.isFinished(); }
    void finish() override
    {
        m_result = m_future.result();
        m_journal.record("finish", m_id);
    }
    bool wasAborted() const override { return m_runs <= m_abortedRuns; }

    QImage result() const { return m_result; }
    int id() const { return m_id; }
    void waitUntilIdle() { m_future.waitForFinished(); }

private:
    int const m_id;
    RenderJournal& m_journal;
    QThreadPool& m_pool;
    int const m_abortedRuns;
    int m_runs = 0;
    std::promise<void> m_opener;
    std::once_flag m_opened;
    std::shared_future<void> m_gate;
    QFuture<QImage> m_future;
    QImage m_result;
};

// A job whose preparation (the clip's open) is held by a gate of its own.
class PreparingRenderJob : public GatedRenderJob
{
public:
    PreparingRenderJob(int id, RenderJournal& journal, QThreadPool& pool)
        : GatedRenderJob(id, journal, pool, 0), m_id(id), m_journal(journal),
          m_prepareGate(m_prepareOpener.get_future())
    {
    }

    void openPreparation()
    {
        std::call_once(m_prepareOpened, [this] { m_prepareOpener.set_value(); });
    }

    bool needsPreparing() const override { return true; }
    void prepare() override
    {
        m_journal.record("prepare", m_id);
        m_prepareGate.wait();
        m_journal.record("prepared", m_id);
    }

private:
    int const m_id;
    RenderJournal& m_journal;
    std::promise<void> m_prepareOpener;
    std::once_flag m_prepareOpened;
    std::shared_future<void> m_prepareGate;
};

// A job that finds no memory at one of its steps ("prepare", "start" or "finish"), as an allocation of its
// decode or its picture would on the worker.
class NoMemoryRenderJob : public ThumbnailRenderJob
{
public:
    NoMemoryRenderJob(std::string step, int id, RenderJournal& journal)
        : m_step(std::move(step)), m_id(id), m_journal(journal)
    {
    }

    bool needsPreparing() const override { return m_step == "prepare"; }
    void prepare() override { step("prepare"); }
    void start() override { step("start"); }
    bool isFinished() const override { return true; }
    void finish() override { step("finish"); }
    bool wasAborted() const override { return false; }

private:
    void step(std::string const& what)
    {
        m_journal.record(what, m_id);
        if (what == m_step)
            throw std::bad_alloc();
    }

    std::string const m_step;
    int const m_id;
    RenderJournal& m_journal;
};

class ThumbnailRenderQueueTest : public ::testing::Test
{
protected:
    ThumbnailRenderQueueTest() { m_pool.setMaxThreadCount(12); }

    void SetUp() override { m_queue.start(); }

    void TearDown() override
    {
        for (auto const& job : m_preparing) {
            job->openPreparation();
        }
        m_queue.clear();
        for (auto const& job : m_jobs) {
            job->open();
        }
        m_pool.waitForDone();
    }

    boost::shared_ptr<GatedRenderJob> makeJob(int abortedRuns = 0)
    {
        auto job = boost::make_shared<GatedRenderJob>(static_cast<int>(m_jobs.size()), m_journal, m_pool,
                                                      abortedRuns);
        m_jobs.push_back(job);
        return job;
    }

    std::vector<boost::shared_ptr<GatedRenderJob>> addJobs(int n)
    {
        std::vector<boost::shared_ptr<GatedRenderJob>> jobs;
        for (int i = 0; i < n; ++i) {
            jobs.push_back(makeJob());
            m_queue.addJob(jobs.back());
        }
        return jobs;
    }

    // Jobs with a held preparation, queued by rank while the worker is stopped, so ranks alone decide.
    std::vector<boost::shared_ptr<PreparingRenderJob>> queuePreparingJobs(std::vector<quint64> const& ranks)
    {
        m_queue.clear();
        std::vector<boost::shared_ptr<PreparingRenderJob>> jobs;
        for (quint64 rank : ranks) {
            auto job =
                boost::make_shared<PreparingRenderJob>(static_cast<int>(m_jobs.size()), m_journal, m_pool);
            m_jobs.push_back(job);
            m_preparing.push_back(job);
            jobs.push_back(job);
            m_queue.addJob(job, rank);
        }
        m_queue.start();
        return jobs;
    }

    std::vector<int> jobsOf(std::string const& what)
    {
        std::vector<int> ids;
        for (auto const& entry : m_journal.entries()) {
            if (entry.what == what)
                ids.push_back(entry.job);
        }
        return ids;
    }

    void openAll()
    {
        for (auto const& job : m_jobs) {
            job->open();
        }
    }

    RenderJournal m_journal;
    QThreadPool m_pool;
    std::vector<boost::shared_ptr<GatedRenderJob>> m_jobs;
    std::vector<boost::shared_ptr<PreparingRenderJob>> m_preparing;
    ThumbnailRenderQueue m_queue;
};

TEST_F(ThumbnailRenderQueueTest, RunsFiveAtATimeInArrivalOrder)
{
    auto const jobs = addJobs(10);
    ASSERT_TRUE(m_journal.waitFor("start", 5));
    // With all five held back the worker can start no sixth one.
    EXPECT_EQ(m_journal.count("finish"), 0);

    jobs[2]->open();
    ASSERT_TRUE(m_journal.waitFor("start", 6));
    openAll();
    ASSERT_TRUE(m_journal.waitFor("finish", 10));

    std::vector<int> startOrder;
    int running = 0;
    int mostRunning = 0;
    for (auto const& entry : m_journal.entries()) {
        if (entry.what == "start") {
            startOrder.push_back(entry.job);
            mostRunning = std::max(mostRunning, ++running);
        } else {
            --running;
        }
    }
    EXPECT_EQ(startOrder, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(mostRunning, ThumbnailRenderQueue::MaxActiveJobs);
    // The sixth job started only after the first result was delivered, and that was the job let go.
    auto const entries = m_journal.entries();
    auto const firstFinish = std::find_if(entries.begin(), entries.end(),
                                          [](auto const& entry) { return entry.what == "finish"; });
    ASSERT_NE(firstFinish, entries.end());
    EXPECT_EQ(firstFinish->job, 2);
    EXPECT_EQ(firstFinish - entries.begin(), 5);

    for (auto const& job : jobs) {
        ASSERT_EQ(job->result().size(), QSize(64, 36));
        EXPECT_EQ(job->result().pixelColor(0, 0), QColor(200, 100, 50));
    }
}

TEST_F(ThumbnailRenderQueueTest, HigherRanksStartFirstAndARankedAgainJobMovesAhead)
{
    // Five held jobs fill the worker; what waits behind them starts by rank, then by arrival.
    auto const held = addJobs(5);
    ASSERT_TRUE(m_journal.waitFor("start", 5));
    std::vector<boost::shared_ptr<GatedRenderJob>> waiting;
    quint64 const ranks[] = {1, 3, 1, 2, 3};
    for (quint64 rank : ranks) {
        waiting.push_back(makeJob());
        m_queue.addJob(waiting.back(), rank);
    }
    // The first job of rank 1 is shown again: it goes ahead of everything.
    EXPECT_TRUE(m_queue.rankJob(waiting[0], 9));
    EXPECT_FALSE(m_queue.rankJob(held[0], 9)) << "a started job waits no more";
    // One start at a time, so the order is the queue's and not the gates'.
    for (int started = 6; started <= 10; ++started) {
        openAll();
        ASSERT_TRUE(m_journal.waitFor("start", started));
    }
    openAll();
    ASSERT_TRUE(m_journal.waitFor("finish", 10));
    std::vector<int> startOrder;
    for (auto const& entry : m_journal.entries()) {
        if (entry.what == "start")
            startOrder.push_back(entry.job);
    }
    EXPECT_EQ(startOrder, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 9, 8, 7}));
}

TEST_F(ThumbnailRenderQueueTest, SlowPreparationsRunFiveAtOnceByRankAndHoldNoOtherStartBack)
{
    auto const jobs = queuePreparingJobs({3, 9, 1, 7, 5, 0, 8, 2, 6, 4});
    // Every slot is taken by a held preparation, the five highest ranks', and nothing started.
    ASSERT_TRUE(m_journal.waitFor("prepare", 5));
    std::vector<int> preparing = jobsOf("prepare");
    std::sort(preparing.begin(), preparing.end());
    EXPECT_EQ(preparing, (std::vector<int>{1, 3, 4, 6, 8}));
    EXPECT_EQ(m_journal.count("start"), 0);

    // The lowest of them is ready first: it starts while the other four are still being prepared.
    jobs[4]->openPreparation();
    ASSERT_TRUE(m_journal.waitFor("start", 1, 4));
    EXPECT_EQ(m_journal.count("prepared"), 1);
    EXPECT_EQ(m_journal.count("prepare"), 5) << "a job being prepared holds its slot";

    // All five prepared, their renders all run at once, none delivered yet.
    for (int id : {1, 3, 6, 8})
        jobs[id]->openPreparation();
    ASSERT_TRUE(m_journal.waitFor("start", 5));
    EXPECT_EQ(m_journal.count("finish"), 0);

    // A delivered render frees its slot for the next rank down (rank 4, then 3).
    jobs[1]->open();
    ASSERT_TRUE(m_journal.waitFor("prepare", 6));
    EXPECT_EQ(jobsOf("prepare").back(), 9);
    jobs[3]->open();
    ASSERT_TRUE(m_journal.waitFor("prepare", 7));
    EXPECT_EQ(jobsOf("prepare").back(), 0);
    jobs[4]->open();
    ASSERT_TRUE(m_journal.waitFor("prepare", 8));
    EXPECT_EQ(jobsOf("prepare").back(), 7);

    for (auto const& job : jobs)
        job->openPreparation();
    openAll();
    ASSERT_TRUE(m_journal.waitFor("finish", 10));
    for (int id = 0; id < 10; ++id) {
        EXPECT_EQ(m_journal.count("prepare", id), 1) << id;
        EXPECT_EQ(m_journal.count("start", id), 1) << id;
        EXPECT_EQ(m_journal.count("finish", id), 1) << id;
    }
}

TEST_F(ThumbnailRenderQueueTest, CancelDuringPreparationsEndsTheWorkerOnlyAfterThemAndStartsNothing)
{
    auto const jobs = queuePreparingJobs({1, 1, 1, 1, 1, 1, 1});
    ASSERT_TRUE(m_journal.waitFor("prepare", 5));
    m_queue.cancel();
    // A preparation still uses its job: the worker has not ended while one runs.
    EXPECT_FALSE(m_queue.wait(100));
    for (auto const& job : jobs)
        job->openPreparation();
    ASSERT_TRUE(m_queue.wait(60000));
    EXPECT_EQ(m_journal.count("prepared"), 5);
    EXPECT_EQ(m_journal.count("start"), 0);
    EXPECT_EQ(m_journal.count("prepare"), 5) << "the waiting two were not prepared";

    // clear() and start() go on with a fresh worker.
    m_queue.clear();
    m_queue.start();
    auto const later = makeJob();
    later->open();
    m_queue.addJob(later);
    ASSERT_TRUE(m_journal.waitFor("finish", 1, later->id()));
}

TEST_F(ThumbnailRenderQueueTest, RemovedWaitingJobNeverStartsAndStartedJobStillFinishes)
{
    auto const jobs = addJobs(7);
    ASSERT_TRUE(m_journal.waitFor("start", 5));
    m_queue.removeJob(jobs[5]);
    m_queue.removeJob(jobs[0]);
    EXPECT_FALSE(m_queue.noJobs()); // job 6 still waits
    openAll();
    ASSERT_TRUE(m_journal.waitFor("finish", 6));
    EXPECT_TRUE(m_queue.noJobs());
    EXPECT_EQ(m_journal.count("start", 5), 0);
    EXPECT_EQ(m_journal.count("finish", 0), 1);
    EXPECT_EQ(m_journal.count("finish", 6), 1);
}

TEST_F(ThumbnailRenderQueueTest, AbortedJobIsRestartedAndDeliversOnce)
{
    auto const aborted = makeJob(2);
    auto const plain = makeJob();
    aborted->open();
    plain->open();
    m_queue.addJob(aborted);
    m_queue.addJob(plain);
    ASSERT_TRUE(m_journal.waitFor("finish", 2));
    EXPECT_EQ(m_journal.count("start", 0), 3);
    EXPECT_EQ(m_journal.count("finish", 0), 1);
    EXPECT_EQ(m_journal.count("start", 1), 1);
}

TEST_F(ThumbnailRenderQueueTest, EmptyJobIsSkipped)
{
    m_queue.addJob(ThumbnailRenderQueue::JobPtr());
    auto const job = makeJob();
    job->open();
    m_queue.addJob(job);
    ASSERT_TRUE(m_journal.waitFor("finish", 1));
    EXPECT_TRUE(m_queue.noJobs());
}

TEST_F(ThumbnailRenderQueueTest, NoJobsWhileTheLastJobsStillRun)
{
    addJobs(2);
    ASSERT_TRUE(m_journal.waitFor("start", 2));
    EXPECT_TRUE(m_queue.noJobs());
    EXPECT_EQ(m_journal.count("finish"), 0);
}

TEST_F(ThumbnailRenderQueueTest, PauseWaitsForTheWorkAndAddingOrResumingGoesOn)
{
    addJobs(7);
    ASSERT_TRUE(m_journal.waitFor("start", 5));
    m_queue.pause(); // changes nothing while jobs are in hand
    openAll();
    ASSERT_TRUE(m_journal.waitFor("finish", 7));

    m_queue.pause();
    m_queue.resume(); // with nothing waiting the worker goes back to sleep
    auto const afterResume = makeJob();
    afterResume->open();
    m_queue.pause();
    m_queue.addJob(afterResume); // adding ends the pause
    ASSERT_TRUE(m_journal.waitFor("finish", 8));
}

TEST_F(ThumbnailRenderQueueTest, CancelStopsTheWorkerAndClearAndRestartGoOn)
{
    auto const jobs = addJobs(7);
    ASSERT_TRUE(m_journal.waitFor("start", 5));
    m_queue.cancel();
    ASSERT_TRUE(m_queue.wait(60000));
    openAll();
    for (auto const& job : jobs) {
        job->waitUntilIdle();
    }
    EXPECT_EQ(m_journal.count("start"), 5);
    EXPECT_EQ(m_journal.count("finish"), 0); // dropped without delivering
    EXPECT_FALSE(m_queue.noJobs());          // cancel keeps the waiting list

    m_queue.clear();
    EXPECT_TRUE(m_queue.noJobs());
    EXPECT_FALSE(m_queue.isRunning());
    auto const later = makeJob();
    later->open();
    m_queue.addJob(later);
    EXPECT_FALSE(m_queue.isRunning());
    EXPECT_EQ(m_journal.count("start", 7), 0);

    m_queue.start();
    ASSERT_TRUE(m_journal.waitFor("finish", 1, 7));
    EXPECT_EQ(m_journal.count("start", 5), 0);

    // restart() drops what waits and leaves a working queue.
    m_queue.restart();
    auto const afterRestart = makeJob();
    afterRestart->open();
    m_queue.addJob(afterRestart);
    ASSERT_TRUE(m_journal.waitFor("finish", 1, 8));
}

// A job whose preparation, start or delivery finds no memory ends there instead of ending the program: it
// is not started or delivered after that step, the window says so, and the jobs after it run whole.
TEST_F(ThumbnailRenderQueueTest, AJobThatFindsNoMemoryEndsThereIsSaidAndTheQueueGoesOn)
{
    struct Road
    {
        char const* step;
        int starts;
        int finishes;
    };
    widgetsApp();
    Road const roads[] = {{"prepare", 0, 0}, {"start", 1, 0}, {"finish", 1, 1}};
    int failing = 100;
    for (Road const& road : roads) {
        SCOPED_TRACE(road.step);
        pellix::test::ModalScript script;
        script.answer(QStringLiteral("Not Enough Memory"), QStringLiteral("OK"));
        m_queue.addJob(boost::make_shared<NoMemoryRenderJob>(road.step, ++failing, m_journal));
        auto const after = makeJob();
        after->open();
        m_queue.addJob(after);
        ASSERT_TRUE(m_journal.waitFor("finish", 1, after->id()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return script.done(); }, 20000));
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_EQ(script.seen().front().text,
                  QStringLiteral("Not enough memory to make a thumbnail.\nNothing was changed."));
        EXPECT_EQ(m_journal.count("start", failing), road.starts);
        EXPECT_EQ(m_journal.count("finish", failing), road.finishes);
    }
}

} // namespace
