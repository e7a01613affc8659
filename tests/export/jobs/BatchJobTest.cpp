// Batch jobs: the status machine and its log lines, the pause and abort handshake across threads, the
// exporter chain a job owns, and a job's end while its thread still runs.
#include "export/jobs/BatchJob.h"

#include "JobsTestSupport.h"
#include "export/jobs/ExportJob.h"
#include "export/jobs/ZarnImageProcessor.h"
#include "export/jobs/ZarnImageProcessorList.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTime>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

using Status = BatchJob::JobStatus;

// A pausable kind that works in small units until told to stop or aborted, renaming itself as it goes.
class LoopingJob : public ExportJob
{
public:
    explicit LoopingJob(bool pausable = true) { setPausable(pausable); }
    // The thread runs this class's startJob() and uses its atomics, so it must end here, before
    // the derived members and overrides are gone.
    ~LoopingJob() override { stopThread(); }

    bool startJob() override
    {
        started = true;
        // Both ways out are looked at before each unit, so a job told to finish completes the unit
        // it is in.
        for (int unit = 0; !shouldAbort() && !finish; ++unit) {
            // The pause point comes before the unit is counted, so `units` stands still while the
            // job is paused.
            pauseLogic();
            setName(QStringLiteral("unit %1").arg(unit));
            setDescription(QStringLiteral("working on %1").arg(unit));
            units.fetch_add(1);
            QThread::msleep(1);
        }
        // An abort is reported by the kind itself. After `finish` the status stays as it was, and
        // the tests expect the base class to turn Running into Finished.
        if (shouldAbort())
            setStatus(Aborted);
        return true;
    }
    void onPause() override { pauses.fetch_add(1); }
    void onResume() override { resumes.fetch_add(1); }

    std::atomic<bool> started{false};
    std::atomic<bool> finish{false};
    std::atomic<int> units{0};
    std::atomic<int> pauses{0};
    std::atomic<int> resumes{0};
};

// A kind whose work ends at once with a chosen status; Running means that startJob() sets none and
// leaves the ending to the base class. It counts the abortJob() calls and still passes them on, so
// the job behaves as it would without the counter.
class ResultJob : public ExportJob
{
public:
    explicit ResultJob(Status result) : mResult(result) {}
    ~ResultJob() override { stopThread(); }
    bool startJob() override
    {
        if (mResult != Running)
            setStatus(mResult);
        return true;
    }
    void abortJob() override
    {
        abortCalls.fetch_add(1);
        ExportJob::abortJob();
    }
    std::atomic<int> abortCalls{0};

private:
    Status mResult;
};

// The tallies live outside the processors because one of them counts destructions and has to be
// readable after the processors are gone.
struct Counts
{
    std::atomic<int> cancelled{0};
    std::atomic<int> destroyed{0};
    std::atomic<ExportJob*> job{nullptr};
};

// Keeps only a reference to the tallies, so a Counts must outlive every chain built on it.
class CountingProcessor : public ZarnImageProcessor
{
public:
    explicit CountingProcessor(Counts& counts) : mCounts(counts) {}
    ~CountingProcessor() override { mCounts.destroyed.fetch_add(1); }
    void setExportJob(ExportJob* job) override
    {
        // The base class is told as well; the tally merely remembers the job that was handed over
        // last.
        ZarnImageProcessor::setExportJob(job);
        mCounts.job = job;
    }
    void cancel() override { mCounts.cancelled.fetch_add(1); }

private:
    Counts& mCounts;
};

ZarnImageProcessorList* chainOf(Counts& counts, int processors)
{
    // The caller gets a bare pointer and passes it to setExportStack(), after which the job frees
    // the chain. All processors share one Counts, so cancelling a chain of two once adds 2.
    auto* chain = new ZarnImageProcessorList;
    for (int i = 0; i < processors; ++i)
        chain->addImageProcessor(boost::make_shared<CountingProcessor>(counts));
    return chain;
}

class BatchJobTest : public JobsTest
{
};

} // namespace

TEST_F(BatchJobTest, StatusChangesLogTheStartAndTheDurationWithoutThePausedTime)
{
    BatchJob job;
    job.setName(QStringLiteral("A001_C001"));
    QSignalSpy changes(&job, &BatchJob::statusChanged);
    job.setStatus(BatchJob::Queued);
    // The running spans as this thread saw them, around each change: the job's own lie within them.
    QElapsedTimer running;
    running.start();
    job.setStatus(BatchJob::Running);
    EXPECT_FALSE(job.getStarttime().isEmpty());
    EXPECT_TRUE(job.inProgress());
    QThread::msleep(60);
    job.setStatus(BatchJob::Paused);
    qint64 ran = running.elapsed();
    // Far longer than the two working spans of 60 ms: a duration that counted the pause would be
    // at least 1620 ms and break the upper bound below.
    QThread::msleep(1500);
    running.restart();
    job.setStatus(BatchJob::Running);
    QThread::msleep(60);
    job.setStatus(BatchJob::Finished);
    ran += running.elapsed();

    EXPECT_EQ(countOf("Batch Job Started: A001_C001"), 1) << "a resume is no new start";
    std::string const done = lineWith("Batch Job Complete: A001_C001 Duration: ");
    ASSERT_FALSE(done.empty());
    QTime const duration =
        QTime::fromString(QString::fromStdString(done).section(QStringLiteral("Duration: "), 1).trimmed(),
                          QStringLiteral("hh:mm:ss.zzz"));
    ASSERT_TRUE(duration.isValid()) << done;
    // The text is read as a time of day and measured from midnight, so "00:00:00.125" gives 125.
    int const ms = QTime(0, 0).msecsTo(duration);
    // The lower bound is the sum of the two 60 ms sleeps, which shows that the span before the
    // pause is kept when the job resumes.
    EXPECT_GE(ms, 120);
    // Each span may round up by a millisecond.
    EXPECT_LE(ms, ran + 2) << "the paused 1.5 s are left out";

    // One signal for each setStatus() so far: Queued, Running, Paused, Running, Finished. The
    // arguments are the job's id, the old status and the new one.
    ASSERT_EQ(changes.count(), 5);
    EXPECT_EQ(changes.at(0).at(0).toInt(), job.getJobId());
    EXPECT_EQ(changes.at(4).at(1).value<Status>(), BatchJob::Running);
    EXPECT_EQ(changes.at(4).at(2).value<Status>(), BatchJob::Finished);

    // The same status again signals again, with equal old and new values, and logs nothing.
    job.setStatus(BatchJob::Finished);
    ASSERT_EQ(changes.count(), 6);
    EXPECT_EQ(changes.at(5).at(1).value<Status>(), BatchJob::Finished);
    EXPECT_EQ(changes.at(5).at(2).value<Status>(), BatchJob::Finished);
    EXPECT_EQ(countOf("Batch Job Complete"), 1);
}

TEST_F(BatchJobTest, DurationsAreATimeOfDayThatWrapsAfterADay)
{
    // 3723004 ms is one hour (3600000), two minutes (120000), three seconds (3000) and 4 ms. One
    // millisecond short of a day is the largest value that shows in full; 25 hours and 5 ms come
    // out as 01:00:00.005.
    struct Case
    {
        qint64 ms;
        char const* text;
    } const cases[] = {
        {0, "00:00:00.000"},
        {3723004, "01:02:03.004"},
        {24LL * 3600 * 1000 - 1, "23:59:59.999"},
        {25LL * 3600 * 1000 + 5, "01:00:00.005"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(BatchJob::durationText(c.ms), QString::fromLatin1(c.text)) << c.ms;
}

TEST_F(BatchJobTest, AbortEndsAQueuedJobAtOnceAndLeavesARunningOneToItself)
{
    BatchJob queued;
    queued.setStatus(BatchJob::Queued);
    // The spy is attached after the job was queued, so the one signal counted below is the abort's
    // own.
    QSignalSpy changes(&queued, &BatchJob::statusChanged);
    queued.abortJob();
    EXPECT_EQ(queued.getStatus(), BatchJob::Aborted);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_TRUE(queued.shouldAbort());

    BatchJob running;
    running.setStatus(BatchJob::Running);
    // On a running job the abort only raises the request. The status stays until the job's own
    // thread reports how it ended, and here no thread was started.
    running.abortJob();
    EXPECT_EQ(running.getStatus(), BatchJob::Running);
    EXPECT_TRUE(running.shouldAbort());

    // A job that was aborted before its thread starts never begins its work.
    LoopingJob early;
    early.setStatus(BatchJob::Queued);
    early.abortJob();
    // The thread does start, but it must see the earlier request before it calls startJob(), which
    // would set `started` first of all.
    early.start();
    ASSERT_TRUE(early.wait(60000));
    EXPECT_FALSE(early.started);
    EXPECT_EQ(early.getStatus(), BatchJob::Aborted);
}

TEST_F(BatchJobTest, OnlyPausableJobsPause)
{
    LoopingJob fixed(false);
    // Asked before the thread starts: a request that was wrongly kept would halt the loop at its
    // first pauseLogic(), and the wait for units below would fail.
    fixed.pause();
    EXPECT_FALSE(fixed.shouldPause());
    fixed.setStatus(BatchJob::Running);
    fixed.start();
    ASSERT_TRUE(processUntil([&] { return fixed.units > 3; }));
    // A count that moves past this value shows that the loop still works, which the status alone
    // would not prove.
    int const before = fixed.units;
    EXPECT_TRUE(processUntil([&] { return fixed.units > before; }))
        << "pause() on a job that is not pausable changes nothing";
    EXPECT_EQ(fixed.getStatus(), BatchJob::Running);
    fixed.finish = true;
    ASSERT_TRUE(fixed.wait(60000));
    // startJob() returned with the status still Running, so Finished comes from the base class.
    EXPECT_EQ(fixed.getStatus(), BatchJob::Finished);
}

TEST_F(BatchJobTest, APausedJobWaitsThenResumesWithASecondUnchangedSignal)
{
    LoopingJob job;
    // Both the job's thread and this one emit: a spy is not safe for that, so the pairs go under a lock.
    std::mutex lock;
    std::vector<std::pair<Status, Status>> changes;
    // A direct connection runs the lambda on whichever thread emits, so no change waits for an
    // event loop.
    QObject::connect(
        &job, &BatchJob::statusChanged, &job,
        [&](int, Status old, Status now) {
            std::lock_guard<std::mutex> guard(lock);
            changes.emplace_back(old, now);
        },
        Qt::DirectConnection);
    // Takes the lock itself, so it must not be called where the lock is already held: std::mutex
    // is not recursive.
    auto changeCount = [&] {
        std::lock_guard<std::mutex> guard(lock);
        return changes.size();
    };
    job.setStatus(BatchJob::Running);
    job.start();
    ASSERT_TRUE(processUntil([&] { return job.units > 2; }));
    job.pause();
    ASSERT_TRUE(processUntil([&] { return job.getStatus() == BatchJob::Paused; }));
    // Once the status says Paused the thread is held in pauseLogic(), ahead of the counter, so the
    // number read here must still hold 50 ms later.
    int const frozen = job.units;
    QThread::msleep(50);
    EXPECT_EQ(job.units, frozen);
    EXPECT_EQ(job.pauses, 1);

    // The batch list's resume: unpause, then Running itself; the job's thread then sets Running again.
    std::size_t const before = changeCount();
    job.unpause();
    job.setStatus(BatchJob::Running);
    // The resume counter alone is not enough: the pair checked below is the last one, so both
    // Running signals must have arrived before it is read.
    ASSERT_TRUE(processUntil([&] { return job.resumes == 1 && changeCount() >= before + 2; }));
    {
        std::lock_guard<std::mutex> guard(lock);
        EXPECT_EQ(changes.back().first, BatchJob::Running);
        EXPECT_EQ(changes.back().second, BatchJob::Running);
    }
    job.finish = true;
    ASSERT_TRUE(job.wait(60000));
    EXPECT_EQ(job.getStatus(), BatchJob::Finished);
}

// Resume then pause again at once, as a quick double press of the batch list's button does: every resume
// is served, so the job pauses again and shows it, instead of staying halted under a row that says Running.
TEST_F(BatchJobTest, APauseRightAfterAResumeStillResumesAndPausesAgain)
{
    LoopingJob job;
    job.setStatus(BatchJob::Running);
    job.start();
    ASSERT_TRUE(processUntil([&] { return job.units > 2; }));
    // The second pause() below races with the thread leaving the first one, so the sequence is
    // repeated to meet different timings.
    for (int round = 1; round <= 20; ++round) {
        job.pause();
        ASSERT_TRUE(processUntil([&] { return job.getStatus() == BatchJob::Paused && job.pauses == round; }))
            << round;
        job.unpause();
        job.setStatus(BatchJob::Running);
        // This request may arrive before the thread has woken. The resume must still be counted,
        // and only then may the job pause again; a lost resume would leave `resumes` at round - 1
        // and the wait would fail.
        job.pause();
        ASSERT_TRUE(processUntil([&] { return job.resumes == round; })) << round;
        ASSERT_TRUE(processUntil([&] { return job.getStatus() == BatchJob::Paused && job.pauses == round + 1; }))
            << round;
        job.unpause();
        job.setStatus(BatchJob::Running);
        ASSERT_TRUE(processUntil([&] { return job.resumes == round + 1; })) << round;
        // Each round adds two pauses and two resumes, while the next round expects one more than
        // this round's number. In round 1 both counters reach 2 and go back to 1, so the first
        // pause of round 2 brings them to the expected 2. The wait above makes sure the thread has
        // counted its last resume before the reset.
        job.pauses = round;
        job.resumes = round;
    }
    job.finish = true;
    ASSERT_TRUE(job.wait(60000));
    EXPECT_EQ(job.getStatus(), BatchJob::Finished);
}

TEST_F(BatchJobTest, AbortAndWaitWakesAPausedJobAndKeepsItsPausability)
{
    for (bool pausable : {true, false}) {
        LoopingJob job(pausable);
        job.setStatus(BatchJob::Running);
        job.start();
        ASSERT_TRUE(processUntil([&] { return job.units > 2; }));
        if (pausable) {
            job.pause();
            // The abort must find the thread held in its pause, the case in which it has to be
            // woken before it can see the request.
            ASSERT_TRUE(processUntil([&] { return job.getStatus() == BatchJob::Paused; }));
        }
        job.abortJobAndWait();
        EXPECT_TRUE(job.isFinished());
        // Waking a paused job must not leave the job changed: the flag has to read as it did at
        // construction, for both kinds.
        EXPECT_EQ(job.isPausable(), pausable);
        EXPECT_EQ(job.getStatus(), BatchJob::Aborted);
    }
}

TEST_F(BatchJobTest, ErrorBecomesFinishedWithErrorAfterTheKindsAbort)
{
    // `set` is what startJob() leaves behind, `final` the status after the thread has ended. Error
    // leads to one abortJob() call and then FinishedWithError; a kind that sets FinishedWithError
    // itself keeps it without an abort.
    struct Case
    {
        Status set;
        Status final;
        int aborts;
    } const cases[] = {
        {BatchJob::Error, BatchJob::FinishedWithError, 1},
        {BatchJob::Running, BatchJob::Finished, 0},
        {BatchJob::FinishedWithError, BatchJob::FinishedWithError, 0},
    };
    for (Case const& c : cases) {
        ResultJob job(c.set);
        job.setStatus(BatchJob::Running);
        job.start();
        ASSERT_TRUE(job.wait(60000));
        EXPECT_EQ(job.getStatus(), c.final) << int(c.set);
        EXPECT_EQ(job.abortCalls, c.aborts) << int(c.set);
    }
}

TEST_F(BatchJobTest, TheChainIsCancelledOnlyWhenAbandonedAndAlwaysFreed)
{
    // The chain has two processors, so 2 cancels mean that each was told once. The last row stays
    // Running because an abort leaves a running job's status alone; the request by itself must be
    // enough to cancel.
    struct Case
    {
        Status status;
        bool abortRequested;
        int cancels;
    } const cases[] = {
        {BatchJob::Finished, false, 0},          {BatchJob::Aborted, false, 2}, {BatchJob::Error, false, 2},
        {BatchJob::FinishedWithError, false, 2}, {BatchJob::Running, true, 2},
    };
    for (Case const& c : cases) {
        Counts counts;
        ExportJob job;
        job.setExportStack(chainOf(counts, 2));
        // Handing the chain over also tells its processors which job they belong to.
        EXPECT_EQ(counts.job.load(), &job);
        job.setStatus(c.status);
        if (c.abortRequested)
            job.abortJob();
        // No thread was started, so the chain is cancelled and freed on this thread and the
        // tallies are final when the call returns.
        job.exportClipFinished();
        EXPECT_EQ(counts.cancelled, c.cancels) << int(c.status);
        EXPECT_EQ(counts.destroyed, 2) << int(c.status);
        EXPECT_EQ(job.exportStack(), nullptr);
        job.exportClipFinished(); // a second call finds nothing
        EXPECT_EQ(counts.destroyed, 2);
    }

    // A job that never finished its clip still frees its chain, and a new chain replaces the old one.
    Counts counts;
    {
        ExportJob job;
        job.setExportStack(chainOf(counts, 1));
        job.setExportStack(chainOf(counts, 1));
        // Only the first chain may be gone here; the second still belongs to the job until the
        // block ends.
        EXPECT_EQ(counts.destroyed, 1);
    }
    EXPECT_EQ(counts.destroyed, 2);
}

TEST_F(BatchJobTest, AJobDestroyedWhileItsThreadRunsAbortsAndWaits)
{
    // Both outlive the inner block because the job's destructor changes them at its end and they
    // are read afterwards.
    Counts counts;
    std::atomic<bool> ended{false};
    {
        auto job = boost::make_shared<LoopingJob>();
        job->setExportStack(chainOf(counts, 1));
        // Without a context object the lambda runs directly on the thread that emits finished(),
        // so the flag is atomic.
        QObject::connect(job.get(), &QThread::finished, [&ended] { ended = true; });
        job->setStatus(BatchJob::Running);
        job->start();
        ASSERT_TRUE(processUntil([&] { return job->units > 2; }));
        job->pause();
        ASSERT_TRUE(processUntil([&] { return job->getStatus() == BatchJob::Paused; }));
        // The last reference goes while the thread waits in its pause.
    }
    // Leaving the block must have waited for the thread; had it not, this flag could still be
    // false.
    EXPECT_TRUE(ended);
    EXPECT_EQ(counts.destroyed, 1);
}

TEST_F(BatchJobTest, ADirectReceiverMayReadTheStatusOnTheEmittingThread)
{
    LoopingJob job;
    // No lock is needed: this thread sets a status only before start() and reads the list after
    // wait().
    std::vector<Status> seen;
    // The receiver calls back into the job while the signal is being emitted, so setStatus() must
    // not hold a lock then that getStatus() also takes.
    QObject::connect(
        &job, &BatchJob::statusChanged, &job, [&](int, Status, Status) { seen.push_back(job.getStatus()); },
        Qt::DirectConnection);
    job.setStatus(BatchJob::Running);
    job.start();
    ASSERT_TRUE(processUntil([&] { return job.units > 2; }));
    job.pause();
    ASSERT_TRUE(processUntil([&] { return job.getStatus() == BatchJob::Paused; }));
    // No setStatus(Running) follows here, unlike in the batch list's resume, so it is left to the
    // job's thread to report that it goes on.
    job.unpause();
    job.finish = true;
    ASSERT_TRUE(job.wait(60000)) << "a receiver reading the status must not deadlock the job";
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), BatchJob::Finished);
}

TEST_F(BatchJobTest, JobIdsStayUniqueWhenJobsAreMadeOnSeveralThreads)
{
    std::vector<std::thread> threads;
    // The outer vector has its full size before the threads start and each thread appends to its
    // own inner one, so the ids need no lock.
    std::vector<std::vector<int>> ids(4);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&ids, t] {
            // Each job is a temporary that is gone before the next is made, so an id must not be
            // used again after its job has died either.
            for (int i = 0; i < 200; ++i)
                ids[t].push_back(BatchJob().getJobId());
        });
    }
    for (auto& thread : threads)
        thread.join();
    std::set<int> all;
    for (auto const& list : ids)
        all.insert(list.begin(), list.end());
    // Four threads with 200 jobs each; an id given twice would make the set smaller than 800.
    EXPECT_EQ(all.size(), 800u);
    BatchJob later;
    // Ids also grow: a job made after all the others gets a number above the highest so far.
    EXPECT_GT(later.getJobId(), *all.rbegin());
}

TEST_F(BatchJobTest, AJobAbortedBeforeItsThreadRunsEndsAbortedNotRunning)
{
    LoopingJob job;
    job.setStatus(BatchJob::Running);
    // Unlike a queued job, this one already says Running, so the abort leaves the status alone.
    // The thread has to set Aborted itself although it skips the work, or the job would look busy
    // for ever.
    job.abortJob();
    job.start();
    ASSERT_TRUE(job.wait(60000));
    EXPECT_FALSE(job.started) << "the work never began";
    EXPECT_EQ(job.getStatus(), BatchJob::Aborted);
}

TEST_F(BatchJobTest, StatusAndTextsReadFromOtherThreadsWhileJobsRunAndAbort)
{
    std::vector<boost::shared_ptr<LoopingJob>> jobs;
    for (int i = 0; i < 3; ++i) {
        jobs.push_back(boost::make_shared<LoopingJob>());
        jobs.back()->setStatus(BatchJob::Running);
        jobs.back()->start();
    }
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r) {
        readers.emplace_back([&] {
            while (!stop) {
                // The readers only copy shared pointers' targets through references; the list
                // itself is not changed once they have started.
                for (auto const& job : jobs) {
                    Status const status = job->getStatus();
                    QString const text = job->getName() + job->getDescription();
                    // The job's thread rewrites name and description at each unit, so these reads
                    // meet the writes. The test asks for a valid status and a text, not for a name
                    // and description of the same unit.
                    if (status >= BatchJob::NotQueued && status <= BatchJob::Finished && !text.isNull())
                        reads.fetch_add(1);
                    // Three readers ask for pauses and resumes at once, so the jobs are stopped
                    // below while the handshake is in full use.
                    job->pause();
                    job->unpause();
                }
            }
        });
    }
    ASSERT_TRUE(processUntil([&] { return reads > 3000; }));
    // Three ways to end, side by side: abort and wait, abort alone, and a normal finish.
    jobs[0]->abortJobAndWait();
    jobs[1]->abortJob();
    jobs[2]->finish = true;
    for (auto const& job : jobs)
        ASSERT_TRUE(job->wait(10000));
    // The readers stop only after all jobs have ended, so they also read and pause during and
    // after the last status change.
    stop = true;
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(jobs[0]->getStatus(), BatchJob::Aborted);
    EXPECT_EQ(jobs[1]->getStatus(), BatchJob::Aborted);
    EXPECT_EQ(jobs[2]->getStatus(), BatchJob::Finished);
}
