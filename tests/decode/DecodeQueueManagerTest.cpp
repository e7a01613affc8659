/*
 * Tests the queue that offers requests to a handler and the job that carries one request through a
 * decode. The handler answers true to take a request and false to leave it queued until
 * resourceChangedNotify offers it again. A job must be acquired, given a request, started and
 * completed in that order, after which it is free again. Both record in the Logger's statistics,
 * which the whole process shares, so most checks compare with a reading taken earlier.
 */
#include "DecodeTestSupport.h"

#include "core/Logger.h"
#include "decode/AsyncDecompressSoftwareJob.h"
#include "decode/DecodeQueueManager.h"
#include "decode/ImageRequest.h"

#include <gtest/gtest.h>

#include <vector>

using namespace K7Q;

namespace {

// Nothing is decoded in these tests, so the clip may be null and the frame number serves only to
// tell requests apart.
boost::shared_ptr<ImageRequest> makeRequest(std::uint64_t frame)
{
    return boost::shared_ptr<ImageRequest>(new ImageRequest_Software(
        nullptr, K7QSDK::ModeDFRP, K7QSDK::PixelRB6I, nullptr, frame, 0, false, "", nullptr, nullptr));
}

// This value rises by one for each queued request and falls again as requests leave, whether
// handed over or dropped.
std::uint64_t queuedStat()
{
    return Logger::Instance().stats().value(170);
}

TEST(DecodeQueueManager, ARefusedRequestHoldsBackTheOthersInOrder)
{
    DecodeQueueManager queue;
    bool accept = false;
    std::vector<std::uint64_t> handed;
    queue.setHandler([&](boost::shared_ptr<ImageRequest> request) {
        if (!accept)
            return false;
        handed.push_back(request->frame());
        return true;
    });
    const std::uint64_t before = queuedStat();
    for (std::uint64_t f = 0; f < 3; ++f)
        queue.enqueue(makeRequest(f));
    EXPECT_EQ(queue.size(), 3u);
    EXPECT_EQ(queuedStat(), before + 3);
    // Changing the answer moves nothing by itself; the queue offers its requests again when it is
    // notified.
    accept = true;
    queue.resourceChangedNotify();
    // One notification empties the whole queue, in the order of arrival.
    EXPECT_EQ(handed, (std::vector<std::uint64_t>{0, 1, 2}));
    EXPECT_EQ(queuedStat(), before);
}

TEST(DecodeQueueManager, AbortedRequestsAreDroppedWithoutReachingTheHandler)
{
    DecodeQueueManager queue;
    bool accept = false;
    std::vector<std::uint64_t> handed;
    queue.setHandler([&](boost::shared_ptr<ImageRequest> request) {
        handed.push_back(request->frame());
        return accept;
    });
    auto first = makeRequest(1);
    auto second = makeRequest(2);
    queue.enqueue(first);
    queue.enqueue(second);
    const std::uint64_t before = queuedStat();
    // The handler notes refused offers too, so whatever enqueue caused is cleared before the part
    // that counts.
    handed.clear();
    first->decodeAborted(first);
    accept = true;
    queue.resourceChangedNotify();
    EXPECT_EQ(handed, std::vector<std::uint64_t>{2});
    // Both requests leave the count, although the handler saw only frame 2.
    EXPECT_EQ(queuedStat(), before - 2);

    // Without a handler nothing leaves.
    DecodeQueueManager idle;
    idle.enqueue(makeRequest(3));
    EXPECT_EQ(idle.size(), 1u);
    idle.takeAll();
}

TEST(DecodeQueueManager, AbortAllTellsEveryRequestOldestFirstAndMayBeResubmittedTo)
{
    DecodeQueueManager queue;
    std::vector<std::uint64_t> aborted;
    std::vector<boost::shared_ptr<ImageRequest>> requests = {makeRequest(1), makeRequest(2)};
    for (auto& request : requests) {
        // A listener that queues again from inside its abort must not deadlock on the queue.
        request->stateChanged.connect([&](boost::shared_ptr<ImageRequest> r, AsyncOperation::State state) {
            EXPECT_EQ(state, AsyncOperation::Aborted);
            aborted.push_back(r->frame());
            // Only frame 1 queues again, and frame 10 has no listener, so the resubmission happens
            // once.
            if (r->frame() == 1)
                queue.enqueue(makeRequest(10));
        });
        queue.enqueue(request);
    }
    queue.abortAll();
    EXPECT_EQ(aborted, (std::vector<std::uint64_t>{1, 2}));
    // Frame 10 arrived while abortAll was running and stays queued: only the requests present at
    // its start are aborted.
    EXPECT_EQ(queue.size(), 1u);
    queue.takeAll();
}

TEST(AsyncDecompressSoftwareJob, StartAndCompleteNeedAnAcquiredJob)
{
    decodetest::LogCapture log;
    AsyncDecompressSoftwareJob job(3);
    // A call out of order changes nothing; it returns false and logs at level 11.
    EXPECT_FALSE(job.start());
    EXPECT_EQ(log.levelOf("Job start attempted without being aquired!"), 11);
    EXPECT_FALSE(job.complete(K7QSDK::DecodeOK));
    EXPECT_EQ(log.levelOf("Job complete attempted without being aquired!"), 11);
    EXPECT_TRUE(job.acquire());
    // An acquired job cannot be taken a second time before it is released.
    EXPECT_FALSE(job.acquire());
    EXPECT_FALSE(job.start());
    EXPECT_TRUE(log.contains("Job start attempted without an image to request!"));
    EXPECT_FALSE(job.complete(K7QSDK::DecodeOK));
    // The refused completion does not release the job; only a successful one does.
    EXPECT_TRUE(job.isAcquired());

    // A request of the other kind fills nothing.
    EXPECT_FALSE(job.setRequest(makeRequest(0)));
}

TEST(AsyncDecompressSoftwareJob, CompletionRecordsItsStatistic)
{
    auto& stats = Logger::Instance().stats();
    // Pairs a decode status with the statistic that must gain a sample when a job completes with
    // it.
    struct Row
    {
        K7QSDK::DecodeStatus status;
        std::uint64_t stat;
    } const rows[] = {{K7QSDK::DecodeOK, 140}, {K7QSDK::DecodeOutOfMemory, 160}};
    for (auto const& row : rows) {
        AsyncDecompressSoftwareJob job(0);
        boost::shared_ptr<ImageRequest> request(
            new ImageRequest_AsyncSoftware(nullptr, K7QSDK::ModeDFRP, K7QSDK::PixelRW6P, nullptr, 0, 0, ""));
        // A shared_ptr to void cannot know how to delete an array of char, so the deleter casts
        // the pointer back first.
        request->setBufferAllocator([](Context*, unsigned long, unsigned long) {
            return boost::shared_ptr<void>(new char[16], [](void* p) { delete[] static_cast<char*>(p); });
        });
        request->setImageBuffer(
            boost::shared_ptr<void>(new char[16], [](void* p) { delete[] static_cast<char*>(p); }), 16);
        ASSERT_TRUE(job.acquire());
        ASSERT_TRUE(job.setRequest(request));
        // The SDK's job structure points back to the object around it, so that object has to stay
        // at its address while the job is in use.
        EXPECT_EQ(job.sdkJob().privateData, &job);
        int started = 0, completed = 0;
        job.started.connect([&](boost::shared_ptr<ImageRequest>) { ++started; });
        job.completed.connect([&](boost::shared_ptr<ImageRequest> r) {
            ++completed;
            EXPECT_EQ(r, request);
        });
        const std::size_t samplesBefore = stats.getStat(row.stat)->getData().size();
        const std::size_t decodeBefore = stats.getStat(0)->getData().size();
        ASSERT_TRUE(job.start());
        // The test passes in the status itself, so a failed decode can be played through without
        // provoking one.
        ASSERT_TRUE(job.complete(row.status));
        EXPECT_EQ(started, 1);
        EXPECT_EQ(completed, 1);
        EXPECT_FALSE(job.isAcquired());
        EXPECT_EQ(request->getDecodeStatus(), row.status);
        if (row.status != K7QSDK::DecodeOK) {
            // For a failure the recorded value is the status code itself.
            EXPECT_EQ(stats.value(160), std::uint64_t(row.status));
            EXPECT_EQ(request->getDecodeStatusString(), "Out of Memory");
        }
        // A statistic keeps at most this many samples. Once it is full its size no longer grows,
        // hence the smaller of one more and the cap.
        const std::size_t cap = ZarnPerformanceMonitoring::Stat::MaxSamples;
        EXPECT_EQ(stats.getStat(row.stat)->getData().size(), std::min(samplesBefore + 1, cap));
        // Statistic 0 gains a sample only from a successful decode; after a failure its size must
        // be unchanged.
        EXPECT_EQ(stats.getStat(0)->getData().size(),
                  row.status == K7QSDK::DecodeOK ? std::min(decodeBefore + 1, cap) : decodeBefore);
    }
}

} // namespace
