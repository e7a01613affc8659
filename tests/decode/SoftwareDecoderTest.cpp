/*
 * Runs software decode requests on a generated clip through a SoftwareDecoder and checks pixels,
 * status, job counts and log entries. A test builds a request around the clip and the gated
 * allocator, registers it with the completion watcher, hands it to the decoder and then waits,
 * because the decode finishes on another thread. Closing the allocator stalls a decode while it
 * asks for its output buffer, which holds the jobs busy at a known point until the gate opens.
 */
#include "DecodeTestSupport.h"

#include "core/Logger.h"
#include "decode/ImageRequest.h"
#include "decode/SoftwareDecoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <thread>

using namespace K7Q;
using namespace K7QSDK;

namespace {

// The allocator is attached after construction, so a request is complete only once this returns.
// Mode and pixel type default to the pair that most tests here share.
boost::shared_ptr<ImageRequest> request(Clip* clip, std::uint64_t frame,
                                        ImageRequest::BufferAllocator allocator,
                                        VideoDecodeMode mode = ModeDFRP, VideoPixelType type = PixelRB6I)
{
    boost::shared_ptr<ImageRequest> r(
        new ImageRequest_Software(nullptr, mode, type, clip, frame, 0, false, "", nullptr, nullptr));
    r->setBufferAllocator(std::move(allocator));
    return r;
}

// Copies the first bytes of the decoded image. A missing or too small buffer gives an empty
// vector, so a comparison with non-empty expected data fails instead of reading past the end.
std::vector<unsigned char> outputOf(boost::shared_ptr<ImageRequest> const& r, std::size_t bytes)
{
    unsigned long size = 0;
    auto buffer = r->getImageBuffer(size);
    if (!buffer || size < bytes)
        return {};
    auto* begin = static_cast<unsigned char*>(buffer.get());
    return std::vector<unsigned char>(begin, begin + bytes);
}

class SoftwareDecoderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_SDK();
        clip.reset(new decodetest::GeneratedClip(64, 32, 6));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a clip
        // that failed to open.
        ASSERT_EQ(clip->clip.Status(), 0);
    }
    // Requests hold a raw pointer into this clip. Each decoder is a local of its test body and is
    // therefore destroyed before the fixture's members.
    std::unique_ptr<decodetest::GeneratedClip> clip;
    decodetest::GatedAllocator allocator;
    decodetest::Completions completions;
};

TEST_F(SoftwareDecoderTest, DecodesTheFramesItIsGiven)
{
    SoftwareDecoder decoder;
    decoder.initialize(4);
    // Rows 0 and 1 differ just in the frame; rows 0 and 2 share frame 2 but differ in mode and
    // pixel type.
    struct Row
    {
        std::uint64_t frame;
        VideoDecodeMode mode;
        VideoPixelType type;
    } const rows[] = {{2, ModeDFRP, PixelRB6I},
                      {3, ModeDFRP, PixelRB6I},
                      {2, ModeDQRG, PixelBRA8},
                      {5, ModeDHRP, PixelRB6P}};
    std::vector<boost::shared_ptr<ImageRequest>> requests;
    for (auto const& row : rows) {
        requests.push_back(request(&clip->clip, row.frame, allocator.function(), row.mode, row.type));
        completions.watch(requests.back());
        ASSERT_TRUE(decoder.handleRequest(requests.back()));
    }
    ASSERT_TRUE(completions.waitFor(requests.size()));
    EXPECT_EQ(completions.finished(), requests.size());
    std::vector<std::vector<unsigned char>> outputs;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(i);
        const std::vector<unsigned char> want =
            decodetest::decodeDirectly(clip->clip, rows[i].frame, rows[i].mode, rows[i].type);
        // An empty expectation would also match the empty vector that outputOf returns for a
        // missing buffer, so it has to be ruled out first.
        ASSERT_FALSE(want.empty());
        EXPECT_EQ(outputOf(requests[i], want.size()), want);
        EXPECT_EQ(requests[i]->getDecodeStatus(), DecodeOK);
        // Kept for the check after the loop: if frames 2 and 3 had equal content, the comparisons
        // above could not reveal a wrong frame number.
        outputs.push_back(want);
    }
    EXPECT_NE(outputs[0], outputs[1]); // the frame number reaches the library
    EXPECT_EQ(decoder.getMaxDecodeBuffers(), 1u);
}

TEST_F(SoftwareDecoderTest, AFifthRequestWaitsWhileFourJobsAreBusy)
{
    SoftwareDecoder decoder;
    decoder.initialize(4);
    allocator.close(); // the first job blocks the decode thread inside its start
    std::vector<boost::shared_ptr<ImageRequest>> requests;
    for (std::uint64_t f = 0; f < 5; ++f) {
        requests.push_back(request(&clip->clip, f, allocator.function()));
        completions.watch(requests.back());
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(decoder.handleRequest(requests[i]));
    // Wait until a decode really hangs in the allocator. Before that, a job might finish and free
    // a place for the fifth request.
    ASSERT_TRUE(allocator.waitForBlockedCall());
    EXPECT_FALSE(decoder.handleRequest(requests[4]));
    unsigned long total = 0, used = 0;
    decoder.getJobInfo(total, used);
    EXPECT_EQ(total, 4u);
    EXPECT_EQ(used, 4u);
    EXPECT_TRUE(decoder.isBusy());

    allocator.open();
    // The moment a job becomes free is unknown, so the refused request is offered again every
    // millisecond. The 20 second limit turns a hang into a failure at the wait below.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!decoder.handleRequest(requests[4]) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(completions.waitFor(5));
    EXPECT_EQ(completions.finished(), 5u);
    // The completions count requests, not jobs, so the decoder itself is waited for before its
    // busy state is read.
    decoder.allTasksComplete();
    EXPECT_FALSE(decoder.isBusy());
}

TEST_F(SoftwareDecoderTest, ARequestAbortedWhilePendingNeverReachesTheLibrary)
{
    SoftwareDecoder decoder;
    decoder.initialize(4);
    auto aborted = request(&clip->clip, 1, allocator.function());
    // The abort precedes the hand-over. handleRequest still accepts the request, and the
    // cancellation is reported through the completion like any other result.
    aborted->decodeAborted(aborted);
    completions.watch(aborted);
    // The logger is shared by the whole process and may already hold entries from earlier tests,
    // so the size is compared with this starting value.
    const std::size_t errorsBefore = Logger::Instance().stats().getStat(8)->getData().size();
    ASSERT_TRUE(decoder.handleRequest(aborted));
    ASSERT_TRUE(completions.waitFor(1));
    EXPECT_EQ(completions.aborted(), 1u);
    EXPECT_EQ(aborted->getDecodeStatus(), DecodeCancelled);
    EXPECT_EQ(allocator.calls(), 0); // no output buffer, no decode
    EXPECT_EQ(Logger::Instance().stats().value(8), 13u);
    // The bound stops at 100 entries: with 4 before, at least 5 are expected; with 100 before, 100
    // are enough.
    EXPECT_GE(Logger::Instance().stats().getStat(8)->getData().size(),
              std::min<std::size_t>(errorsBefore + 1, 100));
}

TEST_F(SoftwareDecoderTest, AFailedDecodeAbortsTheRequestWithTheLibrarysStatus)
{
    SoftwareDecoder decoder;
    decoder.initialize(1);
    auto outOfRange = request(&clip->clip, 99, allocator.function());
    completions.watch(outOfRange);
    // The frame number is not checked on acceptance. The request is taken, and the range error
    // arrives later as an abort with its status.
    ASSERT_TRUE(decoder.handleRequest(outOfRange));
    ASSERT_TRUE(completions.waitFor(1));
    EXPECT_EQ(completions.aborted(), 1u);
    EXPECT_EQ(outOfRange->getDecodeStatus(), DecodeOutOfRange);
    EXPECT_EQ(Logger::Instance().stats().value(8), 3u);
}

TEST_F(SoftwareDecoderTest, NoJobsStopsOnlyAfterThePendingOnesAreDone)
{
    SoftwareDecoder decoder;
    decoder.initialize(4);
    allocator.close();
    for (std::uint64_t f = 0; f < 4; ++f) {
        auto r = request(&clip->clip, f, allocator.function());
        completions.watch(r);
        ASSERT_TRUE(decoder.handleRequest(r));
    }
    ASSERT_TRUE(allocator.waitForBlockedCall());
    // setNumJobs(0) blocks until the pending jobs are done, and the gate is opened from this
    // thread, so calling it here directly would deadlock.
    auto stopped = std::async(std::launch::async, [&] { decoder.setNumJobs(0); });
    // A non-fatal check on purpose of order: returning here would leave the gate closed while the
    // future's destructor waits for the task.
    EXPECT_EQ(stopped.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    allocator.open();
    ASSERT_EQ(stopped.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_FALSE(decoder.isBusy());
    ASSERT_TRUE(completions.waitFor(4));
    EXPECT_EQ(completions.finished(), 4u);
    // Without jobs nothing is taken any more.
    EXPECT_FALSE(decoder.handleRequest(request(&clip->clip, 0, allocator.function())));
}

TEST_F(SoftwareDecoderTest, JobInfoCountsTheFreeJobsAfterTheTakenOne)
{
    SoftwareDecoder decoder;
    decoder.initialize(4);
    auto job = decoder.getAvailableJob();
    ASSERT_TRUE(job);
    // Holding the job makes it count as used: 4 in total minus 3 available gives 1.
    EXPECT_EQ(decoder.getAvailableJobCount(), 3u);
    unsigned long total = 0, used = 0;
    decoder.getJobInfo(total, used);
    EXPECT_EQ(total, 4u);
    EXPECT_EQ(used, 1u);
    decodetest::LogCapture log;
    // An acquired job without a request refuses to start and logs that at level 11, but it can
    // still be completed.
    EXPECT_FALSE(job->start());
    EXPECT_EQ(log.levelOf("Software Job start attempted without an image to request!"), 11);
    job->complete(DecodeCancelled);
    // Built directly instead of being acquired from a decoder, so complete refuses it and logs the
    // reason.
    SoftwareJob loose(0);
    EXPECT_FALSE(loose.complete(DecodeOK));
    EXPECT_TRUE(log.contains("Software Job complete attempted without being aquired!"));
}

} // namespace
