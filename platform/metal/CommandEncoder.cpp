/*
 * Ends encoding and writes buffer, inline byte and texture bindings into an argument table that
 * the derived encoder passes in. A binding is checked before the table changes; a failed check
 * goes to the command buffer through failEncoding and leaves the entry as it was. The table holds
 * raw pointers, so a bound buffer or texture is also handed to the command buffer's retain. The
 * bind methods do not test whether encoding has ended; callers ask canEncode first.
 */
#include "platform/metal/CommandEncoder.h"

#include "platform/metal/Buffer.h"
#include "platform/metal/CommandBuffer.h"
#include "platform/metal/SystemLog.h"

#include <string>

namespace MTL {

CommandEncoder::CommandEncoder(CommandBufferPtr commandBuffer) : m_commandBuffer(std::move(commandBuffer)) {}

CommandEncoder::~CommandEncoder()
{
    // Does nothing when encoding was already ended, by the caller or by the command buffer, since
    // both clear m_encoding.
    endEncoding();
}

const DevicePtr& CommandEncoder::device() const
{
    return m_commandBuffer->device();
}

void CommandEncoder::endEncoding()
{
    if (!m_encoding)
        return;
    m_encoding = false;
    m_commandBuffer->encoderEnded(this);
}

bool CommandEncoder::canEncode(const char* call) const
{
    if (m_encoding)
        return true;
    systemLog("%s on an encoder that has ended encoding is ignored", call);
    return false;
}

bool CommandEncoder::checkIndex(uint64_t index, uint64_t limit, const char* what)
{
    if (index < limit)
        return true;
    m_commandBuffer->failEncoding(std::string(what) + " index " + std::to_string(index) +
                                  " is beyond the limit of " + std::to_string(limit));
    return false;
}

void CommandEncoder::bindBuffer(ArgumentTable& table, const BufferPtr& buffer, uint64_t offset,
                                uint64_t index)
{
    if (!checkIndex(index, MaxBufferArguments, "buffer"))
        return;
    // An offset equal to the length is accepted: with 256 bytes, 256 binds and 257 fails. With a
    // null buffer the offset is ignored and the entry is cleared.
    if (buffer && offset > buffer->length()) {
        m_commandBuffer->failEncoding("buffer offset " + std::to_string(offset) + " at index " +
                                      std::to_string(index) + " lies beyond the buffer's " +
                                      std::to_string(buffer->length()) + " bytes");
        return;
    }
    BufferArgument& a = table.buffers[index];
    // Resetting the whole entry also drops inline bytes that an earlier bindBytes left at this
    // index.
    a = BufferArgument{};
    a.buffer = buffer.get();
    a.offset = buffer ? offset : 0;
    a.bufferLength = buffer ? buffer->length() : 0;
    if (buffer)
        m_commandBuffer->retain(buffer);
}

void CommandEncoder::bindBufferOffset(ArgumentTable& table, uint64_t offset, uint64_t index)
{
    if (!checkIndex(index, MaxBufferArguments, "buffer"))
        return;
    BufferArgument& a = table.buffers[index];
    // Checked against the length bindBuffer stored in the entry. Nothing is retained here, because
    // that happened when the buffer was bound.
    if (!a.buffer || offset > a.bufferLength) {
        m_commandBuffer->failEncoding("buffer offset " + std::to_string(offset) + " at index " +
                                      std::to_string(index) + " has no buffer to lie in");
        return;
    }
    a.offset = offset;
}

void CommandEncoder::bindBytes(ArgumentTable& table, const void* bytes, uint64_t length, uint64_t index,
                               uint64_t maxLength)
{
    if (!checkIndex(index, MaxBufferArguments, "buffer"))
        return;
    // Null with length 0 passes and leaves an empty inline argument.
    if (!bytes && length > 0) {
        m_commandBuffer->failEncoding("bytes at index " + std::to_string(index) + " without bytes");
        return;
    }
    if (length > maxLength) {
        m_commandBuffer->failEncoding(std::to_string(length) + " bytes at index " + std::to_string(index) +
                                      " refused: at most " + std::to_string(maxLength) + " go by value");
        return;
    }
    BufferArgument& a = table.buffers[index];
    a = BufferArgument{};
    a.isBytes = true;
    const auto* p = static_cast<const unsigned char*>(bytes);
    // The bytes are copied now, so the caller may reuse its memory once the call returns.
    a.bytes.assign(p, p + length);
}

void CommandEncoder::bindTexture(ArgumentTable& table, const TexturePtr& texture, uint64_t index)
{
    if (!checkIndex(index, MaxTextureArguments, "texture"))
        return;
    table.textures[index] = texture.get();
    if (texture)
        m_commandBuffer->retain(texture);
}

} // namespace MTL
