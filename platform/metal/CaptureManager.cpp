/*
 * The capture state is the queue pointer itself: set by startCapture, cleared by stopCapture and
 * tested by isCapturing, each under the mutex.
 */
#include "platform/metal/CaptureManager.h"

#include "platform/metal/CommandQueue.h"

namespace MTL {

CaptureManager& CaptureManager::sharedCaptureManager()
{
    static CaptureManager manager;
    return manager;
}

bool CaptureManager::startCapture(const CommandQueuePtr& queue)
{
    std::lock_guard lock(m_mutex);
    // A null queue is refused too, since it would read as no capture.
    if (m_queue || !queue)
        return false;
    m_queue = queue;
    return true;
}

void CaptureManager::stopCapture()
{
    std::lock_guard lock(m_mutex);
    m_queue.reset();
}

bool CaptureManager::isCapturing() const
{
    std::lock_guard lock(m_mutex);
    return m_queue != nullptr;
}

} // namespace MTL
