#pragma once

#include <CL/cl.h>

#include <functional>
#include <string>

namespace OpenCL {

// The OpenCL entry points, as one table per version level. Every call of the runtime goes through a
// table, so that a library without an entry (or a test's fake one) can be put in its place.
class OCLAPI
{
public:
    // Answers the address of the named entry point, or null when the library lacks it.
    using Resolver = std::function<void*(const char* name)>;

    explicit OCLAPI(Resolver resolver = Resolver());
    virtual bool attach();
    virtual ~OCLAPI() = default;

    bool loadLibrary() { return attach(); }

    // The entry points of the linked OpenCL library (clEnqueueWaitForEvents through a barrier: the CPU
    // driver aborts in the real one).
    static void* linkedEntry(const char* name);

    bool attached = false;

protected:
    void* resolve(const char* name) const;

    Resolver resolver;
};

#define PELLIX_OCL_ENTRY(name) decltype(&::name) name = nullptr;

class OCLAPI_1_0 : public OCLAPI
{
public:
    using OCLAPI::OCLAPI;
    bool attach() override;

    PELLIX_OCL_ENTRY(clSetKernelArg)
    PELLIX_OCL_ENTRY(clFlush)
    PELLIX_OCL_ENTRY(clFinish)
    PELLIX_OCL_ENTRY(clEnqueueCopyImage)
    PELLIX_OCL_ENTRY(clCreateContext)
    PELLIX_OCL_ENTRY(clCreateCommandQueue)
    PELLIX_OCL_ENTRY(clCreateSampler)
    PELLIX_OCL_ENTRY(clCreateKernel)
    PELLIX_OCL_ENTRY(clCreateBuffer)
    PELLIX_OCL_ENTRY(clCreateProgramWithSource)
    PELLIX_OCL_ENTRY(clCreateProgramWithBinary)
    PELLIX_OCL_ENTRY(clReleaseEvent)
    PELLIX_OCL_ENTRY(clReleaseSampler)
    PELLIX_OCL_ENTRY(clReleaseKernel)
    PELLIX_OCL_ENTRY(clReleaseMemObject)
    PELLIX_OCL_ENTRY(clReleaseProgram)
    PELLIX_OCL_ENTRY(clReleaseContext)
    PELLIX_OCL_ENTRY(clReleaseCommandQueue)
    PELLIX_OCL_ENTRY(clGetSupportedImageFormats)
    PELLIX_OCL_ENTRY(clGetPlatformInfo)
    PELLIX_OCL_ENTRY(clGetDeviceIDs)
    PELLIX_OCL_ENTRY(clGetPlatformIDs)
    PELLIX_OCL_ENTRY(clGetDeviceInfo)
    PELLIX_OCL_ENTRY(clGetContextInfo)
    PELLIX_OCL_ENTRY(clGetImageInfo)
    PELLIX_OCL_ENTRY(clGetProgramBuildInfo)
    PELLIX_OCL_ENTRY(clGetProgramInfo)
    PELLIX_OCL_ENTRY(clGetKernelWorkGroupInfo)
    PELLIX_OCL_ENTRY(clBuildProgram)
    PELLIX_OCL_ENTRY(clEnqueueWriteBuffer)
    PELLIX_OCL_ENTRY(clEnqueueReadBuffer)
    PELLIX_OCL_ENTRY(clEnqueueCopyBuffer)
    PELLIX_OCL_ENTRY(clEnqueueCopyBufferToImage)
    PELLIX_OCL_ENTRY(clEnqueueWriteImage)
    PELLIX_OCL_ENTRY(clEnqueueNDRangeKernel)
    PELLIX_OCL_ENTRY(clEnqueueMapBuffer)
    PELLIX_OCL_ENTRY(clEnqueueUnmapMemObject)
    PELLIX_OCL_ENTRY(clWaitForEvents)
    PELLIX_OCL_ENTRY(clEnqueueBarrier)
    PELLIX_OCL_ENTRY(clEnqueueMarker)
    PELLIX_OCL_ENTRY(clGetMemObjectInfo)

protected:
    void attach_1_0();
};

class OCLAPI_1_1 : public OCLAPI_1_0
{
public:
    using OCLAPI_1_0::OCLAPI_1_0;
    bool attach() override;

    PELLIX_OCL_ENTRY(clCreateImage2D)
    PELLIX_OCL_ENTRY(clCreateImage3D)
    PELLIX_OCL_ENTRY(clSetMemObjectDestructorCallback)
    PELLIX_OCL_ENTRY(clCreateSubBuffer)
    PELLIX_OCL_ENTRY(clEnqueueWaitForEvents)

protected:
    void attach_1_1();
};

class OCLAPI_1_2 : public OCLAPI_1_1
{
public:
    using OCLAPI_1_1::OCLAPI_1_1;
    bool attach() override;

    PELLIX_OCL_ENTRY(clEnqueueMarkerWithWaitList)
    PELLIX_OCL_ENTRY(clEnqueueBarrierWithWaitList)
};

#undef PELLIX_OCL_ENTRY

} // namespace OpenCL
