/*
 * These tests drive the decoder by two routes: decodeFrame, which works in the calling thread and
 * returns its result, and getFrameAsImage, which queues the job for the decoder's own threads. The
 * fixture writes patterned stills to a temporary folder and opens them as one clip, and each job
 * pairs that clip with a frame number and a fresh image. The decoder leaves pixels, fit flags and
 * error text in the job's image, so the checks read them there. Expected samples come from the
 * same pattern function that describes the written files. Queued jobs must be waited for, or their
 * decoder destroyed, before their images are read.
 */
#include "clip/kinds/StillSequenceDecoder.h"

#include "clip/kinds/StillSequenceClip.h"
#include "frames/TovaZarnImage.h"

#include "decode/ClipFramingSettings.h"
#include "decode/ZarnImage.h"
#include "imaging/core/CpuMemoryPool.h"
#include "imaging/core/EffectUtils.h"
#include "support/StillSequenceFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <future>

using namespace TOVA;
using pellix::test::readTiffSamples;
using pellix::test::stillSample;

namespace {

// Pixel checks index the buffers as tightly packed rows of Width pixels, so a change here reaches
// every index computed below.
constexpr int Width = 16;
constexpr int Height = 8;

// What the decoder made of a job: read from its image's decode state.
struct Outcome
{
    // True once the image is no longer decoding, whether it succeeded or failed. A job without an
    // image keeps the default false.
    bool called = false;
    bool success = false;
    QString error;
};

Outcome outcomeOf(boost::shared_ptr<ZARNGLUE::DecodeJobQueueItem> const& job)
{
    if (!job->image)
        return {};
    return {!job->image->isDecoding(), job->image->isDecodeOk(), job->image->getErrorText()};
}

// Builds a job that is ready to decode. beginAsync() comes before the decoder sees the image, so a
// later isDecoding() of false shows that the decoder ended it.
boost::shared_ptr<ZARNGLUE::DecodeJobQueueItem> makeJob(boost::shared_ptr<StillSequenceClip> const& clip,
                                                        std::int64_t frame, ZarnImage::PixelType type)
{
    auto job = boost::make_shared<ZARNGLUE::DecodeJobQueueItem>();
    // Source and requester are set separately to the same clip. The failure test later clears the
    // source alone.
    job->request.source = clip;
    job->requester = clip;
    job->frame = frame;
    job->image = boost::make_shared<TovaZarnImage>(Width, Height, type);
    job->image->beginAsync();
    return job;
}

boost::shared_ptr<StillSequenceClip> openDecoderClip(std::string const& path)
{
    auto clip = boost::make_shared<StillSequenceClip>(QString::fromStdString(path));
    // Matching the stills' own size keeps the ordinary tests free of scaling.
    // CustomSizeAndExportFit replaces this value on the clip.
    clip->setCustomSize(QSize(Width, Height));
    return clip;
}

class StillSequenceDecoderTest : public ::testing::Test
{
protected:
    // All stills are on disk before the clip is opened, and the count of 4 confirms that the
    // undersized fourth file still belongs to the sequence. A failed ASSERT here keeps the test
    // body from running.
    void SetUp() override
    {
        for (int i = 0; i < 3; ++i) {
            std::string const path = dir.file("f_000" + std::to_string(i) + ".tif");
            // The last argument selects the pattern, and it equals the frame number, so
            // stillSample(1, ...) describes files[1].
            pellix::test::writeStill(path, Width, Height, i);
            files.push_back(path);
        }
        // A frame smaller than the sequence: its region is refused.
        pellix::test::writeStill(dir.file("f_0003.tif"), Width / 2, Height, 3);
        // The other prefix and extension keep this still out of the clip opened below. The DPX
        // test opens it as a clip of its own.
        pellix::test::writeStill(dir.file("d_0002.dpx"), Width, Height, 2);
        clip = openDecoderClip(files.front());
        ASSERT_TRUE(clip->is_loaded()) << clip->error_text().toStdString();
        ASSERT_EQ(clip->frame_count(), 4);
    }

    // Members are destroyed in reverse order, so the folder goes last, after the decoder and the
    // clip that may still use its files.
    pellix::test::TempDir dir;
    std::vector<std::string> files;
    boost::shared_ptr<StillSequenceClip> clip;
    // Images borrow from the pool, and the decoder's records hold images until a completion thread drops
    // them: the pool outlives the decoder.
    ZarnImageProcessing::CpuMemoryPool pool{64 << 20};
    // Declared last and therefore destroyed first, while the pool, the clip and the folder still
    // exist.
    StillSequenceDecoder decoder{4};
};

} // namespace

// All three requested types decode to plain RGB16I. The requested type survives only as the
// post-fit type, so both are checked.
TEST_F(StillSequenceDecoderTest, SixteenBitFramesHoldTheFilesSamples)
{
    for (ZarnImage::PixelType type : {ZarnImage::RGB16I, ZarnImage::ARGB16, ZarnImage::ARGB16Swapped}) {
        SCOPED_TRACE(int(type));
        auto job = makeJob(clip, 1, type);
        ASSERT_TRUE(decoder.decodeFrame(job));
        Outcome const outcome = outcomeOf(job);
        EXPECT_TRUE(outcome.called && outcome.success);
        EXPECT_EQ(job->image->getPixelType(), ZarnImage::RGB16I);
        EXPECT_EQ(job->image->getPostFitPixelType(), type);
        EXPECT_FALSE(job->image->isSoftwareFit());
        unsigned long size = 0;
        auto const* pixels = job->image->getDecodeBuffer(size);
        // The buffer is compared with two independent references: the file as libtiff reads it,
        // and the pattern formula. A fault shared by writer and reader would still show in the
        // second.
        std::vector<std::uint16_t> const reference = readTiffSamples(files[1]);
        // The size check comes first because std::equal runs over the reference's length, which
        // must be 16 * 8 * 3 = 384 samples.
        ASSERT_EQ(reference.size(), std::size_t(Width * Height * 3));
        ASSERT_TRUE(std::equal(reference.begin(), reference.end(), pixels)) << "libtiff reads other samples";
        // Samples are interleaved by pixel: x = 2, y = 1, c = 1 is found at (1 * 16 + 2) * 3 + 1 =
        // 55.
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(pixels[(y * Width + x) * 3 + c], stillSample(1, x, y, c)) << x << "," << y;
    }
}

// Decodes one frame into three packed formats, plus a second RGB10 image that uses a memory pool,
// which must not change the result.
TEST_F(StillSequenceDecoderTest, EightAndTenBitFrames)
{
    auto bgra = makeJob(clip, 0, ZarnImage::BGRA8);
    auto bgr = makeJob(clip, 0, ZarnImage::BGR8);
    auto rgb10 = makeJob(clip, 0, ZarnImage::RGB10);
    auto pooled = makeJob(clip, 0, ZarnImage::RGB10);
    // The pool has to be set before decodeFrame, since that call fills the image.
    pooled->image->m_memoryPool = &pool;
    ASSERT_TRUE(decoder.decodeFrame(bgra));
    ASSERT_TRUE(decoder.decodeFrame(bgr));
    ASSERT_TRUE(decoder.decodeFrame(rgb10));
    ASSERT_TRUE(decoder.decodeFrame(pooled));
    unsigned long size = 0;
    // The buffers are viewed as bytes for the 8-bit formats and as 32-bit words for RGB10, to
    // match how each one is packed.
    auto const* four = reinterpret_cast<unsigned char const*>(bgra->image->getDecodeBuffer(size));
    auto const* three = reinterpret_cast<unsigned char const*>(bgr->image->getDecodeBuffer(size));
    auto const* words = reinterpret_cast<std::uint32_t const*>(rgb10->image->getDecodeBuffer(size));
    auto const* pooledWords = reinterpret_cast<std::uint32_t const*>(pooled->image->getDecodeBuffer(size));
    // 16 to 8 bits by the library's rounding: within one step.
    auto near8 = [](int value, std::uint16_t sample) { return std::abs(value - sample / 257) <= 1; };
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            int const p = y * Width + x;
            std::uint16_t const r = stillSample(0, x, y, 0), g = stillSample(0, x, y, 1),
                                b = stillSample(0, x, y, 2);
            // Blue comes first in memory. The integer division by 257 truncates while the decoder
            // may round: a sample of 1000 gives 3 here and 4 when rounded, hence the tolerance of
            // one.
            ASSERT_TRUE(near8(four[p * 4], b) && near8(four[p * 4 + 1], g) && near8(four[p * 4 + 2], r));
            // The stills carry three channels, so alpha has to be filled in as fully opaque.
            ASSERT_EQ(four[p * 4 + 3], 255);
            ASSERT_TRUE(near8(three[p * 3], b) && near8(three[p * 3 + 2], r));
            // One word of the top ten bits of each sample.
            std::uint32_t const word = words[p];
            // Dropping the low six bits maps 65535 to 1023 and 1000 to 15. Unlike the 8-bit case
            // this is compared exactly, so a decoder that rounds would fail.
            std::uint32_t const expected = Effect::Utils::packRGB10(r >> 6, g >> 6, b >> 6);
            ASSERT_EQ(word, expected);
            ASSERT_EQ(pooledWords[p], expected);
        }
}

TEST_F(StillSequenceDecoderTest, DpxFramesWithinTenBitPrecision)
{
    // The file is opened as its own clip, so it is frame 0 there although its samples follow
    // pattern 2, which the comparison below uses.
    auto job = makeJob(openDecoderClip(dir.file("d_0002.dpx")), 0, ZarnImage::RGB16I);
    ASSERT_TRUE(decoder.decodeFrame(job)) << outcomeOf(job).error.toStdString();
    unsigned long size = 0;
    auto const* pixels = job->image->getDecodeBuffer(size);
    // The DPX writer keeps ten bits: each sample within one 10-bit step (64) of what was written.
    for (int i = 0; i < Width * Height * 3; ++i) {
        // Recovers the position from the flat index: i = 50 is pixel 16, so x = 0, y = 1 and
        // channel 2.
        int const x = (i / 3) % Width, y = (i / 3) / Width, c = i % 3;
        ASSERT_LE(std::abs(int(pixels[i]) - int(stillSample(2, x, y, c))), 64) << x << "," << y << "," << c;
    }
}

TEST_F(StillSequenceDecoderTest, FailuresEndTheJobWithTheirMessage)
{
    // Outside the file map, no file at all.
    auto job = makeJob(clip, 7, ZarnImage::RGB16I);
    // The clip has frames 0 to 3, so frame 7 has no file. The failure is reported twice, by the
    // return value and in the image.
    EXPECT_FALSE(decoder.decodeFrame(job));
    Outcome outcome = outcomeOf(job);
    EXPECT_TRUE(outcome.called);
    EXPECT_FALSE(outcome.success);
    EXPECT_TRUE(outcome.error.startsWith("Error reading image: ")) << outcome.error.toStdString();

    // The file itself is readable here, but the pixel type is refused. The different prefix
    // separates decoding failures from reading failures.
    job = makeJob(clip, 0, ZarnImage::RGBHalf);
    EXPECT_FALSE(decoder.decodeFrame(job));
    EXPECT_TRUE(outcomeOf(job).error.startsWith("Error decoding image: "))
        << outcomeOf(job).error.toStdString();

    // A file smaller than the sequence's frames: the region is refused, nothing is written past it.
    job = makeJob(clip, 3, ZarnImage::RGB16I);
    EXPECT_FALSE(decoder.decodeFrame(job));
    EXPECT_TRUE(outcomeOf(job).error.startsWith("Error decoding image: "));

    // A job whose source is no still-sequence clip: nothing is read, the image still ends.
    job = makeJob(clip, 0, ZarnImage::RGB16I);
    // The requester still points to the clip, so this shows that the decoder does not fall back on
    // it for the source.
    job->request.source.reset();
    EXPECT_FALSE(decoder.decodeFrame(job));
    outcome = outcomeOf(job);
    EXPECT_TRUE(outcome.called && !outcome.success);
}

// The three cases change the size on the shared clip, so each job is decoded before the next
// setCustomSize call.
TEST_F(StillSequenceDecoderTest, CustomSizeAndExportFit)
{
    auto same = makeJob(clip, 0, ZarnImage::RGB16I);
    same->request.requestType = TOVA::FrameRequestType(1);
    ASSERT_TRUE(decoder.decodeFrame(same));
    EXPECT_FALSE(same->image->isSoftwareFit());
    EXPECT_FALSE(same->image->isFitEnabled());

    clip->setCustomSize(QSize());
    auto unset = makeJob(clip, 0, ZarnImage::RGB16I);
    // The result is left unchecked because only the fit flags matter in this case.
    decoder.decodeFrame(unset);
    EXPECT_TRUE(unset->image->isSoftwareFit());
    EXPECT_FALSE(unset->image->isFitEnabled()) << "only export requests prepare a fit";

    clip->setCustomSize(QSize(Width / 2, Height / 2));
    auto exported = makeJob(clip, 0, ZarnImage::RGB16I);
    exported->request.requestType = TOVA::FrameRequestType(3);
    ASSERT_TRUE(decoder.decodeFrame(exported)) << outcomeOf(exported).error.toStdString();
    // The half-size target makes the output 8 by 4, so a software fit is needed, and this request
    // type also prepares it.
    EXPECT_TRUE(exported->image->isSoftwareFit());
    EXPECT_TRUE(exported->image->isFitEnabled());
    EXPECT_EQ(exported->image->getFitWidth(), Width / 2);
}

TEST_F(StillSequenceDecoderTest, QueuedJobsAlwaysEnd)
{
    std::vector<boost::shared_ptr<ZARNGLUE::DecodeJobQueueItem>> jobs;
    for (int i = 0; i < 6; ++i) {
        jobs.push_back(makeJob(clip, i % 4, ZarnImage::RGB16I));
        // Queueing succeeds even for the job that will fail. Its failure shows only in the image.
        EXPECT_TRUE(decoder.getFrameAsImage(jobs.back()));
    }
    for (int i = 0; i < 6; ++i) {
        // Completion happens on other threads, so isDecodeOk() is read only after the wait. Of the
        // six jobs only i = 3 asks for the undersized file and fails.
        ASSERT_TRUE(jobs[i]->image->waitForAsync(-1));
        EXPECT_EQ(jobs[i]->image->isDecodeOk(), i % 4 != 3) << i;
    }

    // Jobs still queued when the decoder ends are dropped, and their images end too.
    auto ended = std::make_unique<StillSequenceDecoder>(2);
    EXPECT_EQ(ended->completionThreadCount(), 1u);
    jobs.clear();
    for (int i = 0; i < 50; ++i) {
        jobs.push_back(makeJob(clip, 0, ZarnImage::RGB16I));
        ended->getFrameAsImage(jobs.back());
    }
    // Destroying the decoder has to end every image before it returns, since the loop below checks
    // them without waiting.
    ended.reset();
    for (auto const& job : jobs)
        EXPECT_FALSE(job->image->isDecoding());

    // Waiting drops what is queued; the decoder goes on taking jobs afterwards.
    jobs.clear();
    for (int i = 0; i < 20; ++i) {
        jobs.push_back(makeJob(clip, 1, ZarnImage::RGB16I));
        decoder.getFrameAsImage(jobs.back());
    }
    decoder.waitTillDone();
    // Only the end of each job is required, not its success, because it depends on timing which
    // jobs were dropped.
    for (auto const& job : jobs)
        ASSERT_TRUE(job->image->waitForAsync(-1));
    auto after = makeJob(clip, 1, ZarnImage::RGB16I);
    decoder.getFrameAsImage(after);
    ASSERT_TRUE(after->image->waitForAsync(-1));
    EXPECT_TRUE(after->image->isDecodeOk());
}

// The expected values agree with half the hardware count, rounded down but at least one: 9 gives
// 4, while 0 and 1 give 1.
TEST(StillSequenceDecoderThreadsTest, CompletionThreadsFromTheHardwareCount)
{
    EXPECT_EQ(StillSequenceDecoder(0).completionThreadCount(), 1u);
    EXPECT_EQ(StillSequenceDecoder(1).completionThreadCount(), 1u);
    EXPECT_EQ(StillSequenceDecoder(9).completionThreadCount(), 4u);
    StillSequenceDecoder& instance = StillSequenceDecoder::Instance();
    EXPECT_EQ(&instance, &StillSequenceDecoder::Instance());
    // Comes last because the reference obtained above must not be used once the shared instance is
    // destroyed.
    StillSequenceDecoder::DestroyInstance();
}
