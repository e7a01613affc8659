/*
 * Builds the list of devices once per process and creates queues, buffers, textures, libraries and
 * pipeline states from them. The factories check their arguments first and return null for a
 * request they refuse; the pipeline factories can also report the reason through an Error. New
 * objects receive the device through shared_from_this, so a Device must itself be owned by a
 * shared_ptr, as copyAllDevices arranges. Attached recorders form a separate path: record passes
 * each command record to them under one mutex.
 */
#include "platform/metal/Device.h"

#include "platform/metal/CommandQueue.h"
#include "platform/metal/ComputePipelineState.h"
#include "platform/metal/DispatchRecorder.h"
#include "platform/metal/Dispatcher.h"
#include "platform/metal/Library.h"
#include "platform/metal/Texture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <unistd.h>

namespace MTL {

namespace {

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    // A non-blank character exists by now, so find_last_not_of cannot fail. For " a b\t", first is
    // 1 and the last is 3, giving length 3 and "a b".
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The processor's name as /proc/cpuinfo gives it ("model name", or "Hardware" / "Processor" on ARM).
std::string processorName()
{
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    std::string fallback;
    while (std::getline(cpuinfo, line)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string key = trimmed(line.substr(0, colon));
        const std::string value = trimmed(line.substr(colon + 1));
        // A non-empty "model name" wins at once, even after a fallback was seen; otherwise the
        // first non-empty "Hardware" or "Processor" value is used.
        if (key == "model name" && !value.empty())
            return value;
        if ((key == "Hardware" || key == "Processor") && fallback.empty())
            fallback = value;
    }
    // Also reached with an empty fallback when the file cannot be opened, so the name is never
    // empty.
    return fallback.empty() ? "CPU" : fallback;
}

uint64_t physicalMemory()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // If sysconf cannot tell, 4 GiB is assumed, which makes the longest buffer 2 GiB.
    return pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) : (uint64_t(1) << 32);
}

unsigned deviceCount()
{
    const char* text = std::getenv("PELLIX_METAL_DEVICES");
    const int count = text ? std::atoi(text) : 1;
    // atoi gives 0 for text that is not a number, so "abc" and "0" both become 1, while "20"
    // becomes 8. The lower bound keeps the device list from being empty.
    return unsigned(std::clamp(count, 1, 8));
}

bool bufferOptionsValid(ResourceOptions options)
{
    const StorageMode mode = storageModeOf(options);
    return mode == StorageMode::Shared || mode == StorageMode::Managed || mode == StorageMode::Private;
}

} // namespace

Device::Device(std::string name, uint64_t registryID)
    : m_name(std::move(name)), m_registryID(registryID), m_maxBufferLength(physicalMemory() / 2)
{
}

uint64_t Device::maxThreadgroupMemoryLength() const
{
    return Dispatcher::MaxThreadgroupMemoryLength;
}

bool Device::supportsFeatureSet(uint64_t featureSet) const
{
    // Compares by number, so values between the two constants count as supported.
    return featureSet >= FeatureSet_macOS_GPUFamily1_v1 && featureSet <= FeatureSet_macOS_GPUFamily2_v1;
}

CommandQueuePtr Device::newCommandQueue(uint64_t maxCommandBufferCount)
{
    // With a maximum of 0, the queue's commandBuffer() would wait forever for a free place.
    if (maxCommandBufferCount == 0)
        return nullptr;
    return std::make_shared<CommandQueue>(shared_from_this(), maxCommandBufferCount);
}

BufferPtr Device::newBuffer(uint64_t length, ResourceOptions options)
{
    if (length == 0 || length > m_maxBufferLength || !bufferOptionsValid(options))
        return nullptr;
    void* bytes = Buffer::allocateStorage(length);
    if (!bytes)
        return nullptr;
    return std::make_shared<Buffer>(shared_from_this(), length, options, Buffer::Storage{bytes, true, {}});
}

BufferPtr Device::newBufferWithBytes(const void* bytes, uint64_t length, ResourceOptions options)
{
    BufferPtr buffer = newBuffer(length, options);
    // newBuffer has already checked the length. For Private storage the bytes are not copied, yet
    // the buffer is still returned.
    if (buffer && bytes && storageModeOf(options) != StorageMode::Private)
        std::memcpy(buffer->storage(), bytes, length);
    return buffer;
}

BufferPtr Device::newBufferWithBytesNoCopy(void* pointer, uint64_t length, ResourceOptions options,
                                           Buffer::Deallocator deallocator)
{
    const StorageMode mode = storageModeOf(options);
    // Private is refused here, although newBuffer accepts it. A refusal returns without calling
    // the deallocator, so the memory stays with the caller.
    if (!pointer || length == 0 || (mode != StorageMode::Shared && mode != StorageMode::Managed))
        return nullptr;
    return std::make_shared<Buffer>(shared_from_this(), length, options,
                                    Buffer::Storage{pointer, false, std::move(deallocator)});
}

TexturePtr Device::newTexture(const TextureDescriptor& d)
{
    const bool is3D = d.textureType == TextureType::Type3D;
    // The limit applies to each side, and for 3D to the depth as well: a width of 4096 is accepted
    // in 2D but refused in 3D.
    const uint64_t maxExtent = is3D ? 2048 : 16384;
    if ((d.textureType != TextureType::Type2D && !is3D) ||
        pixelFormatInfo(d.pixelFormat).bytesPerPixel == 0 || d.width == 0 || d.height == 0 || d.depth == 0 ||
        d.width > maxExtent || d.height > maxExtent || (is3D && d.depth > maxExtent) ||
        d.mipmapLevelCount != 1 || d.arrayLength != 1 || d.sampleCount != 1 ||
        !bufferOptionsValid(d.resourceOptions))
        return nullptr;
    auto texture = std::make_shared<Texture>(shared_from_this(), d);
    // The constructor cannot return a failure, so the texture is asked afterwards whether it is
    // usable.
    return texture->isValid() ? texture : nullptr;
}

LibraryPtr Device::newDefaultLibrary()
{
    return std::make_shared<Library>(shared_from_this());
}

ComputePipelineStatePtr Device::newComputePipelineState(const FunctionPtr& function, Error* error)
{
    const char* fault = nullptr;
    if (!function)
        fault = "no function was given";
    else if (function->functionType() != FunctionType::Kernel || !function->kernel())
        fault = "the function is not a compute kernel";
    if (fault) {
        if (error)
            *error = Error{1, fault};
        return nullptr;
    }
    // Success clears the caller's Error, so one variable can serve several calls without keeping
    // an old message.
    if (error)
        *error = Error{};
    return std::make_shared<ComputePipelineState>(shared_from_this(), function);
}

RenderPipelineStatePtr Device::newRenderPipelineState(const RenderPipelineDescriptor& descriptor,
                                                      Error* error)
{
    const char* fault = nullptr;
    // The first fault found is the one reported. Of the colour attachments, only number 0 is
    // checked.
    if (!descriptor.vertexFunction || descriptor.vertexFunction->functionType() != FunctionType::Vertex)
        fault = "no vertex function was given";
    else if (!descriptor.fragmentFunction ||
             descriptor.fragmentFunction->functionType() != FunctionType::Fragment)
        fault = "no fragment function was given";
    else if (pixelFormatInfo(descriptor.colorAttachments[0].pixelFormat).bytesPerPixel == 0)
        fault = "colour attachment 0 has no pixel format the device can draw into";
    if (error)
        *error = fault ? Error{1, fault} : Error{};
    if (fault)
        return nullptr;
    return std::make_shared<RenderPipelineState>(shared_from_this(), descriptor);
}

void Device::attachRecorder(DispatchRecorder* recorder)
{
    std::lock_guard lock(m_recorderMutex);
    // Held as a raw pointer, so the recorder must be detached before it is destroyed.
    m_recorders.push_back(recorder);
    m_recording = true;
}

void Device::detachRecorder(DispatchRecorder* recorder)
{
    std::lock_guard lock(m_recorderMutex);
    // Removes every occurrence, so one detach undoes repeated attaches of the same recorder.
    std::erase(m_recorders, recorder);
    m_recording = !m_recorders.empty();
}

void Device::record(const CommandRecord& record)
{
    // The lock is held during the callbacks, so detachRecorder cannot return while another thread
    // is still inside one. A recorder must not attach or detach from within its record call, which
    // would touch the list being walked.
    std::lock_guard lock(m_recorderMutex);
    for (DispatchRecorder* recorder : m_recorders)
        recorder->record(record);
}

std::vector<DevicePtr> copyAllDevices()
{
    // Initialised once, even with concurrent first calls, so later calls return the same Device
    // objects and later changes to the environment variable have no effect. With a count of 2, the
    // devices share a name and have registry IDs 1 and 2.
    static const std::vector<DevicePtr> devices = [] {
        std::vector<DevicePtr> list;
        const std::string name = processorName();
        for (unsigned i = 0, n = deviceCount(); i < n; ++i)
            list.push_back(std::make_shared<Device>(name, i + 1));
        return list;
    }();
    return devices;
}

DevicePtr createSystemDefaultDevice()
{
    // front() is valid because deviceCount never gives less than 1.
    return copyAllDevices().front();
}

} // namespace MTL
