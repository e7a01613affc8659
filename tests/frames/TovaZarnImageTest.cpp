/*
 * Tests the image that a decoder fills and others wait for. A decode runs from beginAsync to
 * endAsync, which stores the result and its text, records a statistics sample and wakes the
 * waiters; aborting only asks for an end. Pixels are then read from the decode buffer by byte
 * offset according to the pixel type, with black for a place outside it. An image can also take
 * over a Metal result, which is copied to host memory at the first request for the buffer.
 */
#include "frames/TovaZarnImage.h"

#include "core/ApplicationStats.h"
#include "core/Logger.h"
#include "imaging/core/CpuMemoryPool.h"
#include "imaging/core/HostImageParameter.h"
#include "imaging/cpu/HostMetadataParameter.h"
#include "imaging/metal/MetalMemImageParameter.h"

#include "platform/metal/Metal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

using TOVA::TovaZarnImage;

namespace {

// The newest sample of a statistic, to tell whether a call recorded one.
boost::shared_ptr<ZarnPerformanceMonitoring::StatData> newestSample(std::uint64_t id)
{
    // The newest sample stands first. Callers compare the pointers, and since they hold on to the
    // earlier sample, its address cannot be reused by a new one.
    const auto samples = Logger::Instance().stats().getStat(id)->getData();
    return samples.empty() ? nullptr : samples.front();
}

// Overwrites the start of the decode buffer and leaves the rest as it was. A failed ASSERT only
// leaves this helper, and the calling test goes on.
void fill(TovaZarnImage& image, std::initializer_list<unsigned char> bytes)
{
    unsigned long size = 0;
    auto* buffer = reinterpret_cast<unsigned char*>(image.getDecodeBuffer(size));
    ASSERT_TRUE(buffer);
    ASSERT_GE(size, bytes.size());
    std::memcpy(buffer, bytes.begin(), bytes.size());
}

} // namespace

TEST(TovaZarnImageTest, WaitFollowsTheDecodeState)
{
    TovaZarnImage image(4, 2, ZarnImage::BGR8);
    // With no decode running there is nothing to wait for, so even a zero timeout succeeds.
    EXPECT_TRUE(image.waitForAsync(0));
    EXPECT_TRUE(image.beginAsync());
    EXPECT_TRUE(image.isDecoding());
    EXPECT_FALSE(image.isDecodeOk());
    // A zero timeout only polls, and reports false while the decode is running.
    EXPECT_FALSE(image.waitForAsync(0));

    // Ended on another thread, as a decoder's completion does.
    std::thread ender([&image] {
        // The delay gives the main thread time to be waiting before the decode ends.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        image.endAsync(true, "done");
    });
    // A timeout of -1 waits until the decode has ended.
    EXPECT_TRUE(image.waitForAsync(-1));
    ender.join();
    EXPECT_FALSE(image.isDecoding());
    EXPECT_TRUE(image.isDecodeOk());
    EXPECT_EQ(image.getErrorText(), "done");
    EXPECT_TRUE(image.waitForAsync(0));
}

TEST(TovaZarnImageTest, SecondEndOnlyChangesTheResult)
{
    TovaZarnImage image(4, 2, ZarnImage::BGR8);
    image.beginAsync();
    image.endAsync(true, "first");
    const auto success = newestSample(3);
    const auto failure = newestSample(4);
    // The decode is already over, so this replaces the result and text but adds no sample to
    // either statistic, as the unchanged pointers below show.
    image.endAsync(false, "second");
    EXPECT_FALSE(image.isDecodeOk());
    EXPECT_EQ(image.getErrorText(), "second");
    EXPECT_EQ(newestSample(3), success);
    EXPECT_EQ(newestSample(4), failure);
    // The lock was released once only: a new decode can begin.
    EXPECT_TRUE(image.beginAsync());
    image.endAsync(true, "third");
}

TEST(TovaZarnImageTest, BlackFramesAndPreservedErrors)
{
    TovaZarnImage image(4, 2, ZarnImage::BGR8);
    fill(image, {9, 9, 9});
    // A black frame counts as a successful decode and replaces the text of whatever came before.
    EXPECT_TRUE(image.makeBlack());
    EXPECT_TRUE(image.isDecodeOk());
    EXPECT_EQ(image.getErrorText(), "black frame");
    EXPECT_EQ(image.getRGB(0), QColor(0, 0, 0));

    image.beginAsync();
    image.endAsync(false, "read error");
    fill(image, {9, 9, 9});
    // Only the pixels turn black here. The failure and its text stay, so the cause can still be
    // reported.
    image.makeBlackAndPreserveError();
    EXPECT_FALSE(image.isDecodeOk());
    EXPECT_EQ(image.getErrorText(), "read error");
    EXPECT_EQ(image.getRGB(0), QColor(0, 0, 0));

    auto black = TovaZarnImage::createBlackImage(2, 2, ZarnImage::BGR8);
    EXPECT_EQ(black->getErrorText(), "black frame");
}

TEST(TovaZarnImageTest, AbortEmitsOnceAndKeepsTheState)
{
    TovaZarnImage image(4, 2, ZarnImage::BGR8);
    int aborts = 0;
    image.m_abortSignal.connect([&aborts] { ++aborts; });
    image.abortDecode();
    EXPECT_TRUE(image.isAbortRequested());
    EXPECT_EQ(aborts, 1);
    EXPECT_FALSE(image.isDecoding());
    // Aborting an idle image must not mark it as decoding, or this wait would not succeed.
    EXPECT_TRUE(image.waitForAsync(0));
}

TEST(TovaZarnImageTest, DestroyingARunningDecodeRecordsAFailure)
{
    const auto before = newestSample(4);
    {
        TovaZarnImage image(4, 2, ZarnImage::BGR8);
        // Never ended on purpose: the destructor has to close the decode and record it as a
        // failure.
        image.beginAsync();
    }
    EXPECT_NE(newestSample(4), before);
}

TEST(TovaZarnImageTest, PixelReadsByType)
{
    TovaZarnImage rgb16(4, 2, ZarnImage::RGB16I);
    unsigned long size = 0;
    auto* samples = reinterpret_cast<std::uint16_t*>(rgb16.getDecodeBuffer(size));
    ASSERT_TRUE(samples);
    // Each 16-bit sample keeps its high byte: 65535 gives 255, 32768 gives 128 and 255 gives 0.
    samples[0] = 65535;
    samples[1] = 32768;
    samples[2] = 255;
    EXPECT_EQ(rgb16.getRGB(0), QColor(255, 128, 0));

    TovaZarnImage dpx(4, 2, ZarnImage::RGB10);
    // The four bytes form one big-endian word with 10 bits per channel from the top: 1023, 512 and
    // 4. Dropping the two low bits of each gives 255, 128 and 1.
    fill(dpx, {0xFF, 0xE0, 0x00, 0x10});
    EXPECT_EQ(dpx.getRGB(0), QColor(255, 128, 1));

    TovaZarnImage bgr(4, 2, ZarnImage::BGR8);
    fill(bgr, {10, 20, 30, 40, 50, 60});
    // The argument is a byte offset, not a pixel index: 3 is the second pixel, stored blue first.
    EXPECT_EQ(bgr.getRGB(3), QColor(60, 50, 40));
    EXPECT_EQ(bgr.getRGB(3).alpha(), 255);

    TovaZarnImage bgra(4, 2, ZarnImage::BGRA8);
    fill(bgra, {1, 2, 3, 4});
    // The fourth byte does not become the colour's alpha, since QColor compares alpha too and the
    // expected colour is opaque.
    EXPECT_EQ(bgra.getRGB(0), QColor(3, 2, 1));

    TovaZarnImage half(4, 2, ZarnImage::RGBHalf);
    EXPECT_EQ(half.getRGB(0), QColor(0, 0, 0));
}

TEST(TovaZarnImageTest, OffsetsOutsideTheBufferGiveBlack)
{
    TovaZarnImage bgr(4, 2, ZarnImage::BGR8);
    unsigned long size = 0;
    auto* buffer = reinterpret_cast<unsigned char*>(bgr.getDecodeBuffer(size));
    ASSERT_TRUE(buffer);
    std::memset(buffer, 200, size);
    // The last offset with three whole bytes behind it. One further, the read would pass the end,
    // so black is returned.
    EXPECT_EQ(bgr.getRGB(int(size) - 3), QColor(200, 200, 200));
    EXPECT_EQ(bgr.getRGB(int(size) - 2), QColor(0, 0, 0));
    EXPECT_EQ(bgr.getRGB(-1), QColor(0, 0, 0));
    EXPECT_EQ(bgr.getRGB(1 << 30), QColor(0, 0, 0));
}

TEST(TovaZarnImageTest, PictureAndByteSize)
{
    TovaZarnImage bgr(2, 1, ZarnImage::BGR8);
    fill(bgr, {1, 2, 3, 4, 5, 6});
    const QImage picture = bgr.toQImage();
    ASSERT_EQ(picture.size(), QSize(2, 1));
    EXPECT_EQ(QColor(picture.pixel(0, 0)), QColor(3, 2, 1));
    EXPECT_EQ(QColor(picture.pixel(1, 0)), QColor(6, 5, 4));
    EXPECT_EQ(bgr.getImageByteSize(), 6u);
    // 4 x 3 pixels with three samples of 2 bytes each make 72.
    EXPECT_EQ(TovaZarnImage(4, 3, ZarnImage::RGB16I).getImageByteSize(), 72u);
}

TEST(TovaZarnImageTest, AttachedGraphOutputs)
{
    TovaZarnImage image(4, 2, ZarnImage::BGR8);
    boost::shared_ptr<ZarnImageProcessing::HostImageParameter> histogram(
        new ZarnImageProcessing::HostImageParameter("Histogram"));
    boost::shared_ptr<ZarnImageProcessing::HostMetadataParameter> metadata(
        new ZarnImageProcessing::HostMetadataParameter);
    image.setParam({0}, histogram);
    image.setParam({1}, metadata);
    EXPECT_EQ(image.getParam({0}), histogram);
    EXPECT_EQ(image.getParam({1}), metadata);
    EXPECT_FALSE(image.getParam({2}));
    // An empty pointer does not clear the key: the histogram stays.
    image.setParam({0}, {});
    EXPECT_EQ(image.getParam({0}), histogram);
    // Key 0 holds an image parameter, and after a metadata parameter is set on it, nothing is
    // found there.
    image.setParam({0}, metadata);
    EXPECT_FALSE(image.getParam({0}));
}

TEST(TovaZarnImageTest, MetalImageIsReadBackOnce)
{
    // Declared before the image, which keeps a plain pointer to the pool, so the pool is destroyed
    // after it.
    ZarnImageProcessing::CpuMemoryPool pool(1ul << 26);
    TovaZarnImage image(1, 1, ZarnImage::RGB16I);
    image.m_memoryPool = &pool;

    boost::shared_ptr<ZarnImageProcessing::MetalMemImageParameter> metal(
        new ZarnImageProcessing::MetalMemImageParameter("Metal Result"));
    auto* buffer = new Metal::MemoryPool::BUFFER();
    // Twelve bytes hold 2 x 2 pixels of 3 bytes.
    buffer->setMTLMem(MTL::createSystemDefaultDevice()->newBuffer(12, MTL::ResourceStorageModeManaged));
    buffer->setSize(12);
    metal->buffer.reset(buffer);
    metal->width = 2;
    metal->height = 2;
    metal->numChannels = 3;
    metal->bitDepth = 8;
    metal->pixelType = ZarnImageProcessing::PixelType_BGR8;
    metal->pixelSize = 3;
    metal->bufferSize = 12;
    const unsigned char bytes[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    metal->buffer->copyFrom(bytes, 0, sizeof bytes);
    image.setMetalImage(metal);
    // Type and size now come from the Metal result and replace the 1 x 1 RGB16I of the
    // constructor.
    EXPECT_EQ(image.getPixelType(), ZarnImage::BGR8);
    EXPECT_EQ(image.getImageWidth(), 2);
    EXPECT_EQ(image.getImageHeight(), 2);

    unsigned long size = 0;
    unsigned short* first = image.getDecodeBuffer(size);
    ASSERT_TRUE(first);
    // The host copy starts on a 4096-byte boundary.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first) % 4096, 0u);
    EXPECT_EQ(std::memcmp(first, bytes, sizeof bytes), 0);
    // Read back once: a later change on the device side does not come through a second call.
    static_cast<unsigned char*>(metal->buffer->ptr())[0] = 99;
    EXPECT_EQ(image.getDecodeBuffer(size), first);
    EXPECT_EQ(reinterpret_cast<unsigned char*>(first)[0], 1);
    EXPECT_EQ(image.getRGB(3), QColor(6, 5, 4));
}

TEST(TovaZarnImageTest, MetalImageWithoutBufferIsSkipped)
{
    TovaZarnImage image(2, 2, ZarnImage::BGR8);
    boost::shared_ptr<ZarnImageProcessing::MetalMemImageParameter> metal(
        new ZarnImageProcessing::MetalMemImageParameter("Metal Result"));
    metal->width = 2;
    metal->height = 2;
    metal->pixelType = ZarnImageProcessing::PixelType_BGR8;
    image.setMetalImage(metal);
    unsigned long size = 0;
    // There is no device buffer to copy from, so the call has to cope with that and the pixel
    // reads as black.
    image.getDecodeBuffer(size);
    EXPECT_EQ(image.getRGB(0), QColor(0, 0, 0));
}
