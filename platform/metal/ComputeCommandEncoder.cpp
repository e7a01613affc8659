#include "platform/metal/ComputeCommandEncoder.h"

#include "platform/metal/Buffer.h"
#include "platform/metal/CommandBuffer.h"
#include "platform/metal/Texture.h"

#include <string>

namespace MTL {

bool ComputeCommandEncoder::checkIndex(uint64_t index, uint64_t limit, const char* what)
{
    if (index < limit)
        return true;
    commandBuffer()->failEncoding(std::string(what) + " index " + std::to_string(index) +
                                  " is beyond the limit of " + std::to_string(limit));
    return false;
}

void ComputeCommandEncoder::setComputePipelineState(const ComputePipelineStatePtr& state)
{
    if (canEncode("setComputePipelineState"))
        m_pipeline = state;
}

void ComputeCommandEncoder::setBuffer(const BufferPtr& buffer, uint64_t offset, uint64_t index)
{
    if (!canEncode("setBuffer") || !checkIndex(index, MaxBufferArguments, "buffer"))
        return;
    if (buffer && offset > buffer->length()) {
        commandBuffer()->failEncoding("buffer offset " + std::to_string(offset) + " at index " +
                                      std::to_string(index) + " lies beyond the buffer's " +
                                      std::to_string(buffer->length()) + " bytes");
        return;
    }
    BufferArgument& a = m_arguments.buffers[index];
    a = BufferArgument{};
    a.buffer = buffer.get();
    a.offset = buffer ? offset : 0;
    a.bufferLength = buffer ? buffer->length() : 0;
    if (buffer)
        commandBuffer()->retain(buffer);
}

void ComputeCommandEncoder::setBufferOffset(uint64_t offset, uint64_t index)
{
    if (!canEncode("setBufferOffset") || !checkIndex(index, MaxBufferArguments, "buffer"))
        return;
    BufferArgument& a = m_arguments.buffers[index];
    if (!a.buffer || offset > a.buffer->length()) {
        commandBuffer()->failEncoding("buffer offset " + std::to_string(offset) + " at index " +
                                      std::to_string(index) + " has no buffer to lie in");
        return;
    }
    a.offset = offset;
}

void ComputeCommandEncoder::setBytes(const void* bytes, uint64_t length, uint64_t index)
{
    if (!canEncode("setBytes") || !checkIndex(index, MaxBufferArguments, "buffer"))
        return;
    if (!bytes && length > 0) {
        commandBuffer()->failEncoding("setBytes at index " + std::to_string(index) + " without bytes");
        return;
    }
    BufferArgument& a = m_arguments.buffers[index];
    a = BufferArgument{};
    a.isBytes = true;
    const auto* p = static_cast<const unsigned char*>(bytes);
    a.bytes.assign(p, p + length);
}

void ComputeCommandEncoder::setTexture(const TexturePtr& texture, uint64_t index)
{
    if (!canEncode("setTexture") || !checkIndex(index, MaxTextureArguments, "texture"))
        return;
    m_arguments.textures[index] = texture.get();
    if (texture)
        commandBuffer()->retain(texture);
}

void ComputeCommandEncoder::setThreadgroupMemoryLength(uint64_t length, uint64_t index)
{
    if (!canEncode("setThreadgroupMemoryLength") ||
        !checkIndex(index, MaxThreadgroupMemoryArguments, "threadgroup memory"))
        return;
    m_arguments.threadgroupMemoryLengths[index] = (length + 15) / 16 * 16;
}

void ComputeCommandEncoder::dispatchThreadgroups(const Size& threadgroupsPerGrid,
                                                 const Size& threadsPerThreadgroup)
{
    if (!canEncode("dispatchThreadgroups"))
        return;
    if (!m_pipeline) {
        commandBuffer()->failEncoding("dispatch without a compute pipeline state");
        return;
    }
    commandBuffer()->encode(
        DispatchCommand{m_pipeline, m_arguments, threadgroupsPerGrid, threadsPerThreadgroup, label()});
}

} // namespace MTL
