/*
 * Runs the frame queue's worker thread against a scripted decoder and checks what reaches that
 * decoder, in which order, and how dropped jobs end. The test thread adds jobs, while the worker
 * calls into RecordingDecoder, whose fields the two threads share under one mutex and condition
 * variable. A test first waits for frames to arrive, then ends the queue, and only then compares
 * the final results. In each test the decoder is declared before the queue that keeps a pointer to
 * it, so it is destroyed later.
 */
#include "clip/FIFODecodeJobQueue.h"
#include "frames/TovaZarnImage.h"

#include "imaging/core/LogCapture.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using ZARNGLUE::DecodeJobQueueItem;

namespace {

// Records the frames it is given; answers from a script, and can be told to refuse new jobs.
class RecordingDecoder : public ZARNGLUE::Decoder
{
public:
    bool canDecodeAnotherFrame(ZARNGLUE::DecodeJobQueue*) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        return ready;
    }
    // The frame is recorded and announced before the gate is checked, so waitForFrames can return
    // while the worker is still held in here.
    bool decodeFrame(boost::shared_ptr<DecodeJobQueueItem> const& item) override
    {
        std::unique_lock<std::mutex> lock(mutex);
        frames.push_back(item->frame);
        changed.notify_all();
        // Waiting releases the mutex, which lets openGate and received run while the worker is
        // held.
        changed.wait(lock, [this] { return !gateClosed; });
        // The script repeats by arrival number: with four answers the third frame gets answers[2],
        // and with the single answer false each frame is refused.
        const bool accept = answers.empty() ? true : answers[(frames.size() - 1) % answers.size()];
        changed.notify_all();
        return accept;
    }
    // Waits until `count` frames arrived; false after five seconds.
    bool waitForFrames(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(5), [&] { return frames.size() >= count; });
    }
    // Returns a copy made under the lock, so the caller can compare it while the worker goes on.
    std::vector<std::int64_t> received()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return frames;
    }
    void openGate()
    {
        std::lock_guard<std::mutex> lock(mutex);
        gateClosed = false;
        changed.notify_all();
    }
    void setReady(bool value)
    {
        std::lock_guard<std::mutex> lock(mutex);
        ready = value;
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::int64_t> frames;
    std::vector<bool> answers;
    bool ready = true;
    // While closed, decodeFrame holds the worker inside the decoder.
    bool gateClosed = false;
};

boost::shared_ptr<DecodeJobQueueItem> job(std::int64_t frame, bool withImage = false)
{
    boost::shared_ptr<DecodeJobQueueItem> item(new DecodeJobQueueItem);
    item->frame = frame;
    // The image is put into its asynchronous state before the job is queued, because the tests
    // later wait on it or ask whether it is still decoding.
    if (withImage) {
        item->image.reset(new TOVA::TovaZarnImage(2, 2, ZarnImage::BGR8));
        item->image->beginAsync();
    }
    return item;
}

} // namespace

TEST(FIFODecodeJobQueueTest, JobsArriveInOrderAndCountsFollowTheAnswers)
{
    // Capture starts before the worker exists, so its first log line is not missed.
    LogCapture log;
    RecordingDecoder decoder;
    decoder.answers = {true, true, false, true};
    ZARNGLUE::FIFODecodeJobQueue queue(&decoder);
    queue.start();
    for (std::int64_t frame : {10, 11, 12, 13})
        queue.addDecodeJob(job(frame));
    ASSERT_TRUE(decoder.waitForFrames(4));
    // A frame counts as arrived before its answer is returned, so the queue is ended before counts
    // and log lines are compared.
    queue.endAndWait();
    EXPECT_EQ(decoder.received(), (std::vector<std::int64_t>{10, 11, 12, 13}));
    // Three jobs are accepted, yet the count ends at 2: it reads 1 after frame 10, 2 after 11, and
    // 2 again after 13, which follows the refused 12.
    EXPECT_EQ(queue.jobCount(), 2);
    EXPECT_EQ(log.count("FIFODecodeQueue JobCount: 1 Frame: 10"), 1);
    EXPECT_EQ(log.count("FIFODecodeQueue JobCount: 2 Frame: 11"), 1);
    EXPECT_EQ(log.count("FIFODecodeQueue JobCount: 2 Frame: 13"), 1);
}

TEST(FIFODecodeJobQueueTest, BusyDecoderGetsNothingUntilItSignals)
{
    RecordingDecoder decoder;
    decoder.ready = false;
    ZARNGLUE::FIFODecodeJobQueue queue(&decoder);
    queue.start();
    queue.addDecodeJob(job(1));
    queue.addDecodeJob(job(2));
    EXPECT_TRUE(decoder.received().empty());
    EXPECT_TRUE(queue.HasJobs());
    // Readiness is set before the signal; in the other order the woken worker could still find the
    // decoder busy.
    decoder.setReady(true);
    queue.signalDecodeEnabled();
    ASSERT_TRUE(decoder.waitForFrames(2));
    queue.endAndWait();
}

TEST(FIFODecodeJobQueueTest, DroppedJobsEndTheirImages)
{
    RecordingDecoder decoder;
    decoder.ready = false;
    decoder.answers = {false};
    ZARNGLUE::FIFODecodeJobQueue queue(&decoder);
    queue.start();
    auto aborted = job(1, true);
    auto refused = job(2, true);
    queue.addDecodeJob(aborted);
    queue.addDecodeJob(refused);
    // The abort comes while the decoder is not ready, so job 1 is still queued when it is marked.
    aborted->image->abortDecode();
    decoder.setReady(true);
    queue.signalDecodeEnabled();

    // Neither waiter hangs: both images end with the reason.
    EXPECT_TRUE(aborted->image->waitForAsync(60000));
    EXPECT_TRUE(refused->image->waitForAsync(60000));
    EXPECT_FALSE(aborted->image->isDecodeOk());
    EXPECT_EQ(aborted->image->getErrorText(), "Decode abort was requested.");
    EXPECT_EQ(refused->image->getErrorText(), "Unable to assign frame to decoder.");
    queue.endAndWait();
    // Frame 1 is absent because the aborted job is dropped before decodeFrame, while job 2 gets
    // there and is refused.
    EXPECT_EQ(decoder.received(), std::vector<std::int64_t>{2});
}

TEST(FIFODecodeJobQueueTest, AbortAllWaitsUntilTheWorkerSleeps)
{
    RecordingDecoder decoder;
    decoder.gateClosed = true;
    ZARNGLUE::FIFODecodeJobQueue queue(&decoder);
    queue.start();
    queue.addDecodeJob(job(0));
    // The worker is inside the decoder with job 0 while three more wait.
    ASSERT_TRUE(decoder.waitForFrames(1));
    std::vector<boost::shared_ptr<DecodeJobQueueItem>> jobs{job(1, true), job(2, true), job(3, true)};
    for (auto const& j : jobs)
        queue.addDecodeJob(j);
    // Let the worker go on once the abort has reached every queued image.
    std::thread opener([&decoder, &jobs] {
        for (auto const& j : jobs) {
            while (!j->image->isAbortRequested())
                std::this_thread::yield();
        }
        decoder.openGate();
    });
    // This call blocks until the worker is done, and the worker is held at the gate, so another
    // thread has to open it. Opening it before the images are marked could let job 1 through to
    // the decoder.
    queue.abortAndWaitUntilFinished();
    opener.join();
    EXPECT_FALSE(queue.HasJobs());
    for (auto const& j : jobs) {
        EXPECT_TRUE(j->image->isAbortRequested());
        EXPECT_FALSE(j->image->isDecoding());
    }
    EXPECT_EQ(decoder.received(), std::vector<std::int64_t>{0});
    queue.endAndWait();
}

TEST(FIFODecodeJobQueueTest, TakingJobsAndEndingQueues)
{
    RecordingDecoder decoder;
    // With no worker running, nothing else takes jobs, so the first and last ones are predictable.
    ZARNGLUE::FIFODecodeJobQueue idle(&decoder);
    EXPECT_FALSE(idle.getFirstDecodeJob());
    EXPECT_FALSE(idle.getLastDecodeJob());
    idle.addDecodeJob(job(1));
    idle.addDecodeJob(job(2));
    idle.addDecodeJob(job(3));
    EXPECT_EQ(idle.getLastDecodeJob()->frame, 3);
    EXPECT_EQ(idle.getFirstDecodeJob()->frame, 1);
    // Never started: ends at once.
    idle.endAndWait();

    ZARNGLUE::FIFODecodeJobQueue sleeping(&decoder);
    sleeping.start();
    // Ending also has to work for a worker that was started and never given a job.
    sleeping.endAndWait();
    EXPECT_TRUE(sleeping.isFinished());
}
