#pragma once

#include "platform/metal/ArgumentTable.h"
#include "platform/metal/Types.h"

#include <string>

namespace MTL {

// What compute and blit encoders share: the command buffer they write into and the end of encoding. An
// encoder is used by one thread at a time; calls after endEncoding are refused and logged.
class CommandEncoder
{
public:
    virtual ~CommandEncoder();
    CommandEncoder(const CommandEncoder&) = delete;
    CommandEncoder& operator=(const CommandEncoder&) = delete;

    const CommandBufferPtr& commandBuffer() const { return m_commandBuffer; }
    const DevicePtr& device() const;
    const std::string& label() const { return m_label; }
    void setLabel(const std::string& label) { m_label = label; }

    void endEncoding();
    bool isEncoding() const { return m_encoding; }
    // Called by the command buffer when it ends this encoder itself.
    void endedByCommandBuffer() { m_encoding = false; }

protected:
    explicit CommandEncoder(CommandBufferPtr commandBuffer);
    // False, with a log line naming the call, once encoding has ended.
    bool canEncode(const char* call) const;
    // Argument binding shared by compute and render encoders; a bad index, offset or length fails the
    // command buffer and leaves the table as it was.
    bool checkIndex(uint64_t index, uint64_t limit, const char* what);
    void bindBuffer(ArgumentTable& table, const BufferPtr& buffer, uint64_t offset, uint64_t index);
    void bindBufferOffset(ArgumentTable& table, uint64_t offset, uint64_t index);
    void bindBytes(ArgumentTable& table, const void* bytes, uint64_t length, uint64_t index,
                   uint64_t maxLength = UINT64_MAX);
    void bindTexture(ArgumentTable& table, const TexturePtr& texture, uint64_t index);

private:
    CommandBufferPtr m_commandBuffer;
    std::string m_label;
    bool m_encoding = true;
};

} // namespace MTL
