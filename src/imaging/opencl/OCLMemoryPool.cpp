/*
 * Hands out OpenCL buffers and images under a fixed byte budget and keeps returned ones for reuse.
 * A request looks for an idle block that matches exactly, otherwise makes room, if need be by
 * waiting for a release, and creates a new one. The public calls wrap this in withRetries(), which
 * ends in a usable object or an OpenCLException. One mutex guards the block list and the byte
 * counts, and release() wakes the waiting requests. getAuto() returns handles that release
 * themselves, so these must be gone before the pool is destroyed.
 */
#include "imaging/opencl/OCLMemoryPool.h"

#include "core/Logger.h"
#include "imaging/core/LoggerLifetime.h"
#include "imaging/opencl/OpenCLException.h"

#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>

namespace OpenCL {

namespace {

// Identifiers of the figures reported to the statistics. Held counts what the pool owns, Out what
// callers have at the moment. The in-use percentage is taken of the allocated bytes, not of the
// budget.
enum PoolStat : std::uint64_t
{
    StatAllocatedPercent = 110,
    StatInUsePercent = 111,
    StatBuffersHeld = 112,
    StatBuffersOut = 113,
    StatImagesHeld = 114,
    StatImagesOut = 115
};

// Null once the logger is gone at exit: a pool destroyed after it counts nothing.
ZarnPerformanceMonitoring::ApplicationStats* stats()
{
    return ZarnImageProcessing::liveStats();
}

// Cuts off the fraction, so 1 of 3 gives 33. The zero case occurs in normal use, when the last
// block has been destroyed and nothing is allocated.
std::uint64_t percent(std::uint64_t numerator, std::uint64_t denominator)
{
    if (denominator == 0)
        return 0;
    return static_cast<std::uint64_t>(100.0f * static_cast<float>(numerator) /
                                      static_cast<float>(denominator));
}

std::int64_t wallClockMicroseconds()
{
    using namespace std::chrono;
    // A steady clock does not jump when the system time is changed, so the idle times worked out
    // from it stay right.
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void CL_CALLBACK oclMemObjectHostMemFree_callback(cl_mem, void* userData)
{
    // Only logs: the host memory is not freed here and remains the caller's. The pool registers it
    // with null user data, so that is what gets printed.
    Logger::Instance().log(11, "Calling oclMemObjectHostMemFree_callback() = %p", userData);
}

// Only these flags let the driver take a host pointer at creation.
bool takesHostPointer(std::uint64_t flags)
{
    return (flags & (CL_MEM_USE_HOST_PTR | CL_MEM_COPY_HOST_PTR)) != 0;
}

constexpr int maxAttempts = 10;
// Marks a block that has not been released yet; both age rules test for it, so it is not mistaken
// for a time.
constexpr std::int64_t neverGivenBack = -1;

} // namespace

// The state behind the pool. get(), release() and forceClear() take the mutex themselves; the
// other helpers expect it to be held already, and calling a locking one from them would deadlock.
// allocated is the sum of all block sizes and inUse the sum of those handed out, so each change to
// a block must adjust the counts under the same lock.
struct OCLMemoryPool::Private
{
    struct Block
    {
        std::unique_ptr<BUFFER> buffer;
        // The bytes charged to the budget for this block; the same figure is taken off again when
        // it is destroyed.
        std::uint64_t size = 0;
        bool inUse = false;
        std::int64_t lastUsed = neverGivenBack;
        // Made over a caller's host memory: never handed to another request.
        bool hostBacked = false;
    };

    // What one attempt of a request came to.
    enum class Outcome
    {
        // The object can be used.
        Served,
        // This attempt went wrong, but another may succeed.
        Failed,
        // The request can never fit the budget, so the retry loop stops at once.
        Refused
    };

    Private(OCLAPI_1_2& table, std::uint64_t budget) : capacity(budget), api(&table) {}
    ~Private() { forceClear(); }

    BUFFER* get(cl_context context, std::uint64_t flags, std::uint64_t size, void* hostPtr,
                cl_command_queue queue, std::uint64_t mapFlags, cl_int& status, Outcome& outcome);
    IMAGE* get(cl_context context, std::uint64_t flags, const cl_image_format& format, std::uint64_t width,
               std::uint64_t height, std::uint64_t rowPitch, std::uint64_t depth, std::uint64_t slicePitch,
               void* hostPtr, cl_int& status, Outcome& outcome);
    void release(BUFFER* buffer);
    bool clearUnusedBlocksWithFlagsAndDifferentSize(std::uint64_t size, std::uint64_t flags);
    bool clearUnusedBlocksForNewBlockOfSize(std::uint64_t size);
    template <typename Predicate> void destroyBlocks(Predicate drop);
    void destroy(Block& block);
    void forceClear();
    void handOut(Block& block);
    Block& append(BUFFER* buffer, std::uint64_t size, bool hostBacked);
    // Waits for a give-back when the budget lacks room; false when the request can never fit.
    bool waitForRoom(std::unique_lock<std::mutex>& lock, std::uint64_t size, bool& waited);

    // A list keeps references to the other blocks valid while one is added or erased.
    std::list<Block> blocks;
    mutable std::mutex mutex;
    // Signalled at the end of each release().
    std::condition_variable_any released;
    std::uint64_t capacity;
    std::uint64_t allocated = 0;
    std::uint64_t inUse = 0;
    // Idle time in seconds that sweep() tolerates.
    std::int32_t sweepTime = 1000;
    OCLAPI_1_2* api;
    // Gives microseconds; replaceable through setClock(), so that ageing can be driven without
    // real waiting.
    Clock clock = wallClockMicroseconds;
};

// --- BUFFER and IMAGE --------------------------------------------------------------------------------------

OCLBuffer::~OCLBuffer()
{
    OCLBuffer::release();
}

cl_int OCLBuffer::map(cl_command_queue onQueue, cl_map_flags flags)
{
    // One mapping at a time: a buffer that already has a host address or a queue is refused.
    if (host || queue)
        return CL_INVALID_VALUE;
    cl_int status = CL_SUCCESS;
    // Maps the whole buffer and blocks until the address can be used.
    host = api->clEnqueueMapBuffer(onQueue, mem, CL_TRUE, flags, 0, bytes, 0, nullptr, nullptr, &status);
    if (status != CL_SUCCESS) {
        host = nullptr;
        return status;
    }
    // Flags and queue are recorded only after success. The pool compares them when it looks for a
    // staging buffer to reuse, and unmap() needs the queue.
    mapped = flags;
    queue = onQueue;
    return CL_SUCCESS;
}

void OCLBuffer::unmap()
{
    // Unmapping is only enqueued, so the queue is drained before the caller goes on to release the
    // memory. The fields are cleared even when the call fails, leaving the buffer marked as
    // unmapped.
    if (api->clEnqueueUnmapMemObject(queue, mem, host, 0, nullptr, nullptr) == CL_SUCCESS)
        api->clFinish(queue);
    queue = nullptr;
    mapped = 0;
    host = nullptr;
}

void OCLBuffer::release()
{
    // Makes a second release harmless, which matters because the destructor calls this again after
    // an explicit one.
    if (!mem)
        return;
    // A mapped buffer must be unmapped first, on the queue that mapped it, so that queue has to
    // outlive the buffer.
    if (queue)
        unmap();
    api->clReleaseMemObject(mem);
    mem = nullptr;
}

OCLImage::~OCLImage()
{
    // The base destructor repeats this call and then finds nothing left to release.
    OCLBuffer::release();
}

bool OCLImage::matches(std::uint64_t flags, const cl_image_format& fmt, int w, int h, int d, int) const
{
    // The sizes are widened with their sign, so a negative one turns into a huge number and
    // matches no real image: -1 becomes 2^64 - 1. The last argument is not compared.
    return type == flags && width == static_cast<std::uint64_t>(static_cast<std::int64_t>(w)) &&
           height == static_cast<std::uint64_t>(static_cast<std::int64_t>(h)) &&
           depth == static_cast<std::uint64_t>(static_cast<std::int64_t>(d)) &&
           format.image_channel_order == fmt.image_channel_order &&
           format.image_channel_data_type == fmt.image_channel_data_type;
}

// --- creation
// ------------------------------------------------------------------------------------------------

OCLMemoryPool::BUFFER* OCLMemoryPool::allocate_buffer(OCLAPI_1_2& api, cl_context context,
                                                      std::uint64_t flags, std::uint64_t size, void* hostPtr,
                                                      cl_int& status)
{
    // A host pointer reaches the driver only with a flag that uses it; otherwise its bytes are copied in.
    if (hostPtr && !takesHostPointer(flags))
        flags |= CL_MEM_COPY_HOST_PTR;
    // Held by a unique_ptr so that the early return below also frees the wrapper.
    auto buffer = std::make_unique<BUFFER>(api);
    buffer->setSize(size);
    // The recorded type includes a copy flag added above.
    buffer->setMemType(flags);
    if (flags & CL_MEM_USE_HOST_PTR)
        buffer->setHostMemPtr(hostPtr);
    cl_mem mem = api.clCreateBuffer(context, flags, size, hostPtr, &status);
    if (status != CL_SUCCESS) {
        Logger::Instance().log(4, "clCreateBuffer Error: %d", status);
        return nullptr;
    }
    // The callback entry may be null in the table, hence the test before the call.
    if (hostPtr && api.clSetMemObjectDestructorCallback)
        api.clSetMemObjectDestructorCallback(mem, oclMemObjectHostMemFree_callback, nullptr);
    buffer->setCLMem(mem);
    return buffer.release();
}

OCLMemoryPool::IMAGE* OCLMemoryPool::allocate_image(OCLAPI_1_2& api, cl_context context, std::uint64_t flags,
                                                    const cl_image_format& format, std::uint64_t width,
                                                    std::uint64_t height, std::uint64_t rowPitch,
                                                    std::uint64_t depth, std::uint64_t slicePitch,
                                                    void* hostPtr, cl_int& status)
{
    if (hostPtr && !takesHostPointer(flags))
        flags |= CL_MEM_COPY_HOST_PTR;
    auto image = std::make_unique<IMAGE>(api);
    image->setMemType(flags);
    image->format = format;
    image->width = width;
    image->height = height;
    image->depth = depth;
    if (flags & CL_MEM_USE_HOST_PTR)
        image->setHostMemPtr(hostPtr);
    cl_mem mem = nullptr;
    status = CL_SUCCESS;
    // A depth of 0 or 1 means a flat image. OpenCL demands zero pitches when there is no host
    // pointer, so the caller's pitches are passed on only with one.
    if (depth >= 2) {
        mem = api.clCreateImage3D(context, flags, &format, width, height, depth, hostPtr ? rowPitch : 0,
                                  hostPtr ? slicePitch : 0, hostPtr, &status);
        if (status != CL_SUCCESS || !mem) {
            Logger::Instance().log(4, "clCreateImage3D Error: %d", status);
            return nullptr;
        }
    } else {
        mem = api.clCreateImage2D(context, flags, &format, width, height, hostPtr ? rowPitch : 0, hostPtr,
                                  &status);
        if (status != CL_SUCCESS || !mem) {
            // The stand-in for a missing entry sets no status; its null image is the failure.
            if (status == CL_SUCCESS)
                status = CL_INVALID_OPERATION;
            Logger::Instance().log(4, "clCreateImage2D Error: %d", status);
            return nullptr;
        }
    }
    if (hostPtr && api.clSetMemObjectDestructorCallback)
        api.clSetMemObjectDestructorCallback(mem, oclMemObjectHostMemFree_callback, nullptr);
    image->setCLMem(mem);
    std::uint64_t pitch = rowPitch;
    std::uint64_t slice = slicePitch;
    // The caller's pitch counts only when it describes host memory; otherwise the driver chose the
    // layout and is asked for it. If the query fails, the image is still returned with the error
    // in status and a pitch of 0, so the caller must look at both.
    if (rowPitch == 0 || !hostPtr) {
        size_t value = 0;
        cl_int query = api.clGetImageInfo(mem, CL_IMAGE_ROW_PITCH, sizeof(value), &value, nullptr);
        if (query != CL_SUCCESS) {
            Logger::Instance().log(11, "clGetImageInfo(CL_IMAGE_ROW_PITCH) Error: %d", query);
            status = query;
        }
        pitch = value;
    }
    if (slicePitch == 0 || !hostPtr) {
        size_t value = 0;
        cl_int query = api.clGetImageInfo(mem, CL_IMAGE_SLICE_PITCH, sizeof(value), &value, nullptr);
        if (query != CL_SUCCESS) {
            Logger::Instance().log(11, "clGetImageInfo(CL_IMAGE_SLICE_PITCH) Error: %d", query);
            status = query;
        }
        slice = value;
    }
    image->rowPitch = pitch;
    image->slicePitch = slice;
    // Rows times pitch times slices: 1080 rows of 7,680 bytes make 8,294,400 bytes for a flat
    // image. A pitch that could not be read gives 0 here, and the pool then charges its own
    // estimate.
    image->setSize(height * pitch * (depth >= 2 ? depth : 1));
    return image.release();
}

void OCLMemoryPool::free_buffer(BUFFER* buffer)
{
    // Meant for objects outside the block list; freeing a pooled one this way would leave its
    // block pointing at deleted memory.
    if (!buffer)
        return;
    buffer->release();
    delete buffer;
}

void OCLMemoryPool::free_image(IMAGE* image)
{
    // An image is deleted through its base type, which relies on a virtual destructor there.
    free_buffer(image);
}

// Multiplies channels by bytes per channel: CL_RGBA with CL_FLOAT gives 4 * 4 = 16, CL_RG with
// CL_HALF_FLOAT gives 2 * 2 = 4.
std::uint64_t OCLMemoryPool::bytesPerPixel(const cl_image_format& format)
{
    std::uint64_t channels = 0;
    switch (format.image_channel_order) {
    case CL_R:
    case CL_A:
    case CL_INTENSITY:
    case CL_LUMINANCE:
    case CL_Rx:
        channels = 1;
        break;
    case CL_RG:
    case CL_RA:
    case CL_RGx:
        channels = 2;
        break;
    case CL_RGB:
    case CL_RGBx:
        channels = 3;
        break;
    case CL_RGBA:
    case CL_BGRA:
    case CL_ARGB:
        channels = 4;
        break;
    default:
        // An unknown format gives 0, which makes the image estimate 0 as well unless the caller
        // supplied a row pitch. The budget test then passes, and the charge comes from the size
        // the driver reports.
        return 0;
    }
    switch (format.image_channel_data_type) {
    case CL_SNORM_INT8:
    case CL_UNORM_INT8:
    case CL_SIGNED_INT8:
    case CL_UNSIGNED_INT8:
        return channels;
    case CL_SNORM_INT16:
    case CL_UNORM_INT16:
    case CL_SIGNED_INT16:
    case CL_UNSIGNED_INT16:
    case CL_HALF_FLOAT:
        return channels * 2;
    case CL_SIGNED_INT32:
    case CL_UNSIGNED_INT32:
    case CL_FLOAT:
        return channels * 4;
    // Packed types hold the whole pixel in one value, so the channel count plays no part.
    case CL_UNORM_SHORT_565:
    case CL_UNORM_SHORT_555:
        return 2;
    case CL_UNORM_INT_101010:
        return 4;
    default:
        return 0;
    }
}

// --- private state -----------------------------------------------------------------------------------------

void OCLMemoryPool::Private::destroy(Block& block)
{
    // Read before the reset, since the object is gone afterwards. The block must be idle: only
    // allocated is reduced here, not inUse, and removing the list entry is left to the caller.
    const bool image = block.buffer->bufferType() == 1;
    block.buffer.reset();
    if (auto* s = stats())
        s->decrementStat(image ? StatImagesHeld : StatBuffersHeld, 1);
    allocated -= block.size;
    if (auto* s = stats())
        s->addStat(StatAllocatedPercent, percent(allocated, capacity));
}

template <typename Predicate> void OCLMemoryPool::Private::destroyBlocks(Predicate drop)
{
    for (auto it = blocks.begin(); it != blocks.end();) {
        if (drop(*it)) {
            destroy(*it);
            // erase() returns the next entry, so the loop must not step forward as well.
            it = blocks.erase(it);
        } else {
            ++it;
        }
    }
}

bool OCLMemoryPool::Private::clearUnusedBlocksWithFlagsAndDifferentSize(std::uint64_t size,
                                                                        std::uint64_t flags)
{
    const std::int64_t now = clock();
    // Drops idle blocks of the same flags but another size once they have rested for half a
    // second: at 600,000 microseconds a block goes, at 400,000 it stays. This sheds leftovers when
    // a caller changes its frame size, yet spares blocks that two sizes use in turn. Images with
    // the same flags are dropped too, as the kind is not tested.
    destroyBlocks([&](const Block& b) {
        return !b.inUse && b.buffer->memType() == flags && b.size != size && b.lastUsed != neverGivenBack &&
               now - b.lastUsed >= 500000;
    });
    return allocated + size <= capacity;
}

bool OCLMemoryPool::Private::clearUnusedBlocksForNewBlockOfSize(std::uint64_t size)
{
    // The harder measure, for when the budget is short: all idle blocks go, whatever their age,
    // size or flags.
    destroyBlocks([](const Block& b) { return !b.inUse; });
    return allocated + size <= capacity;
}

// Marks an idle block as taken and adds it to the in-use count. Both reuse and creation pass
// through here, and release() is its counterpart.
void OCLMemoryPool::Private::handOut(Block& block)
{
    block.inUse = true;
    if (auto* s = stats())
        s->incrementStat(block.buffer->bufferType() == 1 ? StatImagesOut : StatBuffersOut, 1);
    inUse += block.size;
    if (auto* s = stats())
        s->addStat(StatInUsePercent, percent(inUse, allocated));
}

// Takes ownership of the buffer and hands the new block out at once, so it never appears idle to
// another request. allocated is raised before handOut(), because that reports the in-use share of
// the new total.
OCLMemoryPool::Private::Block& OCLMemoryPool::Private::append(BUFFER* buffer, std::uint64_t size,
                                                              bool hostBacked)
{
    Block block;
    block.buffer.reset(buffer);
    block.size = size;
    block.hostBacked = hostBacked;
    blocks.push_back(std::move(block));
    allocated += size;
    if (auto* s = stats())
        s->incrementStat(buffer->bufferType() == 1 ? StatImagesHeld : StatBuffersHeld, 1);
    if (auto* s = stats())
        s->addStat(StatAllocatedPercent, percent(allocated, capacity));
    Block& added = blocks.back();
    handOut(added);
    return added;
}

bool OCLMemoryPool::Private::waitForRoom(std::unique_lock<std::mutex>& lock, std::uint64_t size, bool& waited)
{
    waited = false;
    // Each path through the body returns, so there is at most one wait per call.
    while (allocated + size > capacity) {
        if (clearUnusedBlocksForNewBlockOfSize(size))
            return true;
        // What is in use now will come back, but never more than the whole budget.
        if (size > capacity)
            return false;
        Logger::Instance().log(4, "Out of OpenCL Memory: Allocated %lu Trying to allocate an additional %lu",
                               static_cast<unsigned long>(allocated), static_cast<unsigned long>(size));
        // Gives up the mutex while asleep and has no time limit, so another thread must release
        // something. With a budget of 100, 80 in use and a request for 30, the sum of 110 forces
        // this wait.
        released.wait(lock);
        // The list may have changed during the wait, so the caller must begin its search again
        // rather than allocate straight away.
        waited = true;
        return true;
    }
    return true;
}

OCLMemoryPool::BUFFER* OCLMemoryPool::Private::get(cl_context context, std::uint64_t flags,
                                                   std::uint64_t size, void* hostPtr, cl_command_queue queue,
                                                   std::uint64_t mapFlags, cl_int& status, Outcome& outcome)
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        status = CL_SUCCESS;
        outcome = Outcome::Failed;
        // Tested first, so that an impossible request neither destroys idle blocks nor waits.
        if (size > capacity) {
            Logger::Instance().log(4,
                                   "Out of OpenCL Memory: a request of %lu bytes exceeds the budget of %lu",
                                   static_cast<unsigned long>(size), static_cast<unsigned long>(capacity));
            status = CL_MEM_OBJECT_ALLOCATION_FAILURE;
            outcome = Outcome::Refused;
            return nullptr;
        }
        // A request with host memory always gets a new object, because its contents or storage are
        // that caller's own. Otherwise size, flags, queue and map flags must all be equal. A plain
        // request carries a null queue and no map flags, so it cannot receive a mapped staging
        // buffer.
        if (!hostPtr) {
            for (Block& b : blocks) {
                BUFFER& candidate = *b.buffer;
                if (!b.inUse && !b.hostBacked && b.size == size && candidate.bufferType() == 0 &&
                    candidate.memType() == flags && candidate.commandQueue() == queue &&
                    candidate.mappedFlags() == mapFlags) {
                    handOut(b);
                    outcome = Outcome::Served;
                    return b.buffer.get();
                }
            }
        }
        // Runs even when there is room. Its answer is not needed, since waitForRoom() checks the
        // budget next.
        clearUnusedBlocksWithFlagsAndDifferentSize(size, flags);
        bool waited = false;
        if (!waitForRoom(lock, size, waited)) {
            status = CL_MEM_OBJECT_ALLOCATION_FAILURE;
            outcome = Outcome::Refused;
            return nullptr;
        }
        if (waited)
            continue;
        // Created with the mutex still held, so no other request can use up the room between the
        // check and append().
        BUFFER* buffer = allocate_buffer(*api, context, flags, size, hostPtr, status);
        if (!buffer)
            return nullptr;
        // Staging buffers are mapped once and stay mapped while idle, so reuse costs no new
        // mapping. The mapping ends when the buffer itself is released.
        if ((flags & CL_MEM_ALLOC_HOST_PTR) && !hostPtr && queue) {
            const cl_int mapStatus = buffer->map(queue, mapFlags);
            if (mapStatus != CL_SUCCESS) {
                // A staging buffer that cannot be mapped is of no use to anyone.
                Logger::Instance().log(4, "OCLMemoryPool: mapping a new staging buffer failed: %d",
                                       mapStatus);
                // Not in the list yet, so it is freed directly and there are no counts to correct.
                free_buffer(buffer);
                status = mapStatus;
                return nullptr;
            }
        }
        append(buffer, size, hostPtr != nullptr);
        outcome = Outcome::Served;
        return buffer;
    }
}

OCLMemoryPool::IMAGE* OCLMemoryPool::Private::get(cl_context context, std::uint64_t flags,
                                                  const cl_image_format& format, std::uint64_t width,
                                                  std::uint64_t height, std::uint64_t rowPitch,
                                                  std::uint64_t depth, std::uint64_t slicePitch,
                                                  void* hostPtr, cl_int& status, Outcome& outcome)
{
    // Charged as the device lays it out: rows of the pitch, times the slices of a 3D image.
    const std::uint64_t pitch = rowPitch != 0 ? rowPitch : width * bytesPerPixel(format);
    // At 1920 by 1080, CL_RGBA with CL_UNORM_INT8 has a pitch of 7,680 bytes, giving an estimate
    // of 8,294,400.
    const std::uint64_t estimate = height * pitch * (depth >= 2 ? depth : 1);
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        status = CL_SUCCESS;
        outcome = Outcome::Failed;
        if (estimate > capacity) {
            Logger::Instance().log(
                4, "Out of OpenCL Memory: a request of %lu bytes exceeds the budget of %lu",
                static_cast<unsigned long>(estimate), static_cast<unsigned long>(capacity));
            status = CL_MEM_OBJECT_ALLOCATION_FAILURE;
            outcome = Outcome::Refused;
            return nullptr;
        }
        if (!hostPtr) {
            for (Block& b : blocks) {
                if (b.inUse || b.hostBacked || b.buffer->bufferType() != 1)
                    continue;
                // The cast relies on the bufferType() test just above. Pitches are not compared:
                // an image without host memory has the driver's layout, not the caller's.
                auto* candidate = static_cast<IMAGE*>(b.buffer.get());
                if (candidate->memType() == flags && candidate->width == width &&
                    candidate->height == height && candidate->depth == depth &&
                    candidate->format.image_channel_order == format.image_channel_order &&
                    candidate->format.image_channel_data_type == format.image_channel_data_type) {
                    handOut(b);
                    outcome = Outcome::Served;
                    return candidate;
                }
            }
        }
        bool waited = false;
        if (!waitForRoom(lock, estimate, waited)) {
            status = CL_MEM_OBJECT_ALLOCATION_FAILURE;
            outcome = Outcome::Refused;
            return nullptr;
        }
        if (waited)
            continue;
        IMAGE* image = allocate_image(*api, context, flags, format, width, height, rowPitch, depth,
                                      slicePitch, hostPtr, status);
        if (!image)
            return nullptr;
        // Charges the size worked out from the driver's pitch, which can differ from the estimate
        // that was checked against the budget; the estimate serves only when that size is 0.
        append(image, image->size() != 0 ? image->size() : estimate, hostPtr != nullptr);
        // An image whose pitch query failed is already in the list and marked as taken, so the
        // caller must give it back even though the attempt counts as failed.
        outcome = status == CL_SUCCESS ? Outcome::Served : Outcome::Failed;
        return image;
    }
}

void OCLMemoryPool::Private::release(BUFFER* buffer)
{
    std::lock_guard<std::mutex> lock(mutex);
    for (auto it = blocks.begin(); it != blocks.end(); ++it) {
        // Only a block that is out can match, so a null, unknown or already released pointer
        // changes no counts.
        if (!it->inUse || it->buffer.get() != buffer)
            continue;
        it->inUse = false;
        // The idle time for both age rules starts here.
        it->lastUsed = clock();
        inUse -= it->size;
        if (auto* s = stats())
            s->decrementStat(buffer->bufferType() == 1 ? StatImagesOut : StatBuffersOut, 1);
        if (auto* s = stats())
            s->addStat(StatInUsePercent, percent(inUse, allocated));
        // Memory over a caller's host pointer belongs to that caller's request only.
        if (it->hostBacked) {
            // The statistics above still read the buffer, so it can be destroyed only after them.
            destroy(*it);
            blocks.erase(it);
        }
        break;
    }
    // Wakes all waiters, because the returned room may suit one request and not another; those
    // still short of room wait again.
    released.notify_all();
}

void OCLMemoryPool::Private::forceClear()
{
    std::lock_guard<std::mutex> lock(mutex);
    // Drops blocks that are still handed out as well, so pointers held by callers become invalid.
    // The destructor uses it. The counts are set to zero as a whole, not block by block.
    blocks.clear();
    allocated = 0;
    inUse = 0;
    for (std::uint64_t id : {StatAllocatedPercent, StatInUsePercent, StatBuffersHeld, StatImagesHeld,
                             StatBuffersOut, StatImagesOut})
        if (auto* s = stats())
            s->addStat(id, 0);
}

// --- public operations
// ---------------------------------------------------------------------------------------

OCLMemoryPool::OCLMemoryPool(OCLAPI_1_2& api, std::uint64_t capacity) : d(new Private(api, capacity))
{
    ZarnImageProcessing::loggerAlive();
}

// Defined here because deleting the private state needs its complete type.
OCLMemoryPool::~OCLMemoryPool() = default;

namespace {

// Up to ten attempts 5 ms apart; a request that can never fit is refused at once.
template <typename Attempt> auto withRetries(const char* failure, cl_int& status, Attempt attempt)
{
    using Outcome = OCLMemoryPool::Private::Outcome;
    // Either returns a usable result or throws; callers never get a null back. Ten failures add up
    // to 50 ms of sleep, apart from time spent waiting for room.
    for (int i = 0; i < maxAttempts; ++i) {
        Outcome outcome = Outcome::Failed;
        auto result = attempt(outcome);
        // attempt() writes status through the same reference, so both its outcome and the OpenCL
        // code must be good.
        if (outcome == Outcome::Served && status == CL_SUCCESS)
            return result;
        if (outcome == Outcome::Refused)
            break;
        // Emptied before the pause, so that an automatic handle gives its object back now and not
        // after the sleep.
        result = decltype(result)();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Carries the status of the last attempt.
    throw ZarnImageProcessing::OpenCLException(failure, ZarnImageProcessing::ImageProcCS_OutOfGPUMemory,
                                               status);
}

} // namespace

OCLMemoryPool::IMAGE* OCLMemoryPool::get(cl_context context, std::uint64_t flags,
                                         const cl_image_format& format, std::uint64_t width,
                                         std::uint64_t height, std::uint64_t rowPitch, std::uint64_t depth,
                                         std::uint64_t slicePitch, void* hostPtr, cl_int& status)
{
    // The caller owns the loan and must end it with release(); otherwise the image stays charged
    // as in use.
    return withRetries("OCLMemoryPool::get failed", status, [&](Private::Outcome& outcome) {
        IMAGE* image = d->get(context, flags, format, width, height, rowPitch, depth, slicePitch, hostPtr,
                              status, outcome);
        // An image whose pitch could not be read counts as a failed attempt; it goes back idle.
        if (image && outcome != Private::Outcome::Served) {
            d->release(image);
            image = nullptr;
        }
        return image;
    });
}

void OCLMemoryPool::release(IMAGE* image)
{
    d->release(image);
}

boost::shared_ptr<OCLMemoryPool::IMAGE>
OCLMemoryPool::getAuto(cl_context context, std::uint64_t flags, const cl_image_format& format,
                       std::uint64_t width, std::uint64_t height, std::uint64_t rowPitch, std::uint64_t depth,
                       std::uint64_t slicePitch, void* hostPtr, cl_int& status)
{
    // The handle's deleter keeps this bare pointer, which does not extend the pool's life: a
    // handle dropped after the pool is gone would reach into freed state.
    Private* state = d.get();
    return withRetries("OCLMemoryPool::getAuto failed", status, [&](Private::Outcome& outcome) {
        IMAGE* image = state->get(context, flags, format, width, height, rowPitch, depth, slicePitch, hostPtr,
                                  status, outcome);
        // Without this test a null image would be wrapped in a handle whose deleter still runs
        // release().
        if (!image)
            return boost::shared_ptr<IMAGE>();
        return boost::shared_ptr<IMAGE>(image, [state](IMAGE* given) { state->release(given); });
    });
}

OCLMemoryPool::BUFFER* OCLMemoryPool::get(cl_context context, std::uint64_t flags, std::uint64_t size,
                                          void* hostPtr, cl_int& status)
{
    return withRetries("OCLMemoryPool::get failed", status, [&](Private::Outcome& outcome) {
        // No queue and no map flags: the buffer is not mapped.
        return d->get(context, flags, size, hostPtr, nullptr, 0, status, outcome);
    });
}

void OCLMemoryPool::release(BUFFER* buffer)
{
    d->release(buffer);
}

boost::shared_ptr<OCLMemoryPool::BUFFER> OCLMemoryPool::getAuto(cl_context context, std::uint64_t flags,
                                                                std::uint64_t size, void* hostPtr,
                                                                cl_int& status)
{
    return getAuto(context, flags, size, hostPtr, nullptr, 0, status);
}

boost::shared_ptr<OCLMemoryPool::BUFFER> OCLMemoryPool::getAuto(cl_context context, std::uint64_t flags,
                                                                std::uint64_t size, void* hostPtr,
                                                                cl_command_queue queue,
                                                                std::uint64_t mapFlags, cl_int& status)
{
    // The same lifetime rule as for images applies: the handle must not outlive the pool.
    Private* state = d.get();
    return withRetries("OCLMemoryPool::getAuto failed", status, [&](Private::Outcome& outcome) {
        BUFFER* buffer = state->get(context, flags, size, hostPtr, queue, mapFlags, status, outcome);
        if (!buffer)
            return boost::shared_ptr<BUFFER>();
        return boost::shared_ptr<BUFFER>(buffer, [state](BUFFER* given) { state->release(given); });
    });
}

void OCLMemoryPool::clearUnused()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    // Age plays no part here, unlike in sweep().
    d->destroyBlocks([](const Private::Block& b) { return !b.inUse; });
}

void OCLMemoryPool::sweep()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    const std::int64_t now = d->clock();
    const std::int64_t limit = d->sweepTime;
    d->destroyBlocks([&](const Private::Block& b) {
        // Whole seconds are compared and must exceed the limit: with 1000, a block idle for 1000.9
        // seconds counts as 1000 and stays, and it goes from 1001 on.
        return !b.inUse && b.lastUsed != neverGivenBack && (now - b.lastUsed) / 1000000 > limit;
    });
}

void OCLMemoryPool::setSweepTime(std::int32_t seconds)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->sweepTime = seconds;
}

std::uint64_t OCLMemoryPool::bytesAllocated() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->allocated;
}

std::uint64_t OCLMemoryPool::bytesInUse() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->inUse;
}

std::uint64_t OCLMemoryPool::capacity() const
{
    // Needs no lock, as the budget is not changed after construction.
    return d->capacity;
}

std::size_t OCLMemoryPool::blockCount() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->blocks.size();
}

void OCLMemoryPool::setClock(Clock clock)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    // An empty clock restores the default. Release times already recorded are compared with the
    // new clock's readings, so switching while blocks are idle alters their apparent age.
    d->clock = clock ? std::move(clock) : Clock(wallClockMicroseconds);
}

} // namespace OpenCL
