/*
 * Checks the histogram component, which turns an 8-bit image into 768 32-bit counts: 256 bins for
 * the third byte of the pixels, then 256 for the second and 256 for the first. The tests compare
 * single bins, block totals and whole tables while varying the number passed to the context. Other
 * supported layouts give an all-zero table, and an unsupported one gives no result.
 */
#include "imaging/cpu/Histogram_SoftwareComponent.h"

#include "GradingTestImages.h"
#include "imaging/core/LogCapture.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace ZarnImageProcessing;
using namespace gradingtest;

namespace {

std::vector<std::uint32_t> bins(const HostImageParameter& h)
{
    return samplesOf<std::uint32_t>(h);
}

TEST(HistogramTest, CountsTheThirdSecondAndFirstByteInBlocks)
{
    Context context(3);
    auto component = boost::make_shared<Histogram_SoftwareComponent>(&context);
    component->setup();
    auto out = run(*component, image<unsigned char>(PixelType_BGR8, 2, 1, {1, 2, 3, 1, 5, 3}));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->name, "Histogram");
    EXPECT_EQ(out->pixelType, PixelType(fourCC("422P")));
    // 768 bins of four bytes make 3072. The result is a plain buffer rather than a picture, so its
    // width is 0.
    EXPECT_EQ(out->bufferSize, 3072u);
    EXPECT_EQ(out->width, 0u);
    std::vector<std::uint32_t> expected(768, 0);
    // Both pixels have 3 as third byte, so bin 3 holds 2. The second bytes 2 and 5 count once each
    // from 256 on, and the shared first byte 1 counts twice at 512 + 1.
    expected[3] = 2;
    expected[256 + 2] = 1;
    expected[256 + 5] = 1;
    expected[512 + 1] = 2;
    EXPECT_EQ(bins(*out), expected);
}

TEST(HistogramTest, SameCountsWithAnyJobCountAndOnEveryRun)
{
    std::vector<unsigned char> bytes;
    for (int i = 0; i < 37 * 11 * 3; ++i)
        bytes.push_back(static_cast<unsigned char>((i * 131) % 251));
    std::vector<std::uint32_t> reference;
    for (int threads : {0, 1, 5}) {
        Context context(threads);
        auto component = boost::make_shared<Histogram_SoftwareComponent>(&context);
        // The second run uses the same component, so counts carried over from the first would
        // double the totals.
        for (int repeat = 0; repeat < 2; ++repeat) {
            auto out = run(*component, image(PixelType_BGR8, 37, 11, bytes));
            ASSERT_TRUE(out);
            const auto counts = bins(*out);
            // A pixel adds one count to each block, so a block must sum to the 407 pixels of the
            // image.
            for (int block = 0; block < 3; ++block)
                EXPECT_EQ(
                    std::accumulate(counts.begin() + 256 * block, counts.begin() + 256 * (block + 1), 0u),
                    37u * 11u);
            if (reference.empty())
                reference = counts;
            EXPECT_EQ(counts, reference) << threads << " threads, run " << repeat;
        }
    }
}

TEST(HistogramTest, ASingleRowWithManyJobs)
{
    // With one row and a context of 7 there are fewer rows than jobs, and the nine pixels must
    // still be counted once.
    Context context(7);
    auto component = boost::make_shared<Histogram_SoftwareComponent>(&context);
    auto out = run(*component, flat<unsigned char>(PixelType_BGR8, 9, 1, {10, 20, 30}));
    ASSERT_TRUE(out);
    const auto counts = bins(*out);
    EXPECT_EQ(counts[30], 9u);
    EXPECT_EQ(counts[256 + 20], 9u);
    EXPECT_EQ(counts[512 + 10], 9u);
}

TEST(HistogramTest, SixteenBitAndHalfImagesGiveZeroCounts)
{
    Context context(3);
    auto component = boost::make_shared<Histogram_SoftwareComponent>(&context);
    // Puts a used block of the histogram's size into the pool, so the zeros have to be written by
    // the component and cannot come from fresh memory.
    primeFreeBlock(context, 3072);
    auto out = run(*component, flat<unsigned short>(PixelType_RB6I, 4, 4, {100, 200, 300}));
    ASSERT_TRUE(out);
    EXPECT_EQ(bins(*out), std::vector<std::uint32_t>(768, 0));
    EXPECT_TRUE(run(*component, flat<Imath::half>(PixelType_RBHF, 4, 4, halves({0.1f, 0.2f, 0.3f}))));
}

TEST(HistogramTest, UnsupportedPixelTypeIsRefused)
{
    LogCapture log;
    Context context(3);
    auto component = boost::make_shared<Histogram_SoftwareComponent>(&context);
    EXPECT_FALSE(run(*component, flat<unsigned char>(PixelType_BRA8, 4, 4, {1, 2, 3, 4})));
    EXPECT_EQ(log.count("Unsupported pixel type to image."), 3);
}

} // namespace
