/*
 * Checks how BatchMonitor queues jobs, reports failures and shuts down, using small jobs whose end
 * status each test picks. The monitor starts a job, run() works on the job's own thread and ends
 * by setting a status, and the tests turn the event loop through processUntil until that status or
 * a message box can be seen. Timed jobs write what happened into a RunRecord, declared before them
 * so that it outlives them. Warning boxes are found among the application's top-level widgets, so
 * a test that raises one closes it before it ends.
 */
#include "apps/zarn-player/BatchMonitor.h"

#include "PlayerTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>

#include <boost/make_shared.hpp>

#include <atomic>
#include <chrono>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

namespace {

struct RunRecord
{
    std::mutex mutex;
    // Guarded by the mutex while jobs push to it; the tests read it unlocked after the last job
    // has set its status or the monitor is gone.
    std::vector<int> started;
    std::atomic<int> running{0};
    std::atomic<int> mostAtOnce{0};
};

// Works for a while on its own thread, or until aborted, and ends with the status it was given.
class TimedJob : public BatchJob
{
public:
    TimedJob(RunRecord& record, int number, int milliseconds, JobStatus outcome)
        : m_record(record), m_number(number), m_milliseconds(milliseconds), m_outcome(outcome)
    {
    }
    // Stops the thread here, since run() reads this class's members and they are gone by the time
    // a base destructor runs.
    ~TimedJob() override { stopThread(); }

    void run() override
    {
        int const now = ++m_record.running;
        // Raises the maximum without a lock: a failed exchange reloads most, and the loop ends
        // once now is no larger. With one job running and a second starting, now is 2 and most is
        // 1, so 2 is stored.
        int most = m_record.mostAtOnce;
        while (now > most && !m_record.mostAtOnce.compare_exchange_weak(most, now)) {
        }
        {
            std::lock_guard<std::mutex> lock(m_record.mutex);
            m_record.started.push_back(m_number);
        }
        auto const end = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_milliseconds);
        while (std::chrono::steady_clock::now() < end && !shouldAbort())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Counted down before the status is set, because a monitor that reacts to the status may
        // start the next job at once, which would then count 2.
        --m_record.running;
        setStatus(shouldAbort() ? Aborted : m_outcome);
    }

private:
    RunRecord& m_record;
    int m_number;
    int m_milliseconds;
    JobStatus m_outcome;
};

// Finds no memory as the monitor marks it running.
class NoMemoryJob : public TimedJob
{
public:
    using TimedJob::TimedJob;
    void setStatus(JobStatus status) override
    {
        // Throws for Running alone, so a later Error still goes through to the job.
        if (status == Running)
            throw std::bad_alloc();
        TimedJob::setStatus(status);
    }
};

// Ends with an error, giving its reason as an export job does: the description it had as a kind is replaced.
class RefusedJob : public BatchJob
{
public:
    RefusedJob(QString reason, JobStatus outcome) : m_reason(std::move(reason)), m_outcome(outcome)
    {
        setDescription(QStringLiteral("OpenEXR"));
    }
    ~RefusedJob() override { stopThread(); }
    void run() override
    {
        // An empty reason leaves the kind from the constructor in place. The reason goes in before
        // the status, so it is there for whoever reacts to the status.
        if (!m_reason.isEmpty())
            setDescription(m_reason);
        setStatus(m_outcome);
    }

private:
    QString m_reason;
    JobStatus m_outcome;
};

QList<QMessageBox*> visibleWarnings()
{
    QList<QMessageBox*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            boxes << box;
    }
    return boxes;
}

TEST(BatchMonitorTest, JobsRunOneAtATimeInArrivalOrderAndAFailureIsShownWithoutBlocking)
{
    playertest::app();
    RunRecord record;
    std::vector<boost::shared_ptr<TimedJob>> jobs = {
        boost::make_shared<TimedJob>(record, 1, 150, BatchJob::Finished),
        boost::make_shared<TimedJob>(record, 2, 50, BatchJob::Error),
        boost::make_shared<TimedJob>(record, 3, 20, BatchJob::Finished),
    };
    {
        BatchMonitor monitor;
        // Jobs arrive from another thread than the monitor's while the first one runs.
        std::thread feeder([&] {
            // The queued calls are just posted here and run on the monitor's thread once
            // processUntil turns the event loop, so join() does not wait for the jobs.
            for (auto const& job : jobs)
                QMetaObject::invokeMethod(&monitor, "addBatchJob", Qt::QueuedConnection,
                                          Q_ARG(BatchJobPtr, job));
        });
        feeder.join();
        // Waits for the last job and for the box, as the status is set on a job's thread and may
        // be seen before or after the box.
        ASSERT_TRUE(playertest::processUntil(
            [&] { return jobs.back()->getStatus() == BatchJob::Finished && !visibleWarnings().isEmpty(); }));
        EXPECT_EQ(jobs[0]->getStatus(), BatchJob::Finished);
        EXPECT_EQ(jobs[1]->getStatus(), BatchJob::Error);
        EXPECT_EQ(record.started, (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(record.mostAtOnce.load(), 1);

        QList<QMessageBox*> const warnings = visibleWarnings();
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_FALSE(warnings.front()->isModal());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        warnings.front()->close();
    }
}

// A job the monitor finds no memory for ends with an error that is shown, and the next job runs.
TEST(BatchMonitorTest, AJobThatFindsNoMemoryEndsWithAnErrorAndTheNextRuns)
{
    playertest::app();
    RunRecord record;
    auto failing = boost::make_shared<NoMemoryJob>(record, 1, 10, BatchJob::Finished);
    auto next = boost::make_shared<TimedJob>(record, 2, 10, BatchJob::Finished);
    {
        BatchMonitor monitor;
        monitor.addBatchJob(failing);
        monitor.addBatchJob(next);
        ASSERT_TRUE(playertest::processUntil(
            [&] { return next->getStatus() == BatchJob::Finished && !visibleWarnings().isEmpty(); }));
        EXPECT_EQ(failing->getStatus(), BatchJob::Error);
        // Job 1 threw before its run() was entered, so it left no number.
        EXPECT_EQ(record.started, std::vector<int>{2});
        QList<QMessageBox*> const warnings = visibleWarnings();
        ASSERT_EQ(warnings.size(), 1);
        warnings.front()->close();
    }
}

TEST(BatchMonitorTest, ClosingAbortsTheRunningJobAndLeavesTheRestUnstarted)
{
    playertest::app();
    RunRecord record;
    // Runs for 60 seconds unless aborted, twice the 30 allowed below, so waiting for its natural
    // end would fail the test.
    auto longJob = boost::make_shared<TimedJob>(record, 1, 60000, BatchJob::Finished);
    auto waiting = boost::make_shared<TimedJob>(record, 2, 10, BatchJob::Finished);
    auto const started = std::chrono::steady_clock::now();
    {
        BatchMonitor monitor;
        monitor.addBatchJob(longJob);
        monitor.addBatchJob(waiting);
        // Closing before run() has begun would leave no number in started.
        ASSERT_TRUE(playertest::processUntil([&] { return record.running == 1; }));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
    EXPECT_EQ(longJob->getStatus(), BatchJob::Aborted);
    EXPECT_EQ(waiting->getStatus(), BatchJob::Queued);
    EXPECT_EQ(record.started, std::vector<int>{1});
}

// A snapshot that could not be written says why in its box, as the job gave it: a job that gave no reason
// beyond its kind sends the reader to the log. The box said "See the log file" whatever the job had said.
TEST(BatchMonitorTest, AFailedSnapshotsBoxSaysWhyTheJobSaid)
{
    playertest::app();
    struct Case
    {
        QString reason;
        BatchJob::JobStatus outcome;
        QString shown;
    } const cases[] = {
        {QStringLiteral(
             "the look of A001 cannot be applied: its creative LUT /luts/gone.cube cannot be read: the "
             "file does not exist"),
         BatchJob::FinishedWithError,
         QStringLiteral(
             "the look of A001 cannot be applied: its creative LUT /luts/gone.cube cannot be read: the "
             "file does not exist")},
        {QString(), BatchJob::Error, QStringLiteral("See the log file for details.")},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        auto const job = boost::make_shared<RefusedJob>(c.reason, c.outcome);
        BatchMonitor monitor;
        monitor.addBatchJob(job);
        ASSERT_TRUE(playertest::processUntil([&] { return !visibleWarnings().isEmpty(); }));
        QList<QMessageBox*> const warnings = visibleWarnings();
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_EQ(warnings.front()->text(), QStringLiteral("The snapshot could not be exported."));
        EXPECT_EQ(warnings.front()->informativeText(), c.shown);
        EXPECT_FALSE(warnings.front()->isModal());
        // Left open, this box would end the next case's wait at once and be counted with its own.
        warnings.front()->close();
    }
}

} // namespace
