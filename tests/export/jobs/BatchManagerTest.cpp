// The batch pause manager: playback holds the running jobs off for a while, a later request moves the end
// of the pause, and the batch list may end it itself.
#include "export/jobs/BatchManager.h"

#include "JobsTestSupport.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// The manager is one instance shared by the whole process, so a pause left over from one case
// would reach into the next. Cancelling both before and after each case keeps them independent.
class BatchManagerTest : public JobsTest
{
protected:
    BatchManagerTest()
    {
        // Each case starts with the manager idle.
        BatchManager::Instance().cancelTimedPause();
    }
    ~BatchManagerTest() override { BatchManager::Instance().cancelTimedPause(); }
};

} // namespace

TEST_F(BatchManagerTest, ASecondPauseMovesTheResumeToTenSecondsAfterIt)
{
    BatchManager& manager = BatchManager::Instance();
    QSignalSpy pauses(&manager, &BatchManager::pauseRunningBatchJobs);
    QSignalSpy resumes(&manager, &BatchManager::resumeRunningBatchJobs);
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(manager.timedPause(10000));
    EXPECT_TRUE(manager.isTimedPauseActive());
    ASSERT_TRUE(processUntil([&] { return clock.elapsed() >= 3000; }));
    // False says that a pause was already running: the call only moves its end, and the pause
    // signal is not sent again.
    EXPECT_FALSE(manager.timedPause(10000));
    EXPECT_EQ(pauses.count(), 1);

    ASSERT_TRUE(processUntil([&] { return resumes.count() > 0; }, 60000));
    qint64 const resumedAt = clock.elapsed();
    // The second call comes at about 3000 ms and asks for 10000, so the resume is due near 13000.
    // An end still counted from the first call would show at 10000, and one added to the time left
    // at 20000; both fall outside the bounds.
    EXPECT_GE(resumedAt, 12900) << "the pause ends 10 s after the second call";
    EXPECT_LT(resumedAt, 14500);
    EXPECT_EQ(pauses.count(), 1);
    EXPECT_EQ(resumes.count(), 1);
    EXPECT_FALSE(manager.isTimedPauseActive());
}

TEST_F(BatchManagerTest, CancelEndsThePauseSilentlyAndTheNextOnePausesAgain)
{
    BatchManager& manager = BatchManager::Instance();
    QSignalSpy pauses(&manager, &BatchManager::pauseRunningBatchJobs);
    QSignalSpy resumes(&manager, &BatchManager::resumeRunningBatchJobs);
    EXPECT_TRUE(manager.timedPause(300));
    manager.cancelTimedPause();
    EXPECT_FALSE(manager.isTimedPauseActive());
    QElapsedTimer clock;
    clock.start();
    // Twice the length of the cancelled pause, with events processed, so a timer that survived the
    // cancel would have fired by now.
    processUntil([&] { return clock.elapsed() > 600; });
    EXPECT_EQ(resumes.count(), 0) << "the jobs stay paused: the batch list resumes them itself";

    EXPECT_TRUE(manager.timedPause(100));
    // The spy has seen both pauses. Without the cancel the second call would have returned false
    // and the count would have stayed at 1.
    EXPECT_EQ(pauses.count(), 2);
    ASSERT_TRUE(processUntil([&] { return resumes.count() == 1; }, 60000));
}

TEST_F(BatchManagerTest, PausesAskedFromOtherThreadsSignalOnceAndResumeOnTheManagersThread)
{
    BatchManager& manager = BatchManager::Instance();
    QSignalSpy pauses(&manager, &BatchManager::pauseRunningBatchJobs);
    QSignalSpy resumes(&manager, &BatchManager::resumeRunningBatchJobs);
    std::vector<std::thread> threads;
    std::atomic<int> first{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i)
                first.fetch_add(manager.timedPause(200) ? 1 : 0);
        });
    }
    for (auto& thread : threads)
        thread.join();
    // Of the 200 calls just one finds no pause running. This thread is blocked in the joins
    // meanwhile, so a resume that needs its event loop cannot come between two calls and let a
    // second one start a pause.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(pauses.count(), 1);
    ASSERT_TRUE(processUntil([&] { return resumes.count() == 1; }, 60000));
}
