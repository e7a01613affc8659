/*
 * Checks that a recorder constructed on a device captures the arguments of the dispatches made
 * during its lifetime and nothing from before. A registered kernel with an empty body is
 * dispatched with known buffers, inline bytes, a texture and threadgroup memory, and the resulting
 * record is compared field by field. Recording is device state tied to the recorder's scope:
 * construction turns it on, clearing drops the records but leaves it on, and destruction turns it
 * off.
 */
#include "MetalTestSupport.h"

using namespace metaltest;

namespace {

const bool recorderKernelRegistered =
    MTL::DefaultLibrary::registerKernel("test_recorded", [](const MTL::ThreadgroupContext&) {});

using DispatchRecorderTest = MetalTest;

TEST_F(DispatchRecorderTest, RecordsTheExactArgumentsOfEachDispatchWhileItLives)
{
    MTL::BufferPtr image = device->newBuffer(1024, MTL::ResourceStorageModeManaged);
    MTL::TexturePtr table = device->newTexture(
        MTL::TextureDescriptor::texture3DDescriptor(MTL::PixelFormat::RGBA32Float, 4, 4, 4));
    struct Block
    {
        int32_t origin;
        float scale;
    } block{-3, 0.5f};
    const uint32_t width = 1920;

    auto encodeOne = [&](const std::string& label) {
        MTL::CommandBufferPtr commandBuffer = queue->commandBuffer();
        commandBuffer->setLabel(label);
        auto encoder = commandBuffer->computeCommandEncoder();
        encoder->setLabel("encoder " + label);
        encoder->setComputePipelineState(pipeline(device, "test_recorded"));
        // The non-zero offset shows that the offset is recorded apart from the buffer pointer.
        encoder->setBuffer(image, 256, 0);
        encoder->setBytes(&width, 4, 1);
        encoder->setBytes(&block, sizeof block, 3);
        encoder->setTexture(table, 2);
        encoder->setThreadgroupMemoryLength(64, 0);
        encoder->dispatchThreadgroups({120, 68, 1}, {16, 16, 1});
        commandBuffer->commit();
        commandBuffer->waitUntilCompleted();
    };

    // This dispatch completes before the recorder exists, so a size of exactly 1 below proves it
    // was not captured.
    encodeOne("before");
    MTL::DispatchRecorder recorder(device);
    queue->setLabel("stream");
    encodeOne("recorded");
    std::vector<MTL::CommandRecord> records = recorder.dispatches();
    ASSERT_EQ(records.size(), 1u);
    const MTL::CommandRecord& r = records[0];
    EXPECT_EQ(r.function, "test_recorded");
    EXPECT_EQ(r.commandQueueLabel, "stream");
    EXPECT_EQ(r.commandBufferLabel, "recorded");
    EXPECT_EQ(r.encoderLabel, "encoder recorded");
    EXPECT_EQ(r.threadgroups, MTL::Size(120, 68, 1));
    EXPECT_EQ(r.threadsPerThreadgroup, MTL::Size(16, 16, 1));
    EXPECT_EQ(r.bufferArgument(0), image.get());
    EXPECT_EQ(r.arguments.buffers[0].offset, 256u);
    EXPECT_EQ(r.argument<uint32_t>(1), 1920u);
    // Index 2 was skipped among the buffers but used for a texture, so this also shows that the
    // two kinds of argument are numbered separately.
    EXPECT_FALSE(r.arguments.buffers[2].bound());
    EXPECT_EQ(r.arguments.buffers[3].bytes.size(), sizeof(Block));
    EXPECT_EQ(r.argument<Block>(3).origin, -3);
    EXPECT_EQ(r.argument<Block>(3).scale, 0.5f);
    EXPECT_EQ(r.textureArgument(2), table.get());
    EXPECT_EQ(r.textureArgument(0), nullptr);
    EXPECT_EQ(r.arguments.threadgroupMemoryLengths[0], 64u);

    recorder.clear();
    EXPECT_TRUE(recorder.records().empty());
    EXPECT_TRUE(device->isRecording());
}

TEST_F(DispatchRecorderTest, RecordingStopsWhenTheRecorderGoes)
{
    {
        MTL::DispatchRecorder recorder(device);
        EXPECT_TRUE(device->isRecording());
    }
    EXPECT_FALSE(device->isRecording());
}

} // namespace
