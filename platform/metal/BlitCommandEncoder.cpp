/*
 * Turns blit calls into commands appended to the command buffer; no bytes move here. Each method
 * first asks canEncode, then checks its resources, retains them and encodes a command that carries
 * the encoder's label. Copy and fill ranges are checked only when the command runs, so a bad one
 * surfaces as the command buffer's error.
 */
#include "platform/metal/BlitCommandEncoder.h"

#include "platform/metal/Buffer.h"
#include "platform/metal/CommandBuffer.h"
#include "platform/metal/Texture.h"

namespace MTL {

void BlitCommandEncoder::copyFromBuffer(const BufferPtr& source, uint64_t sourceOffset,
                                        const BufferPtr& destination, uint64_t destinationOffset,
                                        uint64_t size)
{
    if (!canEncode("copyFromBuffer"))
        return;
    if (!source || !destination) {
        commandBuffer()->failEncoding("copyFromBuffer without a source or a destination");
        return;
    }
    // The command holds plain pointers, so with retained references these two calls keep the
    // buffers alive until execution is over.
    commandBuffer()->retain(source);
    commandBuffer()->retain(destination);
    commandBuffer()->encode(
        CopyBufferCommand{source.get(), sourceOffset, destination.get(), destinationOffset, size, label()});
}

void BlitCommandEncoder::fillBuffer(const BufferPtr& buffer, const Range& range, uint8_t value)
{
    if (!canEncode("fillBuffer"))
        return;
    if (!buffer) {
        commandBuffer()->failEncoding("fillBuffer without a buffer");
        return;
    }
    commandBuffer()->retain(buffer);
    commandBuffer()->encode(FillBufferCommand{buffer.get(), range, value, label()});
}

void BlitCommandEncoder::synchronizeResource(const BufferPtr& buffer)
{
    // A null resource is skipped without failing the command buffer, unlike in a copy or a fill.
    if (!canEncode("synchronizeResource") || !buffer)
        return;
    commandBuffer()->retain(buffer);
    commandBuffer()->encode(SynchronizeCommand{buffer.get(), label()});
}

void BlitCommandEncoder::synchronizeResource(const TexturePtr& texture)
{
    if (!canEncode("synchronizeResource") || !texture)
        return;
    commandBuffer()->retain(texture);
    commandBuffer()->encode(SynchronizeCommand{texture.get(), label()});
}

} // namespace MTL
