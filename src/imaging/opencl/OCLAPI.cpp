#include "imaging/opencl/OCLAPI.h"

#include <cstring>
#include <map>
#include <string>

namespace OpenCL {

namespace {

// The CPU driver aborts the process in clEnqueueWaitForEvents; a barrier over the same events orders the
// queue the same way.
cl_int CL_API_CALL enqueueWaitForEventsShim(cl_command_queue queue, cl_uint count, const cl_event* events)
{
    // The replaced call hands back no event, so none is asked for here either.
    return ::clEnqueueBarrierWithWaitList(queue, count, events, nullptr);
}

// Stands in for a missing 2D-image entry: no image, status untouched.
cl_mem CL_API_CALL missingCreateImage2D(cl_context, cl_mem_flags, const cl_image_format*, size_t, size_t,
                                        size_t, void*, cl_int*)
{
    // Since no error is reported, a caller has to test the image as well as the status;
    // OCLMemoryPool::allocate_image turns this case into CL_INVALID_OPERATION.
    return nullptr;
}

using EntryMap = std::map<std::string, void*>;

// Makes one map item: the name as text and the address of the global function. The leading ::
// picks the library's function.
#define PELLIX_LINKED(name) {#name, reinterpret_cast<void*>(&::name)},

// Built on the first call and then shared, so it is ready even when asked for during static
// initialisation.
const EntryMap& linkedEntries()
{
    // Each key leads to the function of the same name, save clEnqueueWaitForEvents, which leads to
    // the shim. An entry added to a table class must be added here too, or it stays null with the
    // linked library.
    static const EntryMap entries = {
        PELLIX_LINKED(clSetKernelArg) PELLIX_LINKED(clFlush) PELLIX_LINKED(clFinish) PELLIX_LINKED(
            clEnqueueCopyImage) PELLIX_LINKED(clCreateContext) PELLIX_LINKED(clCreateCommandQueue)
            PELLIX_LINKED(clCreateSampler) PELLIX_LINKED(clCreateKernel) PELLIX_LINKED(clCreateBuffer)
                PELLIX_LINKED(clCreateProgramWithSource) PELLIX_LINKED(clCreateProgramWithBinary)
                    PELLIX_LINKED(clReleaseEvent) PELLIX_LINKED(clReleaseSampler) PELLIX_LINKED(
                        clReleaseKernel) PELLIX_LINKED(clReleaseMemObject) PELLIX_LINKED(clReleaseProgram)
                        PELLIX_LINKED(clReleaseContext) PELLIX_LINKED(clReleaseCommandQueue) PELLIX_LINKED(
                            clGetSupportedImageFormats) PELLIX_LINKED(clGetPlatformInfo)
                            PELLIX_LINKED(clGetDeviceIDs) PELLIX_LINKED(clGetPlatformIDs) PELLIX_LINKED(
                                clGetDeviceInfo) PELLIX_LINKED(clGetContextInfo) PELLIX_LINKED(clGetImageInfo)
                                PELLIX_LINKED(clGetProgramBuildInfo) PELLIX_LINKED(clGetProgramInfo)
                                    PELLIX_LINKED(clGetKernelWorkGroupInfo) PELLIX_LINKED(clBuildProgram)
                                        PELLIX_LINKED(clEnqueueWriteBuffer) PELLIX_LINKED(clEnqueueReadBuffer)
                                            PELLIX_LINKED(clEnqueueCopyBuffer) PELLIX_LINKED(
                                                clEnqueueCopyBufferToImage) PELLIX_LINKED(clEnqueueWriteImage)
                                                PELLIX_LINKED(clEnqueueNDRangeKernel) PELLIX_LINKED(
                                                    clEnqueueMapBuffer) PELLIX_LINKED(clEnqueueUnmapMemObject)
                                                    PELLIX_LINKED(clWaitForEvents) PELLIX_LINKED(
                                                        clEnqueueBarrier) PELLIX_LINKED(clEnqueueMarker)
                                                        PELLIX_LINKED(clGetMemObjectInfo) PELLIX_LINKED(
                                                            clCreateImage2D) PELLIX_LINKED(clCreateImage3D)
                                                            PELLIX_LINKED(clSetMemObjectDestructorCallback)
                                                                PELLIX_LINKED(clCreateSubBuffer){
                                                                    "clEnqueueWaitForEvents",
                                                                    reinterpret_cast<void*>(
                                                                        &enqueueWaitForEventsShim)},
        PELLIX_LINKED(clEnqueueMarkerWithWaitList) PELLIX_LINKED(clEnqueueBarrierWithWaitList)};
    return entries;
}

#undef PELLIX_LINKED

} // namespace

// Looks the entry up under the member's own name and casts it to the member's own type, so name
// and signature cannot drift apart. A failed lookup stores null.
#define PELLIX_BIND(name) name = reinterpret_cast<decltype(name)>(resolve(#name));

OCLAPI::OCLAPI(Resolver r) : resolver(std::move(r)) {}

void* OCLAPI::linkedEntry(const char* name)
{
    const EntryMap& entries = linkedEntries();
    auto it = entries.find(name);
    return it == entries.end() ? nullptr : it->second;
}

// A given resolver replaces the linked map completely: when it answers null, the linked function
// is not tried.
void* OCLAPI::resolve(const char* name) const
{
    return resolver ? resolver(name) : linkedEntry(name);
}

// The base table has no entries to bind and only marks itself attached.
bool OCLAPI::attach()
{
    attached = true;
    return true;
}

// Kept apart from the virtual attach() so that the higher levels can bind these entries as their
// first step.
void OCLAPI_1_0::attach_1_0()
{
    attached = true;
    // The first call makes the driver initialise before any other entry is used.
    if (auto probe = reinterpret_cast<decltype(&::clGetPlatformIDs)>(resolve("clGetPlatformIDs"))) {
        // Zero entries and a null list ask for the number of platforms only. The answer is
        // dropped; the call itself is what matters.
        cl_uint count = 0;
        probe(0, nullptr, &count);
    }
    PELLIX_BIND(clSetKernelArg)
    PELLIX_BIND(clFlush)
    PELLIX_BIND(clFinish)
    PELLIX_BIND(clEnqueueCopyImage)
    PELLIX_BIND(clCreateContext)
    PELLIX_BIND(clCreateCommandQueue)
    PELLIX_BIND(clCreateSampler)
    PELLIX_BIND(clCreateKernel)
    PELLIX_BIND(clCreateBuffer)
    PELLIX_BIND(clCreateProgramWithSource)
    PELLIX_BIND(clCreateProgramWithBinary)
    PELLIX_BIND(clReleaseEvent)
    PELLIX_BIND(clReleaseSampler)
    PELLIX_BIND(clReleaseKernel)
    PELLIX_BIND(clReleaseMemObject)
    PELLIX_BIND(clReleaseProgram)
    PELLIX_BIND(clReleaseContext)
    PELLIX_BIND(clReleaseCommandQueue)
    PELLIX_BIND(clGetSupportedImageFormats)
    PELLIX_BIND(clGetPlatformInfo)
    PELLIX_BIND(clGetDeviceIDs)
    PELLIX_BIND(clGetPlatformIDs)
    PELLIX_BIND(clGetDeviceInfo)
    PELLIX_BIND(clGetContextInfo)
    PELLIX_BIND(clGetImageInfo)
    PELLIX_BIND(clGetProgramBuildInfo)
    PELLIX_BIND(clGetProgramInfo)
    PELLIX_BIND(clGetKernelWorkGroupInfo)
    PELLIX_BIND(clBuildProgram)
    PELLIX_BIND(clEnqueueWriteBuffer)
    PELLIX_BIND(clEnqueueReadBuffer)
    PELLIX_BIND(clEnqueueCopyBuffer)
    PELLIX_BIND(clEnqueueCopyBufferToImage)
    PELLIX_BIND(clEnqueueWriteImage)
    PELLIX_BIND(clEnqueueNDRangeKernel)
    PELLIX_BIND(clEnqueueMapBuffer)
    PELLIX_BIND(clEnqueueUnmapMemObject)
    PELLIX_BIND(clWaitForEvents)
    PELLIX_BIND(clEnqueueBarrier)
    PELLIX_BIND(clEnqueueMarker)
    PELLIX_BIND(clGetMemObjectInfo)
}

bool OCLAPI_1_0::attach()
{
    attach_1_0();
    return true;
}

void OCLAPI_1_1::attach_1_1()
{
    // The 1.0 entries come first because that step also makes the driver's first call.
    attach_1_0();
    PELLIX_BIND(clCreateImage2D)
    PELLIX_BIND(clCreateImage3D)
    PELLIX_BIND(clSetMemObjectDestructorCallback)
    PELLIX_BIND(clCreateSubBuffer)
    PELLIX_BIND(clEnqueueWaitForEvents)
}

bool OCLAPI_1_1::attach()
{
    attach_1_1();
    return true;
}

bool OCLAPI_1_2::attach()
{
    attach_1_1();
    if (!clCreateImage2D)
        clCreateImage2D = &missingCreateImage2D;
    PELLIX_BIND(clEnqueueMarkerWithWaitList)
    PELLIX_BIND(clEnqueueBarrierWithWaitList)
    return true;
}

#undef PELLIX_BIND

} // namespace OpenCL
