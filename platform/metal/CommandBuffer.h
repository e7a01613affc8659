#pragma once

#include "platform/metal/Command.h"
#include "platform/metal/CommandQueue.h"
#include "platform/metal/Types.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace MTL {

class CommandEncoder;

// Commands for the device, encoded on one thread, then enqueued (which fixes their place in the queue's
// order), committed and run by the queue's worker. A kernel error, or an error made while encoding, ends
// the buffer with status Error and the message in error(); its remaining commands do not run.
class CommandBuffer : public std::enable_shared_from_this<CommandBuffer>
{
public:
    // Made by CommandQueue.
    CommandBuffer(CommandQueuePtr queue, bool retainedReferences);
    ~CommandBuffer();
    CommandBuffer(const CommandBuffer&) = delete;
    CommandBuffer& operator=(const CommandBuffer&) = delete;

    const CommandQueuePtr& commandQueue() const { return m_queue; }
    const DevicePtr& device() const;
    bool retainedReferences() const { return m_retainedReferences; }
    std::string label() const;
    void setLabel(const std::string& label);

    // Starting an encoder ends the one still open.
    ComputeCommandEncoderPtr computeCommandEncoder();
    BlitCommandEncoderPtr blitCommandEncoder();
    RenderCommandEncoderPtr renderCommandEncoder(const RenderPassDescriptor& descriptor);

    // Runs once the buffer has completed (or failed), on the queue's completion thread, after the
    // handlers of the buffers that completed before it. Only before commit; later ones are ignored.
    using CompletedHandler = std::function<void(CommandBuffer&)>;
    void addCompletedHandler(CompletedHandler handler);

    // Reserves the buffer's place in the queue's order; later calls do nothing.
    void enqueue();
    // Ends an open encoder and hands the buffer to the queue's worker; it runs once every buffer enqueued
    // before it has run or gone. A second commit is ignored.
    void commit();
    // Return once the buffer has started (completed); at once when it was never committed.
    void waitUntilScheduled();
    void waitUntilCompleted();
    CommandBufferStatus status() const;
    // code 0 unless the status is Error.
    Error error() const;

    // Used by the encoders; retain also by callers whose textures wrap memory the buffer cannot hold.
    void encode(Command command);
    void retain(std::shared_ptr<const void> resource);
    void failEncoding(const std::string& message);
    void encoderEnded(const CommandEncoder* encoder);
    // Used by the queue's worker and its completion thread.
    void execute();
    bool hasCompletedHandlers() const;
    void runCompletedHandlers();

private:
    void startEncoder(CommandEncoder* encoder);
    void endOpenEncoder();
    void waitFor(CommandBufferStatus reached);
    void runCommand(const Command& command);
    void recordCommand(const Command& command);

    CommandQueuePtr m_queue;
    bool m_retainedReferences;
    mutable std::mutex m_mutex;
    std::condition_variable m_statusChanged;
    CommandBufferStatus m_status = CommandBufferStatus::NotEnqueued;
    bool m_finishedCounted = false;
    std::string m_label;
    std::string m_error;
    std::string m_encodingError;
    std::vector<Command> m_commands;
    std::vector<std::shared_ptr<const void>> m_retained;
    std::vector<CompletedHandler> m_completedHandlers;
    CommandEncoder* m_openEncoder = nullptr;
    std::shared_ptr<CommandQueue::Slot> m_slot;
};

} // namespace MTL
