#include "platform/metal/KernelContext.h"

#include "platform/metal/Buffer.h"

#include <string>

namespace MTL {

namespace {
const BufferArgument& boundBuffer(const ArgumentTable& arguments, uint64_t index)
{
    if (index >= MaxBufferArguments || !arguments.buffers[index].bound())
        throw KernelError("buffer argument " + std::to_string(index) + " is not bound");
    return arguments.buffers[index];
}
} // namespace

unsigned char* ThreadgroupContext::bufferBytes(uint64_t index) const
{
    const BufferArgument& a = boundBuffer(m_arguments, index);
    if (a.isBytes)
        return const_cast<unsigned char*>(a.bytes.data());
    return a.buffer->storage() + a.offset;
}

uint64_t ThreadgroupContext::bufferLength(uint64_t index) const
{
    const BufferArgument& a = boundBuffer(m_arguments, index);
    return a.isBytes ? a.bytes.size() : a.buffer->length() - a.offset;
}

Texture& ThreadgroupContext::texture(uint64_t index) const
{
    if (index >= MaxTextureArguments || !m_arguments.textures[index])
        throw KernelError("texture argument " + std::to_string(index) + " is not bound");
    return *m_arguments.textures[index];
}

unsigned char* ThreadgroupContext::threadgroupBytes(uint64_t index) const
{
    if (index >= MaxThreadgroupMemoryArguments || m_arguments.threadgroupMemoryLengths[index] == 0)
        throw KernelError("threadgroup memory " + std::to_string(index) + " is not reserved");
    return m_threadgroupMemory[index];
}

uint64_t ThreadgroupContext::threadgroupMemoryLength(uint64_t index) const
{
    return index < MaxThreadgroupMemoryArguments ? m_arguments.threadgroupMemoryLengths[index] : 0;
}

} // namespace MTL
