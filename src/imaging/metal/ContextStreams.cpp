// Streams, job slots and the action queue of the Metal context.
#include "core/Logger.h"

#include "platform/os/WorkerPriority.h"
#include "imaging/metal/Context.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <atomic>

namespace Metal {

namespace {

constexpr std::uint64_t kStatRunningActions = 116;
// Compared with > against the microseconds since the last pick, so any type is accepted from 36000
// on; retryDelay adds the 1 to wake at that point.
constexpr std::int64_t kAnyTypeAfterMicroseconds = 35999;

// Both positions are process-wide: contexts share them, so a stored index may exceed another
// context's count and is reduced modulo that count on use.
std::atomic<std::uint64_t> g_lastQueue{0};
std::atomic<std::int64_t> g_lastStream{0};

// Types to favour after lastType, weakest first: PickJob ranks by position, so the last entry
// wins. After type 1 with firstCount 2 the list is {0, 2}, which puts type 2 ahead of type 0.
// Other values, such as the -1 of a null job, give no preference.
std::vector<std::int32_t> preferences(std::int32_t lastType, std::uint64_t firstCount)
{
    const bool two = firstCount >= 2;
    switch (lastType) {
    case 0:
        return two ? std::vector<std::int32_t>{2, 2} : std::vector<std::int32_t>{2};
    case 1:
        return two ? std::vector<std::int32_t>{0, 2} : std::vector<std::int32_t>{0};
    case 2:
        return two ? std::vector<std::int32_t>{0, 1} : std::vector<std::int32_t>{0};
    default:
        return {};
    }
}

} // namespace

void semaphore::acquire()
{
    std::unique_lock lock(m_mutex);
    // The predicate is tested again after a wake-up, so a spurious one cannot drive the count
    // below zero.
    m_condition.wait(lock, [this] { return m_count > 0; });
    --m_count;
}

void semaphore::release()
{
    {
        std::lock_guard lock(m_mutex);
        ++m_count;
    }
    m_condition.notify_one();
}

std::int32_t semaphore::count() const
{
    std::lock_guard lock(m_mutex);
    return m_count;
}

void Context::MTLACTIONPickData::setupDevice(std::uint64_t first, std::uint64_t second,
                                             std::uint64_t streamCount)
{
    firstCount = first;
    secondCount = second;
    lastType = 1;
    queueFlags.assign(streamCount, 1);
}

// Time until PickJob would accept any type: 10000 microseconds after the last pick it is 36000 -
// 10000 = 26000; after 35500 the floor of 1000 replaces the remaining 500.
std::chrono::microseconds Context::MTLACTIONPickData::retryDelay() const
{
    if (lastPickTime.is_not_a_date_time())
        return std::chrono::microseconds(1000);
    const std::int64_t since =
        (boost::posix_time::microsec_clock::local_time() - lastPickTime).total_microseconds();
    const std::int64_t left = kAnyTypeAfterMicroseconds + 1 - since;
    return std::chrono::microseconds(left > 1000 ? left : 1000);
}

Context::ActionRef Context::MTLACTIONPickData::PickJob(Queues& queues, std::uint64_t count,
                                                       MTLACTIONPickData& data)
{
    return PickJob(queues, count, data, boost::posix_time::microsec_clock::local_time());
}

// Takes one job off the lists, or returns null to decline. It declines when a single list is
// non-empty, its front type is not preferred and the last pick is under 36000 microseconds old:
// with lastType 1 and firstCount 1, a lone type 1 job stays queued after 10000.
Context::ActionRef Context::MTLACTIONPickData::PickJob(Queues& queues, std::uint64_t count,
                                                       MTLACTIONPickData& data,
                                                       const boost::posix_time::ptime& now)
{
    count = std::min<std::uint64_t>(count, queues.size());
    if (count == 0)
        return {};
    const std::vector<std::int32_t> preferred = preferences(data.lastType, data.firstCount);
    const std::size_t n = preferred.size();

    std::size_t nonEmpty = 0;
    for (std::uint64_t i = 0; i < count; ++i)
        nonEmpty += queues[i].empty() ? 0 : 1;
    const bool anyType = nonEmpty >= 2 || data.lastPickTime.is_not_a_date_time() ||
                         (now - data.lastPickTime).total_microseconds() > kAnyTypeAfterMicroseconds;

    bool chosen = false;
    std::uint64_t chosenQueue = 0;
    std::size_t rank = 0;
    std::int32_t lastExaminedType = data.lastType;
    // The scan begins behind the list served last and reaches that one at the end: with 4 lists
    // and start 2 the order is 3, 0, 1, 2.
    const std::uint64_t start = g_lastQueue.load();
    for (std::uint64_t i = 1; i <= count; ++i) {
        const std::uint64_t index = (start + i) % count;
        if (queues[index].empty())
            continue;
        const ActionRef& front = queues[index].front();
        const std::int32_t type = front ? front->type : -1;
        lastExaminedType = type;
        // Fallback at rank 0, replaced if a preferred type turns up later in the scan.
        if (anyType && !chosen) {
            chosen = true;
            chosenQueue = index;
            rank = 0;
        }
        bool stop = false;
        for (std::size_t position = n; position >= 1; --position) {
            if (preferred[position - 1] != type)
                continue;
            if (!chosen || position >= rank) {
                chosen = true;
                chosenQueue = index;
                rank = position;
            }
            stop = position == n;
            break;
        }
        // The top rank cannot be beaten. Without preferences n is 0, so the first non-empty list
        // ends the scan.
        if (stop || rank == n)
            break;
    }
    if (!chosen)
        return {};
    ActionRef action = queues[chosenQueue].front();
    queues[chosenQueue].pop_front();
    data.lastQueue = chosenQueue;
    g_lastQueue.store(chosenQueue);
    data.lastType = lastExaminedType;
    data.lastPickTime = now;
    return action;
}

// Each path that fails to queue the action aborts its operation, because no worker will ever
// finish it.
void Context::enqueueAction(MetalActionType type, std::function<void()> function,
                            const boost::shared_ptr<AsyncOperation>& operation, std::int64_t stream)
{
    MTL::CommandQueuePtr queue = getCommandQueue(stream);
    if (stream == -1 || !queue || !actionQueue) {
        if (operation)
            operation->abort();
        return;
    }
    auto action = boost::shared_ptr<MTLACTION>(new MTLACTION());
    action->function = std::move(function);
    action->operation = operation;
    action->type = type;
    action->commandQueue = std::move(queue);
    if (!actionQueue->addJob(action, static_cast<std::uint64_t>(stream)) && operation)
        operation->abort();
}

void Context::processAction(ActionRef action, int)
{
    if (!action)
        return;
    // An operation that left InProgress while its action was queued is dropped without running.
    // The lock ends before function is called, so a later state change no longer stops it.
    if (action->operation) {
        boost::unique_lock<boost::mutex> lock(action->operation->mutex);
        if (action->operation->state != AsyncOperation::InProgress)
            return;
    }
    auto& stats = Logger::Instance().stats();
    stats.incrementStat(kStatRunningActions, 1);
    if (action->function)
        action->function();
    stats.decrementStat(kStatRunningActions, 1);
    if (action->operation)
        action->operation->finish(AsyncOperation::Finished);
}

// Must run on the worker itself, as the priority call acts on the current thread. The pick data is
// filled before workerStarted is set, both under startupMutex. streamCount() takes streamMutex
// inside, which fixes the lock order: startupMutex first.
void Context::threadStarted(MTLACTIONPickData& pickData)
{
    zarn::os::lowerCurrentThreadToWorkerPriority();
    {
        std::lock_guard lock(startupMutex);
        pickData.setupDevice(1, 1, streamCount());
        workerStarted = true;
    }
    startupCondition.notify_all();
}

std::int64_t Context::getUsedStream(std::thread::id thread)
{
    std::lock_guard lock(streamMutex);
    for (std::size_t i = 0; i < streams.size(); ++i)
        if (streams[i].inUse && streams[i].owner == thread)
            return static_cast<std::int64_t>(i);
    return -1;
}

// The caller must hold streamMutex. The search starts one past the last claimed index and wraps:
// with 4 streams and last 3 it tries 0, 1, 2, 3.
std::int64_t Context::claimFreeStream(std::thread::id thread)
{
    const auto n = static_cast<std::int64_t>(streams.size());
    if (n == 0)
        return -1;
    const std::int64_t last = g_lastStream.load();
    for (std::int64_t i = 1; i <= n; ++i) {
        const std::int64_t index = ((last + i) % n + n) % n;
        STREAM& stream = streams[static_cast<std::size_t>(index)];
        if (!stream.inUse) {
            stream.inUse = true;
            stream.owner = thread;
            g_lastStream.store(index);
            return index;
        }
    }
    return -1;
}

// Never waits, and ignores a stream the thread already holds, so a second call can claim a second
// one.
std::int64_t Context::getAvailableStream(std::thread::id thread)
{
    std::lock_guard lock(streamMutex);
    return claimFreeStream(thread);
}

// Returns the stream the thread already holds, else claims one; a timeoutMs of 0 or less waits
// without limit. Repeated calls are not counted, so one releaseStream ends them all.
std::int64_t Context::acquireAvailableStream(std::thread::id thread, int timeoutMs)
{
    std::unique_lock lock(streamMutex);
    // Without streams no wait could ever end.
    if (streams.empty())
        return -1;
    for (std::size_t i = 0; i < streams.size(); ++i)
        if (streams[i].inUse && streams[i].owner == thread)
            return static_cast<std::int64_t>(i);
    std::int64_t index = claimFreeStream(thread);
    if (index != -1)
        return index;
    if (timeoutMs <= 0) {
        // releaseStream wakes all waiters and another may claim first, so the claim is retried
        // after each wake-up.
        while (index == -1 && !streams.empty()) {
            streamCondition.wait(lock);
            index = claimFreeStream(thread);
        }
        return index;
    }
    if (streamCondition.wait_for(lock, std::chrono::milliseconds(timeoutMs)) == std::cv_status::timeout)
        return -1;
    return claimFreeStream(thread);
}

// Waits until the stream is not in use but leaves inUse and owner untouched; an index out of range
// returns at once.
void Context::acquireStream(std::int64_t stream)
{
    std::unique_lock lock(streamMutex);
    while (stream >= 0 && static_cast<std::size_t>(stream) < streams.size() &&
           streams[static_cast<std::size_t>(stream)].inUse)
        streamCondition.wait_for(lock, std::chrono::milliseconds(10));
}

void Context::releaseStream(std::int64_t stream)
{
    {
        std::lock_guard lock(streamMutex);
        if (stream < 0 || static_cast<std::size_t>(stream) >= streams.size())
            return;
        streams[static_cast<std::size_t>(stream)].inUse = false;
    }
    // Waiters of both kinds sleep on the one condition: wake them all so none misses its stream.
    streamCondition.notify_all();
}

// Needs a matching releaseJob. Without a semaphore there is no limit and both calls do nothing.
void Context::acquireJob()
{
    if (jobSlotsPtr)
        jobSlotsPtr->acquire();
}

void Context::releaseJob()
{
    if (jobSlotsPtr)
        jobSlotsPtr->release();
}

// Slots free at this moment, not the total; 0 also stands for no semaphore.
std::int32_t Context::jobSlotCount() const
{
    return jobSlotsPtr ? jobSlotsPtr->count() : 0;
}

std::size_t Context::streamCount() const
{
    std::lock_guard lock(streamMutex);
    return streams.size();
}

} // namespace Metal
