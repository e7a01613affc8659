#pragma once

#include "platform/metal/CommandEncoder.h"
#include "platform/metal/KernelContext.h"

namespace MTL {

// Encodes kernel dispatches. Buffers and bytes share one argument table, textures and threadgroup memory
// have tables of their own; each dispatch takes the tables as they stand.
class ComputeCommandEncoder final : public CommandEncoder
{
public:
    explicit ComputeCommandEncoder(CommandBufferPtr commandBuffer) : CommandEncoder(std::move(commandBuffer))
    {
    }

    void setComputePipelineState(const ComputePipelineStatePtr& state);
    // A null buffer clears the index. An offset beyond the buffer's length fails the command buffer.
    void setBuffer(const BufferPtr& buffer, uint64_t offset, uint64_t index);
    void setBufferOffset(uint64_t offset, uint64_t index);
    // Copies the bytes into the command.
    void setBytes(const void* bytes, uint64_t length, uint64_t index);
    void setTexture(const TexturePtr& texture, uint64_t index);
    // Rounded up to a multiple of 16 bytes, as Metal requires.
    void setThreadgroupMemoryLength(uint64_t length, uint64_t index);

    void dispatchThreadgroups(const Size& threadgroupsPerGrid, const Size& threadsPerThreadgroup);

private:
    ComputePipelineStatePtr m_pipeline;
    ArgumentTable m_arguments;
};

} // namespace MTL
