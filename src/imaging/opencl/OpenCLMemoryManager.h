#pragma once

#include "imaging/opencl/OCLAPI.h"
#include "imaging/opencl/OCLMemoryPool.h"

#include <boost/shared_ptr.hpp>

#include <map>
#include <mutex>

namespace K7QSDK {
struct EXT_OCLAPI_1_1;
} // namespace K7QSDK

namespace OpenCL {

// The process-wide owner of the device memory pools, one per OpenCL context handle. It also hands the raw
// decoder's debayer an entry table whose buffer and image creation and release go to the same pools.
class OpenCLMemoryManager
{
public:
    struct Managed
    {
        boost::shared_ptr<OCLMemoryPool> pool;
        std::map<cl_mem, boost::shared_ptr<OCLMemoryPool::BUFFER>> buffers;
        std::map<cl_mem, boost::shared_ptr<OCLMemoryPool::IMAGE>> images;
    };

    // Made on first use.
    static OpenCLMemoryManager& instance();
    // Drops every record (and, once no context holds them, the pools); call at shut-down.
    static void shutdown();

    boost::shared_ptr<OCLMemoryPool> getMemoryPool(cl_context context);
    void getOpenCLApi(K7QSDK::EXT_OCLAPI_1_1& table);
    // Budget of a pool on a device of that much global memory.
    static std::uint64_t budgetForDevice(std::uint64_t globalMemSize);

    // The pooled entries of the decoder's table: no exception leaves them.
    static cl_mem CL_API_CALL clCreateBuffer(cl_context context, cl_mem_flags flags, size_t size, void* host,
                                             cl_int* status);
    static cl_int CL_API_CALL clReleaseMemObject(cl_mem mem);
    static cl_mem CL_API_CALL clCreateImage2D(cl_context context, cl_mem_flags flags,
                                              const cl_image_format* format, size_t width, size_t height,
                                              size_t rowPitch, void* host, cl_int* status);
    static cl_mem CL_API_CALL clCreateImage3D(cl_context context, cl_mem_flags flags,
                                              const cl_image_format* format, size_t width, size_t height,
                                              size_t depth, size_t rowPitch, size_t slicePitch, void* host,
                                              cl_int* status);

    cl_mem clCreateBuffer_(cl_context context, cl_mem_flags flags, size_t size, void* host, cl_int* status);
    cl_int clReleaseMemObject_(cl_mem mem);
    cl_mem clCreateImage2D_(cl_context context, cl_mem_flags flags, const cl_image_format* format,
                            size_t width, size_t height, size_t rowPitch, void* host, cl_int* status);
    cl_mem clCreateImage3D_(cl_context context, cl_mem_flags flags, const cl_image_format* format,
                            size_t width, size_t height, size_t depth, size_t rowPitch, size_t slicePitch,
                            void* host, cl_int* status);

    OCLAPI_1_2& entryPoints() { return api; }

private:
    OpenCLMemoryManager();
    ~OpenCLMemoryManager();
    OpenCLMemoryManager(const OpenCLMemoryManager&) = delete;
    OpenCLMemoryManager& operator=(const OpenCLMemoryManager&) = delete;

    boost::shared_ptr<OCLMemoryPool> createMemoryPool(cl_context context);
    boost::shared_ptr<Managed> getManaged(cl_context context);
    cl_mem createImage(cl_context context, cl_mem_flags flags, const cl_image_format* format, size_t width,
                       size_t height, size_t rowPitch, size_t depth, size_t slicePitch, void* host,
                       cl_int* status);
    // A handle that `take` draws from the context's pool, filed in its `table`; null, with the status, when
    // the pool gives none (an exception is logged as "<what> failed: <reason>").
    template <typename Handle, typename Take>
    cl_mem pooled(cl_context context, std::map<cl_mem, boost::shared_ptr<Handle>> Managed::*table,
                  const char* what, cl_int* status, Take take);

    std::map<cl_context, boost::shared_ptr<Managed>> pools;
    std::mutex mutex;
    OCLAPI_1_2 api;
};

} // namespace OpenCL
