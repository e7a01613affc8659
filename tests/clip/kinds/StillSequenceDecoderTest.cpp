#include "clip/kinds/StillSequenceDecoder.h"

#include "StillSequenceFixture.h"
#include "decode/ClipFramingSettings.h"
#include "decode/ZarnImage.h"
#include "imaging/core/CpuMemoryPool.h"
#include "imaging/core/EffectUtils.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <tiffio.h>

#include <future>

using namespace TOVA;
using pellix::test::stillSample;

namespace {

class FakeSequence : public StillSequenceFrameSource
{
public:
    FakeSequence(std::vector<std::string> files, QSize size) : m_files(std::move(files)), m_size(size) {}
    QSize source_size() const override { return m_size; }
    QString getFilenameForFrame(std::int64_t frame) const override
    {
        return frame >= 0 && std::size_t(frame) < m_files.size() ? QString::fromStdString(m_files[frame])
                                                                 : QString();
    }
    boost::shared_ptr<ClipFramingSettings> getFramingSettings() const override { return m_framing; }

private:
    std::vector<std::string> m_files;
    QSize m_size;
    boost::shared_ptr<ClipFramingSettings> m_framing = boost::make_shared<ClipFramingSettings>();
};

// The 16-bit RGB samples of a TIFF file as libtiff reads them.
std::vector<std::uint16_t> readTiffSamples(std::string const& path)
{
    std::vector<std::uint16_t> samples;
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (!tiff)
        return samples;
    std::uint32_t width = 0, height = 0;
    std::uint16_t bits = 0, channels = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &channels);
    if (bits == 16 && channels == 3) {
        samples.resize(std::size_t(width) * height * 3);
        for (std::uint32_t row = 0; row < height; ++row)
            TIFFReadScanline(tiff, samples.data() + std::size_t(row) * width * 3, row);
    }
    TIFFClose(tiff);
    return samples;
}

constexpr int Width = 16;
constexpr int Height = 8;

struct Outcome
{
    bool called = false;
    bool success = false;
    QString error;
};

boost::shared_ptr<StillSequenceDecodeJob> makeJob(boost::shared_ptr<StillSequenceFrameSource> const& clip,
                                                  std::int64_t frame, ZarnImage::PixelType type,
                                                  Outcome* outcome)
{
    auto job = boost::make_shared<StillSequenceDecodeJob>();
    job->clip = clip;
    job->frame = frame;
    job->image = boost::make_shared<ZarnImage>(Width, Height, type);
    job->customWidth = Width;
    job->customHeight = Height;
    job->finished = [outcome](bool success, QString const& error) {
        outcome->called = true;
        outcome->success = success;
        outcome->error = error;
    };
    return job;
}

class StillSequenceDecoderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < 2; ++i) {
            std::string const path = dir.file("f_000" + std::to_string(i) + ".tif");
            pellix::test::writeStill(path, Width, Height, i);
            files.push_back(path);
        }
        files.push_back(dir.file("f_0002.dpx"));
        pellix::test::writeStill(files.back(), Width, Height, 2);
        clip = boost::make_shared<FakeSequence>(files, QSize(Width, Height));
    }

    pellix::test::TempDir dir;
    std::vector<std::string> files;
    boost::shared_ptr<FakeSequence> clip;
    // Images borrow from the pool, and the decoder's records hold images until a completion thread drops
    // them: the pool outlives the decoder.
    ZarnImageProcessing::CpuMemoryPool pool{64 << 20};
    StillSequenceDecoder decoder{4};
};

} // namespace

TEST_F(StillSequenceDecoderTest, SixteenBitFramesHoldTheFilesSamples)
{
    for (ZarnImage::PixelType type : {ZarnImage::RGB16I, ZarnImage::ARGB16, ZarnImage::ARGB16Swapped}) {
        SCOPED_TRACE(int(type));
        Outcome outcome;
        auto job = makeJob(clip, 1, type, &outcome);
        ASSERT_TRUE(decoder.decodeFrame(job));
        EXPECT_TRUE(outcome.called && outcome.success);
        EXPECT_EQ(job->image->getPixelType(), ZarnImage::RGB16I);
        EXPECT_EQ(job->image->getPostFitPixelType(), type);
        EXPECT_FALSE(job->image->isSoftwareFit());
        unsigned long size = 0;
        auto const* pixels = job->image->getDecodeBuffer(size);
        std::vector<std::uint16_t> const reference = readTiffSamples(files[1]);
        ASSERT_EQ(reference.size(), std::size_t(Width * Height * 3));
        ASSERT_TRUE(std::equal(reference.begin(), reference.end(), pixels)) << "libtiff reads other samples";
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(pixels[(y * Width + x) * 3 + c], stillSample(1, x, y, c)) << x << "," << y;
    }
}

TEST_F(StillSequenceDecoderTest, EightAndTenBitFrames)
{
    Outcome outcome;
    auto bgra = makeJob(clip, 0, ZarnImage::BGRA8, &outcome);
    auto bgr = makeJob(clip, 0, ZarnImage::BGR8, &outcome);
    auto rgb10 = makeJob(clip, 0, ZarnImage::RGB10, &outcome);
    auto pooled = makeJob(clip, 0, ZarnImage::RGB10, &outcome);
    pooled->image->m_memoryPool = &pool;
    ASSERT_TRUE(decoder.decodeFrame(bgra));
    ASSERT_TRUE(decoder.decodeFrame(bgr));
    ASSERT_TRUE(decoder.decodeFrame(rgb10));
    ASSERT_TRUE(decoder.decodeFrame(pooled));
    unsigned long size = 0;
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
            ASSERT_TRUE(near8(four[p * 4], b) && near8(four[p * 4 + 1], g) && near8(four[p * 4 + 2], r));
            ASSERT_EQ(four[p * 4 + 3], 255);
            ASSERT_TRUE(near8(three[p * 3], b) && near8(three[p * 3 + 2], r));
            // One word of the top ten bits of each sample.
            std::uint32_t const word = words[p];
            std::uint32_t const expected = Effect::Utils::packRGB10(r >> 6, g >> 6, b >> 6);
            ASSERT_EQ(word, expected);
            ASSERT_EQ(pooledWords[p], expected);
        }
}

TEST_F(StillSequenceDecoderTest, DpxFramesWithinTenBitPrecision)
{
    Outcome outcome;
    auto job = makeJob(clip, 2, ZarnImage::RGB16I, &outcome);
    ASSERT_TRUE(decoder.decodeFrame(job)) << outcome.error.toStdString();
    unsigned long size = 0;
    auto const* pixels = job->image->getDecodeBuffer(size);
    // The DPX writer keeps ten bits: each sample within one 10-bit step (64) of what was written.
    for (int i = 0; i < Width * Height * 3; ++i) {
        int const x = (i / 3) % Width, y = (i / 3) / Width, c = i % 3;
        ASSERT_LE(std::abs(int(pixels[i]) - int(stillSample(2, x, y, c))), 64) << x << "," << y << "," << c;
    }
}

TEST_F(StillSequenceDecoderTest, FailuresEndTheJobWithTheirMessage)
{
    Outcome outcome;
    // Outside the file map, no file at all.
    EXPECT_FALSE(decoder.decodeFrame(makeJob(clip, 7, ZarnImage::RGB16I, &outcome)));
    EXPECT_TRUE(outcome.called);
    EXPECT_FALSE(outcome.success);
    EXPECT_TRUE(outcome.error.startsWith("Error reading image: ")) << outcome.error.toStdString();

    outcome = {};
    EXPECT_FALSE(decoder.decodeFrame(makeJob(clip, 0, ZarnImage::RGBHalf, &outcome)));
    EXPECT_TRUE(outcome.error.startsWith("Error decoding image: ")) << outcome.error.toStdString();

    // A sequence whose frames are larger than the file: the region is refused, nothing is written past it.
    outcome = {};
    auto large = boost::make_shared<FakeSequence>(files, QSize(Width * 2, Height));
    auto job = makeJob(large, 0, ZarnImage::RGB16I, &outcome);
    EXPECT_FALSE(decoder.decodeFrame(job));
    EXPECT_TRUE(outcome.error.startsWith("Error decoding image: "));

    // No clip or no image: nothing is read, the job still ends.
    outcome = {};
    auto empty = makeJob(clip, 0, ZarnImage::RGB16I, &outcome);
    empty->image.reset();
    EXPECT_FALSE(decoder.decodeFrame(empty));
    EXPECT_TRUE(outcome.called && !outcome.success);
}

TEST_F(StillSequenceDecoderTest, CustomSizeAndExportFit)
{
    Outcome outcome;
    auto same = makeJob(clip, 0, ZarnImage::RGB16I, &outcome);
    same->requestType = 1;
    ASSERT_TRUE(decoder.decodeFrame(same));
    EXPECT_FALSE(same->image->isSoftwareFit());
    EXPECT_FALSE(same->image->isFitEnabled());

    auto unset = makeJob(clip, 0, ZarnImage::RGB16I, &outcome);
    unset->customWidth = unset->customHeight = -1;
    decoder.decodeFrame(unset);
    EXPECT_TRUE(unset->image->isSoftwareFit());
    EXPECT_FALSE(unset->image->isFitEnabled()) << "only export requests prepare a fit";

    auto exported = makeJob(clip, 0, ZarnImage::RGB16I, &outcome);
    exported->customWidth = Width / 2;
    exported->customHeight = Height / 2;
    exported->requestType = 3;
    ASSERT_TRUE(decoder.decodeFrame(exported)) << outcome.error.toStdString();
    EXPECT_TRUE(exported->image->isSoftwareFit());
    EXPECT_TRUE(exported->image->isFitEnabled());
    EXPECT_EQ(exported->image->getFitWidth(), Width / 2);
}

TEST_F(StillSequenceDecoderTest, QueuedJobsAlwaysEnd)
{
    std::vector<std::promise<bool>> promises(6);
    std::vector<std::future<bool>> futures;
    for (auto& promise : promises)
        futures.push_back(promise.get_future());
    Outcome unused;
    for (int i = 0; i < 6; ++i) {
        auto job = makeJob(clip, i % 4, ZarnImage::RGB16I, &unused);
        job->finished = [&promises, i](bool success, QString const&) { promises[i].set_value(success); };
        EXPECT_TRUE(decoder.getFrameAsImage(job));
    }
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(futures[i].get(), i % 4 != 3) << i;

    // Jobs still queued when the decoder ends are dropped, and their state ends too.
    auto ended = std::make_unique<StillSequenceDecoder>(2);
    EXPECT_EQ(ended->completionThreadCount(), 1u);
    std::atomic<int> endedJobs{0};
    for (int i = 0; i < 50; ++i) {
        auto job = makeJob(clip, 0, ZarnImage::RGB16I, &unused);
        job->finished = [&endedJobs](bool, QString const&) { ++endedJobs; };
        ended->getFrameAsImage(job);
    }
    ended.reset();
    EXPECT_EQ(endedJobs, 50);
}

TEST(StillSequenceDecoderThreadsTest, CompletionThreadsFromTheHardwareCount)
{
    EXPECT_EQ(StillSequenceDecoder(0).completionThreadCount(), 1u);
    EXPECT_EQ(StillSequenceDecoder(1).completionThreadCount(), 1u);
    EXPECT_EQ(StillSequenceDecoder(9).completionThreadCount(), 4u);
    StillSequenceDecoder& instance = StillSequenceDecoder::Instance();
    EXPECT_EQ(&instance, &StillSequenceDecoder::Instance());
    StillSequenceDecoder::DestroyInstance();
}
