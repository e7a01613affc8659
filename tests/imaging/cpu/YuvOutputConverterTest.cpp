/*
 * Checks the conversion of 16-bit RGB to Y'CbCr and its packing as UYVY, v210 and planar 4:2:0.
 * The YuvOutput functions are tested directly on sample arrays, first the matrix and then the
 * packers, which take its Y', Cb, Cr triples. The fixture's tests run whole components on a shared
 * context and also check the result's layout fields, the pass-through of an image already in the
 * target format, and the refusals.
 */
#include "imaging/cpu/YuvOutputConverter.h"
#include "imaging/core/Context.h"
#include "imaging/core/CpuMemoryPool.h"
#include "imaging/core/LogCapture.h"
#include "imaging/cpu/OutputTestImages.h"
#include "imaging/cpu/PixelTypeConvert_ToUYUV_Component.h"
#include "imaging/cpu/PixelTypeConvert_Tov210_Component.h"
#include "imaging/cpu/PixelTypeConvert_Toy420_Component.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

using namespace ZarnImageProcessing;
using namespace outputtest;

namespace {

// Sends one pixel through the matrix and returns Y', Cb, Cr in that order, still at 16 bits.
std::array<std::uint16_t, 3> ycc(std::uint16_t r, std::uint16_t g, std::uint16_t b, bool fullRange = false)
{
    const std::uint16_t rgb[3] = {r, g, b};
    std::array<std::uint16_t, 3> out{};
    YuvOutput::matrixPass(rgb, out.data(), 1, fullRange);
    return out;
}

// Index counts 32-bit words, not bytes. The bytes are joined lowest first, so 00 02 01 20 gives
// 0x20010200 on a host of either byte order. Each is widened before its shift, which keeps the top
// byte out of the sign bit of an int.
std::uint32_t word(const std::vector<std::uint8_t>& bytes, std::size_t index)
{
    return std::uint32_t(bytes[4 * index]) | std::uint32_t(bytes[4 * index + 1]) << 8 |
           std::uint32_t(bytes[4 * index + 2]) << 16 | std::uint32_t(bytes[4 * index + 3]) << 24;
}

class YuvOutputConverterTest : public ::testing::Test
{
protected:
    Context context{0};

    // Runs a fresh converter on one interleaved RGB image and returns its only result, or null
    // when process fails, so callers assert the pointer before reading it. The returned pointer
    // keeps the image alive after the local converter is gone.
    template <typename Converter>
    boost::shared_ptr<HostImageParameter> convert(std::uint64_t width, std::uint64_t height,
                                                  const std::vector<std::uint16_t>& rgb,
                                                  bool fullRange = false)
    {
        Converter converter(&context);
        // Setup is called for full range only; otherwise the converter runs in its initial state,
        // which the tests expect to be video range.
        if (fullRange)
            converter.setup(true);
        converter.addParameter(samplesImage(PixelType_RB6I, width, height, 3, rgb));
        if (!converter.process())
            return {};
        return onlyResult(converter);
    }
};

} // namespace

// Video range puts black at 4096 = 16 << 8 and neutral chroma at 32768 = 128 << 8. White is 60379,
// which cuts to 235 in 8 bits and 943 in 10.
TEST(YuvOutputMatrixTest, VideoAndFullRangeReferenceValues)
{
    using Sample = std::array<std::uint16_t, 3>;
    EXPECT_EQ(ycc(0, 0, 0), (Sample{4096, 32768, 32768}));
    EXPECT_EQ(ycc(65535, 65535, 65535)[0], 60379);
    EXPECT_EQ(ycc(65535, 0, 0), (Sample{16062, 26172, 61552}));
    // Full-range white is checked after the reductions the packers make, so any luma from 65472 up
    // passes both lines.
    EXPECT_EQ(ycc(65535, 65535, 65535, true)[0] >> 8, 255);
    EXPECT_EQ(ycc(65535, 65535, 65535, true)[0] >> 6, 1023);
    // Pure blue and its complement yellow drive Cb to the two ends of the 16-bit range, where a
    // result that wrapped instead of stopping would land at the opposite end.
    EXPECT_EQ(ycc(0, 0, 65535, true)[1], 65535);
    EXPECT_EQ(ycc(65535, 65535, 0, true)[1], 0);
    EXPECT_EQ(ycc(0, 0, 0, true)[0], 0);
}

// The two matrix paths must agree exactly, not within a tolerance. In the sweep over v, the third
// channel also takes every 16-bit value once, because 7919 is odd and so multiplying by it modulo
// 65536 is a permutation.
TEST(YuvOutputMatrixTest, VectorPathIsBitEqualToTheScalarOrder)
{
    // Every pixel count from 0 to 40 exercises the tail; the random part covers the rounding boundaries.
    std::mt19937 random(7);
    std::vector<std::uint16_t> rgb(3 * 4099);
    for (auto& s : rgb)
        s = static_cast<std::uint16_t>(random());
    const std::uint16_t edges[] = {0, 1, 255, 256, 4095, 32767, 32768, 65534, 65535};
    for (std::size_t i = 0; i < 3 * 729; ++i)
        rgb[i] = edges[(i / std::size_t(std::pow(9, i % 3))) % 9];
    // Every 16-bit value in each channel, in three different pairings.
    for (unsigned v = 0; v < 65536; ++v)
        rgb.insert(rgb.end(), {std::uint16_t(v), std::uint16_t(65535 - v), std::uint16_t(v * 7919u)});
    for (bool fullRange : {false, true}) {
        // The counts lie below, at and just past 8, and the whole set is 4099 + 65536 = 69635
        // pixels, 3 more than a multiple of 8, so the long run has a remainder too.
        for (std::size_t pixels : {std::size_t(0), std::size_t(1), std::size_t(7), std::size_t(8),
                                   std::size_t(9), std::size_t(40), rgb.size() / 3}) {
            // The extra sample is a guard: if one path writes past its last pixel, the vectors
            // differ. It also keeps data() pointing at real storage when the count is 0.
            std::vector<std::uint16_t> vector(3 * pixels + 1, 0xABCD), scalar(3 * pixels + 1, 0xABCD);
            YuvOutput::matrixPass(rgb.data(), vector.data(), pixels, fullRange);
            YuvOutput::matrixPassScalar(rgb.data(), scalar.data(), pixels, fullRange);
            ASSERT_EQ(vector, scalar) << pixels << (fullRange ? " full" : " video");
        }
    }
}

TEST_F(YuvOutputConverterTest, UyvyPicksChromaFromTheEvenPixel)
{
    // Pixel 0 is red and pixel 1 blue. Cb 102 and Cr 240 are red's alone, 26172 >> 8 and 61552 >>
    // 8; blue adds just its luma, 31. Averaging the pair's chroma would break this.
    auto result = convert<PixelTypeConvert_ToUYUV_Component>(2, 1, {65535, 0, 0, 0, 0, 65535});
    ASSERT_TRUE(result);
    EXPECT_EQ(bytesOf(*result), (std::vector<std::uint8_t>{102, 62, 240, 31}));
    EXPECT_EQ(result->pixelType, PixelType_422I);
    // Two pixels share four bytes, hence 16 bits a pixel although each sample has 8.
    EXPECT_EQ(result->stride, 4u);
    EXPECT_EQ(result->bitDepth, 8u);
    EXPECT_EQ(result->pixelSize, 16u);
    EXPECT_EQ(result->numChannels, 3u);
    EXPECT_EQ(result->name, "");

    auto black = convert<PixelTypeConvert_ToUYUV_Component>(2, 1, std::vector<std::uint16_t>(6, 0));
    ASSERT_TRUE(black);
    EXPECT_EQ(bytesOf(*black), (std::vector<std::uint8_t>{128, 16, 128, 16}));
    // White luma 60379 is 235.86 in 8-bit steps, so 235 also shows that the low byte is cut and
    // not rounded.
    auto white = convert<PixelTypeConvert_ToUYUV_Component>(2, 1, std::vector<std::uint16_t>(6, 65535));
    ASSERT_TRUE(white);
    EXPECT_EQ(bytesOf(*white), (std::vector<std::uint8_t>{128, 235, 128, 235}));
}

// The image is packed as one run of pixels. With width 3, the third word joins the last pixel of
// row 0 to the first of row 1: 12, 3, 22, 4, its chroma from the former.
TEST(YuvOutputPackingTest, UyvyPairsRunAcrossRowEndsForOddWidths)
{
    // Y' of pixel i is (i + 1) << 8, Cb (i + 10) << 8, Cr (i + 20) << 8.
    std::vector<std::uint16_t> ycc;
    for (int i = 0; i < 6; ++i)
        ycc.insert(ycc.end(),
                   {std::uint16_t((i + 1) << 8), std::uint16_t((i + 10) << 8), std::uint16_t((i + 20) << 8)});
    // The filler differs from every expected byte, so a byte the packer skips shows up.
    std::vector<std::uint8_t> out(12, 0xEE);
    YuvOutput::packUyvy(ycc.data(), out.data(), 3, 2, YuvOutput::uyvyStride(3));
    EXPECT_EQ(out, (std::vector<std::uint8_t>{10, 1, 20, 2, 12, 3, 22, 4, 14, 5, 24, 6}));

    // 3 × 1: one word; the third pixel has none and its bytes are zero, not left over.
    std::vector<std::uint8_t> single(6, 0xEE);
    YuvOutput::packUyvy(ycc.data(), single.data(), 3, 1, YuvOutput::uyvyStride(3));
    EXPECT_EQ(single, (std::vector<std::uint8_t>{10, 1, 20, 2, 0, 0}));
}

TEST(YuvOutputPackingTest, ReductionsDropLowBits)
{
    // 4863 is one below 19 << 8: cutting gives 18 in 8 bits and 75 in 10, where rounding would
    // give 19 and 76.
    const std::vector<std::uint16_t> ycc = {4863, 32768, 32768, 4863, 32768, 32768};
    std::vector<std::uint8_t> uyvy(4);
    YuvOutput::packUyvy(ycc.data(), uyvy.data(), 2, 1, 4);
    EXPECT_EQ(uyvy[1], 18);
    std::vector<std::uint8_t> v210(128);
    YuvOutput::packV210(ycc.data(), v210.data(), 2, 1, 128);
    // Word 0 of v210 holds Cb in bits 0 to 9, Y' in bits 10 to 19 and Cr in bits 20 to 29.
    EXPECT_EQ((word(v210, 0) >> 10) & 0x3FF, 75u);
}

TEST_F(YuvOutputConverterTest, V210PacksSixPixelsPerBlockAndZeroFillsTheRow)
{
    // Six pixels fill four words, 16 bytes; the row is still 128 bytes long, so 112 bytes of zeros
    // follow.
    auto result = convert<PixelTypeConvert_Tov210_Component>(6, 1, std::vector<std::uint16_t>(18, 0));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->stride, 128u);
    EXPECT_EQ(result->bufferSize, 128u);
    EXPECT_EQ(result->bitDepth, 10u);
    const std::vector<std::uint8_t> bytes = bytesOf(*result);
    const std::vector<std::uint8_t> firstBlock = {0x00, 0x02, 0x01, 0x20, 0x40, 0x00, 0x08, 0x04,
                                                  0x00, 0x02, 0x01, 0x20, 0x40, 0x00, 0x08, 0x04};
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 16), firstBlock);
    // Black is Y' 64 and chroma 512: word 0 is 512 | 64 << 10 | 512 << 20, and word 1, holding Y',
    // Cb, Y', is 64 | 512 << 10 | 64 << 20.
    EXPECT_EQ(word(bytes, 0), 0x20010200u);
    EXPECT_EQ(word(bytes, 1), 0x04080040u);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 16, bytes.end()), std::vector<std::uint8_t>(112, 0));

    // Width 1: word 0 carries the one pixel, everything else of the row is zero.
    auto one = convert<PixelTypeConvert_Tov210_Component>(1, 2, {65535, 0, 0, 65535, 65535, 65535});
    ASSERT_TRUE(one);
    ASSERT_EQ(one->bufferSize, 256u);
    const std::vector<std::uint8_t> b = bytesOf(*one);
    EXPECT_EQ(word(b, 0), 408u | 250u << 10 | 961u << 20);
    // Row 1 starts at byte 128, which is word 32. Its pixel is white, row 0's is red.
    EXPECT_EQ(word(b, 32), 512u | 943u << 10 | 512u << 20);
    for (std::size_t i = 1; i < 64; ++i) {
        if (i != 32) {
            EXPECT_EQ(word(b, i), 0u) << i;
        }
    }
}

TEST(YuvOutputPackingTest, V210StrideRoundsUpToFortyEightPixelGroups)
{
    // Each started group of 48 pixels takes 128 bytes: 49 pixels need two groups, 256 bytes, and
    // 1920 need 40, 5120 bytes.
    EXPECT_EQ(YuvOutput::v210Stride(1), 128u);
    EXPECT_EQ(YuvOutput::v210Stride(48), 128u);
    EXPECT_EQ(YuvOutput::v210Stride(49), 256u);
    EXPECT_EQ(YuvOutput::v210Stride(1920), 5120u);
}

TEST_F(YuvOutputConverterTest, FourTwoZeroPlanesAverageChroma)
{
    auto result = convert<PixelTypeConvert_Toy420_Component>(2, 2, std::vector<std::uint16_t>(12, 0));
    ASSERT_TRUE(result);
    // The stride is the average over both planes' rows, 1.5 bytes a pixel: 4 luma bytes, then one
    // Cb and one Cr, make 6 = 3 * 2.
    EXPECT_EQ(result->stride, 3u);
    EXPECT_EQ(result->bufferSize, 6u);
    EXPECT_EQ(result->pixelType, PixelType_420P);
    EXPECT_EQ(bytesOf(*result), (std::vector<std::uint8_t>{16, 16, 16, 16, 128, 128}));

    // The mean of 32768, 32768, 32768 and 33791 is cut, not rounded: 128, not 129.
    std::vector<std::uint16_t> ycc(12, 32768);
    // This is the Cb of the fourth pixel. The mean becomes 33023.75, just under 129 << 8 = 33024.
    ycc[3 * 3 + 1] = 33791;
    std::vector<std::uint8_t> out(6);
    YuvOutput::pack420(ycc.data(), out.data(), 2, 2, 3);
    EXPECT_EQ(out[4], 128);
}

TEST(YuvOutputPackingTest, FourTwoZeroWithOddSizesLeavesTheLastColumnAndRowOutOfChroma)
{
    // 3 × 3: 9 luma bytes, one chroma sample per plane from the top-left 2 × 2 block; the rest is zero.
    std::vector<std::uint16_t> ycc;
    // The block uses pixels 0, 1, 3 and 4, all with Cb 40. Pixels 5 to 8 carry 0xFFFF, so letting
    // one into the mean would lift it above 40.
    for (int i = 0; i < 9; ++i)
        ycc.insert(ycc.end(), {std::uint16_t(i << 8), std::uint16_t(i < 5 ? 40 << 8 : 0xFFFF), 50 << 8});
    const std::uint64_t stride = YuvOutput::y420Stride(3);
    std::vector<std::uint8_t> out(stride * 3, 0xEE);
    // Luma rows follow each other at 3 bytes although the stride is 4, which puts Cb at byte 9 and
    // Cr at byte 10.
    YuvOutput::pack420(ycc.data(), out.data(), 3, 3, stride);
    EXPECT_EQ(out, (std::vector<std::uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 40, 50, 0}));
}

TEST_F(YuvOutputConverterTest, PassThroughAndRefusals)
{
    PixelTypeConvert_Tov210_Component same(&context);
    auto v210 = bytesImage(PixelType_v210, 1, 1, 16, std::vector<std::uint8_t>(128));
    // Taken once the input exists, so the later comparison shows that the pass-through itself took
    // nothing from the pool.
    const unsigned long allocated = context.memoryPool->bytesAllocated();
    same.addParameter(v210);
    ASSERT_TRUE(same.process());
    EXPECT_EQ(onlyResult(same), v210);
    EXPECT_EQ(context.memoryPool->bytesAllocated(), allocated);

    // One capture spans all the refusals below; each count of 1 relies on the messages being
    // different.
    LogCapture log;
    PixelTypeConvert_ToUYUV_Component uyvy(&context);
    uyvy.addParameter(samplesImage(PixelType_RGBA, 1, 1, 4, {1, 2, 3, 4}));
    EXPECT_FALSE(uyvy.process());
    EXPECT_EQ(log.count("Pixel Type RGBA not supported by this UYUV conversion component."), 1);
    EXPECT_TRUE(uyvy.results.empty());

    PixelTypeConvert_Toy420_Component y420(&context);
    y420.addParameter(samplesImage(PixelType_RB6P, 1, 1, 3, {1, 2, 3}));
    EXPECT_FALSE(y420.process());
    EXPECT_EQ(log.count("Pixel Type RB6P not supported by this y420 conversion component."), 1);

    // Each addParameter call adds a list of its own, and the converter accepts just one.
    PixelTypeConvert_Tov210_Component twoLists(&context);
    twoLists.addParameter(samplesImage(PixelType_RB6I, 1, 1, 3, {1, 2, 3}));
    twoLists.addParameter(samplesImage(PixelType_RB6I, 1, 1, 3, {1, 2, 3}));
    EXPECT_FALSE(twoLists.process());
    EXPECT_EQ(log.count("Invalid number of parameters"), 1);

    PixelTypeConvert_Tov210_Component noImage(&context);
    noImage.addParameters({boost::make_shared<Parameter>("text")});
    EXPECT_FALSE(noImage.process());
    EXPECT_EQ(log.count("Bad Image Parameter"), 1);

    // A buffer shorter than its packed rows would overrun the intermediate: refused, not read.
    PixelTypeConvert_Tov210_Component shortBuffer(&context);
    auto truncated = samplesImage(PixelType_RB6I, 1, 1, 3, {1, 2, 3});
    // Three 16-bit samples were supplied, 6 bytes, while 100 rows of one pixel need 600.
    truncated->height = 100;
    shortBuffer.addParameter(truncated);
    EXPECT_FALSE(shortBuffer.process());
    EXPECT_EQ(log.count("Bad Image."), 1);
}

TEST_F(YuvOutputConverterTest, ExhaustedPoolFailsWithoutAMessage)
{
    LogCapture log;
    PixelTypeConvert_ToUYUV_Component converter(&context);
    // The pixel type is a supported one, so the failure must come from the allocation, without
    // either refusal message. The converter keeps no result and still reports itself ready.
    auto huge = claimingOversize(samplesImage(PixelType_RB6I, 1, 1, 3, {1, 2, 3}));
    converter.addParameter(huge);
    EXPECT_FALSE(converter.process());
    EXPECT_EQ(log.count("not supported"), 0);
    EXPECT_EQ(log.count("Bad Image"), 0);
    EXPECT_TRUE(converter.results.empty());
    EXPECT_TRUE(converter.isReady());
}
