/*
 * Brings one Metal device into use, takes it out of use again, and offers pooled memory, host
 * transfers, kernels and compute dispatch on it. enable() goes through initialize(), which picks
 * the device by index and starts the worker last, once the pool, cache, job slots and stream
 * exist; releaseResources() stops the worker first for the same reason. Compute work runs from
 * createCommandBuffer() through createEncoder() to execute_async(), after which the caller commits
 * the command buffer. Failures are reported as null handles, false or negative codes, and
 * print_err() puts the codes into words.
 */
#include "imaging/metal/Context.h"

#include "decode/sdk/ZARNMetal.h"
#include "imaging/metal/KernelLibrary.h"
#include "imaging/metal/MetalDeviceCache.h"
#include "imaging/metal/MetalMemoryManager.h"
#include "imaging/metal/OpenCLDeviceList.h"
#include "platform/metal/BlitCommandEncoder.h"
#include "platform/metal/CaptureManager.h"
#include "platform/metal/CommandBuffer.h"
#include "platform/metal/CommandQueue.h"
#include "platform/metal/ComputeCommandEncoder.h"
#include "platform/metal/Device.h"
#include "platform/metal/Library.h"
#include "platform/metal/Texture.h"

#include <algorithm>
#include <cstring>

namespace Metal {

// These three are shared by all contexts; sMutex guards the object and the API table it is built
// from.
boost::shared_ptr<K7QSDK::ZARNMetal> Context::sZARNMetal;
std::mutex Context::sMutex;
K7QSDK::EXT_METAL_API Context::sApi;

namespace {

std::mutex g_providerMutex;
OpenCLDeviceListProvider g_provider;

std::vector<OpenCLDeviceRecord> openCLDevices()
{
    OpenCLDeviceListProvider provider;
    {
        // The provider is copied under the lock and called after its release, so a slow provider,
        // or one that installs another provider, does not block on g_providerMutex.
        std::lock_guard lock(g_providerMutex);
        provider = g_provider;
    }
    return provider ? provider() : defaultOpenCLDeviceList();
}

// At most 8 slots, one per 2.5 GiB of the device's memory, never none.
std::int32_t jobSlotsFor(std::uint64_t queues, std::uint64_t memory)
{
    const std::uint64_t n = std::min<std::uint64_t>(queues, 8);
    const float gib = static_cast<float>(memory) * (1.0f / 1024.0f) * (1.0f / 1024.0f) * (1.0f / 1024.0f);
    const auto g = static_cast<std::uint64_t>(gib / 2.5f);
    // The smaller limit wins: 4 queues on 16 GiB give min(4, 6) = 4 slots, and on 8 GiB min(4, 3)
    // = 3. Zero queues, the default option, or a memory size of 0 from an unmatched device both
    // end at one slot.
    const std::uint64_t count = std::min(n, g);
    return static_cast<std::int32_t>(count == 0 ? 1 : count);
}

} // namespace

void Context::setOpenCLDeviceListProvider(OpenCLDeviceListProvider provider)
{
    std::lock_guard lock(g_providerMutex);
    g_provider = std::move(provider);
}

Context::Context() = default;

Context::~Context()
{
    // The worker's callbacks capture this, so the worker has to be stopped before any member is
    // destroyed.
    releaseResources();
}

bool Context::initPreContextInfo(bool)
{
    // Metal names the devices, while compute units and memory come from the OpenCL list. A device
    // without a matching record keeps 0 for both, which later limits it to one job slot.
    const std::vector<OpenCLDeviceRecord> cl = openCLDevices();
    std::vector<structMetalDeviceInfo> list;
    std::int32_t index = 0;
    for (const MTL::DevicePtr& d : MTL::copyAllDevices()) {
        structMetalDeviceInfo info;
        info.name = d->name();
        info.index = index++;
        // The last OpenCL device whose name contains the Metal name wins.
        for (const OpenCLDeviceRecord& record : cl) {
            if (record.name.find(info.name) != std::string::npos) {
                info.computeUnits = record.computeUnits;
                info.memory = record.globalMemSize;
            }
        }
        list.push_back(std::move(info));
    }
    // The list is replaced in one step, so calling this again does not append the same devices
    // twice.
    devices = std::move(list);
    return true;
}

bool Context::enable(const ContextOptions& options)
{
    // A context that is already running is torn down first. If initialize() then fails, the
    // context stays disabled and does not return to its earlier device.
    if (enabled)
        releaseResources();
    if (!initialize(options))
        return false;
    enabled = true;
    return true;
}

bool Context::enable()
{
    return enable(ContextOptions());
}

void Context::disable()
{
    // The flag falls before the teardown, so isEnabled() already answers false while the worker is
    // being stopped.
    enabled = false;
    releaseResources();
}

bool Context::initialize(const ContextOptions& options)
{
    // Initialising again starts from nothing: one stream, one action queue.
    if (actionQueue || streamCount() != 0)
        releaseResources();
    initPreContextInfo(false);
    const std::vector<MTL::DevicePtr> all = MTL::copyAllDevices();
    // The index is checked against both lists because each comes from its own device enumeration
    // and their lengths could differ. The negative test comes first, since the cast would turn -1
    // into a huge index.
    if (options.deviceIndex < 0 || static_cast<std::size_t>(options.deviceIndex) >= all.size() ||
        static_cast<std::size_t>(options.deviceIndex) >= devices.size())
        return false;
    // From here on the device and pool are set, and releaseResources() leaves both in place.
    device = all[static_cast<std::size_t>(options.deviceIndex)];
    deviceLibrary = device->newDefaultLibrary();
    pool = MetalMemoryManager::instance().getMemoryPool(device);
    cache = std::make_unique<MetalDeviceCache>(this, 10);

    const std::int32_t slots = jobSlotsFor(options.numberOfCommandQueues,
                                           devices[static_cast<std::size_t>(options.deviceIndex)].memory);
    jobSlots = std::make_shared<semaphore>(slots);
    // The raw pointer borrows from jobSlots, so the two must be replaced together.
    jobSlotsPtr = jobSlots.get();

    {
        // The stream must exist before the action queue is built, because streamCount() is passed
        // to that queue's constructor and would otherwise be 0.
        std::lock_guard lock(streamMutex);
        STREAM stream;
        stream.commandQueue = device->newCommandQueue(1024);
        streams.push_back(stream);
    }

    actionQueue = std::make_unique<ActionQueue>(
        [this](ActionRef action, int worker) { processAction(std::move(action), worker); },
        [this](MTLACTIONPickData& data) { threadStarted(data); },
        [](MTLACTIONPickData::Queues& queues, std::uint64_t count, MTLACTIONPickData& data) {
            return MTLACTIONPickData::PickJob(queues, count, data);
        },
        1, streamCount(), "metalJobMultiQueue");
    // The flag is cleared before start(), so a true value left by an earlier run cannot end this
    // wait. The predicate also covers spurious wake-ups, and initialize() returns only once
    // workerStarted is set.
    std::unique_lock lock(startupMutex);
    workerStarted = false;
    actionQueue->start();
    startupCondition.wait(lock, [this] { return workerStarted; });
    return true;
}

// Can be called repeatedly: the queue is tested for null, and clearing the rest again has no
// effect. Queued actions are taken out and aborted before the worker is told to end. The cache and
// streams go only after that, because a running action may still use them. Memory can still be
// requested from the pool afterwards, but getCommandQueue() returns null until the next
// initialize().
void Context::releaseResources()
{
    if (actionQueue) {
        // Queued actions will not run: their operations end as aborted rather than wait for ever.
        for (const ActionRef& action : actionQueue->takeQueued())
            if (action && action->operation)
                action->operation->abort();
        actionQueue->endAndWait();
        actionQueue.reset();
    }
    cache.reset();
    devices.clear();
    {
        std::lock_guard lock(streamMutex);
        streams.clear();
    }
    // Wakes threads waiting for a stream so that they look again and find the list empty; the lock
    // is already released, so they can take it at once.
    streamCondition.notify_all();
    enabled = false;
}

std::string Context::deviceName() const
{
    return device ? device->name() : std::string();
}

bool Context::supportsPrivateStorage() const
{
    return device && device->supportsFeatureSet(MTL::FeatureSet_macOS_GPUFamily1_v1);
}

bool Context::startCapture()
{
    // The capture is tied to the queue of stream 0, so it cannot start before initialize() or
    // after a release.
    MTL::CommandQueuePtr queue = getCommandQueue(0);
    return queue && MTL::CaptureManager::sharedCaptureManager().startCapture(queue);
}

void Context::endCapture()
{
    MTL::CaptureManager::sharedCaptureManager().stopCapture();
}

boost::shared_ptr<K7QSDK::ZARNMetal> Context::getZARNMetal()
{
    // Creation happens under the lock, so two threads asking at the same time get the same object.
    // The API table is filled before the object is constructed from it.
    std::lock_guard lock(sMutex);
    if (!sZARNMetal) {
        MetalMemoryManager::instance().getMetalApi(sApi);
        sZARNMetal = boost::shared_ptr<K7QSDK::ZARNMetal>(new K7QSDK::ZARNMetal(sApi));
    }
    return sZARNMetal;
}

void Context::deleteZARNMetal()
{
    // Declared before the lock and therefore destroyed after it: if this was the last reference,
    // the SDK object is deleted with sMutex already free. Callers still holding a reference keep
    // the object alive, and the next getZARNMetal() builds a new one.
    boost::shared_ptr<K7QSDK::ZARNMetal> gone;
    std::lock_guard lock(sMutex);
    gone.swap(sZARNMetal);
}

Context::KERNEL* Context::createKernel(const std::string& name, int& error)
{
    error = 0;
    if (!device) {
        error = -33;
        return nullptr;
    }
    return KernelLibrary::getLibrary(device)->createKernel(name, error);
}

// A null kernel is allowed and gives an encoder without a pipeline state, which the caller must
// set before dispatching. The bool argument has no effect.
MTL::ComputeCommandEncoderPtr Context::createEncoder(const MTL::CommandBufferPtr& commandBuffer,
                                                     KERNEL* kernel, bool)
{
    if (!commandBuffer)
        return nullptr;
    MTL::ComputeCommandEncoderPtr encoder = commandBuffer->computeCommandEncoder();
    if (kernel)
        encoder->setComputePipelineState(kernel->pipeline);
    return encoder;
}

MTL::CommandQueuePtr Context::getCommandQueue(std::int64_t stream) const
{
    // Locked because releaseResources() may clear the streams on another thread. The index -1,
    // which stands for no stream, gives null here.
    std::lock_guard lock(streamMutex);
    if (stream < 0 || static_cast<std::size_t>(stream) >= streams.size())
        return nullptr;
    return streams[static_cast<std::size_t>(stream)].commandQueue;
}

MTL::CommandBufferPtr Context::createCommandBuffer(std::int64_t stream, const std::string& label)
{
    MTL::CommandQueuePtr queue = getCommandQueue(stream);
    if (!queue)
        return nullptr;
    MTL::CommandBufferPtr commandBuffer = queue->commandBuffer();
    commandBuffer->setLabel(label);
    // Enqueueing reserves the buffer's place in the queue now, so buffers execute in the order
    // they were created here and not in the order they are committed. One that is never committed
    // holds back those behind it.
    commandBuffer->enqueue();
    return commandBuffer;
}

// Managed storage keeps a CPU and a GPU copy, which is why writeBuffer() has to announce the range
// it changed. Without a pool, meaning before the first successful initialize(), the error is -34.
Context::BufferRef Context::createBuffer(std::uint64_t length, const void* bytes, int& error)
{
    if (!pool) {
        error = -34;
        return {};
    }
    return pool->getAuto(length, MTL::ResourceStorageModeManaged, bytes, error);
}

// Private storage is visible to the GPU only, so its contents have to arrive through copyBuffer()
// or a kernel, not through writeBuffer().
Context::BufferRef Context::createPrivateBuffer(std::uint64_t length, int& error)
{
    if (!pool) {
        error = -34;
        return {};
    }
    return pool->getAuto(length, MTL::ResourceStorageModePrivate, nullptr, error);
}

// Shared storage is one allocation seen by both CPU and GPU.
Context::BufferRef Context::createHostBuffer(std::uint64_t length, int& error)
{
    if (!pool) {
        error = -34;
        return {};
    }
    return pool->getAuto(length, MTL::ResourceStorageModeShared, nullptr, error);
}

Context::ImageRef Context::createImage(std::uint64_t width, std::uint64_t height, MTL::PixelFormat format,
                                       MTL::TextureUsage usage, int& error)
{
    if (!pool) {
        error = -34;
        return {};
    }
    MTL::TextureDescriptor descriptor = MTL::TextureDescriptor::texture2DDescriptor(format, width, height);
    descriptor.usage = usage;
    return pool->getAuto(descriptor, error);
}

Context::ImageRef Context::createImage(std::uint64_t width, std::uint64_t height, std::uint64_t depth,
                                       MTL::PixelFormat format, MTL::TextureUsage usage, int& error)
{
    if (!pool) {
        error = -34;
        return {};
    }
    MTL::TextureDescriptor descriptor =
        MTL::TextureDescriptor::texture3DDescriptor(format, width, height, depth);
    descriptor.usage = usage;
    return pool->getAuto(descriptor, error);
}

int Context::writeBuffer(const BufferRef& buffer, const void* source, std::uint64_t length)
{
    if (!source)
        return -30;
    if (!buffer || !buffer->ptr())
        return -38;
    // A longer request is cut without an error: 300 bytes into a 256-byte buffer copies 256 and
    // still returns 0.
    const std::uint64_t n = std::min(length, buffer->size());
    std::memcpy(buffer->ptr(), source, n);
    // Tells Metal which bytes of a managed buffer the CPU changed; without it the GPU could go on
    // using its old copy.
    buffer->mtlMem()->didModifyRange({0, n});
    return 0;
}

int Context::readBuffer(const BufferRef& buffer, void* destination, std::uint64_t length)
{
    if (!destination)
        return -30;
    if (!buffer || !buffer->ptr())
        return -38;
    std::memcpy(destination, buffer->ptr(), std::min(length, buffer->size()));
    return 0;
}

int Context::copyBuffer(const BufferRef& destination, const BufferRef& source)
{
    if (!destination || !source)
        return -38;
    return copyBuffer(destination, source, 0, 0, std::min(destination->size(), source->size()));
}

// Returning 0 means that the copy was submitted, not that it has finished. Offsets and length are
// passed on as given, so the caller must keep both ranges inside their buffers.
int Context::copyBuffer(const BufferRef& destination, const BufferRef& source,
                        std::uint64_t destinationOffset, std::uint64_t sourceOffset, std::uint64_t length)
{
    MTL::CommandQueuePtr queue = getCommandQueue(0);
    if (!destination || !source || !destination->mtlMem() || !source->mtlMem())
        return -38;
    if (!queue)
        return -36;
    // The command buffer keeps both buffers alive: the caller does not wait for the copy.
    MTL::CommandBufferPtr commandBuffer = queue->commandBuffer();
    MTL::BlitCommandEncoderPtr blit = commandBuffer->blitCommandEncoder();
    blit->copyFromBuffer(source->mtlMem(), sourceOffset, destination->mtlMem(), destinationOffset, length);
    blit->endEncoding();
    commandBuffer->commit();
    return 0;
}

int Context::writeImage(const ImageRef& image, std::uint64_t width, std::uint64_t height, const void* source)
{
    return writeImage(image, width, height, 1, source);
}

int Context::writeImage(const ImageRef& image, std::uint64_t width, std::uint64_t height, std::uint64_t depth,
                        const void* source)
{
    if (!source || reinterpret_cast<std::uintptr_t>(source) % 4 != 0)
        return -37;
    if (!image || !image->mtlTex())
        return -38;
    // The distance between source rows follows the image's own width, not the width argument: for
    // an image 1920 wide with 8 bytes per pixel it is 15360 bytes, even when a narrower region is
    // written.
    const std::uint64_t rowBytes = image->width * image->bytesPerPixel;
    if (depth > 1)
        image->mtlTex()->replaceRegion(MTL::Region::make3D(0, 0, 0, width, height, depth), 0, 0, source,
                                       rowBytes, image->bytesPerPixel * width * height);
    else
        image->mtlTex()->replaceRegion(MTL::Region::make2D(0, 0, width, height), 0, source, rowBytes);
    return 0;
}

int Context::execute(const MTL::ComputeCommandEncoderPtr& encoder, std::uint32_t width, std::uint32_t height)
{
    execute_async(encoder, width, height);
    return 0;
}

int Context::execute_async(const MTL::ComputeCommandEncoderPtr& encoder, std::uint32_t width,
                           std::uint32_t height)
{
    const std::uint32_t local[3] = {16, 16, 1};
    const std::uint32_t global[3] = {width, height, 1};
    return execute_async(encoder, local, global);
}

// Rounds the grid up to whole threadgroups: 1920 x 1080 with 16 x 16 groups becomes 120 x 68
// groups, which cover 1088 rows. Kernels therefore also run at positions past the image edge and
// have to cope with them.
int Context::execute_async(const MTL::ComputeCommandEncoderPtr& encoder, const std::uint32_t local[3],
                           const std::uint32_t global[3])
{
    if (!encoder)
        return -59;
    auto groups = [&](int axis) -> std::uint64_t {
        // A local size of 0 counts as 1, which avoids a division by zero. The sum is done in 64
        // bits, so a global size near the 32-bit limit does not wrap.
        const std::uint64_t l = std::max<std::uint32_t>(local[axis], 1);
        return (static_cast<std::uint64_t>(global[axis]) + l - 1) / l;
    };
    encoder->dispatchThreadgroups(MTL::Size(groups(0), groups(1), groups(2)),
                                  MTL::Size(std::max<std::uint32_t>(local[0], 1),
                                            std::max<std::uint32_t>(local[1], 1),
                                            std::max<std::uint32_t>(local[2], 1)));
    // Ends the encoder, so each encoder carries one dispatch through here. The work starts only
    // after the caller commits the command buffer.
    encoder->endEncoding();
    return 0;
}

// The codes follow OpenCL's numbering and fall into two runs, 0 to -12 and -30 to -62, each with
// its own table.
const char* Context::print_err(int code)
{
    static const char* const kTexts[] = {"Success!",
                                         "Device not found.",
                                         "Device not available",
                                         "Compiler not available",
                                         "Memory object allocation failure",
                                         "Out of resources",
                                         "Out of host memory",
                                         "Profiling information not available",
                                         "Memory copy overlap",
                                         "Image format mismatch",
                                         "Image format not supported",
                                         "Program build failure",
                                         "Map failure"};
    static const char* const kInvalid[] = {"Invalid value",
                                           "Invalid device type",
                                           "Invalid platform",
                                           "Invalid device",
                                           "Invalid context",
                                           "Invalid queue properties",
                                           "Invalid command queue",
                                           "Invalid host pointer",
                                           "Invalid memory object",
                                           "Invalid image format descriptor",
                                           "Invalid image size",
                                           "Invalid sampler",
                                           "Invalid binary",
                                           "Invalid build options",
                                           "Invalid program",
                                           "Invalid program executable",
                                           "Invalid kernel name",
                                           "Invalid kernel definition",
                                           "Invalid kernel",
                                           "Invalid argument index",
                                           "Invalid argument value",
                                           "Invalid argument size",
                                           "Invalid kernel arguments",
                                           "Invalid work dimension",
                                           "Invalid work group size",
                                           "Invalid work item size",
                                           "Invalid global offset",
                                           "Invalid event wait list",
                                           "Invalid event",
                                           "Invalid operation",
                                           "Invalid OpenGL object",
                                           "Invalid buffer size",
                                           "Invalid mip-map level"};
    if (code <= 0 && code >= -12)
        return kTexts[-code];
    // The second table starts at -30, so -38 gives index 8, "Invalid memory object". Codes in the
    // gap from -13 to -29, positive codes and those below -62 are "Unknown".
    if (code <= -30 && code >= -62)
        return kInvalid[-30 - code];
    return "Unknown";
}

} // namespace Metal
