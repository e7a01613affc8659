/*
 * Runs the asynchronous decoder on a small generated clip and compares what it delivers with the
 * samples the writer stored. A request passes from handleRequest to a free job and into the SDK,
 * whose callback sets the status and completes the job, and the request then announces its final
 * state. Completions counts these announcements, so tests wait on it before looking at results. A
 * request that is not taken is answered with false; a submission that fails after being taken ends
 * in an abort.
 */
#include "DecodeTestSupport.h"

#include "core/Logger.h"
#include "decode/DecodeQueueManager.h"
#include "decode/ImageRequest.h"
#include "decode/RawAsyncSoftwareDecoder.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace K7Q;
using namespace K7QSDK;

namespace {

ImageRequest::BufferAllocator heapAllocator()
{
    return [](Context*, unsigned long size, unsigned long) { return decodetest::pageAlignedBlock(size); };
}

boost::shared_ptr<ImageRequest> heapAsyncRequest(Clip* clip, std::uint64_t frame)
{
    boost::shared_ptr<ImageRequest> r(
        new ImageRequest_AsyncSoftware(nullptr, ModeDFRP, PixelRW6P, clip, frame, 0, ""));
    r->setBufferAllocator(heapAllocator());
    return r;
}

// The mosaic part of a raw hand-off: u16 little-endian after the 4096-byte header.
std::vector<uint16_t> mosaicOf(boost::shared_ptr<ImageRequest> const& r, std::size_t samples)
{
    unsigned long size = 0;
    auto buffer = r->getImageBuffer(size);
    // A missing or short buffer gives an empty vector, which makes the comparison fail instead of
    // reading past the end; 64 * 32 samples need 8192 bytes.
    if (!buffer || size < 4096 + samples * 2)
        return {};
    std::vector<uint16_t> out(samples);
    std::memcpy(out.data(), static_cast<unsigned char*>(buffer.get()) + 4096, samples * 2);
    return out;
}

TEST(RawAsyncSoftwareDecoder, OpensTheLibraryWithOneThreadLessThanItHas)
{
    struct Row
    {
        // One thread is left free, so 4 available give 3. The job count is the upper limit, as 8
        // out of 12 shows, and 1 the lower. With 0 available the job count is used as it is, since
        // 0 - 1 would wrap round.
        unsigned long jobs, available, threads;
    } const rows[] = {{8, 12, 8}, {8, 4, 3}, {0, 12, 1}, {8, 0, 8}, {4, 1, 1}};
    for (auto const& row : rows)
        EXPECT_EQ(RawAsyncSoftwareDecoder::openThreadCount(row.jobs, row.available), row.threads)
            << row.jobs << " " << row.available;
}

class RawAsyncSoftwareDecoderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_SDK();
        clip.reset(new decodetest::GeneratedClip(64, 32, 12));
        ASSERT_EQ(clip->clip.Status(), 0);
    }
    // The decoder is a local of the test body and is gone before these members are destroyed, so
    // the clip and the counter outlive its callbacks.
    std::unique_ptr<decodetest::GeneratedClip> clip;
    decodetest::Completions completions;
};

TEST_F(RawAsyncSoftwareDecoderTest, HandsOverTheWritersMosaics)
{
    RawAsyncSoftwareDecoder decoder;
    decoder.initialize(4, false, false);
    // The decoder's completions drive a queue, as the decoding context does.
    DecodeQueueManager queue;
    // Four jobs face twelve requests, so the handler can return false; the completion signal below
    // tells the queue that a job is free again.
    queue.setHandler([&](boost::shared_ptr<ImageRequest> r) { return decoder.handleRequest(r); });
    decoder.jobCompletedSignal.connect(
        [&](boost::shared_ptr<ImageRequest>) { queue.resourceChangedNotify(); });
    std::vector<boost::shared_ptr<ImageRequest>> requests;
    for (std::uint64_t f = 0; f < 12; ++f) {
        requests.push_back(heapAsyncRequest(&clip->clip, f));
        // Watching comes before queueing, since a quick decode could otherwise end before anyone
        // listens.
        completions.watch(requests.back());
        queue.enqueue(requests.back());
    }
    ASSERT_TRUE(completions.waitFor(12));
    EXPECT_EQ(completions.finished(), 12u);
    for (std::uint64_t f = 0; f < 12; ++f)
        EXPECT_EQ(mosaicOf(requests[f], 64 * 32), clip->mosaic(0, unsigned(f))) << "frame " << f;
    // Called while the queue still exists: the slot refers to it, and being declared later it is
    // destroyed before the decoder.
    decoder.allTasksComplete();
    EXPECT_EQ(queue.size(), 0u);
}

TEST_F(RawAsyncSoftwareDecoderTest, RefusesAbortedRequestsAndRequestsWithoutJobs)
{
    RawAsyncSoftwareDecoder decoder;
    decoder.initialize(2, false, false);
    auto aborted = heapAsyncRequest(&clip->clip, 0);
    aborted->decodeAborted(aborted);
    EXPECT_FALSE(decoder.handleRequest(aborted));

    RawAsyncSoftwareDecoder none;
    none.initialize(0, false, false);
    EXPECT_FALSE(none.handleRequest(heapAsyncRequest(&clip->clip, 0)));
}

TEST_F(RawAsyncSoftwareDecoderTest, RefusedSubmissionsAndMissingBuffersEndInAnAbort)
{
    RawAsyncSoftwareDecoder decoder;
    decoder.initialize(2, false, false);
    auto& stats = Logger::Instance().stats();
    // The statistics belong to a shared singleton, so the value is compared with this earlier
    // reading, not with zero.
    const std::uint64_t inFlight = stats.value(150);

    auto tooSmall = heapAsyncRequest(&clip->clip, 0);
    // Sixteen bytes cannot hold even the 4096-byte header, so the library turns the buffer down.
    tooSmall->setImageBuffer(boost::shared_ptr<void>(std::malloc(16), std::free), 16);
    completions.watch(tooSmall);
    ASSERT_TRUE(decoder.handleRequest(tooSmall));

    auto noBuffer = heapAsyncRequest(&clip->clip, 1);
    noBuffer->setBufferAllocator(
        [](Context*, unsigned long, unsigned long) { return boost::shared_ptr<void>(); });
    completions.watch(noBuffer);
    ASSERT_TRUE(decoder.handleRequest(noBuffer));

    ASSERT_TRUE(completions.waitFor(2));
    EXPECT_EQ(completions.aborted(), 2u);
    EXPECT_EQ(tooSmall->getDecodeStatus(), DecodeInvalidBuffer);
    EXPECT_EQ(noBuffer->getDecodeStatus(), DecodeOutOfMemory);
    EXPECT_EQ(stats.value(150), inFlight);
}

TEST_F(RawAsyncSoftwareDecoderTest, JobsInsideTheLibraryOutliveAShrinkingJobList)
{
    RawAsyncSoftwareDecoder decoder;
    decoder.initialize(4, false, false);
    std::vector<boost::shared_ptr<ImageRequest>> requests;
    for (std::uint64_t f = 0; f < 4; ++f) {
        requests.push_back(heapAsyncRequest(&clip->clip, f));
        completions.watch(requests.back());
        ASSERT_TRUE(decoder.handleRequest(requests.back()));
    }
    // All four jobs may still be inside the library here. Dropping them from the list must not
    // free memory the library uses, so they finish with correct samples while later requests are
    // refused.
    decoder.setNumJobs(0);
    ASSERT_TRUE(completions.waitFor(4));
    EXPECT_EQ(completions.finished(), 4u);
    for (std::uint64_t f = 0; f < 4; ++f)
        EXPECT_EQ(mosaicOf(requests[f], 64 * 32), clip->mosaic(0, unsigned(f)));
    decoder.allTasksComplete();
    EXPECT_FALSE(decoder.handleRequest(heapAsyncRequest(&clip->clip, 0)));
}

TEST_F(RawAsyncSoftwareDecoderTest, EveryRequestComesBackWhileTheJobListIsReplacedAsJobsEnd)
{
    // Replacing the list races the library's callbacks: a job that has just been freed but is still
    // handing its request back must keep its connection and stay alive until it has done so.
    RawAsyncSoftwareDecoder decoder;
    decoder.initialize(4, false, false);
    std::vector<boost::shared_ptr<ImageRequest>> requests;
    // A request may be refused while the list is being replaced, and a refused one sends no final
    // state; counting it would leave the wait below to time out.
    std::size_t submitted = 0;
    for (int round = 0; round < 300; ++round) {
        for (std::uint64_t f = 0; f < 4; ++f) {
            requests.push_back(heapAsyncRequest(&clip->clip, f));
            completions.watch(requests.back());
            if (decoder.handleRequest(requests.back()))
                ++submitted;
        }
        // Setting the same number still replaces the list, and 300 rounds give the race many
        // chances to show.
        decoder.setNumJobs(4);
        ASSERT_TRUE(completions.waitFor(submitted)) << "round " << round;
    }
    EXPECT_EQ(completions.finished(), submitted);
    decoder.allTasksComplete();
}

TEST_F(RawAsyncSoftwareDecoderTest, AnAbortWaitsUntilTheLibraryHasLetGo)
{
    RawAsyncSoftwareDecoder decoder;
    decoder.initialize(4, false, false);
    std::vector<boost::shared_ptr<ImageRequest>> requests;
    for (std::uint64_t f = 0; f < 4; ++f) {
        requests.push_back(heapAsyncRequest(&clip->clip, f));
        completions.watch(requests.back());
        ASSERT_TRUE(decoder.handleRequest(requests.back()));
    }
    // Once abort returns, the library no longer writes into the request's buffer.
    for (auto& r : requests) {
        r->abort();
        EXPECT_FALSE(static_cast<ImageRequest_AsyncSoftware*>(r.get())->hasJobInFlight());
    }
    ASSERT_TRUE(completions.waitFor(4));
    // An abort can arrive after the frame is already done, so both outcomes are right.
    for (auto& r : requests)
        EXPECT_TRUE(r->getDecodeStatus() == DecodeOK || r->getDecodeStatus() == DecodeCancelled);
}

TEST_F(RawAsyncSoftwareDecoderTest, TheCallbackLogsFailuresAtTheirLevel)
{
    decodetest::LogCapture log;
    K7Q::AsyncDecompressCallback(nullptr, DecodeFailed);
    EXPECT_EQ(log.levelOf("VQ Callback - item returned is NULL!!! Error: 6"), 4);

    struct Row
    {
        // Level -1 and no text mark the cancelled case, which is an ordinary end and logs no
        // failure.
        DecodeStatus status;
        int level;
        char const* text;
    } const rows[] = {{DecodeCancelled, -1, nullptr},
                      {DecodeFailed, 8, "decode failed because of a corrupt frame."},
                      {DecodeIOError, 1, "I/O error reading the frame."},
                      {DecodeStatus(77), 1, "has no description"}};
    for (auto const& row : rows) {
        AsyncDecompressSoftwareJob job(0);
        auto r = heapAsyncRequest(&clip->clip, 4);
        r->setImageBuffer(boost::shared_ptr<void>(std::malloc(16), std::free), 16);
        ASSERT_TRUE(job.acquire());
        ASSERT_TRUE(job.setRequest(r));
        // Differs from the DFRP of the request, so the log line has to name the mode of the job
        // itself.
        job.sdkJob().mode = ModeDQRG;
        int completed = 0;
        job.completed.connect([&](boost::shared_ptr<ImageRequest>) { ++completed; });
        const std::size_t failuresBefore = log.count("Async Decompress Callback - Decode Failed");
        // Called directly on this thread with no decode running, so the job's signal has fired by
        // the time it returns, for a failure as well as for a cancellation.
        K7Q::AsyncDecompressCallback(&job.sdkJob(), row.status);
        EXPECT_EQ(completed, 1);
        EXPECT_EQ(r->getDecodeStatus(), row.status);
        if (!row.text) {
            EXPECT_EQ(log.count("Async Decompress Callback - Decode Failed"), failuresBefore);
            continue;
        }
        EXPECT_EQ(log.levelOf(row.text), row.level);
        EXPECT_TRUE(log.contains("Mode: 'DQRG'"));
    }
}

TEST_F(RawAsyncSoftwareDecoderTest, TheAcceleratorShowsInTheStartLine)
{
    decodetest::LogCapture log;
    {
        // The inner block destroys the decoder while the capture still listens, because the
        // closing line is expected from its end.
        RawAsyncSoftwareDecoder decoder;
        decoder.initialize(2, true, false);
        EXPECT_TRUE(decoder.isAccelerator());
    }
    EXPECT_TRUE(log.contains("RASD: Enabled Async W/TMX 0x"));
    EXPECT_TRUE(log.contains("TMX: Enabled, Gpu Decoding: Disabled"));
    EXPECT_TRUE(log.contains("Closing Async"));
}

} // namespace
