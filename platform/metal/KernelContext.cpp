/*
 * Gives kernels their reserved threadgroup memory: asking for the bytes at an unreserved index
 * raises KernelError, while asking for its length answers 0.
 */
#include "platform/metal/KernelContext.h"

#include "platform/metal/Buffer.h"

#include <string>

namespace MTL {

unsigned char* ThreadgroupContext::threadgroupBytes(uint64_t index) const
{
    // The range test comes first, keeping the array read in bounds.
    if (index >= MaxThreadgroupMemoryArguments || m_arguments.threadgroupMemoryLengths[index] == 0)
        throw KernelError("threadgroup memory " + std::to_string(index) + " is not reserved");
    return m_threadgroupMemory[index];
}

uint64_t ThreadgroupContext::threadgroupMemoryLength(uint64_t index) const
{
    return index < MaxThreadgroupMemoryArguments ? m_arguments.threadgroupMemoryLengths[index] : 0;
}

} // namespace MTL
