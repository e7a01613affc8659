/*
 * Checks how buffers are created, what the host and the kernels can see of them, and when wrapped
 * host memory is given back. A small byte-copying kernel, run through copyBytes, shows the
 * device's view of a buffer, which is the one way here to look into private storage. Other tests
 * go through the C view functions, which reach a buffer by its raw address. Refused requests are
 * expected to answer with a null pointer.
 */
#include "BufferViewReader.h"
#include "MetalTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace metaltest;

namespace {

// Copies buffer 0 into buffer 1, one byte per thread over the length given at index 2.
const bool copyRegistered =
    MTL::DefaultLibrary::registerThreadKernel("test_copy_bytes", [](const MTL::ThreadContext& t) {
        // The dispatch is rounded up to whole groups of 256 threads, so threads at or past the
        // length must not touch either buffer. With a length of 8, threads 8..255 do nothing.
        const uint64_t i = t.threadPositionInGrid().width;
        if (i < t.value<uint32_t>(2))
            t.buffer<uint8_t>(1)[i] = t.buffer<uint8_t>(0)[i];
    });

using BufferTest = MetalTest;

// Runs the copy kernel over the given length and returns the buffer after it has finished, so
// callers can check the status and then read the destination at once. Both buffers must hold at
// least that many bytes.
MTL::CommandBufferPtr copyBytes(const MTL::DevicePtr& device, const MTL::CommandQueuePtr& queue,
                                const MTL::BufferPtr& from, const MTL::BufferPtr& to, uint32_t length)
{
    MTL::CommandBufferPtr commandBuffer = queue->commandBuffer();
    auto encoder = commandBuffer->computeCommandEncoder();
    encoder->setComputePipelineState(pipeline(device, "test_copy_bytes"));
    encoder->setBuffer(from, 0, 0);
    encoder->setBuffer(to, 0, 1);
    encoder->setBytes(&length, 4, 2);
    // The group count rounds up: 8 bytes give (8 + 255) / 256 = 1 group, and 8192 bytes give 32.
    encoder->dispatchThreadgroups({(length + 255) / 256, 1, 1}, {256, 1, 1});
    commandBuffer->commit();
    commandBuffer->waitUntilCompleted();
    return commandBuffer;
}

TEST_F(BufferTest, StorageModesDecideWhetherContentsAndInitialBytesAreSeen)
{
    const std::vector<uint8_t> initial{1, 2, 3, 4, 5, 6, 7, 8};
    struct Case
    {
        MTL::ResourceOptions options;
        MTL::StorageMode mode;
        bool hasContents;
    };
    // Private storage takes the initial bytes without an error but does not keep them. It has no
    // host pointer, and a kernel reads zeros from it.
    for (const Case& c : {Case{MTL::ResourceStorageModeShared, MTL::StorageMode::Shared, true},
                          Case{MTL::ResourceStorageModeManaged, MTL::StorageMode::Managed, true},
                          Case{MTL::ResourceStorageModePrivate, MTL::StorageMode::Private, false}}) {
        SCOPED_TRACE(c.options);
        MTL::BufferPtr buffer = device->newBufferWithBytes(initial.data(), initial.size(), c.options);
        ASSERT_TRUE(buffer);
        EXPECT_EQ(buffer->length(), initial.size());
        EXPECT_EQ(buffer->resourceOptions(), c.options);
        EXPECT_EQ(buffer->storageMode(), c.mode);
        EXPECT_EQ(buffer->contents() != nullptr, c.hasContents);
        EXPECT_EQ(buffer->device(), device);
        // What the device sees: a kernel copies the buffer into a shared one.
        MTL::BufferPtr seen = device->newBuffer(initial.size(), MTL::ResourceStorageModeShared);
        ASSERT_EQ(copyBytes(device, queue, buffer, seen, 8)->status(), MTL::CommandBufferStatus::Completed);
        const std::vector<uint8_t> expected = c.hasContents ? initial : std::vector<uint8_t>(8, 0);
        EXPECT_EQ(std::memcmp(seen->contents(), expected.data(), 8), 0);
    }
}

TEST_F(BufferTest, NewBuffersAreZeroedSmallAndLarge)
{
    // The lengths run from a single byte to 3 MiB, and each buffer must start on a 64-byte
    // boundary and be zero throughout.
    for (uint64_t length : {uint64_t(1), uint64_t(4096), uint64_t(3 << 20)}) {
        MTL::BufferPtr buffer = device->newBuffer(length, MTL::ResourceStorageModeManaged);
        ASSERT_TRUE(buffer);
        const auto* p = static_cast<const uint8_t*>(buffer->contents());
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
        EXPECT_EQ(std::count(p, p + length, 0), int64_t(length)) << length;
    }
}

TEST_F(BufferTest, RefusedRequestsGiveNoBuffer)
{
    // Null is the answer for a zero length, one byte more than the maximum, memoryless storage,
    // and a null source of zero length.
    EXPECT_EQ(device->newBuffer(0, MTL::ResourceStorageModeShared), nullptr);
    EXPECT_EQ(device->newBuffer(device->maxBufferLength() + 1, MTL::ResourceStorageModeShared), nullptr);
    EXPECT_EQ(device->newBuffer(16, MTL::ResourceStorageModeMemoryless), nullptr);
    EXPECT_EQ(device->newBufferWithBytes(nullptr, 0, MTL::ResourceStorageModeShared), nullptr);
}

TEST_F(BufferTest, NoCopyBufferOverAlignedHostMemoryShowsKernelWritesWithoutACopy)
{
    constexpr uint64_t kLength = 2 * 4096;
    // The length is a multiple of the alignment, as aligned_alloc requires. The test owns this
    // block and frees it itself, because the deallocator below only counts its calls.
    auto* host = static_cast<uint8_t*>(std::aligned_alloc(4096, kLength));
    std::memset(host, 0, kLength);
    // The deallocator captures this counter by reference, so it is declared outside the block in
    // which the buffer lives.
    int deallocated = 0;
    {
        MTL::BufferPtr wrapped = device->newBufferWithBytesNoCopy(
            host, kLength, MTL::ResourceStorageModeShared, [&](void* pointer, uint64_t length) {
                EXPECT_EQ(pointer, host);
                EXPECT_EQ(length, kLength);
                ++deallocated;
            });
        ASSERT_TRUE(wrapped);
        EXPECT_EQ(wrapped->contents(), host);
        EXPECT_TRUE(wrapped->isNoCopy());
        std::vector<uint8_t> pattern(kLength);
        for (uint64_t i = 0; i < kLength; ++i)
            pattern[i] = uint8_t(i * 7 + 3);
        MTL::BufferPtr source =
            device->newBufferWithBytes(pattern.data(), kLength, MTL::ResourceStorageModeManaged);
        // The kernel writes to the wrapped buffer and the result is then read through the host
        // pointer itself, without any copy back. The command buffer is a temporary that is gone
        // after this statement, so it cannot delay the deallocator.
        ASSERT_EQ(copyBytes(device, queue, source, wrapped, kLength)->status(),
                  MTL::CommandBufferStatus::Completed);
        EXPECT_EQ(std::memcmp(host, pattern.data(), kLength), 0);
        EXPECT_EQ(deallocated, 0);
    }
    // Leaving the block drops the last reference to the buffer, and the deallocator must have run
    // exactly once by then.
    EXPECT_EQ(deallocated, 1);
    std::free(host);
}

TEST_F(BufferTest, NoCopyBufferTakesAnyLengthAndAlignmentOfCpuVisibleMemory)
{
    // The vector is declared before the buffer that wraps it and so outlives it. No deallocator is
    // passed, since the vector owns the memory.
    std::vector<uint8_t> frame(1000, 3);
    MTL::BufferPtr odd =
        device->newBufferWithBytesNoCopy(frame.data() + 1, 999, MTL::ResourceStorageModeShared, {});
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->contents(), frame.data() + 1);
    EXPECT_EQ(odd->length(), 999u);
    // Private storage has no host pointer and therefore cannot wrap host memory. A zero length and
    // a null pointer are refused as well.
    EXPECT_EQ(device->newBufferWithBytesNoCopy(frame.data(), 1000, MTL::ResourceStorageModePrivate, {}),
              nullptr);
    EXPECT_EQ(device->newBufferWithBytesNoCopy(frame.data(), 0, MTL::ResourceStorageModeShared, {}), nullptr);
    EXPECT_EQ(device->newBufferWithBytesNoCopy(nullptr, 4096, MTL::ResourceStorageModeShared, {}), nullptr);
}

TEST_F(BufferTest, CViewGivesContentsAndLengthToCCode)
{
    MTL::BufferPtr managed = device->newBuffer(100, MTL::ResourceStorageModeManaged);
    MTL::BufferPtr hidden = device->newBuffer(100, MTL::ResourceStorageModePrivate);
    // The opaque pointer handed to C is the object's own address.
    EXPECT_EQ(static_cast<const void*>(managed->cView()), static_cast<const void*>(managed.get()));
    EXPECT_EQ(bufferViewLength(managed.get()), 100u);
    EXPECT_EQ(bufferViewFill(managed.get(), 0x5A), 1);
    // Index 99 is the last byte, which shows that the fill ran over the full length given by the
    // view.
    EXPECT_EQ(static_cast<const uint8_t*>(managed->contents())[99], 0x5A);
    // A private buffer still has a view with its length, but the contents pointer in it is null,
    // so the fill reports 0 and writes nothing.
    EXPECT_EQ(bufferViewLength(hidden.get()), 100u);
    EXPECT_EQ(bufferViewFill(hidden.get(), 1), 0);
    // Memory that is not a buffer must be recognised from what it holds, and the lookup answers
    // with no view, which reads as length 0.
    const uint32_t notABuffer[8] = {0x12345678};
    EXPECT_EQ(bufferViewLength(notABuffer), 0u);
    EXPECT_EQ(bufferViewLength(nullptr), 0u);
}

TEST_F(BufferTest, Labels)
{
    MTL::BufferPtr buffer = device->newBuffer(4, MTL::ResourceStorageModeShared);
    buffer->setLabel("weights");
    EXPECT_EQ(buffer->label(), "weights");
}

} // namespace
