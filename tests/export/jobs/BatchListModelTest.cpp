// The batch list model as the export queue's scheduler: limits per mode, render-now, moves, pause and
// resume, cancel, clear processed, the status signals of started jobs, and the progress and ETA cells.
#include "export/jobs/BatchTestJob.h"

#include "export/jobs/JobsTestSupport.h"

#include "prefs/TranscodeGuiSettings.h"
#include "export/jobs/BatchListModel.h"
#include "support/NoRoomForThreads.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

namespace {

using JobPtr = boost::shared_ptr<BatchTestJob>;

// Gives each test a model with settings of its own. Jobs are started by calling jobUpdateTimeout()
// directly, which stands for one tick of the queue, so a test decides when the scheduler acts. The
// fixture keeps a reference to each job made by append(), so a job can still be asked for its
// status after the model has removed its row.
class BatchListModelTest : public JobsTest
{
protected:
    BatchListModelTest() : settings(boost::make_shared<TranscodeGuiSettings>()) { model.setTranscodeSettings(settings); }

    JobPtr append(BatchJob::JobMode mode = BatchJob::Sequential)
    {
        JobPtr job = testJob(mode);
        jobs.push_back(job);
        // New jobs go to the end, so a job's row is the number of rows before it. Tests that use
        // fixed rows rely on this.
        model.appendBatchJob(job);
        return job;
    }
    // Lets a running job end and waits until the model has heard its last status.
    void finish(JobPtr const& job, std::vector<BatchJob::JobStatus> statuses = {BatchJob::Finished})
    {
        // Read before the list is moved into the job, after which its content can no longer be
        // relied on.
        BatchJob::JobStatus const last = statuses.back();
        job->finish(std::move(statuses));
        ASSERT_TRUE(job->wait(20000));
        // An ended job keeps its row, but looking it up by id gives an invalid index once the
        // queue no longer counts it as running. The wait is needed because the status is set on
        // the job's thread and the model hears of it later.
        ASSERT_TRUE(processUntil([&] { return model.getBatchJobIndex(job->getJobId()) == QModelIndex(); }));
        EXPECT_EQ(job->getStatus(), last);
    }
    // Read through the model's rows rather than from the jobs, so the order of the rows is checked
    // as well.
    std::vector<BatchJob::JobStatus> statuses() const
    {
        std::vector<BatchJob::JobStatus> result;
        for (int row = 0; row < model.rowCount(); ++row)
            result.push_back(model.getSelectedBatchJobStatus(model.index(row, 0)));
        return result;
    }
    void TearDown() override
    {
        // Runs before the members are destroyed and also after a failed assertion, so a job still
        // at work is told to end before the model goes.
        for (JobPtr const& job : jobs)
            job->finish({BatchJob::Finished});
    }

    // Declared before the model, so it is built first and destroyed last.
    boost::shared_ptr<TranscodeGuiSettings> settings;
    BatchListModel model;
    std::vector<JobPtr> jobs;
};

using S = BatchJob::JobStatus;

} // namespace

TEST_F(BatchListModelTest, OneSequentialJobRunsWhileParallelJobsFillTheirLimit)
{
    // The limit counts parallel jobs only. One sequential job runs beside them, which makes three
    // running jobs here.
    settings->maxExportJobs = 2;
    JobPtr const first = append();
    JobPtr const second = append();
    JobPtr const p1 = append(BatchJob::Parallel);
    JobPtr const p2 = append(BatchJob::Parallel);
    JobPtr const p3 = append(BatchJob::Parallel);
    model.jobUpdateTimeout();
    EXPECT_EQ(statuses(), (std::vector<S>{S::Running, S::Queued, S::Running, S::Running, S::Queued}));
    // A second tick with nothing changed must not start one more: the slots are still taken.
    model.jobUpdateTimeout();
    EXPECT_EQ(p3->getStatus(), S::Queued);

    // The two running parallel jobs end on their threads at the same time.
    p1->finish({S::Finished});
    // One job succeeds and one fails, as both kinds of end must free the slot.
    p2->finish({S::Error, S::FinishedWithError});
    ASSERT_TRUE(p1->wait(20000) && p2->wait(20000));
    ASSERT_TRUE(processUntil([&] { return !model.getBatchJobIndex(p2->getJobId()).isValid() &&
                                          !model.getBatchJobIndex(p1->getJobId()).isValid(); }));
    model.jobUpdateTimeout();
    EXPECT_EQ(p3->getStatus(), S::Running);
    // The two freed slots are no use to a sequential job, which waits for the first one to end.
    EXPECT_EQ(second->getStatus(), S::Queued);

    finish(first);
    model.jobUpdateTimeout();
    EXPECT_EQ(second->getStatus(), S::Running);
    // The second sequential job and p3 are the two that run now.
    EXPECT_EQ(model.getNumberOfActiveBatchJobs(), 2);
}

TEST_F(BatchListModelTest, NoParallelJobStartsWithALimitOfZero)
{
    settings->maxExportJobs = 0;
    JobPtr const parallel = append(BatchJob::Parallel);
    JobPtr const sequential = append();
    model.jobUpdateTimeout();
    EXPECT_EQ(parallel->getStatus(), S::Queued);
    EXPECT_EQ(sequential->getStatus(), S::Running);
}

TEST_F(BatchListModelTest, WithoutRenderingImmediatelyJobsWaitForRender)
{
    settings->renderImmediately = false;
    JobPtr const a = append();
    JobPtr const p = append(BatchJob::Parallel);
    model.jobUpdateTimeout();
    EXPECT_EQ(statuses(), (std::vector<S>{S::Queued, S::Queued}));
    // Marks the jobs that are in the queue at this moment. The one appended next is not marked, so
    // it stays queued even when the sequential slot becomes free below.
    model.renderCurrentBatchJobs();
    JobPtr const late = append();
    model.jobUpdateTimeout();
    EXPECT_EQ(statuses(), (std::vector<S>{S::Running, S::Running, S::Queued}));
    finish(a);
    model.jobUpdateTimeout();
    EXPECT_EQ(late->getStatus(), S::Queued);
    EXPECT_FALSE(late->getRenderNow());
}

TEST_F(BatchListModelTest, StartedJobsReportTheirStatusOnceAndCancelledQueuedJobsNot)
{
    // jobStatusChanged has two overloads, so the one with job, old and new status has to be picked
    // by its argument types.
    QSignalSpy changes(&model, QOverload<BatchJobPtr, S, S>::of(&BatchListModel::jobStatusChanged));
    QSignalSpy finished(&model, &BatchListModel::jobFinished);
    JobPtr const failing = append();
    JobPtr const cancelled = append();
    // The job has not been started, so its abort must change its own status without a signal from
    // the model.
    model.cancelBatchJob(model.index(1, 0));
    EXPECT_EQ(cancelled->getStatus(), S::Aborted);
    EXPECT_EQ(changes.count(), 0);

    model.jobUpdateTimeout();
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(2).value<S>(), S::Running);
    finish(failing, {S::Error, S::FinishedWithError});
    // Delivers whatever is still queued, so that a third signal, if there were one, would be
    // counted.
    QCoreApplication::processEvents();
    // Running and Error. The step from Error to FinishedWithError is the same end and must not be
    // reported again.
    ASSERT_EQ(changes.count(), 2);
    EXPECT_EQ(changes.at(1).at(0).value<BatchJobPtr>(), failing);
    EXPECT_EQ(changes.at(1).at(2).value<S>(), S::Error);
    // jobFinished is kept for success; the job that failed must not raise it.
    EXPECT_EQ(finished.count(), 0);

    JobPtr const good = append();
    model.jobUpdateTimeout();
    finish(good);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).value<BatchJobPtr>(), good);
}

// Without a window the queue itself keeps the batch log: one line at the first end of every job it started,
// none for a job cancelled while it waited.
TEST_F(BatchListModelTest, TheQueueLogsTheFirstEndOfEveryJobItStarted)
{
    // Lines from earlier tests or runs would otherwise be in the same day's file and upset the
    // count.
    QDir(BatchListModel::batchLogFolder()).removeRecursively();
    JobPtr const failing = append();
    append();
    model.cancelBatchJob(model.index(1, 0));
    model.jobUpdateTimeout();
    finish(failing, {S::Error, S::FinishedWithError});
    QCoreApplication::processEvents();
    JobPtr const good = append();
    model.jobUpdateTimeout();
    finish(good);

    QFile log(BatchListModel::batchLogFile(QDate::currentDate()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly | QIODevice::Text));
    // The text ends in a line break, and the empty piece behind it must not count as a line.
    QStringList const lines = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
    // The failed and the good job have a line each, in the order they ended; the cancelled one has
    // none.
    ASSERT_EQ(lines.size(), 2);
    // The failed job is logged at its first end, so the line says ERROR although the job went on
    // to FinishedWithError.
    EXPECT_TRUE(lines[0].contains("\tERROR")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(failing->getName() + "\tDPX\tDailies\t")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains("\tFINISHED        " + good->getName() + "\t")) << lines[1].toStdString();
}

TEST_F(BatchListModelTest, BatchFinishedComesOnceAfterTheLastJobAndOnlyAfterAnAppend)
{
    QSignalSpy over(&model, &BatchListModel::batchFinished);
    JobPtr const a = append();
    // Two ticks while the job runs must not end the batch, and two ticks after its end must report
    // it only once.
    model.jobUpdateTimeout();
    model.jobUpdateTimeout();
    EXPECT_EQ(over.count(), 0);
    finish(a);
    model.jobUpdateTimeout();
    model.jobUpdateTimeout();
    EXPECT_EQ(over.count(), 1);

    // A paused job and a job waiting for its slot hold nothing open.
    JobPtr const running = append();
    model.jobUpdateTimeout();
    // Row 1, because the finished job still holds row 0.
    model.toggleBatchJobPauseState(model.index(1, 0));
    ASSERT_TRUE(processUntil([&] { return running->getStatus() == S::Paused; }));
    // The paused job keeps the sequential slot, so this one stays queued. Neither is running, and
    // the tick reports the end of the batch a second time.
    append();
    model.jobUpdateTimeout();
    EXPECT_EQ(over.count(), 2);
}

TEST_F(BatchListModelTest, ThePauseToggleAndTheBatchPauseReachRunningJobs)
{
    JobPtr const job = append();
    model.jobUpdateTimeout();
    QModelIndex const row = model.index(0, 0);
    QSignalSpy paused(&model, &BatchListModel::jobsPaused);
    QSignalSpy aboutToResume(&model, &BatchListModel::jobsAboutToBeResumed);
    QSignalSpy resumed(&model, &BatchListModel::jobsResumed);
    QSignalSpy toggled(&model, QOverload<QModelIndex>::of(&BatchListModel::jobStatusChanged));

    model.toggleBatchJobPauseState(row);
    ASSERT_TRUE(processUntil([&] { return job->getStatus() == S::Paused; }));
    EXPECT_EQ(paused.count(), 1);
    model.toggleBatchJobPauseState(row);
    // Checked without waiting: the model sets Running itself on a resume and does not leave it to
    // the job's thread.
    EXPECT_EQ(job->getStatus(), S::Running);
    EXPECT_EQ(aboutToResume.count(), 1);
    EXPECT_EQ(resumed.count(), 1);
    // The row signal comes once for the pause and once for the resume.
    EXPECT_EQ(toggled.count(), 2);

    // The job's thread leaves its pause before it can take the next request.
    QThread::msleep(100);
    model.pauseRunningBatchJobs();
    ASSERT_TRUE(processUntil([&] { return job->getStatus() == S::Paused; }));
    model.resumeRunningBatchJobs();
    EXPECT_EQ(job->getStatus(), S::Running);

    // A queued job has nothing to toggle.
    JobPtr const queued = append();
    // Both jobs are sequential and the first holds the slot, so row 1 is still queued.
    model.toggleBatchJobPauseState(model.index(1, 0));
    EXPECT_EQ(queued->getStatus(), S::Queued);
    // With no row selected the view's index is invalid, and the call must simply return.
    model.toggleBatchJobPauseState(QModelIndex());
}

TEST_F(BatchListModelTest, MovesSwapQueuedNeighboursOnly)
{
    JobPtr const running = append();
    model.jobUpdateTimeout();
    JobPtr const b = append();
    JobPtr const c = append();
    // Column 0 holds the job's id, which tells the rows apart after a swap.
    auto idAt = [this](int row) { return model.data(model.index(row, 0)).toInt(); };

    // The rows are the running job, b and c. A move that is refused returns the row it was asked
    // for, so a selection set from the result stays where it is.
    struct Case
    {
        char const* what;
        bool up;
        int row;
        int resultRow;
    } const cases[] = {
        {"the top row up", true, 0, 0},
        {"below a running job up", true, 1, 1},
        {"the bottom row down", false, 2, 2},
        {"a running job down", false, 0, 0},
    };
    for (Case const& m : cases) {
        QModelIndex const result = m.up ? model.moveBatchJobUpInQueue(model.index(m.row, 0))
                                        : model.moveBatchJobDownInQueue(model.index(m.row, 0));
        EXPECT_EQ(result.row(), m.resultRow) << m.what;
    }
    EXPECT_FALSE(model.moveBatchJobUpInQueue(QModelIndex()).isValid());
    // A move that works returns the job's new row: b goes from 1 to 2 and c takes its place. The
    // move up then restores the order.
    EXPECT_EQ(model.moveBatchJobDownInQueue(model.index(1, 0)).row(), 2);
    EXPECT_EQ(idAt(1), c->getJobId());
    EXPECT_EQ(model.moveBatchJobUpInQueue(model.index(2, 0)).row(), 1);
    EXPECT_EQ(idAt(1), b->getJobId());
    EXPECT_EQ(model.getBatchJobIndex(running->getJobId()).row(), 0);
}

TEST_F(BatchListModelTest, ClearProcessedKeepsRunningAndQueuedJobsAndTheirRows)
{
    JobPtr const done = append();
    model.jobUpdateTimeout();
    finish(done);
    JobPtr const running = append();
    model.jobUpdateTimeout();
    append();
    JobPtr const aborted = append();
    model.cancelBatchJob(model.index(3, 0));
    // The four rows show each state side by side: the first and the last are processed, the two in
    // between must stay.
    ASSERT_EQ(statuses(), (std::vector<S>{S::Finished, S::Running, S::Queued, S::Aborted}));

    model.clearProcessedBatchJobs();
    EXPECT_EQ(statuses(), (std::vector<S>{S::Running, S::Queued}));
    // The running job moved from row 1 to row 0, and the lookup by id must follow it.
    EXPECT_EQ(model.getBatchJobIndex(running->getJobId()).row(), 0);

    QSignalSpy changes(&model, QOverload<BatchJobPtr, S, S>::of(&BatchListModel::jobStatusChanged));
    // An error whose thread still winds down stays until the thread has ended.
    running->finish({S::Error});
    // Waits for the model to hear of the error, then for the thread to end: the row may go only
    // when both have happened.
    ASSERT_TRUE(processUntil([&] { return changes.count() == 1; }));
    EXPECT_EQ(changes.at(0).at(0).value<BatchJobPtr>(), running);
    ASSERT_TRUE(running->wait(20000));
    model.clearProcessedBatchJobs();
    EXPECT_EQ(statuses(), (std::vector<S>{S::Queued}));
}

TEST_F(BatchListModelTest, ClearProcessedLeavesAnErrorWhoseThreadStillRuns)
{
    struct WindingDown : BatchTestJob
    {
        std::atomic<bool> release{false};
        // Replaces the whole thread body, so the job shows Error while its thread is held until
        // the test releases it.
        void run() override
        {
            setStatus(Error);
            while (!release)
                QThread::msleep(2);
            setStatus(FinishedWithError);
        }
        // Lets the loop end if a failed assertion leaves the test before it is released; otherwise
        // the thread would run on.
        ~WindingDown() override { release = true; }
    };
    auto job = boost::make_shared<WindingDown>();
    model.appendBatchJob(job);
    model.jobUpdateTimeout();
    ASSERT_TRUE(processUntil([&] { return job->getStatus() == S::Error; }));
    // The status says Error, but the thread still uses the job, so the row has to stay.
    model.clearProcessedBatchJobs();
    ASSERT_EQ(model.rowCount(), 1);
    job->release = true;
    ASSERT_TRUE(job->wait(20000));
    model.clearProcessedBatchJobs();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(BatchListModelTest, ProgressEtaAndStatusCells)
{
    JobPtr const job = append();
    // The percentage is cut, not rounded: 99.9 shows as 99 %, so 100 % does not appear before the
    // work is done.
    job->progress = 0.999f;
    EXPECT_EQ(model.data(model.index(0, 5)).toString(), QStringLiteral("99 %"));
    // A job that has not started shows a dash; a running one without an estimate shows an empty
    // cell.
    EXPECT_EQ(model.data(model.index(0, 6)).toString(), QStringLiteral("-"));
    model.jobUpdateTimeout();
    // Ten seconds of set-up before the first frames, then 10 % of the work in two seconds: no estimate
    // until a second tick has seen work done since the first.
    job->progress = 0.0f;
    job->elapsed = 10000;
    model.jobUpdateTimeout();
    EXPECT_EQ(model.data(model.index(0, 6)).toString(), QString());
    job->progress = 0.1f;
    job->elapsed = 12000;
    model.jobUpdateTimeout();
    EXPECT_EQ(model.data(model.index(0, 6)).toString(), QString());
    // 15 % more in three seconds: 75 % left at that pace, not at the pace the set-up dragged down.
    job->progress = 0.25f;
    job->elapsed = 15000;
    model.jobUpdateTimeout();
    // Measured from the first sample with work done, 10 % at 12 s: 15 % in 3 s is 5 % a second, so
    // 75 % takes 15 s. Measured from the start, 25 % in 15 s would have given 45 s.
    EXPECT_EQ(model.data(model.index(0, 6)).toString(), QStringLiteral("00:00:15"));

    // The estimate is the work left divided by the pace since the start sample. Half done in an
    // hour leaves another hour; 1 % in an hour would leave 99 hours, which is shown as empty. A
    // finished job shows zero, not an empty cell.
    struct Case
    {
        float progress;
        qint64 elapsed;
        float startProgress;
        qint64 startElapsed;
        char const* text;
    } const cases[] = {
        {0.0f, 1000, 0.0f, 0, ""},    // nothing done yet: no guess
        {0.2f, 5000, 0.2f, 4000, ""}, // nothing done since the start sample
        {0.5f, 3600000, 0.0f, 0, "01:00:00"},
        {0.01f, 3600000, 0.0f, 0, ""}, // 99 hours left
        {1.0f, 5000, 0.5f, 1000, "00:00:00"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(BatchListModel::etaText(c.progress, c.elapsed, c.startProgress, c.startElapsed),
                  QString::fromLatin1(c.text))
            << c.progress;

    EXPECT_EQ(model.data(model.index(0, 7)).toString(), QStringLiteral("Running"));
    EXPECT_EQ(model.data(model.index(0, 7), Qt::BackgroundRole).value<QColor>(), QColor(128, 128, 0, 50));
    // The colour belongs to the status cell alone; other columns return an invalid value, so the
    // view keeps its own background.
    EXPECT_FALSE(model.data(model.index(0, 6), Qt::BackgroundRole).isValid());
    EXPECT_EQ(model.data(model.index(0, 3), Qt::TextAlignmentRole).toInt(), 132);
    EXPECT_FALSE(model.flags(model.index(0, 7)) & Qt::ItemIsSelectable);
    EXPECT_TRUE(model.flags(model.index(0, 6)) & Qt::ItemIsSelectable);
    EXPECT_EQ(model.headerData(8, Qt::Horizontal).toString(), QStringLiteral("Details"));
    // Column 8 is the last one, so the next header is empty rather than a repeated or default
    // text.
    EXPECT_FALSE(model.headerData(9, Qt::Horizontal).isValid());
    EXPECT_EQ(model.data(model.index(0, 8)).toString(), QStringLiteral("DPX"));
}

TEST_F(BatchListModelTest, ForcedCancelAllTerminatesAJobThatDoesNotStop)
{
    struct Stubborn : BatchJob
    {
        std::atomic<bool> stop{false};
        // Looks at its own flag alone and not at shouldAbort(), so the usual abort cannot end it.
        void run() override
        {
            while (!stop)
                QThread::msleep(5);
        }
        ~Stubborn() override
        {
            // The flag has to be set before stopThread(), or the loop would give the thread no
            // reason to end.
            stop = true;
            stopThread();
        }
    };
    auto stubborn = boost::make_shared<Stubborn>();
    JobPtr const queued = testJob();
    model.appendBatchJob(stubborn);
    model.appendBatchJob(queued);
    model.jobUpdateTimeout();
    ASSERT_TRUE(stubborn->isRunning());
    // The forced form must not wait for ever: after 5000 ms without an end the thread is
    // terminated, and the queued job is aborted too.
    model.cancelAllBatchJobs(true);
    EXPECT_FALSE(stubborn->isRunning());
    EXPECT_EQ(queued->getStatus(), S::Aborted);
    EXPECT_GT(countOf("did not stop within 5000 ms and was terminated"), 0);
    // Cancelling ends the jobs but keeps their rows; removing them is left to clearing the
    // processed ones.
    EXPECT_EQ(model.rowCount(), 2);
    // The slots are free again.
    JobPtr const next = append();
    model.jobUpdateTimeout();
    EXPECT_EQ(next->getStatus(), S::Running);
}

TEST_F(BatchListModelTest, ACancelledRowShowsAbortedAsSoonAsItsJobHasStopped)
{
    JobPtr const job = append();
    // Parallel, so that it runs beside the sequential job and is still running when the first row
    // is cancelled.
    JobPtr const other = append(BatchJob::Parallel);
    model.jobUpdateTimeout();
    ASSERT_EQ(statuses(), (std::vector<S>{S::Running, S::Running}));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.cancelBatchJob(model.index(0, 0));
    // Without a tick of the queue or an event: the view repaints the row from this signal.
    ASSERT_EQ(changed.count(), 1);
    // The signal may cover more than one cell, so the test asks only that row 0 and the status
    // column 7 lie inside its range.
    EXPECT_LE(changed.at(0).at(0).toModelIndex().row(), 0);
    EXPECT_GE(changed.at(0).at(1).toModelIndex().row(), 0);
    EXPECT_GE(changed.at(0).at(1).toModelIndex().column(), 7);
    EXPECT_EQ(model.data(model.index(0, 7)).toString(), QStringLiteral("Aborted"));

    // The first row has already ended, so the one further signal is for the job in row 1.
    model.cancelAllBatchJobs(false);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(1).at(1).toModelIndex().row(), 1);
    EXPECT_EQ(model.data(model.index(1, 7)).toString(), QStringLiteral("Aborted"));
}

// Where the system has no room for a job's thread, the job ends as an Error that says so, and the queue
// no longer counts it as running: nobody waits for it for ever.
TEST_F(BatchListModelTest, AJobWhoseThreadCannotStartEndsAsAnErrorThatSaysSo)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers' allocator cannot run in a held address space";
#endif
    // The body reports through its return value, so each failure has a number of its own. A status
    // is offset by 10 to keep it apart from the codes 2 and 3.
    int const code = pellix::test::runWithoutRoomForThreads([this] {
        JobPtr const job = append();
        QSignalSpy ended(&model, QOverload<BatchJobPtr, BatchJob::JobStatus, BatchJob::JobStatus>::of(
                                     &BatchListModel::jobStatusChanged));
        model.jobUpdateTimeout();
        // Checked right after the tick: the failed start must already show as Error, since there
        // is no thread that could report it later.
        if (job->getStatus() != S::Error)
            return 10 + int(job->getStatus());
        if (job->getDescription() != QStringLiteral("no thread could be started for the job"))
            return 2;
        // The queue must have let the job go and also have signalled its end; either one missing
        // gives 3.
        if (model.getBatchJobIndex(job->getJobId()).isValid() || ended.isEmpty())
            return 3;
        return 0;
    });
    if (code == 77)
        GTEST_SKIP() << "the address space cannot be held here";
    EXPECT_EQ(code, 0) << "10 + the status the job stayed in; 2: another description; 3: still running "
                          "for the queue, or its end unheard";
}
