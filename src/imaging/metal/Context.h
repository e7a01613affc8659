#pragma once

#include "decode/sdk/k7qsdk_abi.h"
#include "imaging/core/AsyncOperation.h"
#include "imaging/metal/JobMultiQueue.h"
#include "imaging/metal/MetalMemoryPool.h"
#include "platform/metal/PixelFormat.h"
#include "platform/metal/Types.h"

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/shared_ptr.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace K7QSDK {
class ZARNMetal;
} // namespace K7QSDK

namespace Metal {

class MetalDeviceCache;

// What the preferences choose for a Metal context.
struct ContextOptions
{
    std::string deviceName;
    std::uint64_t gpuMemoryPerFrame = 0x50000000;
    std::uint64_t numberOfCommandQueues = 0;
    std::int32_t deviceIndex = 0;
};

// One Metal device as listed, with the compute units and memory of the OpenCL device of the same name.
struct structMetalDeviceInfo
{
    std::string name;
    std::int64_t computeUnits = 0;
    std::uint64_t memory = 0;
    std::int32_t index = 0;
};

// One OpenCL device as the OpenCL module describes it to the Metal context.
struct OpenCLDeviceRecord
{
    std::string name;
    std::uint32_t computeUnits = 0;
    std::uint64_t globalMemSize = 0;
};
using OpenCLDeviceListProvider = std::function<std::vector<OpenCLDeviceRecord>()>;

// The job-slot counter: how many frames may be in flight on the GPU at once.
class semaphore
{
public:
    explicit semaphore(std::int32_t count) : m_count(count) {}
    void acquire();
    void release();
    std::int32_t count() const;

private:
    std::int32_t m_count;
    mutable std::mutex m_mutex;
    std::condition_variable m_condition;
};

// The system's handle on one Metal device: command queues lent to threads (streams), job slots, pooled
// memory, kernels by name, host transfers, dispatch, and the raw-clip SDK's Metal debayer object.
class Context
{
public:
    enum MetalActionType : std::int32_t
    {
        ActionType0 = 0,
        ActionType1 = 1,
        ActionType2 = 2
    };

    struct MTLACTION
    {
        std::function<void()> function;
        boost::shared_ptr<AsyncOperation> operation;
        MetalActionType type = ActionType0;
        MTL::CommandQueuePtr commandQueue;
    };
    using ActionRef = boost::shared_ptr<MTLACTION>;

    struct MTLACTIONPickData
    {
        using Queues = std::vector<std::deque<ActionRef>>;

        std::uint64_t lastQueue = 0;
        std::uint64_t firstCount = 1;
        std::uint64_t secondCount = 1;
        std::int32_t lastType = 1;
        std::vector<std::int32_t> queueFlags;
        boost::posix_time::ptime lastPickTime;

        void setupDevice(std::uint64_t first, std::uint64_t second, std::uint64_t streams);
        // How long a declined pick waits before any type becomes acceptable (36 ms after the last pick).
        std::chrono::microseconds retryDelay() const;

        static ActionRef PickJob(Queues& queues, std::uint64_t count, MTLACTIONPickData& data);
        static ActionRef PickJob(Queues& queues, std::uint64_t count, MTLACTIONPickData& data,
                                 const boost::posix_time::ptime& now);
    };
    using ActionQueue = ZarnImageProcessing::JobMultiQueue<ActionRef, MTLACTIONPickData>;

    struct STREAM
    {
        bool inUse = false;
        std::thread::id owner;
        MTL::CommandQueuePtr commandQueue;
    };

    struct KERNEL
    {
        std::string name;
        MTL::ComputePipelineStatePtr pipeline;
        void release() { pipeline.reset(); }
    };

    using BufferRef = boost::shared_ptr<MemoryPool::BUFFER>;
    using ImageRef = boost::shared_ptr<MemoryPool::IMAGE>;

    Context();
    virtual ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // Life cycle. initialize and enable answer false when the device index names no device.
    bool initPreContextInfo(bool flag = false);
    bool enable(const ContextOptions& options);
    bool enable();
    void disable();
    bool initialize(const ContextOptions& options);
    void releaseResources();
    bool isEnabled() const { return enabled; }

    // The OpenCL device list consulted for compute units and memory; an empty provider restores the
    // default (the OpenCL module's list when built with OpenCL, none otherwise).
    static void setOpenCLDeviceListProvider(OpenCLDeviceListProvider provider);

    // Device.
    std::string deviceName() const;
    bool supportsPrivateStorage() const;
    bool startCapture();
    void endCapture();
    const MTL::DevicePtr& getDevice() const { return device; }
    const std::vector<structMetalDeviceInfo>& deviceList() const { return devices; }
    const boost::shared_ptr<MemoryPool>& memoryPool() const { return pool; }
    MetalDeviceCache* deviceCache() const { return cache.get(); }

    // The raw-clip SDK's debayer object, shared by every context.
    static boost::shared_ptr<K7QSDK::ZARNMetal> getZARNMetal();
    static void deleteZARNMetal();

    // Kernels and encoding.
    KERNEL* createKernel(const std::string& name, int& error);
    MTL::ComputeCommandEncoderPtr createEncoder(const MTL::CommandBufferPtr& commandBuffer, KERNEL* kernel,
                                                bool flag = false);
    MTL::CommandQueuePtr getCommandQueue(std::int64_t stream) const;
    // Null for a stream index the context does not have.
    MTL::CommandBufferPtr createCommandBuffer(std::int64_t stream, const std::string& label);

    // Memory from the device's pool; error codes are the pool's.
    BufferRef createBuffer(std::uint64_t length, const void* bytes, int& error);
    BufferRef createPrivateBuffer(std::uint64_t length, int& error);
    BufferRef createHostBuffer(std::uint64_t length, int& error);
    ImageRef createImage(std::uint64_t width, std::uint64_t height, MTL::PixelFormat format,
                         MTL::TextureUsage usage, int& error);
    ImageRef createImage(std::uint64_t width, std::uint64_t height, std::uint64_t depth,
                         MTL::PixelFormat format, MTL::TextureUsage usage, int& error);
    // -30 for a null host pointer, -38 for a buffer the CPU cannot see; copies at most the buffer's size.
    int writeBuffer(const BufferRef& buffer, const void* source, std::uint64_t length);
    int readBuffer(const BufferRef& buffer, void* destination, std::uint64_t length);
    // Copies the smaller of the two sizes.
    int copyBuffer(const BufferRef& destination, const BufferRef& source);
    int copyBuffer(const BufferRef& destination, const BufferRef& source, std::uint64_t destinationOffset,
                   std::uint64_t sourceOffset, std::uint64_t length);
    // -37 for a null or unaligned host pointer; rows are width texels of the pixel format.
    int writeImage(const ImageRef& image, std::uint64_t width, std::uint64_t height, const void* source);
    int writeImage(const ImageRef& image, std::uint64_t width, std::uint64_t height, std::uint64_t depth,
                   const void* source);

    // Execution.
    int execute(const MTL::ComputeCommandEncoderPtr& encoder, std::uint32_t width, std::uint32_t height);
    int execute_async(const MTL::ComputeCommandEncoderPtr& encoder, std::uint32_t width,
                      std::uint32_t height);
    int execute_async(const MTL::ComputeCommandEncoderPtr& encoder, const std::uint32_t local[3],
                      const std::uint32_t global[3]);
    int finish() { return 0; }
    int display_info() { return 0; }

    // Streams and job slots. Stream indices are -1 when none is free (or the context has none).
    std::int64_t getUsedStream(std::thread::id thread);
    std::int64_t getAvailableStream(std::thread::id thread);
    std::int64_t acquireAvailableStream(std::thread::id thread, int timeoutMs);
    void acquireStream(std::int64_t stream);
    void releaseStream(std::int64_t stream);
    void acquireJob();
    void releaseJob();
    std::int32_t jobSlotCount() const;
    std::size_t streamCount() const;
    void addFrameToBatch() { ++frameCounter; }
    void completeBatch() { frameCounter = 0; }
    std::int32_t framesInBatch() const { return frameCounter; }

    // Actions: work handed to the Metal worker thread. Stream -1 aborts the operation at once.
    void enqueueAction(MetalActionType type, std::function<void()> function,
                       const boost::shared_ptr<AsyncOperation>& operation, std::int64_t stream);
    void processAction(ActionRef action, int worker);
    void threadStarted(MTLACTIONPickData& pickData);

    void commit(const MTL::CommandBufferPtr&) {}
    bool checkCompatibility(Context*, int& error)
    {
        error = 0;
        return true;
    }
    static const char* print_err(int code);

private:
    std::int64_t claimFreeStream(std::thread::id thread);

    bool enabled = false;
    MTL::DevicePtr device;
    MTL::LibraryPtr deviceLibrary;
    boost::shared_ptr<MemoryPool> pool;
    std::unique_ptr<MetalDeviceCache> cache;
    std::vector<STREAM> streams;
    mutable std::mutex streamMutex;
    std::condition_variable streamCondition;
    std::unique_ptr<ActionQueue> actionQueue;
    std::mutex startupMutex;
    std::condition_variable startupCondition;
    bool workerStarted = false;
    std::vector<structMetalDeviceInfo> devices;
    std::shared_ptr<semaphore> jobSlots;
    semaphore* jobSlotsPtr = nullptr;
    std::int32_t frameCounter = 0;

    static boost::shared_ptr<K7QSDK::ZARNMetal> sZARNMetal;
    static std::mutex sMutex;
    static K7QSDK::EXT_METAL_API sApi;
};

} // namespace Metal
