/*
 * Encodes blit commands through a command buffer, waits for it to finish and compares the
 * resulting bytes with a model built using memcpy, memset and memmove. Each test makes its own
 * buffers and takes the device and queue from the shared fixture. Data goes in through buffers
 * created from host bytes and is read back through the contents of shared buffers, so no
 * comparison may run before waitUntilCompleted has returned. Between them the tests cover command
 * order, refused ranges and copies of several megabytes.
 */
#include "MetalTestSupport.h"

#include <cstring>
#include <numeric>

using namespace metaltest;

namespace {

using BlitCommandEncoderTest = MetalTest;

TEST_F(BlitCommandEncoderTest, CopiesFillsAndSynchronisationRunInEncodingOrder)
{
    // Byte i holds the value i, so a wrong source offset shows up directly in the copied values.
    std::vector<uint8_t> pattern(256);
    std::iota(pattern.begin(), pattern.end(), uint8_t(0));
    MTL::BufferPtr source = device->newBufferWithBytes(pattern.data(), 256, MTL::ResourceStorageModeManaged);
    MTL::BufferPtr target = device->newBuffer(256, MTL::ResourceStorageModePrivate);
    MTL::BufferPtr host = device->newBuffer(256, MTL::ResourceStorageModeShared);
    // The recorder has to exist before the work is encoded and committed, since the checks at the
    // end expect all five commands in its list.
    MTL::DispatchRecorder recorder(device);

    MTL::CommandBufferPtr commandBuffer = queue->commandBuffer();
    auto blit = commandBuffer->blitCommandEncoder();
    blit->setLabel("pad");
    blit->fillBuffer(target, {0, 256}, 0);
    blit->copyFromBuffer(source, 10, target, 100, 20);
    // This fill lands inside the 20 bytes just copied to 100..119. Bytes 110..114 become 0xFF,
    // while 115 keeps the pattern value 25; with the two commands swapped the copy would erase the
    // fill.
    blit->fillBuffer(target, {110, 5}, 0xFF);
    blit->copyFromBuffer(target, 0, host, 0, 256); // the private buffer's bytes reach the host this way
    blit->synchronizeResource(host);
    blit->endEncoding();
    commandBuffer->commit();
    commandBuffer->waitUntilCompleted();
    ASSERT_EQ(commandBuffer->status(), MTL::CommandBufferStatus::Completed)
        << commandBuffer->error().description;

    // The model repeats the three writes in the same order: zeros, then pattern bytes 10..29 at
    // 100, then five bytes of 0xFF at 110.
    std::vector<uint8_t> expected(256, 0);
    std::memcpy(expected.data() + 100, pattern.data() + 10, 20);
    std::memset(expected.data() + 110, 0xFF, 5);
    EXPECT_EQ(std::memcmp(host->contents(), expected.data(), 256), 0);

    const auto records = recorder.records();
    // The five records are fill, copy, fill, copy to the host and synchronize, so index 4 is the
    // last command encoded.
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0].kind, MTL::CommandRecord::Kind::FillBuffer);
    EXPECT_EQ(records[1].kind, MTL::CommandRecord::Kind::CopyBuffer);
    EXPECT_EQ(records[1].source, source.get());
    EXPECT_EQ(records[1].sourceOffset, 10u);
    EXPECT_EQ(records[1].destination, target.get());
    EXPECT_EQ(records[1].destinationOffset, 100u);
    EXPECT_EQ(records[1].size, 20u);
    EXPECT_EQ(records[2].range.location, 110u);
    EXPECT_EQ(records[2].fillValue, 0xFF);
    EXPECT_EQ(records[4].kind, MTL::CommandRecord::Kind::Synchronize);
    EXPECT_EQ(records[4].resource, host.get());
    EXPECT_EQ(records[4].encoderLabel, "pad");
}

TEST_F(BlitCommandEncoderTest, RangesOutsideABufferFailWithoutTouchingIt)
{
    MTL::BufferPtr small = device->newBuffer(16, MTL::ResourceStorageModeShared);
    MTL::BufferPtr large = device->newBuffer(64, MTL::ResourceStorageModeShared);
    // The large buffer holds nines while the small one starts as zeros, so even a partly executed
    // copy into the small one would leave a nonzero byte.
    std::memset(large->contents(), 9, 64);
    struct Case
    {
        const char* name;
        std::function<void(MTL::BlitCommandEncoder&)> encode;
    };
    // The small buffer has 16 bytes. A copy of 9 to offset 8 ends at 17, as do 1 byte read from
    // offset 16 and the fill of 2 at 15. In the wrapping case ~0 + 2 overflows to 1, which a plain
    // comparison of offset plus size with the length would accept.
    for (const Case& c :
         {Case{"copy past the destination", [&](auto& b) { b.copyFromBuffer(large, 0, small, 8, 9); }},
          Case{"copy past the source", [&](auto& b) { b.copyFromBuffer(small, 16, large, 0, 1); }},
          Case{"offset wrapping around", [&](auto& b) { b.copyFromBuffer(large, 0, small, ~0ull, 2); }},
          Case{"fill past the end",
               [&](auto& b) {
                   b.fillBuffer(small, {15, 2}, 1);
               }},
          Case{"no source", [&](auto& b) { b.copyFromBuffer(nullptr, 0, small, 0, 1); }}}) {
        SCOPED_TRACE(c.name);
        MTL::CommandBufferPtr commandBuffer = queue->commandBuffer();
        auto blit = commandBuffer->blitCommandEncoder();
        c.encode(*blit);
        commandBuffer->commit();
        commandBuffer->waitUntilCompleted();
        EXPECT_EQ(commandBuffer->status(), MTL::CommandBufferStatus::Error);
        const auto* p = static_cast<const uint8_t*>(small->contents());
        EXPECT_EQ(std::count(p, p + 16, 0), 16);
    }
}

// A frame-sized copy is sliced over the pool: every byte arrives, the last slice short, at odd offsets;
// a large copy within one buffer whose ranges overlap still moves as memmove does.
TEST_F(BlitCommandEncoderTest, LargeCopiesArriveWholeAndOverlapsMoveAsOne)
{
    // The length is 9449529 bytes, which is no round number, so equal slices of a power-of-two
    // size leave a short one at the end.
    constexpr uint64_t kBytes = (9ull << 20) + 12345;
    std::vector<uint8_t> pattern(kBytes + 64);
    // A plain byte counter repeats every 256 bytes and would hide a slice that lands a multiple of
    // 256 away. Bits 13 to 20 of the product repeat only after 2^21 bytes.
    for (std::size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = uint8_t(i * 2654435761u >> 13);
    MTL::BufferPtr source = device->newBufferWithBytes(pattern.data(), pattern.size(), MTL::ResourceStorageModeShared);
    MTL::BufferPtr target = device->newBuffer(kBytes + 64, MTL::ResourceStorageModeShared);
    std::memset(target->contents(), 0, kBytes + 64);

    MTL::CommandBufferPtr commandBuffer = queue->commandBuffer();
    auto blit = commandBuffer->blitCommandEncoder();
    blit->copyFromBuffer(source, 7, target, 33, kBytes);
    // This copy changes the source, so it must follow the first one, which is expected to deliver
    // the original bytes.
    blit->copyFromBuffer(source, 0, source, 5, kBytes); // overlapping, forward by 5
    blit->endEncoding();
    commandBuffer->commit();
    commandBuffer->waitUntilCompleted();
    ASSERT_EQ(commandBuffer->status(), MTL::CommandBufferStatus::Completed) << commandBuffer->error().description;

    const auto* copied = static_cast<const uint8_t*>(target->contents());
    EXPECT_EQ(std::memcmp(copied + 33, pattern.data() + 7, kBytes), 0);
    // The bytes just before and just after the copied range must still be zero. The 64 spare bytes
    // keep index 33 + kBytes inside the buffer.
    EXPECT_EQ(copied[32], 0);
    EXPECT_EQ(copied[33 + kBytes], 0);
    std::vector<uint8_t> moved(pattern);
    std::memmove(moved.data() + 5, moved.data(), kBytes);
    // Comparing the whole buffer also covers the 5 bytes before the moved range and the 59 bytes
    // after it, which must keep their old values.
    EXPECT_EQ(std::memcmp(source->contents(), moved.data(), pattern.size()), 0);
}

} // namespace
