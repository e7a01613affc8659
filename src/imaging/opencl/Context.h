#pragma once

#include "decode/sdk/k7qsdk_abi.h"
#include "imaging/opencl/OCLAPI.h"
#include "imaging/opencl/OCLMemoryPool.h"

#include <boost/shared_ptr.hpp>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class AsyncOperation;

namespace K7QSDK {
class ZARNCL;
} // namespace K7QSDK

namespace ZarnImageProcessing {
template <typename Item> class JobQueue;
} // namespace ZarnImageProcessing

namespace OpenCL {

class CLStore;
class OpenCLDeviceCache;

// The index of a command-queue stream of a context; NoStream (all bits set) for none.
using StreamId = std::uint64_t;
constexpr StreamId NoStream = ~StreamId(0);

// What the owner asks of a context when it enables it.
struct ContextOptions
{
    ~ContextOptions() = default;

    cl_platform_id platformId = nullptr;
    cl_device_id deviceId = nullptr;
    std::string reserved1;
    std::string reserved2;
    std::uint64_t queueCount = 0;
    std::vector<std::string> kernelFolders;
    std::string cacheFolder;
    std::uint64_t memoryPerQueue = 1342177280;
    bool optimizationDisabled = false;
};

// One OpenCL device put to work: its OpenCL context, streams with their action thread, sources, programs,
// kernels and pooled device memory.
class Context
{
public:
    // The description of one OpenCL device.
    struct CL_DEVICE_ID_NAME
    {
        cl_device_type deviceType = 0;
        cl_device_id deviceId = nullptr;
        std::string name;
        cl_platform_id platformId = nullptr;
        std::string platformName;
        std::string vendor;
        std::string deviceVersion;
        std::string driverVersion;
        std::uint32_t computeUnits = 0;
        std::uint32_t maxWorkItemDimensions = 0;
        std::size_t maxWorkGroupSize = 0;
        // The work-group limit of the kernel created last; kernel execution reads it.
        std::size_t kernelWorkGroupSize = 0;
        std::size_t maxWorkItemSizes[3] = {0, 0, 0};
        std::uint32_t maxClockFrequency = 0;
        std::uint64_t localMemSize = 0;
        std::uint64_t globalMemSize = 0;
        std::uint64_t maxMemAllocSize = 0;
        std::uint64_t maxConstantBufferSize = 0;
        std::uint32_t memBaseAddrAlign = 0;
        std::uint32_t imageSupport = 0;
        std::size_t image2dMaxWidth = 0;
        std::size_t image2dMaxHeight = 0;
        std::size_t image3dMaxWidth = 0;
        std::size_t image3dMaxHeight = 0;
        std::size_t image3dMaxDepth = 0;
    };

    struct STREAM
    {
        bool inUse = false;
        std::thread::id owner;
        cl_command_queue queue = nullptr;
    };

    struct CLACTION
    {
        std::function<void()> action;
        boost::shared_ptr<AsyncOperation> operation;
    };
    using ActionRef = boost::shared_ptr<CLACTION>;
    using ActionQueue = ZarnImageProcessing::JobQueue<ActionRef>;

    // A created kernel; releases it when it goes.
    struct KERNEL
    {
        KERNEL() = default;
        KERNEL(Context* owner, std::string programName, cl_kernel handle)
            : context(owner), name(std::move(programName)), kernel(handle)
        {
        }
        KERNEL(const KERNEL&) = delete;
        KERNEL& operator=(const KERNEL&) = delete;
        ~KERNEL();

        Context* context = nullptr;
        std::string name;
        cl_kernel kernel = nullptr;
    };

    // A built program; releases it when the last holder lets go.
    struct PROGRAM
    {
        PROGRAM() = default;
        PROGRAM(const PROGRAM&) = delete;
        PROGRAM& operator=(const PROGRAM&) = delete;
        ~PROGRAM();

        std::string name;
        cl_program program = nullptr;
        Context* context = nullptr;
        std::atomic<bool> built{false};
        std::uint64_t cacheKey = 0;
        std::uint64_t binarySize = 0;
    };

    // A holder of an OpenCL context handle.
    struct CONTEXT
    {
        explicit CONTEXT(Context& o) : owner(o) {}
        CONTEXT(const CONTEXT&) = delete;
        CONTEXT& operator=(const CONTEXT&) = delete;
        ~CONTEXT();

        Context& owner;
        cl_context handle = nullptr;
    };

    class ProgramDictionary
    {
    public:
        explicit ProgramDictionary(Context* owner) : context(owner) {}
        // Takes ownership of the record; an earlier record of the name is dropped.
        void addProgram(const std::string& name, PROGRAM* record);
        boost::shared_ptr<PROGRAM> find(const std::string& name);
        void clear();
        std::size_t size();

    private:
        std::map<std::string, boost::shared_ptr<PROGRAM>> programs;
        std::mutex dictionaryMutex;
        Context* context;
    };

    // Hands the context's streams to threads.
    class StreamIdManager
    {
    public:
        explicit StreamIdManager(Context* owner) : context(owner) {}
        StreamId getStreamIdForThisThread();
        StreamId getStreamForThread(std::thread::id thread);
        void releaseThisThread();
        void releaseThread(std::thread::id thread);
        void resize(std::uint64_t) {}

    private:
        Context* context;
    };

    enum OpenCLOptimization : int
    {
        OptimizationNormal = 0,
        OptimizationDisabled = 1
    };

    // The version text goes into the key of every cached program binary; the owner passes the
    // application's full version. The resolver replaces the linked OpenCL library (tests).
    explicit Context(std::string versionText = std::string(), OCLAPI::Resolver resolver = OCLAPI::Resolver());
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    virtual ~Context();

    static const char* print_err(int status);

    // Set-up and release.
    bool enable(ContextOptions& requested);
    void disable();
    bool initialize(ContextOptions& requested);
    void releaseResources();
    cl_context getOpenCLContext(void* a = nullptr, void* b = nullptr);
    static bool checkCompatibility(void*, int&) { return true; }
    void preCompileKernels() {}
    bool isEnabled() const { return enabled; }

    static void initZARNCL(const std::string& folder);
    static boost::shared_ptr<K7QSDK::ZARNCL> getZARNCL();
    static void deleteZARNCL();

    // Device discovery and choice.
    bool initPreContextInfo(bool report);
    cl_int getDeviceInfo(CL_DEVICE_ID_NAME& record, cl_device_id device);
    cl_int printDeviceInfo(cl_device_id device, bool detailed);
    cl_int display_info();
    bool isOpenCLPlatform1_0(CL_DEVICE_ID_NAME record) const;
    bool isOpenCLPlatform1_0() const;
    bool isCompatibleOpenCLGpu(CL_DEVICE_ID_NAME record) const;
    bool existsInOpenCLDeviceInfo(CL_DEVICE_ID_NAME record, std::string text) const;
    std::vector<std::string> getListOfDeviceNames();
    int getCPUChoice();
    int getGPUChoiceWithMaxComputeUnits();
    bool supportsCLImage() const;
    // CPU devices join the list besides GPUs (the only device of a CPU driver); on by default.
    void setIncludeCPUDevices(bool include) { includeCPUDevices = include; }
    bool includesCPUDevices() const { return includeCPUDevices; }

    // Streams, actions and kernel execution.
    StreamId acquireAvailableStream(std::thread::id thread, std::uint64_t timeoutMs);
    void releaseStreamByThread(std::thread::id thread);
    void releaseStream(StreamId stream);
    StreamId getUsedStream(std::thread::id thread);
    StreamId getAvailableStream(std::thread::id thread);
    cl_command_queue stream_command_queue(StreamId stream);
    StreamId getStreamIdFromCommandQueue(cl_command_queue queue);
    StreamId useExternalCommandQueue(cl_command_queue queue);
    cl_command_queue createNewCommandQueue(StreamId stream);
    std::size_t streamCount();

    void enqueueCLAction(std::function<void()> action, const boost::shared_ptr<AsyncOperation>& operation,
                         StreamId stream);
    void processAction(const ActionRef& action, int worker);
    void threadStarted();

    cl_int execute_async(cl_kernel kernel, const std::vector<int>& offsets, const std::vector<int>& globals,
                         const std::vector<int>& locals, StreamId stream, cl_event* event = nullptr);
    cl_int execute_async(cl_kernel kernel, const std::vector<int>& offsets, const std::vector<int>& globals,
                         StreamId stream);
    cl_int execute_async(cl_kernel kernel, const std::vector<int>& globals, StreamId stream);
    cl_int execute(cl_kernel kernel, const std::vector<int>& offsets, const std::vector<int>& globals,
                   const std::vector<int>& locals, StreamId stream);
    cl_int execute(cl_kernel kernel, const std::vector<int>& offsets, const std::vector<int>& globals,
                   StreamId stream);
    cl_int execute(cl_kernel kernel, const std::vector<int>& globals, StreamId stream);
    cl_int finish(StreamId stream);
    cl_int enqueueBarrier(StreamId stream);
    cl_int enqueueMarker(StreamId stream);

    // The launch sizes execute_async passes for the given lists (work dimension = global count).
    struct LaunchSizes
    {
        cl_uint dimensions = 0;
        bool hasOffsets = false;
        bool hasLocals = false;
        std::size_t offsets[3] = {0, 0, 0};
        std::size_t globals[3] = {0, 0, 0};
        std::size_t locals[3] = {0, 0, 0};
    };
    static LaunchSizes fitLaunchSizes(const std::vector<int>& offsets, const std::vector<int>& globals,
                                      const std::vector<int>& locals, std::size_t limit, bool cpuDevice);

    // Programs and the binary cache.
    cl_program getProgram(const char* name, const char* const* source, OpenCLOptimization optimization);
    cl_program getProgramWithException(const char* name, const char* const* source,
                                       OpenCLOptimization optimization);
    void getProgramAsync(const std::string& name, const std::string& source, OpenCLOptimization optimization);
    void buildProgramCallback(cl_program program, void* record);
    char* getBinaryProgram(std::uint64_t key, std::uint64_t& size);
    // The key covers the device, driver, application version, source text and build options.
    std::uint64_t programCacheKey(const std::string& name, const std::string& source,
                                  const std::string& buildOptions) const;
    static std::uint64_t hashKeyText(const std::string& text);
    std::string buildOptions(const std::string& programName, OpenCLOptimization optimization) const;
    std::string binaryCachePath(std::uint64_t key) const;

    // Kernels.
    KERNEL* createKernel(const std::string& name, StreamId stream);
    KERNEL* createKernel(const std::vector<std::string>& sources, const std::string& kernelName,
                         StreamId stream, std::int32_t& status);
    KERNEL* createKernel(const std::vector<std::string>& sources, StreamId stream, std::int32_t& status);
    KERNEL* createKernel(const std::string& name, StreamId stream, std::int32_t& status);
    KERNEL* createKernel(const char* name, const char* const* source, StreamId stream, std::int32_t& status);
    KERNEL* loadKernel(const char* name, const char* path, StreamId stream, std::int32_t& status);
    static std::string getKernelStorageName(const std::string& name, StreamId stream);
    std::size_t kernelCount();

    // Device memory (from the context's pool) and transfers on a stream's queue.
    using BufferRef = boost::shared_ptr<OCLMemoryPool::BUFFER>;
    using ImageRef = boost::shared_ptr<OCLMemoryPool::IMAGE>;
    BufferRef createBuffer(cl_mem_flags flags, std::uint64_t size, void* hostPtr, StreamId stream,
                           cl_int& status);
    BufferRef createBufferMapped(cl_mem_flags flags, std::uint64_t size, void* hostPtr,
                                 cl_command_queue queue, cl_map_flags mapFlags, StreamId stream,
                                 cl_int& status);
    ImageRef createImage(cl_mem_flags flags, cl_image_format format, int width, int height, int rowPitch,
                         int depth, StreamId stream, void* hostPtr, cl_int& status);
    ImageRef createImage(cl_mem_flags flags, cl_image_format format, int width, int height, int rowPitch,
                         int depth, int slicePitch, StreamId stream, void* hostPtr, cl_int& status);
    // A 2D image whose row pitch follows from the format.
    ImageRef createImage(cl_mem_flags flags, cl_image_format format, int width, int height, void* hostPtr,
                         StreamId stream, cl_int& status);
    cl_int writeBuffer(const BufferRef& buffer, const void* source, std::uint64_t count, StreamId stream);
    cl_int readBuffer(const BufferRef& buffer, void* destination, std::uint64_t count, StreamId stream);
    cl_int copyBuffer(const BufferRef& destination, const BufferRef& source, StreamId stream);
    cl_int copyBuffer(const BufferRef& destination, const BufferRef& source, std::uint64_t destinationOffset,
                      std::uint64_t sourceOffset, std::uint64_t count, StreamId stream);
    cl_int copyBufferToImage2D(const BufferRef& source, const ImageRef& destination, StreamId stream);
    cl_int mapBuffer(const BufferRef& buffer, void** mapped, StreamId stream);
    cl_int unmapBuffer(const BufferRef& buffer, void* mapped, StreamId stream);
    cl_int writeImage(const ImageRef& image, int width, int height, const void* source, StreamId stream);
    cl_int writeImage(const ImageRef& image, int width, int height, int depth, const void* source,
                      StreamId stream);
    // Bytes of one pixel for the formats whose row pitch can be derived; 0 for any other.
    static std::uint32_t derivedBytesPerPixel(const cl_image_format& format);
    // Writes of at most this many bytes go straight from the caller's memory.
    static constexpr std::uint64_t directWriteLimit = 262144;

    const OCLAPI_1_2& api() const { return oclApi; }
    OCLAPI_1_2& api() { return oclApi; }
    bool isApiReady() const { return apiReady; }
    const CL_DEVICE_ID_NAME& device() const { return chosenDevice; }
    const std::vector<CL_DEVICE_ID_NAME>& devices() const { return deviceList; }
    bool isDeviceListReady() const { return deviceListReady; }
    const ContextOptions& contextOptions() const { return options; }
    CLStore* store() { return kernelStore.get(); }
    const boost::shared_ptr<OCLMemoryPool>& pool() const { return memoryPool; }
    // The device copies of the processing tables; null until enabled.
    OpenCLDeviceCache* getDeviceCache() { return deviceCache.get(); }
    StreamIdManager& streamIds() { return streamIdManager; }
    const std::string& version() const { return versionText; }
    // The 2D image formats the device supports read-write (gathered when enabled).
    const std::vector<cl_image_format>& supportedImageFormats() const { return imageFormats; }
    // CL_INTENSITY and CL_LUMINANCE become CL_R of the same data type where the device lacks them.
    cl_image_format resolveImageFormat(cl_image_format format) const;
    // The key of the source store and of cached binaries.
    static constexpr std::uint8_t storeKey = 0x5A;

    std::function<void(void*)> hostFree;
    std::function<void*(std::uint64_t, std::uint64_t)> hostAlloc;

    // "%d.%d" of a driver version up to its first space; absent parts read as 0.
    static void readDriverNumbers(const std::string& driverVersion, int& major, int& minor);

private:
    friend class StreamIdManager;
    friend struct KERNEL;
    friend struct PROGRAM;

    bool acceptChosenDevice(ContextOptions& requested);
    bool gatherDevicesOfType(cl_platform_id platform, cl_device_type type);
    std::string platformText(cl_platform_id platform, cl_platform_info what, std::size_t limit) const;
    std::string deviceText(cl_device_id device, cl_device_info what, std::size_t limit) const;
    bool startStream0();
    void logSupportedImageFormats();
    cl_program createProgram(const std::string& name, const char* source, std::uint64_t key,
                             std::uint64_t& binarySize, cl_int& error);
    void saveBinary(cl_program program, std::uint64_t key);
    // A program created (from the cached binary or the source) and built; null program on failure.
    struct NewProgram
    {
        cl_program program = nullptr;
        cl_int status = CL_SUCCESS; // of creation
        cl_int built = CL_SUCCESS;  // of the build
        std::string log;
        std::uint64_t key = 0;
        std::uint64_t binarySize = 0;
    };
    NewProgram buildNewProgram(const std::string& name, const std::string& text,
                               OpenCLOptimization optimization, bool wantLog);
    cl_program enterBuiltProgram(const std::string& name, const NewProgram& built);
    KERNEL* enterKernel(const std::string& storageName, const std::string& programName, cl_kernel kernel);
    cl_int queryKernelWorkGroup(cl_kernel kernel);

    cl_context clContext = nullptr;
    CL_DEVICE_ID_NAME chosenDevice;
    std::map<std::string, KERNEL> kernelTable;
    std::mutex kernelTableMutex;
    boost::shared_ptr<OCLMemoryPool> memoryPool;
    std::unique_ptr<OpenCLDeviceCache> deviceCache;
    std::vector<STREAM> streams;
    ProgramDictionary programDictionary{this};
    std::vector<CL_DEVICE_ID_NAME> deviceList;
    std::mutex threadStartMutex;
    std::condition_variable threadStartSignal;
    bool threadStartFlag = false;
    std::vector<std::unique_ptr<ActionQueue>> actionQueues;
    std::mutex streamMutex;
    std::condition_variable streamFreed;
    std::unique_ptr<CLStore> kernelStore;
    StreamIdManager streamIdManager{this};
    bool enabled = false;
    bool deviceListReady = false;
    bool includeCPUDevices = true;
    OCLAPI_1_2 oclApi;
    bool apiReady = false;
    ContextOptions options;
    std::string versionText;
    std::vector<cl_image_format> imageFormats;
};

} // namespace OpenCL
