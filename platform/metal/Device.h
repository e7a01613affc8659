#pragma once

#include "platform/metal/Buffer.h"
#include "platform/metal/RenderPipelineState.h"
#include "platform/metal/TextureDescriptor.h"
#include "platform/metal/Types.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace MTL {

struct CommandRecord;
class DispatchRecorder;

// A Metal device backed by the CPU. Devices are made once per process and named after the processor, the
// name the CPU's OpenCL device also carries, so that the two can be matched by name.
class Device : public std::enable_shared_from_this<Device>
{
public:
    Device(std::string name, uint64_t registryID);

    const std::string& name() const { return m_name; }
    uint64_t registryID() const { return m_registryID; }
    bool hasUnifiedMemory() const { return true; }
    bool isHeadless() const { return true; }
    bool isLowPower() const { return false; }
    Size maxThreadsPerThreadgroup() const { return {1024, 1024, 1024}; }
    uint64_t maxThreadgroupMemoryLength() const;
    uint64_t maxBufferLength() const { return m_maxBufferLength; }
    uint64_t recommendedMaxWorkingSetSize() const { return m_maxBufferLength; }
    bool supportsFeatureSet(uint64_t featureSet) const;

    // A queue whose buffers run in enqueue order on a worker of its own; at most maxCommandBufferCount of
    // its command buffers are unfinished at once (making another waits).
    CommandQueuePtr newCommandQueue() { return newCommandQueue(64); }
    CommandQueuePtr newCommandQueue(uint64_t maxCommandBufferCount);

    // Zeroed buffers; null for length 0, beyond maxBufferLength, memoryless storage or no memory.
    BufferPtr newBuffer(uint64_t length, ResourceOptions options);
    // Initialised from the bytes, except with private storage, whose contents the CPU never sees.
    BufferPtr newBufferWithBytes(const void* bytes, uint64_t length, ResourceOptions options);
    // A buffer over the caller's memory without a copy, of any length and alignment (the viewer wraps
    // host frames); shared or managed storage only. The deallocator (may be empty) runs when the buffer
    // goes.
    BufferPtr newBufferWithBytesNoCopy(void* pointer, uint64_t length, ResourceOptions options,
                                       Buffer::Deallocator deallocator);

    // 2D or 3D, one mipmap level, a supported pixel format; null otherwise or without memory.
    TexturePtr newTexture(const TextureDescriptor& descriptor);

    LibraryPtr newDefaultLibrary();
    // Null, with the reason in the error, without a vertex and a fragment function of those types or
    // with a colour format the device cannot draw into.
    RenderPipelineStatePtr newRenderPipelineState(const RenderPipelineDescriptor& descriptor,
                                                  Error* error = nullptr);
    // Null, with the reason in the error, for a missing or non-kernel function.
    ComputePipelineStatePtr newComputePipelineState(const FunctionPtr& function, Error* error = nullptr);

    // Synchronous mode, for deterministic tests: threadgroups run one after another in grid order on the
    // queue's worker, and commit returns once its buffer has run (unless an earlier enqueued buffer of the
    // queue is still uncommitted).
    void setSynchronous(bool synchronous) { m_synchronous = synchronous; }
    bool isSynchronous() const { return m_synchronous; }

    // The recorders of DispatchRecorder; the queues report every command they run.
    void attachRecorder(DispatchRecorder* recorder);
    void detachRecorder(DispatchRecorder* recorder);
    bool isRecording() const { return m_recording; }
    void record(const CommandRecord& record);

private:
    std::string m_name;
    uint64_t m_registryID;
    uint64_t m_maxBufferLength;
    std::atomic<bool> m_synchronous{false};
    std::atomic<bool> m_recording{false};
    std::mutex m_recorderMutex;
    std::vector<DispatchRecorder*> m_recorders;
};

// Every device of the system, in a fixed order: one, or the count that PELLIX_METAL_DEVICES asks for
// (1 to 8; all named alike, as identical cards are).
std::vector<DevicePtr> copyAllDevices();
DevicePtr createSystemDefaultDevice();

} // namespace MTL
