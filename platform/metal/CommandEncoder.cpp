#include "platform/metal/CommandEncoder.h"

#include "platform/metal/CommandBuffer.h"
#include "platform/metal/SystemLog.h"

namespace MTL {

CommandEncoder::CommandEncoder(CommandBufferPtr commandBuffer) : m_commandBuffer(std::move(commandBuffer)) {}

CommandEncoder::~CommandEncoder()
{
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

} // namespace MTL
