/*
 * Holds the out-of-line part of argument access: the throw for an empty buffer index, the step
 * from a binding to its bytes, and the texture lookup.
 */
#include "platform/metal/ArgumentTable.h"

#include "platform/metal/Buffer.h"

namespace MTL {

void ArgumentAccess::throwUnbound(uint64_t index)
{
    throw KernelError("buffer argument " + std::to_string(index) + " is not bound");
}

unsigned char* ArgumentAccess::bufferStorage(const BufferArgument& argument)
{
    return argument.buffer->storage() + argument.offset;
}

Texture& ArgumentAccess::texture(uint64_t index) const
{
    // The range test comes first, so index 128 throws before the array is read.
    if (index >= MaxTextureArguments || !m_arguments.textures[index])
        throw KernelError("texture argument " + std::to_string(index) + " is not bound");
    return *m_arguments.textures[index];
}

} // namespace MTL
