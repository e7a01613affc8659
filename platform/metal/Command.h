#pragma once

#include "platform/metal/ComputePipelineState.h"
#include "platform/metal/KernelContext.h"
#include "platform/metal/RenderCommandEncoder.h"

#include <memory>

#include <string>
#include <variant>

namespace MTL {

// The commands an encoder leaves in its command buffer. Resources are held by plain pointers: the command
// buffer keeps them alive (retained references) or the caller does (unretained).
struct DispatchCommand
{
    ComputePipelineStatePtr pipeline;
    ArgumentTable arguments;
    Size threadgroups;
    Size threadsPerThreadgroup;
    std::string encoderLabel;
};

struct CopyBufferCommand
{
    Buffer* source = nullptr;
    uint64_t sourceOffset = 0;
    Buffer* destination = nullptr;
    uint64_t destinationOffset = 0;
    uint64_t size = 0;
    std::string encoderLabel;
};

struct FillBufferCommand
{
    Buffer* buffer = nullptr;
    Range range;
    uint8_t value = 0;
    std::string encoderLabel;
};

// Makes a managed resource's device writes visible to the CPU; memory is shared here, so it only keeps
// its place in the order.
struct SynchronizeCommand
{
    const void* resource = nullptr;
    std::string encoderLabel;
};

// A render pass: its target and the draws its encoder made, in order.
struct RenderPassCommand
{
    RenderPassDescriptor descriptor;
    std::shared_ptr<std::vector<DrawCommand>> draws;
};

using Command = std::variant<DispatchCommand, CopyBufferCommand, FillBufferCommand, SynchronizeCommand,
                             RenderPassCommand>;

} // namespace MTL
