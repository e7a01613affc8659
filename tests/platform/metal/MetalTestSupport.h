#pragma once

#include "platform/metal/Metal.h"

#include <gtest/gtest.h>

#include <string>

namespace metaltest {

// A pipeline for a kernel registered under the name (the first registration of a name wins, so each test
// program registers a name once).
inline MTL::ComputePipelineStatePtr pipeline(const MTL::DevicePtr& device, const std::string& name)
{
    MTL::FunctionPtr function = device->newDefaultLibrary()->newFunction(name);
    return device->newComputePipelineState(function);
}

// Encodes one dispatch of the kernel with the buffers bound from index 0 on, commits and waits.
inline MTL::CommandBufferPtr dispatchAndWait(const MTL::DevicePtr& device, const MTL::CommandQueuePtr& queue,
                                             const std::string& kernel,
                                             std::initializer_list<MTL::BufferPtr> buffers,
                                             MTL::Size threadgroups, MTL::Size threadsPerThreadgroup)
{
    MTL::CommandBufferPtr commandBuffer = queue->commandBuffer();
    MTL::ComputeCommandEncoderPtr encoder = commandBuffer->computeCommandEncoder();
    encoder->setComputePipelineState(pipeline(device, kernel));
    uint64_t index = 0;
    for (const MTL::BufferPtr& buffer : buffers)
        encoder->setBuffer(buffer, 0, index++);
    encoder->dispatchThreadgroups(threadgroups, threadsPerThreadgroup);
    encoder->endEncoding();
    commandBuffer->commit();
    commandBuffer->waitUntilCompleted();
    return commandBuffer;
}

// A fresh queue on the default device, for one test.
class MetalTest : public ::testing::Test
{
protected:
    MTL::DevicePtr device = MTL::createSystemDefaultDevice();
    MTL::CommandQueuePtr queue = device->newCommandQueue(1024);

    void TearDown() override { device->setSynchronous(false); }
};

} // namespace metaltest
