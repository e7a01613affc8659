/*
 * Hands out OpenCL command queues, called streams, to threads, runs queued actions on a worker
 * thread and launches kernels. A StreamId is an index into streams; streamMutex guards that list
 * and streamFreed wakes threads waiting for an entry. A thread claims a stream, passes its id to
 * the execute calls and then releases it. startStream0 makes a queue together with its worker;
 * enqueueCLAction hands work to a worker and processAction runs it there. The execute calls size
 * the launch, enqueue it and then wait in finish, which also replaces a queue the driver reports
 * as invalid.
 */
#include "imaging/opencl/Context.h"

#include "core/Logger.h"
#include "imaging/core/AsyncOperation.h"
#include "imaging/core/JobQueue.h"

#include <chrono>
#include <cstdio>

namespace OpenCL {

namespace {

enum : std::uint64_t
{
    StatActionsRunning = 116
};

} // namespace

// --- streams
// -------------------------------------------------------------------------------------------------

StreamId Context::getUsedStream(std::thread::id thread)
{
    // Takes no lock itself: the caller must already hold streamMutex, as acquireAvailableStream
    // does. The owner counts only while inUse is set, because a release clears inUse and leaves
    // the old owner in place.
    for (std::size_t i = 0; i < streams.size(); ++i)
        if (streams[i].inUse && streams[i].owner == thread)
            return i;
    return NoStream;
}

// Claims the first free entry, so low ids are preferred. This too relies on the caller holding
// streamMutex; otherwise two threads could see the same entry free and both take it.
StreamId Context::getAvailableStream(std::thread::id thread)
{
    for (std::size_t i = 0; i < streams.size(); ++i)
        if (!streams[i].inUse) {
            streams[i].inUse = true;
            streams[i].owner = thread;
            return i;
        }
    return NoStream;
}

// A timeoutMs of 0 means waiting without limit, not returning at once. NoStream comes back when
// the list is empty or the time runs out with nothing free.
StreamId Context::acquireAvailableStream(std::thread::id thread, std::uint64_t timeoutMs)
{
    std::unique_lock<std::mutex> lock(streamMutex);
    // A thread that already holds a stream gets the same id again and no count is kept, so two
    // acquires are undone by one release.
    StreamId held = getUsedStream(thread);
    if (held != NoStream)
        return held;
    StreamId claimed = getAvailableStream(thread);
    if (claimed != NoStream)
        return claimed;
    // No stream will ever come back to an empty (or released) list.
    if (streams.empty())
        return NoStream;
    if (timeoutMs != 0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        const auto freeOrGone = [this] {
            if (streams.empty())
                return true;
            for (const STREAM& s : streams)
                if (!s.inUse)
                    return true;
            return false;
        };
        // A spurious wake-up does not end the wait early.
        streamFreed.wait_until(lock, deadline, freeOrGone);
        // Reached after a wake-up and after a timeout alike. The lock is held again, so an entry
        // the predicate saw free is still free; if there is none, the search itself yields
        // NoStream.
        return getAvailableStream(thread);
    }
    for (;;) {
        // The lock has been held since the failed claim above, so no release can slip in between
        // that check and this wait. A wake-up that finds nothing free goes round the loop again.
        streamFreed.wait(lock);
        if (streams.empty())
            return NoStream;
        claimed = getAvailableStream(thread);
        if (claimed != NoStream)
            return claimed;
    }
}

void Context::releaseStreamByThread(std::thread::id thread)
{
    {
        std::lock_guard<std::mutex> lock(streamMutex);
        for (STREAM& s : streams)
            if (s.inUse && s.owner == thread) {
                s.inUse = false;
                // One match is enough, since acquireAvailableStream gives no second entry to a
                // thread that still holds one.
                break;
            }
    }
    // Notified after the lock is dropped, so the woken thread does not run straight into a mutex
    // still held here.
    streamFreed.notify_one();
}

// Frees by index whoever the owner is, so a thread other than the claiming one can call it. An id
// past the end changes nothing.
void Context::releaseStream(StreamId stream)
{
    {
        std::lock_guard<std::mutex> lock(streamMutex);
        if (stream < streams.size())
            streams[stream].inUse = false;
    }
    streamFreed.notify_one();
}

// Gives null for an id past the end. The lock covers only the lookup and no reference is added to
// the queue, so the handle is good only while the stream keeps it; finish may release and replace
// it.
cl_command_queue Context::stream_command_queue(StreamId stream)
{
    std::lock_guard<std::mutex> lock(streamMutex);
    return stream < streams.size() ? streams[stream].queue : nullptr;
}

std::size_t Context::streamCount()
{
    std::lock_guard<std::mutex> lock(streamMutex);
    return streams.size();
}

// An unknown queue yields the list size, not NoStream: with 2 streams the answer is 2.
StreamId Context::getStreamIdFromCommandQueue(cl_command_queue queue)
{
    std::lock_guard<std::mutex> lock(streamMutex);
    for (std::size_t i = 0; i < streams.size(); ++i)
        if (streams[i].queue == queue)
            return i;
    return streams.size();
}

// Registers a queue made elsewhere; one that is already listed keeps its id. Only streams grows
// here, not actionQueues, so the new entry brings no worker for enqueueCLAction.
StreamId Context::useExternalCommandQueue(cl_command_queue queue)
{
    std::lock_guard<std::mutex> lock(streamMutex);
    for (std::size_t i = 0; i < streams.size(); ++i)
        if (streams[i].queue == queue)
            return i;
    STREAM s;
    s.queue = queue;
    streams.push_back(s);
    return streams.size() - 1;
}

// Returns null on failure, after logging the reason. The stream id serves only the log text;
// storing the new queue is up to the caller.
cl_command_queue Context::createNewCommandQueue(StreamId stream)
{
    cl_int status = CL_SUCCESS;
    // With no property bits set, the queue executes its commands in order and without profiling.
    cl_command_queue queue = oclApi.clCreateCommandQueue(clContext, chosenDevice.deviceId, 0, &status);
    if (queue && status == CL_SUCCESS)
        return queue;
    Logger& log = Logger::Instance();
    const unsigned long id = static_cast<unsigned long>(stream);
    switch (status) {
    case CL_INVALID_QUEUE_PROPERTIES:
        log.log(4, "Error: Failed to create a command command queue! %lu Invalid Queue Properties", id);
        break;
    case CL_INVALID_CONTEXT:
        log.log(4, "Error: Failed to create a command command queue! %lu Invalid Context", id);
        break;
    case CL_INVALID_DEVICE:
        log.log(4, "Error: Failed to create a command command queue! %lu Invalid Device", id);
        break;
    case CL_INVALID_VALUE:
        log.log(
            1,
            "The OpenCL driver on your machine appears to be broken, restarting the computer can fix this.");
        log.log(4, "Error: Failed to create a command command queue! %lu Invalid Value", id);
        break;
    case CL_OUT_OF_HOST_MEMORY:
        log.log(4, "Error: Failed to create a command command queue! %lu Out of Host Memory", id);
        break;
    default:
        log.log(4, "Error: Failed to create a command command queue! %lu err: %d\n", id, status);
        break;
    }
    // Covers a driver that returns a handle together with an error status; the handle would leak
    // otherwise.
    if (queue)
        oclApi.clReleaseCommandQueue(queue);
    return nullptr;
}

// Returns true only once the single worker has reported in through threadStarted. One entry is
// added to each list, so with both empty beforehand the queue and its worker share index 0.
bool Context::startStream0()
{
    cl_command_queue queue = createNewCommandQueue(0);
    if (!queue)
        return false;
    {
        std::lock_guard<std::mutex> lock(streamMutex);
        STREAM s;
        s.queue = queue;
        streams.push_back(s);
    }
    char name[32];
    std::snprintf(name, sizeof(name), "OCLStream%02lu", 0ul);
    auto actions =
        std::make_unique<ActionQueue>([this](const ActionRef& a, int worker) { processAction(a, worker); },
                                      [this] { threadStarted(); }, 1, name);
    {
        // The flag is cleared and the worker started under threadStartMutex, so threadStarted
        // cannot set the flag until the wait below lets go of the mutex. The predicate keeps a
        // spurious wake-up from ending the wait.
        std::unique_lock<std::mutex> lock(threadStartMutex);
        threadStartFlag = false;
        actions->start();
        threadStartSignal.wait(lock, [this] { return threadStartFlag; });
    }
    actionQueues.push_back(std::move(actions));
    return true;
}

// --- stream id manager ------------------------------------------------------------------------------------

StreamId Context::StreamIdManager::getStreamIdForThisThread()
{
    // The 0 makes this block until a stream is free; only an empty list gives NoStream.
    return context->acquireAvailableStream(std::this_thread::get_id(), 0);
}

StreamId Context::StreamIdManager::getStreamForThread(std::thread::id thread)
{
    return context->acquireAvailableStream(thread, 0);
}

void Context::StreamIdManager::releaseThisThread()
{
    context->releaseStreamByThread(std::this_thread::get_id());
}

void Context::StreamIdManager::releaseThread(std::thread::id thread)
{
    context->releaseStreamByThread(thread);
}

// --- actions
// ------------------------------------------------------------------------------------------------

void Context::enqueueCLAction(std::function<void()> action,
                              const boost::shared_ptr<AsyncOperation>& operation, StreamId stream)
{
    // Checked against actionQueues rather than streams, because a stream can exist without a
    // worker.
    if (stream == NoStream || stream >= actionQueues.size()) {
        // Nobody would run it: release whoever waits on the operation.
        if (operation)
            operation->abort();
        return;
    }
    ActionRef queued(new CLACTION{std::move(action), operation});
    actionQueues[stream]->addJob(queued);
}

void Context::processAction(const ActionRef& queued, int)
{
    if (!queued || !queued->operation)
        return;
    AsyncOperation& operation = *queued->operation;
    {
        // An operation that left InProgress while it was queued, for instance by an abort, has its
        // action skipped. The lock ends with this block, so the operation's mutex is not held
        // during a long action.
        boost::unique_lock<boost::mutex> lock(operation.mutex);
        if (operation.state != AsyncOperation::InProgress)
            return;
    }
    auto& stats = Logger::Instance().stats();
    stats.incrementStat(StatActionsRunning, 1);
    if (queued->action)
        queued->action();
    stats.decrementStat(StatActionsRunning, 1);
    // Comes last, so the operation is not reported finished before its action has returned.
    operation.finish(AsyncOperation::Finished);
}

void Context::threadStarted()
{
    // Called on the new worker, where taking the mutex holds it back until startStream0 is
    // waiting.
    std::lock_guard<std::mutex> lock(threadStartMutex);
    threadStartFlag = true;
    threadStartSignal.notify_one();
}

// --- kernel execution --------------------------------------------------------------------------------------

Context::LaunchSizes Context::fitLaunchSizes(const std::vector<int>& offsets, const std::vector<int>& globals,
                                             const std::vector<int>& locals, std::size_t limit,
                                             bool cpuDevice)
{
    LaunchSizes sizes;
    // Dimensions beyond the third are dropped. An empty list gives 0, which execute_async answers
    // with CL_INVALID_WORK_DIMENSION. Negative sizes and offsets become 0, as do missing offsets.
    sizes.dimensions = static_cast<cl_uint>(std::min<std::size_t>(globals.size(), 3));
    const cl_uint n = sizes.dimensions;
    for (cl_uint i = 0; i < n; ++i) {
        sizes.globals[i] = static_cast<std::size_t>(std::max(globals[i], 0));
        sizes.offsets[i] = i < offsets.size() ? static_cast<std::size_t>(std::max(offsets[i], 0)) : 0;
        if (sizes.offsets[i] != 0)
            sizes.hasOffsets = true;
    }
    bool anyLocal = false;
    for (int v : locals)
        anyLocal = anyLocal || v != 0;
    // All zeros or an empty list means no local size was asked for. Returning before hasLocals is
    // set makes execute_async pass null, which leaves the choice to the driver.
    if (!anyLocal)
        return sizes;
    sizes.hasLocals = true;
    bool negative = false;
    std::size_t product = 1;
    for (cl_uint i = 0; i < n; ++i) {
        const int v = i < locals.size() ? locals[i] : 0;
        negative = negative || v < 0;
        sizes.locals[i] = v < 0 ? 0 : static_cast<std::size_t>(v);
        product *= sizes.locals[i];
    }
    // The requested shape is replaced by a row of limit items. With globals {1000, 600}, locals
    // {16, 16} and a limit of 128, the product 256 is too large, so locals become {128, 1}; the
    // loop below then raises 1000 to 1024 and leaves 600 alone.
    if (cpuDevice || negative || product > limit) {
        for (cl_uint i = 0; i < n; ++i)
            sizes.locals[i] = i == 0 ? limit : 1;
    }
    // Global sizes are rounded up to a multiple of the local size, so a kernel can be run for
    // items beyond the range that was asked for.
    for (cl_uint i = 0; i < n; ++i) {
        const std::size_t l = sizes.locals[i];
        // A zero entry would be refused by the driver; one work item stands for it.
        if (l == 0)
            sizes.locals[i] = 1;
        else if (sizes.globals[i] % l != 0)
            sizes.globals[i] = (sizes.globals[i] / l + 1) * l;
    }
    return sizes;
}

cl_int Context::execute_async(cl_kernel kernel, const std::vector<int>& offsets,
                              const std::vector<int>& globals, const std::vector<int>& locals,
                              StreamId stream, cl_event* event)
{
    // Read once and atomically, so the whole fit uses one value even if another thread stores a
    // new one.
    const std::size_t limit = std::atomic_ref<std::size_t>(chosenDevice.kernelWorkGroupSize).load();
    const LaunchSizes s =
        fitLaunchSizes(offsets, globals, locals, limit, (chosenDevice.deviceType & CL_DEVICE_TYPE_CPU) != 0);
    if (s.dimensions == 0)
        return CL_INVALID_WORK_DIMENSION;
    const cl_int status = oclApi.clEnqueueNDRangeKernel(stream_command_queue(stream), kernel, s.dimensions,
                                                        s.hasOffsets ? s.offsets : nullptr, s.globals,
                                                        s.hasLocals ? s.locals : nullptr, 0, nullptr, event);
    if (status != CL_SUCCESS) {
        Logger& log = Logger::Instance();
        const unsigned long g0 = s.globals[0], g1 = s.globals[1], g2 = s.globals[2];
        if (s.dimensions == 1)
            log.log(11, "Error (%d): Failed to execute kernel across range %lux!\n", status, g0);
        else if (s.dimensions == 2)
            log.log(11, "Error (%d): Failed to execute kernel across range %lux%lu!\n", status, g0, g1);
        else
            log.log(11, "Error (%d): Failed to execute kernel across range %lux%lux%lu!\n", status, g0, g1,
                    g2);
        log.log(11, "Error: %s!\n", print_err(status));
    }
    return status;
}

cl_int Context::execute_async(cl_kernel kernel, const std::vector<int>& offsets,
                              const std::vector<int>& globals, StreamId stream)
{
    // Zero locals leave the work-group size to the driver. The call returns once the kernel is
    // enqueued, without waiting for it.
    return execute_async(kernel, offsets, globals, std::vector<int>(globals.size(), 0), stream, nullptr);
}

cl_int Context::execute_async(cl_kernel kernel, const std::vector<int>& globals, StreamId stream)
{
    const std::vector<int> zeros(globals.size(), 0);
    return execute_async(kernel, zeros, globals, zeros, stream, nullptr);
}

cl_int Context::execute(cl_kernel kernel, const std::vector<int>& offsets, const std::vector<int>& globals,
                        const std::vector<int>& locals, StreamId stream)
{
    // Waits only if the launch was accepted. clFinish waits for everything in the stream's queue,
    // not just this kernel.
    const cl_int status = execute_async(kernel, offsets, globals, locals, stream, nullptr);
    return status == CL_SUCCESS ? finish(stream) : status;
}

cl_int Context::execute(cl_kernel kernel, const std::vector<int>& offsets, const std::vector<int>& globals,
                        StreamId stream)
{
    const cl_int status = execute_async(kernel, offsets, globals, stream);
    return status == CL_SUCCESS ? finish(stream) : status;
}

cl_int Context::execute(cl_kernel kernel, const std::vector<int>& globals, StreamId stream)
{
    const cl_int status = execute_async(kernel, globals, stream);
    return status == CL_SUCCESS ? finish(stream) : status;
}

cl_int Context::finish(StreamId stream)
{
    cl_command_queue queue = stream_command_queue(stream);
    const cl_int status = oclApi.clFinish(queue);
    if (status == CL_SUCCESS)
        return CL_SUCCESS;
    Logger& log = Logger::Instance();
    log.log(3, "Error clFinish(): %s!\n", print_err(status));
    // The new queue is created outside streamMutex and only the swap is locked. If creation fails,
    // null is stored and stream_command_queue returns null for this stream from then on.
    if (status == CL_INVALID_COMMAND_QUEUE && queue) {
        log.log(11, "Releasing CL command queue: %p", static_cast<void*>(queue));
        oclApi.clReleaseCommandQueue(queue);
        cl_command_queue replacement = createNewCommandQueue(stream);
        std::lock_guard<std::mutex> lock(streamMutex);
        if (stream < streams.size())
            streams[stream].queue = replacement;
    }
    // The clFinish error is returned even after a good replacement, because completion of the old
    // queue's work was never confirmed.
    return status;
}

cl_int Context::enqueueBarrier(StreamId stream)
{
    // Orders commands within the queue on the device; the host does not wait here.
    return oclApi.clEnqueueBarrier(stream_command_queue(stream));
}

cl_int Context::enqueueMarker(StreamId stream)
{
    // The driver refuses a marker without an event; the event is not needed afterwards.
    cl_event event = nullptr;
    const cl_int status = oclApi.clEnqueueMarker(stream_command_queue(stream), &event);
    if (event && oclApi.clReleaseEvent)
        oclApi.clReleaseEvent(event);
    return status;
}

} // namespace OpenCL
