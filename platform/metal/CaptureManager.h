#pragma once

#include "platform/metal/Types.h"

#include <mutex>

namespace MTL {

// Frame capture of a command queue. The CPU device has no capture tool to hand the frame to; the manager
// keeps the capture state so that start and stop pair up as they do on a GPU.
class CaptureManager
{
public:
    static CaptureManager& sharedCaptureManager();

    // False when a capture is already running.
    bool startCapture(const CommandQueuePtr& queue);
    void stopCapture();
    bool isCapturing() const;

private:
    mutable std::mutex m_mutex;
    CommandQueuePtr m_queue;
};

} // namespace MTL
