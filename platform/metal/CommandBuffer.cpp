/*
 * Collects the commands of encoders, hands the buffer to its queue on commit and, in execute, runs
 * them in order until the first failure. The status moves from NotEnqueued through Enqueued,
 * Committed and Scheduled to Completed or Error; commands, handlers and retained resources are
 * accepted only before Committed. One mutex guards the status, the lists and the errors, and it is
 * released while commands, handlers and encoder callbacks run, because those may call methods that
 * lock it again.
 */
#include "platform/metal/CommandBuffer.h"

#include "platform/metal/BlitCommandEncoder.h"
#include "platform/metal/Buffer.h"
#include "platform/metal/CommandQueue.h"
#include "platform/metal/ComputeCommandEncoder.h"
#include "platform/metal/Device.h"
#include "platform/metal/DispatchRecorder.h"
#include "platform/metal/Dispatcher.h"
#include "platform/metal/Rasteriser.h"
#include "platform/metal/RenderCommandEncoder.h"
#include "platform/metal/SystemLog.h"
#include "platform/metal/ThreadPool.h"

#include <algorithm>
#include <cstring>

namespace MTL {

namespace {

void checkRange(const Buffer& buffer, uint64_t offset, uint64_t size, const char* what)
{
    // Subtracting instead of adding keeps the test from wrapping around. In a buffer of 100 bytes,
    // offset 90 with size 20 fails because 20 > 10, while offset 100 with size 0 passes.
    if (offset > buffer.length() || size > buffer.length() - offset)
        throw KernelError(std::string(what) + " of " + std::to_string(size) + " bytes at " +
                          std::to_string(offset) + " lies outside a buffer of " +
                          std::to_string(buffer.length()) + " bytes");
}

// A large copy between ranges that do not overlap goes over the pool in slices, as a blit engine
// spreads it: one core does not reach memory speed, and the destination's first-touch faults are shared.
void copyBytes(unsigned char* destination, const unsigned char* source, uint64_t size, bool synchronous)
{
    constexpr uint64_t kSlice = 1ull << 20;
    const auto to = reinterpret_cast<std::uintptr_t>(destination), from = reinterpret_cast<std::uintptr_t>(source);
    // Ranges that only touch count as apart: 8 bytes copied from address 108 to address 100 give
    // 100 + 8 <= 108.
    const bool apart = to + size <= from || from + size <= to;
    if (size == 0)
        return;
    // memmove copes with overlap, which slices copied concurrently could not. Copies below 4 MiB
    // also stay on the calling thread.
    if (synchronous || !apart || size < 4 * kSlice) {
        std::memmove(destination, source, size);
        return;
    }
    // The count is rounded up so that the tail gets a slice: 4.5 MiB makes five, and the last
    // copies only 0.5 MiB.
    ThreadPool::instance().parallelFor((size + kSlice - 1) / kSlice, [=](uint64_t i) {
        const uint64_t begin = i * kSlice;
        std::memcpy(destination + begin, source + begin, std::min(kSlice, size - begin));
    });
}

} // namespace

CommandBuffer::CommandBuffer(CommandQueuePtr queue, bool retainedReferences)
    : m_queue(std::move(queue)), m_retainedReferences(retainedReferences)
{
}

CommandBuffer::~CommandBuffer()
{
    // A slot reserved by enqueue but never committed is handed back to the queue.
    if (m_slot && m_status == CommandBufferStatus::Enqueued)
        m_queue->abandon(m_slot);
    // execute sets this flag when it reports to the queue itself, so a buffer that ran is not
    // counted a second time here.
    if (!m_finishedCounted)
        m_queue->bufferFinished();
}

const DevicePtr& CommandBuffer::device() const
{
    return m_queue->device();
}

std::string CommandBuffer::label() const
{
    std::lock_guard lock(m_mutex);
    return m_label;
}

void CommandBuffer::setLabel(const std::string& label)
{
    std::lock_guard lock(m_mutex);
    m_label = label;
}

void CommandBuffer::startEncoder(CommandEncoder* encoder)
{
    // Closes the previous encoder, so that at most one is open. It takes the mutex itself and
    // therefore has to come before the guard below.
    endOpenEncoder();
    std::lock_guard lock(m_mutex);
    m_openEncoder = encoder;
}

void CommandBuffer::endOpenEncoder()
{
    // The pointer is taken and cleared under the lock but called outside it, since an encoder that
    // calls back, for instance into encoderEnded, would otherwise deadlock.
    CommandEncoder* open;
    {
        std::lock_guard lock(m_mutex);
        open = m_openEncoder;
        m_openEncoder = nullptr;
    }
    if (open)
        open->endedByCommandBuffer();
}

void CommandBuffer::encoderEnded(const CommandEncoder* encoder)
{
    std::lock_guard lock(m_mutex);
    // An encoder that has already been replaced must not clear its successor.
    if (m_openEncoder == encoder)
        m_openEncoder = nullptr;
}

ComputeCommandEncoderPtr CommandBuffer::computeCommandEncoder()
{
    auto encoder = std::make_shared<ComputeCommandEncoder>(shared_from_this());
    startEncoder(encoder.get());
    return encoder;
}

BlitCommandEncoderPtr CommandBuffer::blitCommandEncoder()
{
    auto encoder = std::make_shared<BlitCommandEncoder>(shared_from_this());
    startEncoder(encoder.get());
    return encoder;
}

RenderCommandEncoderPtr CommandBuffer::renderCommandEncoder(const RenderPassDescriptor& descriptor)
{
    auto draws = std::make_shared<std::vector<DrawCommand>>();
    auto encoder = std::make_shared<RenderCommandEncoder>(shared_from_this(), draws);
    startEncoder(encoder.get());
    // The pass takes its place in the command order now, before its draws exist. The vector is
    // shared with the encoder, so draws added later still reach the command.
    encode(RenderPassCommand{descriptor, std::move(draws)});
    return encoder;
}

void CommandBuffer::addCompletedHandler(CompletedHandler handler)
{
    std::lock_guard lock(m_mutex);
    if (m_status >= CommandBufferStatus::Committed) {
        systemLog("a completed handler added after commit is ignored");
        return;
    }
    if (handler)
        m_completedHandlers.push_back(std::move(handler));
}

bool CommandBuffer::hasCompletedHandlers() const
{
    std::lock_guard lock(m_mutex);
    return !m_completedHandlers.empty();
}

void CommandBuffer::runCompletedHandlers()
{
    std::vector<CompletedHandler> handlers;
    {
        std::lock_guard lock(m_mutex);
        // Swapping the list out runs each handler at most once and lets a handler call methods
        // that lock this buffer.
        handlers.swap(m_completedHandlers);
    }
    for (CompletedHandler& handler : handlers)
        handler(*this);
}

void CommandBuffer::encode(Command command)
{
    std::lock_guard lock(m_mutex);
    if (m_status >= CommandBufferStatus::Committed) {
        systemLog("a command encoded after commit is ignored");
        return;
    }
    m_commands.push_back(std::move(command));
}

void CommandBuffer::retain(std::shared_ptr<const void> resource)
{
    // With unretained references the caller has to keep the resources alive until the commands
    // have run.
    if (!m_retainedReferences)
        return;
    std::lock_guard lock(m_mutex);
    if (m_status < CommandBufferStatus::Committed)
        m_retained.push_back(std::move(resource));
}

void CommandBuffer::failEncoding(const std::string& message)
{
    std::lock_guard lock(m_mutex);
    // The first error wins. It does not stop further encoding, but execute will then run none of
    // the commands.
    if (m_encodingError.empty())
        m_encodingError = message;
}

void CommandBuffer::enqueue()
{
    std::lock_guard lock(m_mutex);
    // A second call changes nothing: commit always comes through here, and a buffer enqueued
    // earlier keeps its slot.
    if (m_status != CommandBufferStatus::NotEnqueued)
        return;
    m_slot = m_queue->enqueue();
    m_status = CommandBufferStatus::Enqueued;
}

void CommandBuffer::commit()
{
    // The slot must exist before the queue's commit can use it. The open encoder is closed while
    // the status is still below Committed, because encode drops whatever arrives later.
    enqueue();
    endOpenEncoder();
    {
        std::lock_guard lock(m_mutex);
        if (m_status != CommandBufferStatus::Enqueued) {
            systemLog("command buffer '%s' committed twice; the second commit is ignored", m_label.c_str());
            return;
        }
        m_status = CommandBufferStatus::Committed;
    }
    // Called without the lock, which execute and the wait below take themselves. On a synchronous
    // device commit returns only after the buffer has finished, provided the queue reports that it
    // runs next.
    const bool runsNext = m_queue->commit(m_slot, shared_from_this());
    if (runsNext && device()->isSynchronous())
        waitUntilCompleted();
}

CommandBufferStatus CommandBuffer::status() const
{
    std::lock_guard lock(m_mutex);
    return m_status;
}

Error CommandBuffer::error() const
{
    std::lock_guard lock(m_mutex);
    // An encoding error is not visible here until execute has turned it into the final status.
    if (m_status != CommandBufferStatus::Error)
        return {};
    return Error{1, m_error};
}

void CommandBuffer::waitFor(CommandBufferStatus reached)
{
    std::unique_lock lock(m_mutex);
    // A buffer that is not committed is not waited for; a thread that still had to commit it would
    // block itself.
    if (m_status < CommandBufferStatus::Committed)
        return;
    // The comparison relies on Error ranking no lower than Completed; otherwise a failed buffer
    // would never release those who wait for completion.
    m_statusChanged.wait(lock, [&] { return m_status >= reached; });
}

void CommandBuffer::waitUntilScheduled()
{
    waitFor(CommandBufferStatus::Scheduled);
}

void CommandBuffer::waitUntilCompleted()
{
    waitFor(CommandBufferStatus::Completed);
}

// Picks the work by the command's type. Ranges are checked here, just before memory is touched,
// and a KernelError thrown on the way is caught by execute.
void CommandBuffer::runCommand(const Command& command)
{
    if (const auto* dispatch = std::get_if<DispatchCommand>(&command)) {
        Dispatcher::run(*dispatch, device()->isSynchronous());
    } else if (const auto* copy = std::get_if<CopyBufferCommand>(&command)) {
        checkRange(*copy->source, copy->sourceOffset, copy->size, "copy source");
        checkRange(*copy->destination, copy->destinationOffset, copy->size, "copy destination");
        copyBytes(copy->destination->storage() + copy->destinationOffset,
                  copy->source->storage() + copy->sourceOffset, copy->size, device()->isSynchronous());
    } else if (const auto* fill = std::get_if<FillBufferCommand>(&command)) {
        checkRange(*fill->buffer, fill->range.location, fill->range.length, "fill");
        // An empty fill skips memset, as a buffer of length zero may have null storage.
        if (fill->range.length > 0)
            std::memset(fill->buffer->storage() + fill->range.location, fill->value, fill->range.length);
    } else if (const auto* pass = std::get_if<RenderPassCommand>(&command)) {
        Rasteriser::run(*pass, device()->isSynchronous());
    }
    // Synchronisation needs no work: CPU and device share memory, and commands run in order.
}

// Copies a command's details into a record for the device. The branches are resolved at compile
// time for each command type, so each reads only fields that its type has.
void CommandBuffer::recordCommand(const Command& command)
{
    CommandRecord record;
    record.commandQueueLabel = m_queue->label();
    record.commandBufferLabel = label();
    std::visit(
        [&](const auto& c) {
            using C = std::decay_t<decltype(c)>;
            // A render pass command has no encoder label, so the record's label is left as it was.
            if constexpr (!std::is_same_v<C, RenderPassCommand>)
                record.encoderLabel = c.encoderLabel;
            if constexpr (std::is_same_v<C, DispatchCommand>) {
                record.kind = CommandRecord::Kind::Dispatch;
                record.function = c.pipeline ? c.pipeline->functionName() : std::string();
                record.threadgroups = c.threadgroups;
                record.threadsPerThreadgroup = c.threadsPerThreadgroup;
                record.arguments = c.arguments;
            } else if constexpr (std::is_same_v<C, CopyBufferCommand>) {
                record.kind = CommandRecord::Kind::CopyBuffer;
                record.source = c.source;
                record.sourceOffset = c.sourceOffset;
                record.destination = c.destination;
                record.destinationOffset = c.destinationOffset;
                record.size = c.size;
            } else if constexpr (std::is_same_v<C, FillBufferCommand>) {
                record.kind = CommandRecord::Kind::FillBuffer;
                record.destination = c.buffer;
                record.range = c.range;
                record.fillValue = c.value;
            } else if constexpr (std::is_same_v<C, SynchronizeCommand>) {
                record.kind = CommandRecord::Kind::Synchronize;
                record.resource = c.resource;
            } else {
                record.kind = CommandRecord::Kind::RenderPass;
                record.resource = c.descriptor.colorAttachments[0].texture.get();
                // For a render pass the size is the number of draws, not a byte count.
                record.size = c.draws ? c.draws->size() : 0;
            }
        },
        command);
    device()->record(record);
}

void CommandBuffer::execute()
{
    std::string failure;
    {
        std::lock_guard lock(m_mutex);
        m_status = CommandBufferStatus::Scheduled;
        failure = m_encodingError;
    }
    m_statusChanged.notify_all();
    // Commands are no longer changed once committed, so they are read without the lock.
    if (failure.empty()) {
        for (const Command& command : m_commands) {
            // Recording comes before running, so a command that then fails is still in the record.
            if (device()->isRecording())
                recordCommand(command);
            try {
                runCommand(command);
            } catch (const std::exception& e) {
                failure = e.what();
                // Later commands are skipped, but what earlier ones wrote stays in place.
                break;
            } catch (...) {
                failure = "a kernel failed";
                break;
            }
        }
    }
    // Resources go before the buffer reports completion, as the caller may count on: a waiter woken by
    // the status must find them released.
    std::vector<std::shared_ptr<const void>> retained;
    {
        std::lock_guard lock(m_mutex);
        retained.swap(m_retained);
    }
    // The references are dropped outside the lock, since the last one may run foreign code such as
    // the deallocator of a no-copy buffer.
    retained.clear();
    {
        std::lock_guard lock(m_mutex);
        // Status, error text and flag change under one lock, so a caller that sees Error also
        // finds its message.
        m_status = failure.empty() ? CommandBufferStatus::Completed : CommandBufferStatus::Error;
        m_error = failure;
        m_finishedCounted = true;
    }
    m_queue->bufferFinished();
    m_statusChanged.notify_all();
}

} // namespace MTL
