/*
 * Serves OpenCL memory requests from one pool per context, and presents those pools as ordinary
 * OpenCL functions that can be called through a table of plain pointers. A creation call enters at
 * a static entry, goes on to the singleton's member with the trailing underscore, and ends in
 * pooled(), which draws a handle from the pool and files it under its cl_mem. Release looks that
 * cl_mem up again and drops the filed handle. One mutex guards the records; it is held for lookups
 * and filing, but not while a pool is being asked for a buffer or image.
 */
#include "imaging/opencl/OpenCLMemoryManager.h"

#include "core/Logger.h"
#include "decode/sdk/k7qsdk_abi.h"

#include <exception>
#include <vector>

namespace OpenCL {

namespace {

constexpr std::uint64_t reservedBytes = 367001600; // 350 MiB for the driver and the display

// OpenCL lets a caller pass null for the status, so every write to a caller's status goes through
// this check.
void setStatus(cl_int* place, cl_int value)
{
    if (place)
        *place = value;
}

// The signature is lost in this cast: a function assigned to the wrong field of the table would
// still compile.
template <typename Fn> void* entry(Fn function)
{
    return reinterpret_cast<void*>(function);
}

} // namespace

// The entry points are loaded here because getOpenCLApi copies their values and createMemoryPool
// calls through them.
OpenCLMemoryManager::OpenCLMemoryManager()
{
    api.loadLibrary();
}

OpenCLMemoryManager::~OpenCLMemoryManager() = default;

OpenCLMemoryManager& OpenCLMemoryManager::instance()
{
    // A function-local static: if several threads arrive first together, one constructs it and the
    // others wait.
    static OpenCLMemoryManager manager;
    return manager;
}

void OpenCLMemoryManager::shutdown()
{
    OpenCLMemoryManager& manager = instance();
    // Declared outside the locked block, so the records are destroyed after the mutex is released
    // and no pool lock is taken under it. Within a record the members go in reverse order of
    // declaration: images, then buffers, then the reference to the pool.
    std::map<cl_context, boost::shared_ptr<Managed>> dropped;
    {
        std::lock_guard<std::mutex> lock(manager.mutex);
        dropped.swap(manager.pools);
    }
}

// The two branches meet at 734003200 bytes, where both give 367001600. A 512 MiB device
// (536870912) takes the first branch and gets 268435456; a 1 GiB device (1073741824) takes the
// second and gets 706740224.
std::uint64_t OpenCLMemoryManager::budgetForDevice(std::uint64_t globalMemSize)
{
    // A small device keeps half its memory rather than wrapping below zero.
    if (globalMemSize <= 2 * reservedBytes)
        return globalMemSize / 2;
    return globalMemSize - reservedBytes;
}

// Sizes the pool by the first device of the context; further devices are not looked at. If a query
// fails or the context reports no device, memory stays 0 and so does the budget.
boost::shared_ptr<OCLMemoryPool> OpenCLMemoryManager::createMemoryPool(cl_context context)
{
    cl_uint count = 0;
    cl_ulong memory = 0;
    if (api.clGetContextInfo(context, CL_CONTEXT_NUM_DEVICES, sizeof(count), &count, nullptr) == CL_SUCCESS &&
        count > 0) {
        std::vector<cl_device_id> devices(count);
        if (api.clGetContextInfo(context, CL_CONTEXT_DEVICES, count * sizeof(cl_device_id), devices.data(),
                                 nullptr) == CL_SUCCESS)
            api.clGetDeviceInfo(devices[0], CL_DEVICE_GLOBAL_MEM_SIZE, sizeof(memory), &memory, nullptr);
    }
    return boost::shared_ptr<OCLMemoryPool>(new OCLMemoryPool(api, budgetForDevice(memory)));
}

// Finds or builds the record of a context. The caller must already hold the mutex, as
// getMemoryPool and pooled do; it cannot be taken again here, because a std::mutex is not
// recursive.
boost::shared_ptr<OpenCLMemoryManager::Managed> OpenCLMemoryManager::getManaged(cl_context context)
{
    // For a new context operator[] inserts an empty pointer, which the test below takes as the
    // sign to build the record.
    auto& slot = pools[context];
    if (!slot) {
        slot.reset(new Managed());
        slot->pool = createMemoryPool(context);
    }
    return slot;
}

boost::shared_ptr<OCLMemoryPool> OpenCLMemoryManager::getMemoryPool(cl_context context)
{
    std::lock_guard<std::mutex> lock(mutex);
    return getManaged(context)->pool;
}

// Fills the table with the driver's own functions, copied by value, except for buffer creation, 2D
// and 3D image creation, and memory object release, which get the pooled static entries.
void OpenCLMemoryManager::getOpenCLApi(K7QSDK::EXT_OCLAPI_1_1& t)
{
    t.clSetKernelArg = entry(api.clSetKernelArg);
    t.clFlush = entry(api.clFlush);
    t.clFinish = entry(api.clFinish);
    t.clEnqueueCopyImage = entry(api.clEnqueueCopyImage);
    t.clCreateContext = entry(api.clCreateContext);
    t.clCreateCommandQueue = entry(api.clCreateCommandQueue);
    t.clCreateSampler = entry(api.clCreateSampler);
    t.clCreateKernel = entry(api.clCreateKernel);
    t.clCreateBuffer = entry(&OpenCLMemoryManager::clCreateBuffer);
    t.clCreateProgramWithSource = entry(api.clCreateProgramWithSource);
    t.clCreateProgramWithBinary = entry(api.clCreateProgramWithBinary);
    t.clReleaseEvent = entry(api.clReleaseEvent);
    t.clReleaseSampler = entry(api.clReleaseSampler);
    t.clReleaseKernel = entry(api.clReleaseKernel);
    // Has to be replaced together with the creation entries: the filed handle owns the pooled
    // memory, so a direct driver release would leave the pool's handle pointing at an object it no
    // longer controls.
    t.clReleaseMemObject = entry(&OpenCLMemoryManager::clReleaseMemObject);
    t.clReleaseProgram = entry(api.clReleaseProgram);
    t.clReleaseContext = entry(api.clReleaseContext);
    t.clReleaseCommandQueue = entry(api.clReleaseCommandQueue);
    t.clGetPlatformInfo = entry(api.clGetPlatformInfo);
    t.clGetDeviceIDs = entry(api.clGetDeviceIDs);
    t.clGetPlatformIDs = entry(api.clGetPlatformIDs);
    t.clGetDeviceInfo = entry(api.clGetDeviceInfo);
    t.clGetContextInfo = entry(api.clGetContextInfo);
    t.clGetImageInfo = entry(api.clGetImageInfo);
    t.clGetProgramBuildInfo = entry(api.clGetProgramBuildInfo);
    t.clGetProgramInfo = entry(api.clGetProgramInfo);
    t.clGetKernelWorkGroupInfo = entry(api.clGetKernelWorkGroupInfo);
    t.clBuildProgram = entry(api.clBuildProgram);
    t.clEnqueueWriteBuffer = entry(api.clEnqueueWriteBuffer);
    t.clEnqueueReadBuffer = entry(api.clEnqueueReadBuffer);
    t.clEnqueueCopyBuffer = entry(api.clEnqueueCopyBuffer);
    t.clEnqueueCopyBufferToImage = entry(api.clEnqueueCopyBufferToImage);
    t.clEnqueueWriteImage = entry(api.clEnqueueWriteImage);
    t.clEnqueueNDRangeKernel = entry(api.clEnqueueNDRangeKernel);
    t.clEnqueueMapBuffer = entry(api.clEnqueueMapBuffer);
    t.clEnqueueUnmapMemObject = entry(api.clEnqueueUnmapMemObject);
    t.clWaitForEvents = entry(api.clWaitForEvents);
    t.clEnqueueBarrier = entry(api.clEnqueueBarrier);
    t.clEnqueueMarker = entry(api.clEnqueueMarker);
    t.clCreateImage2D = entry(&OpenCLMemoryManager::clCreateImage2D);
    t.clSetMemObjectDestructorCallback = entry(api.clSetMemObjectDestructorCallback);
    t.clCreateSubBuffer = entry(api.clCreateSubBuffer);
    t.clCreateImage3D = entry(&OpenCLMemoryManager::clCreateImage3D);
}

// The shared path of buffer and image creation. `table` selects the map of the record to file in,
// and `take` makes the actual pool call, so the locking and error handling are written once.
template <typename Handle, typename Take>
cl_mem OpenCLMemoryManager::pooled(cl_context context,
                                   std::map<cl_mem, boost::shared_ptr<Handle>> Managed::*table,
                                   const char* what, cl_int* status, Take take)
{
    // Holding the record by shared pointer keeps it and its pool alive after the lock is released,
    // even if shutdown() empties the map meanwhile.
    boost::shared_ptr<Managed> record;
    {
        std::lock_guard<std::mutex> lock(mutex);
        record = getManaged(context);
    }
    // The pool may wait for room; other callers of the manager must not wait with it.
    cl_int result = CL_SUCCESS;
    boost::shared_ptr<Handle> handle;
    // An exception not derived from std::exception is not caught here; it travels on to the static
    // entries, which report the same allocation failure without a log line.
    try {
        handle = take(*record->pool, result);
    } catch (const std::exception& e) {
        Logger::Instance().log(4, "%s failed: %s", what, e.what());
        setStatus(status, CL_MEM_OBJECT_ALLOCATION_FAILURE);
        return nullptr;
    }
    setStatus(status, result);
    if (!handle)
        return nullptr;
    cl_mem mem = handle->clMem();
    // A second, separate lock, since the first ended before the pool was called. The map entry is
    // what keeps the memory allotted once the local handle goes; the caller receives just the raw
    // cl_mem.
    std::lock_guard<std::mutex> lock(mutex);
    ((*record).*table)[mem] = handle;
    return mem;
}

cl_mem OpenCLMemoryManager::clCreateBuffer_(cl_context context, cl_mem_flags flags, size_t size, void* host,
                                            cl_int* status)
{
    return pooled(context, &Managed::buffers, "Pooled clCreateBuffer", status,
                  [&](OCLMemoryPool& pool, cl_int& result) {
                      return pool.getAuto(context, flags, size, host, result);
                  });
}

// Takes rowPitch before depth, whereas clCreateImage3D_ takes depth before rowPitch. All of them
// are size_t, so the compiler would not notice a swap.
cl_mem OpenCLMemoryManager::createImage(cl_context context, cl_mem_flags flags, const cl_image_format* format,
                                        size_t width, size_t height, size_t rowPitch, size_t depth,
                                        size_t slicePitch, void* host, cl_int* status)
{
    // The format is dereferenced for the pool call below, so null is answered first, with the
    // status OpenCL defines for it.
    if (!format) {
        setStatus(status, CL_INVALID_IMAGE_FORMAT_DESCRIPTOR);
        return nullptr;
    }
    return pooled(context, &Managed::images, "Pooled image creation", status,
                  [&](OCLMemoryPool& pool, cl_int& result) {
                      return pool.getAuto(context, flags, *format, width, height, rowPitch, depth, slicePitch,
                                          host, result);
                  });
}

cl_mem OpenCLMemoryManager::clCreateImage2D_(cl_context context, cl_mem_flags flags,
                                             const cl_image_format* format, size_t width, size_t height,
                                             size_t rowPitch, void* host, cl_int* status)
{
    // A 2D image is requested as a single slice: depth 1 and slice pitch 1.
    return createImage(context, flags, format, width, height, rowPitch, 1, 1, host, status);
}

cl_mem OpenCLMemoryManager::clCreateImage3D_(cl_context context, cl_mem_flags flags,
                                             const cl_image_format* format, size_t width, size_t height,
                                             size_t depth, size_t rowPitch, size_t slicePitch, void* host,
                                             cl_int* status)
{
    return createImage(context, flags, format, width, height, rowPitch, depth, slicePitch, host, status);
}

// Releases by handle alone. No context is passed, so the records are searched in turn, buffers
// before images, until one holds the handle. A handle found nowhere changes nothing and still
// gives CL_SUCCESS.
cl_int OpenCLMemoryManager::clReleaseMemObject_(cl_mem mem)
{
    // The handle is dropped outside the lock: giving it back takes the pool's own lock.
    boost::shared_ptr<OCLMemoryPool::BUFFER> dropped;
    // Must stay below the declaration of `dropped`: locals are destroyed in reverse order, so the
    // mutex is unlocked before the handle goes.
    std::lock_guard<std::mutex> lock(mutex);
    for (auto& entry : pools) {
        Managed& record = *entry.second;
        auto b = record.buffers.find(mem);
        if (b != record.buffers.end()) {
            dropped = b->second;
            record.buffers.erase(b);
            break;
        }
        auto i = record.images.find(mem);
        if (i != record.images.end()) {
            dropped = i->second;
            record.images.erase(i);
            break;
        }
    }
    return CL_SUCCESS;
}

// Static and declared with CL_API_CALL, so that its address can stand in for the driver's
// function, which uses that calling convention. The same holds for the three entries below.
cl_mem CL_API_CALL OpenCLMemoryManager::clCreateBuffer(cl_context context, cl_mem_flags flags, size_t size,
                                                       void* host, cl_int* status)
{
    try {
        return instance().clCreateBuffer_(context, flags, size, host, status);
    } catch (...) {
        setStatus(status, CL_MEM_OBJECT_ALLOCATION_FAILURE);
        return nullptr;
    }
}

cl_int CL_API_CALL OpenCLMemoryManager::clReleaseMemObject(cl_mem mem)
{
    try {
        return instance().clReleaseMemObject_(mem);
    } catch (...) {
        return CL_SUCCESS;
    }
}

cl_mem CL_API_CALL OpenCLMemoryManager::clCreateImage2D(cl_context context, cl_mem_flags flags,
                                                        const cl_image_format* format, size_t width,
                                                        size_t height, size_t rowPitch, void* host,
                                                        cl_int* status)
{
    try {
        return instance().clCreateImage2D_(context, flags, format, width, height, rowPitch, host, status);
    } catch (...) {
        setStatus(status, CL_MEM_OBJECT_ALLOCATION_FAILURE);
        return nullptr;
    }
}

cl_mem CL_API_CALL OpenCLMemoryManager::clCreateImage3D(cl_context context, cl_mem_flags flags,
                                                        const cl_image_format* format, size_t width,
                                                        size_t height, size_t depth, size_t rowPitch,
                                                        size_t slicePitch, void* host, cl_int* status)
{
    try {
        return instance().clCreateImage3D_(context, flags, format, width, height, depth, rowPitch, slicePitch,
                                           host, status);
    } catch (...) {
        setStatus(status, CL_MEM_OBJECT_ALLOCATION_FAILURE);
        return nullptr;
    }
}

} // namespace OpenCL
