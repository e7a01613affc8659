#include "platform/metal/KernelContext.h"

#include "platform/metal/Buffer.h"

#include <string>

namespace MTL {

void ThreadgroupContext::throwUnbound(uint64_t index)
{
    throw KernelError("buffer argument " + std::to_string(index) + " is not bound");
}

unsigned char* ThreadgroupContext::bufferStorage(const BufferArgument& argument)
{
    return argument.buffer->storage() + argument.offset;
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
