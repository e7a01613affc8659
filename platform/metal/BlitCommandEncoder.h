#pragma once

#include "platform/metal/CommandEncoder.h"

namespace MTL {

// Encodes copies, fills and synchronisation. Ranges outside a buffer fail the command buffer instead of
// touching memory beyond it.
class BlitCommandEncoder final : public CommandEncoder
{
public:
    explicit BlitCommandEncoder(CommandBufferPtr commandBuffer) : CommandEncoder(std::move(commandBuffer)) {}

    void copyFromBuffer(const BufferPtr& source, uint64_t sourceOffset, const BufferPtr& destination,
                        uint64_t destinationOffset, uint64_t size);
    void fillBuffer(const BufferPtr& buffer, const Range& range, uint8_t value);
    // Device writes to managed memory become visible to the CPU once the command has run.
    void synchronizeResource(const BufferPtr& buffer);
    void synchronizeResource(const TexturePtr& texture);
};

} // namespace MTL
