#include "platform/metal/CommandQueue.h"

#include "platform/os/WorkerPriority.h"

#include "platform/metal/CommandBuffer.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace MTL {

struct CommandQueue::Slot
{
    enum class State
    {
        Pending,
        Committed,
        Abandoned,
    };
    State state = State::Pending;
    CommandBufferPtr buffer; // set when committed; the worker drops it once the buffer has run
};

// What the worker shares with the queue; it outlives the queue object when the worker itself drops the
// last reference to the queue.
struct CommandQueue::Core
{
    std::mutex mutex;
    std::condition_variable workAvailable;
    std::condition_variable bufferFreed;
    std::deque<std::shared_ptr<Slot>> order;
    uint64_t unfinished = 0;
    bool stop = false;
    std::string label;
    // Completed buffers whose handlers are still to run, in completion order.
    std::condition_variable completionAvailable;
    std::deque<CommandBufferPtr> completions;

    static void run(std::shared_ptr<Core> core);
    static void complete(std::shared_ptr<Core> core);
};

void CommandQueue::Core::run(std::shared_ptr<Core> core)
{
    std::unique_lock lock(core->mutex);
    for (;;) {
        while (!core->order.empty() && core->order.front()->state == Slot::State::Abandoned)
            core->order.pop_front();
        if (!core->order.empty() && core->order.front()->state == Slot::State::Committed) {
            CommandBufferPtr buffer = std::move(core->order.front()->buffer);
            core->order.pop_front();
            lock.unlock();
            buffer->execute();
            if (buffer->hasCompletedHandlers()) {
                {
                    std::lock_guard handOver(core->mutex);
                    core->completions.push_back(buffer);
                }
                core->completionAvailable.notify_one();
            }
            // Dropping the buffer may drop the queue itself; only the core is used from here on.
            buffer.reset();
            lock.lock();
            continue;
        }
        if (core->stop && core->order.empty())
            return;
        core->workAvailable.wait(lock);
    }
}

void CommandQueue::Core::complete(std::shared_ptr<Core> core)
{
    std::unique_lock lock(core->mutex);
    for (;;) {
        if (!core->completions.empty()) {
            CommandBufferPtr buffer = std::move(core->completions.front());
            core->completions.pop_front();
            lock.unlock();
            buffer->runCompletedHandlers();
            buffer.reset(); // may drop the queue, as on the worker
            lock.lock();
            continue;
        }
        if (core->stop)
            return;
        core->completionAvailable.wait(lock);
    }
}

CommandQueue::CommandQueue(DevicePtr device, uint64_t maxCommandBufferCount)
    : m_device(std::move(device)), m_maxCommandBufferCount(maxCommandBufferCount),
      m_core(std::make_shared<Core>())
{
    // Command buffers run frames' kernels: below the window, as every frame worker.
    m_worker = std::thread([core = m_core] {
        zarn::os::lowerCurrentThreadToWorkerPriority();
        Core::run(core);
    });
    // Without room for the second thread the first is ended before the failure leaves: a joinable thread
    // destroyed in the unwinding would end the process.
    try {
        m_completer = std::thread([core = m_core] {
            zarn::os::lowerCurrentThreadToWorkerPriority();
            Core::complete(core);
        });
    } catch (...) {
        {
            std::lock_guard lock(m_core->mutex);
            m_core->stop = true;
        }
        m_core->workAvailable.notify_all();
        m_worker.join();
        throw;
    }
}

CommandQueue::~CommandQueue()
{
    {
        std::lock_guard lock(m_core->mutex);
        m_core->stop = true;
    }
    m_core->workAvailable.notify_all();
    m_core->completionAvailable.notify_all();
    // Every buffer holds its queue, so none is left to run; the threads only have to leave their loops.
    // The last reference may be dropped on one of them, which then ends on its own.
    for (std::thread* thread : {&m_worker, &m_completer}) {
        if (thread->get_id() == std::this_thread::get_id())
            thread->detach();
        else
            thread->join();
    }
}

std::string CommandQueue::label() const
{
    std::lock_guard lock(m_core->mutex);
    return m_core->label;
}

void CommandQueue::setLabel(const std::string& label)
{
    std::lock_guard lock(m_core->mutex);
    m_core->label = label;
}

CommandBufferPtr CommandQueue::commandBuffer()
{
    return makeCommandBuffer(true);
}

CommandBufferPtr CommandQueue::commandBufferWithUnretainedReferences()
{
    return makeCommandBuffer(false);
}

CommandBufferPtr CommandQueue::makeCommandBuffer(bool retainedReferences)
{
    {
        std::unique_lock lock(m_core->mutex);
        m_core->bufferFreed.wait(lock, [&] { return m_core->unfinished < m_maxCommandBufferCount; });
        ++m_core->unfinished;
    }
    return std::make_shared<CommandBuffer>(shared_from_this(), retainedReferences);
}

std::shared_ptr<CommandQueue::Slot> CommandQueue::enqueue()
{
    auto slot = std::make_shared<Slot>();
    std::lock_guard lock(m_core->mutex);
    m_core->order.push_back(slot);
    return slot;
}

bool CommandQueue::commit(const std::shared_ptr<Slot>& slot, CommandBufferPtr buffer)
{
    bool nothingPendingAhead = true;
    {
        std::lock_guard lock(m_core->mutex);
        slot->state = Slot::State::Committed;
        slot->buffer = std::move(buffer);
        for (const auto& ahead : m_core->order) {
            if (ahead == slot)
                break;
            if (ahead->state == Slot::State::Pending)
                nothingPendingAhead = false;
        }
    }
    m_core->workAvailable.notify_one();
    return nothingPendingAhead;
}

void CommandQueue::abandon(const std::shared_ptr<Slot>& slot)
{
    {
        std::lock_guard lock(m_core->mutex);
        slot->state = Slot::State::Abandoned;
    }
    m_core->workAvailable.notify_one();
}

void CommandQueue::bufferFinished()
{
    {
        std::lock_guard lock(m_core->mutex);
        --m_core->unfinished;
    }
    m_core->bufferFreed.notify_one();
}

} // namespace MTL
