#include "DecodeTestSupport.h"

#include "decode/SharedMemory.h"
#include "decode/ZarnImage.h"
#include "imaging/core/CpuMemoryPool.h"
#include "imaging/core/HostImageParameter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <unistd.h>

using ZarnImageProcessing::fourCC;

namespace {

struct PixelTypeRow
{
    ZarnImage::PixelType type;
    std::uint64_t channels, bytes;
    int depth;
    bool interleaved, half, softwareScalable;
};

TEST(ZarnImageTables, EveryPixelTypeAnswersItsRow)
{
    const PixelTypeRow rows[] = {
        {ZarnImage::RGB16I, 3, 2, 16, true, false, true},
        {ZarnImage::RGB16P, 3, 2, 16, false, false, false},
        {ZarnImage::BGRA8, 4, 1, 8, true, false, false},
        {ZarnImage::RGB10, 4, 1, 10, true, false, true},
        {ZarnImage::R210, 4, 1, 10, true, false, false},
        {ZarnImage::ARGB16, 4, 2, 16, true, false, false},
        {ZarnImage::ARGB16Swapped, 4, 2, 16, true, false, false},
        {ZarnImage::RGBHalf, 3, 2, 16, true, true, true},
        {ZarnImage::RGBHalfACES, 3, 2, 16, true, true, true},
        {ZarnImage::BGR8, 3, 1, 8, true, false, false},
        {ZarnImage::V210, 0, 0, 16, false, false, false},
        {ZarnImage::YUV422I, 0, 0, 16, false, false, false},
        {ZarnImage::YUV420P, 0, 0, 16, false, false, false},
        {ZarnImage::ProResFrame, 1, 4, 16, false, false, false},
        {ZarnImage::DNxFrame, 1, 4, 16, false, false, false},
        {ZarnImage::BGR8Alt, 3, 1, 8, true, false, false},
        {ZarnImage::RGBV, 0, 0, 16, false, false, false},
        {ZarnImage::PixelType(-1), 0, 0, 16, false, false, false},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(int(row.type));
        EXPECT_EQ(ZarnImage::getNumChannels(row.type), row.channels);
        EXPECT_EQ(ZarnImage::getBytesPerChannel(row.type), row.bytes);
        EXPECT_EQ(ZarnImage::getPixelDepth(row.type), row.depth);
        EXPECT_EQ(ZarnImage::isInterleaved(row.type), row.interleaved);
        EXPECT_EQ(ZarnImage::isHalfFloat(row.type), row.half);
        EXPECT_EQ(ZarnImage::isSoftwareScalarSupportedPixelType(row.type), row.softwareScalable);
        EXPECT_EQ(ZarnImage::is16BitSwapped(row.type), row.type == ZarnImage::ARGB16Swapped);
    }
}

TEST(ZarnImageTables, FourCCsMapToPixelTypes)
{
    struct Row
    {
        std::uint32_t code;
        ZarnImage::PixelType type;
    } const rows[] = {
        {fourCC("RB6I"), ZarnImage::RGB16I},        {fourCC("RB6P"), ZarnImage::RGB16P},
        {fourCC("BRA8"), ZarnImage::BGRA8},         {fourCC("DP0B"), ZarnImage::RGB10},
        {fourCC("r210"), ZarnImage::R210},          {fourCC("RGBA"), ZarnImage::ARGB16},
        {fourCC("ARGB"), ZarnImage::ARGB16Swapped}, {fourCC("RBHF"), ZarnImage::RGBHalf},
        {fourCC("RBHA"), ZarnImage::RGBHalfACES},   {fourCC("BGR8"), ZarnImage::BGR8},
        {fourCC("v210"), ZarnImage::V210},          {fourCC("422I"), ZarnImage::YUV422I},
        {fourCC("420P"), ZarnImage::YUV420P},       {0xFFFF0000u, ZarnImage::ProResFrame},
        {0x0FFF0001u, ZarnImage::DNxFrame},         {fourCC("BGRA"), ZarnImage::BGR8Alt},
        {fourCC("RGBV"), ZarnImage::RGBV},          {fourCC("ZZZZ"), ZarnImage::BGRA8},
    };
    decodetest::LogCapture log;
    for (auto const& row : rows)
        EXPECT_EQ(ZarnImage::toZarnImagePixelType(ZarnImageProcessing::PixelType(row.code)), row.type)
            << row.code;
    EXPECT_FALSE(log.contains("unsupported pixel type conversion"));

    EXPECT_EQ(ZarnImage::toZarnImagePixelType(ZarnImageProcessing::PixelType_BR12), ZarnImage::BGR8);
    EXPECT_EQ(log.levelOf("unsupported pixel type conversion from: " + std::to_string(int(fourCC("BR12")))),
              11);
    EXPECT_EQ(ZarnImage::toZarnImagePixelType(ZarnImageProcessing::PixelType_RW6P), ZarnImage::BGR8);
    EXPECT_TRUE(ZarnImage::isHalfFloat(ZarnImageProcessing::PixelType_RBHA));
}

TEST(ZarnImageTables, FitNamesRoundTrip)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(ZarnImage::StringToFitType(ZarnImage::FitTypeToString(ZarnImage::FitType(i))), i);
    EXPECT_EQ(ZarnImage::FitTypeToString(ZarnImage::FitWidth146x), "Fit Width 1.46x");
    EXPECT_EQ(ZarnImage::StringToFitType("FIT HEIGHT .5X"), ZarnImage::FitHeight05x);
    EXPECT_EQ(ZarnImage::StringToFitType(""), ZarnImage::StretchWH);
    EXPECT_EQ(ZarnImage::FitTypeToString(ZarnImage::FitType(16)), "Unknown");
}

TEST(ZarnImageBuffer, SizesAndAlignmentFollowThePixelType)
{
    struct Row
    {
        int width, height;
        ZarnImage::PixelType type;
        std::uint64_t bytes;
    } const rows[] = {
        {1920, 1080, ZarnImage::RGB16I, 12441600},
        {1920, 1080, ZarnImage::V210, 1080 * 40 * 128},
        {1921, 1080, ZarnImage::V210, 1080 * 41 * 128},
        {1920, 1080, ZarnImage::YUV420P, 1080 * 2880},
        {1920, 1080, ZarnImage::YUV422I, 1920 * 1080 * 2},
        {64, 2, ZarnImage::BGRA8, 64 * 2 * 4},
        {10, 10, ZarnImage::RGBV, 0},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(int(row.type));
        ZarnImage image(row.width, row.height, row.type);
        EXPECT_EQ(image.getImageBufferSize(), row.bytes);
        ASSERT_NE(image.getImageBuffer(), nullptr);
        // B + K + 4607, rounded up to whole pages; pixels one header space after the aligned base.
        EXPECT_EQ(image.blockSize(), (row.bytes + 4096 + 4607 + 4095) / 4096 * 4096);
        auto* base = static_cast<unsigned char*>(image.getImageBufferWithHeaderSpace());
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(base) % 4096, 0u);
        EXPECT_EQ(reinterpret_cast<unsigned char*>(image.getImageBuffer()) - base, 4096);
        EXPECT_EQ(image.getImageBufferOffset(), 1024u);
    }
    ZarnImage hd(1920, 1080, ZarnImage::RGB16I);
    ASSERT_NE(hd.getImageBuffer(), nullptr);
    EXPECT_EQ(hd.blockSize(), 12451840u);
}

TEST(ZarnImageBuffer, PoolBlocksGoBackToThePool)
{
    ZarnImageProcessing::CpuMemoryPool pool(1ul << 30);
    {
        ZarnImage image(64, 32, ZarnImage::RGB16I);
        image.m_memoryPool = &pool;
        ASSERT_NE(image.getImageBuffer(), nullptr);
        EXPECT_GT(pool.bytesInUse(), 0u);
        EXPECT_EQ(image.bytesAllocated(), image.blockSize());
        // The initial size keeps the buffer; another size drops it and the next request reallocates.
        unsigned short* before = image.getImageBuffer();
        image.resizeBuffer(64, 32);
        EXPECT_EQ(image.getImageBuffer(), before);
        image.resizeBuffer(128, 64);
        EXPECT_EQ(pool.bytesInUse(), 0u);
        ASSERT_NE(image.getImageBuffer(), nullptr);
    }
    EXPECT_EQ(pool.bytesInUse(), 0u);
}

TEST(ZarnImageBuffer, ConvertsInterleavedRgbToPlanes)
{
    ZarnImage image(3, 1, ZarnImage::RGB16I);
    unsigned short* pixels = image.getImageBuffer();
    std::iota(pixels, pixels + 9, 1);
    ASSERT_TRUE(image.convertToPixelType(ZarnImage::RGB16P));
    const unsigned short planes[9] = {1, 4, 7, 2, 5, 8, 3, 6, 9};
    EXPECT_EQ(std::memcmp(image.getImageBuffer(), planes, sizeof(planes)), 0);
    EXPECT_EQ(image.getPixelType(), ZarnImage::RGB16P);
    EXPECT_EQ(image.getPostFitPixelType(), ZarnImage::RGB16P);
    EXPECT_TRUE(image.convertToPixelType(ZarnImage::RGB16P));
    EXPECT_FALSE(image.convertToPixelType(ZarnImage::BGRA8));

    ZarnImage other(2, 2, ZarnImage::BGRA8);
    EXPECT_FALSE(other.convertToPixelType(ZarnImage::RGB16P));
    EXPECT_EQ(other.getPixelType(), ZarnImage::BGRA8);
}

TEST(ZarnImageBuffer, HostImagesLendTheirPixels)
{
    boost::shared_ptr<ZarnImageProcessing::HostImageParameter> host(
        new ZarnImageProcessing::HostImageParameter);
    host->width = 4;
    host->height = 2;
    host->pixelType = ZarnImageProcessing::PixelType_RB6I;
    host->bufferSize = 4 * 2 * 6;
    host->buffer = boost::shared_ptr<void>(std::malloc(host->bufferSize), std::free);
    std::memset(host->buffer.get(), 0x5A, host->bufferSize);

    ZarnImage borrowed(host, 3, false);
    EXPECT_EQ(borrowed.getImageBuffer(), host->buffer.get());
    EXPECT_EQ(borrowed.getImageWidth(), 4);
    EXPECT_EQ(borrowed.getPixelType(), ZarnImage::RGB16I);

    // With shared memory the pixels are copied into a pooled segment.
    ZarnImage shared(host, 3, true);
    unsigned short* copy = shared.getImageBuffer();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(static_cast<void*>(copy), host->buffer.get());
    EXPECT_EQ(std::memcmp(copy, host->buffer.get(), host->bufferSize), 0);
    EXPECT_FALSE(shared.getSharedMemoryName().isEmpty());

    // A host image whose length claims more than its geometry never overruns the segment.
    host->bufferSize = 64ul << 20;
    boost::shared_ptr<ZarnImageProcessing::HostImageParameter> liar(
        new ZarnImageProcessing::HostImageParameter(*host));
    liar->buffer = boost::shared_ptr<void>(std::calloc(1, liar->bufferSize), std::free);
    ZarnImage guarded(liar, 0, true);
    EXPECT_NE(guarded.getImageBuffer(), nullptr);
}

TEST(ZarnImageBuffer, NamedSegmentsAreCheckedAgainstTheirSize)
{
    {
        ZarnImage missing(16, 16, ZarnImage::RGB16I, "pellix_test_no_such_segment", 0);
        EXPECT_EQ(missing.getImageBuffer(), nullptr);
    }
    const std::string name = "pellix_test_segment_" + std::to_string(::getpid());
    shamem::SharedMemory segment;
    ASSERT_TRUE(segment.create(name, 16 * 16 * 6 + 4096));
    {
        // The image maps the segment on its own; the pixels start 1024 words in.
        auto* words = static_cast<std::uint32_t*>(segment.get());
        words[1024] = 0xA5A5A5A5u;
        ZarnImage fits(16, 16, ZarnImage::RGB16I, name, 1024);
        ASSERT_NE(fits.getImageBuffer(), nullptr);
        EXPECT_EQ(*reinterpret_cast<std::uint32_t*>(fits.getImageBuffer()), 0xA5A5A5A5u);
        EXPECT_EQ(fits.getSharedMemoryName().toStdString(), name);
    }
    {
        decodetest::LogCapture log;
        ZarnImage tooFar(16, 16, ZarnImage::RGB16I, name, 1025);
        EXPECT_EQ(tooFar.getImageBuffer(), nullptr);
        ZarnImage tooBig(64, 64, ZarnImage::RGB16I, name, 0);
        EXPECT_EQ(tooBig.getImageBuffer(), nullptr);
        EXPECT_EQ(log.count("too few for an image"), 2u);
    }
    segment.remove();
}

TEST(ZarnImageBuffer, AFailedSharedSegmentIsNotAskedForAgain)
{
    // A size the system cannot map makes the pool refuse.
    ZarnImage image(1 << 30, 1 << 20, ZarnImage::ARGB16, 0, true);
    decodetest::LogCapture log;
    EXPECT_EQ(image.getImageBuffer(), nullptr);
    EXPECT_EQ(image.getImageBuffer(), nullptr);
    EXPECT_EQ(log.count("Failed to create shared memory buffer."), 1u);
}

TEST(ZarnImageBuffer, SetupImageDataNeedsAClip)
{
    ZarnImage image(2, 2, ZarnImage::RGB16I);
    EXPECT_FALSE(image.SetupImageData(boost::shared_ptr<TOVA::Clip>(), 5));
    EXPECT_FALSE(image.isImageDataReady());
}

TEST(ZarnImageBuffer, MakeBlackClearsEveryByte)
{
    ZarnImage image(8, 4, ZarnImage::RGB16I);
    unsigned short* pixels = image.getImageBuffer();
    std::fill(pixels, pixels + 8 * 4 * 3, 0xFFFF);
    EXPECT_TRUE(image.makeBlack());
    EXPECT_TRUE(std::all_of(pixels, pixels + 8 * 4 * 3, [](unsigned short v) { return v == 0; }));
}

} // namespace

namespace {

TEST(ZarnImageBuffer, CreatingOverATakenNameLeavesTheOwnersSegment)
{
    const std::string name = "pellix_test_taken_" + std::to_string(::getpid());
    shamem::SharedMemory owner;
    ASSERT_TRUE(owner.create(name, 4096));
    static_cast<unsigned char*>(owner.get())[0] = 0x5A;

    shamem::SharedMemory second;
    EXPECT_FALSE(second.create(name, 4096));

    shamem::SharedMemory reader;
    ASSERT_TRUE(reader.open(name));
    EXPECT_EQ(static_cast<unsigned char*>(reader.get())[0], 0x5A);
    owner.remove();
}

} // namespace
