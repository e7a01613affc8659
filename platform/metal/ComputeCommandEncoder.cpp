/*
 * Collects a pipeline and arguments through the setters and turns them into a DispatchCommand for
 * the command buffer at each dispatch. The state persists between dispatches, so a second dispatch
 * needs only the bindings that differ. A call after the end of encoding is logged and changes
 * nothing.
 */
#include "platform/metal/ComputeCommandEncoder.h"

#include "platform/metal/Buffer.h"
#include "platform/metal/CommandBuffer.h"
#include "platform/metal/Texture.h"

#include <string>

namespace MTL {

void ComputeCommandEncoder::setComputePipelineState(const ComputePipelineStatePtr& state)
{
    if (canEncode("setComputePipelineState"))
        m_pipeline = state;
}

void ComputeCommandEncoder::setBuffer(const BufferPtr& buffer, uint64_t offset, uint64_t index)
{
    if (canEncode("setBuffer"))
        bindBuffer(m_arguments, buffer, offset, index);
}

void ComputeCommandEncoder::setBufferOffset(uint64_t offset, uint64_t index)
{
    if (canEncode("setBufferOffset"))
        bindBufferOffset(m_arguments, offset, index);
}

void ComputeCommandEncoder::setBytes(const void* bytes, uint64_t length, uint64_t index)
{
    if (canEncode("setBytes"))
        bindBytes(m_arguments, bytes, length, index);
}

void ComputeCommandEncoder::setTexture(const TexturePtr& texture, uint64_t index)
{
    if (canEncode("setTexture"))
        bindTexture(m_arguments, texture, index);
}

void ComputeCommandEncoder::setThreadgroupMemoryLength(uint64_t length, uint64_t index)
{
    // canEncode comes first so that a late call is only logged; checkIndex would fail the command
    // buffer.
    if (!canEncode("setThreadgroupMemoryLength") ||
        !checkIndex(index, MaxThreadgroupMemoryArguments, "threadgroup memory"))
        return;
    // Integer division rounds up to the next multiple of 16: 1 gives 16, 16 stays 16, 17 gives 32,
    // and 0 stays 0.
    m_arguments.threadgroupMemoryLengths[index] = (length + 15) / 16 * 16;
}

void ComputeCommandEncoder::dispatchThreadgroups(const Size& threadgroupsPerGrid,
                                                 const Size& threadsPerThreadgroup)
{
    if (!canEncode("dispatchThreadgroups"))
        return;
    // Without a pipeline the whole command buffer ends in error, not just this dispatch.
    if (!m_pipeline) {
        commandBuffer()->failEncoding("dispatch without a compute pipeline state");
        return;
    }
    commandBuffer()->encode(
        DispatchCommand{m_pipeline, m_arguments, threadgroupsPerGrid, threadsPerThreadgroup, label()});
}

} // namespace MTL
