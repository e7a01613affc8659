#pragma once

#include "platform/metal/Types.h"

#include <memory>
#include <string>
#include <thread>

namespace MTL {

// A queue of command buffers. Buffers take their place in the queue's order when enqueued (commit
// enqueues one that was not); the queue's worker runs committed buffers strictly in that order, each after
// the one before it has completed. A buffer that goes without being committed gives up its place, so it
// does not hold up those behind it.
class CommandQueue : public std::enable_shared_from_this<CommandQueue>
{
public:
    // Made by Device::newCommandQueue.
    CommandQueue(DevicePtr device, uint64_t maxCommandBufferCount);
    ~CommandQueue();
    CommandQueue(const CommandQueue&) = delete;
    CommandQueue& operator=(const CommandQueue&) = delete;

    const DevicePtr& device() const { return m_device; }
    uint64_t maxCommandBufferCount() const { return m_maxCommandBufferCount; }
    std::string label() const;
    void setLabel(const std::string& label);

    // A new command buffer that keeps the resources it uses alive until it has run. Waits while the
    // queue's maximum of unfinished command buffers exist.
    CommandBufferPtr commandBuffer();
    // The same without keeping resources alive: the caller holds them until the buffer has completed.
    CommandBufferPtr commandBufferWithUnretainedReferences();

    // The queue's side of a command buffer's life; used by CommandBuffer.
    struct Slot;
    std::shared_ptr<Slot> enqueue();
    // Hands the committed buffer to the worker; true when no buffer ahead of it is still uncommitted.
    bool commit(const std::shared_ptr<Slot>& slot, CommandBufferPtr buffer);
    void abandon(const std::shared_ptr<Slot>& slot);
    // A command buffer completed or went unfinished: one more may be made.
    void bufferFinished();

private:
    struct Core;
    CommandBufferPtr makeCommandBuffer(bool retainedReferences);

    DevicePtr m_device;
    uint64_t m_maxCommandBufferCount;
    std::shared_ptr<Core> m_core;
    std::thread m_worker;
    std::thread m_completer; // runs completed handlers
};

} // namespace MTL
