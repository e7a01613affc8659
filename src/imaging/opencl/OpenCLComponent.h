#pragma once

#include "imaging/core/ImageProcessingComponent.h"
#include "imaging/opencl/CLMemImageParameter.h"
#include "imaging/opencl/Context.h"
#include "imaging/opencl/OpenCLException.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <string>

namespace ZarnImageProcessing {

class HostImageParameter;
class OCLResource;

// Base of the components that run on an OpenCL device: binds the frame's stream, uploads host inputs,
// runs processOpenCL and, at the end of a device chain, converts and reads the results back to the host.
class OpenCLComponent : public ImageProcessingComponent
{
public:
    OpenCLComponent(Context* processingContext, OpenCL::Context* clContext);
    ~OpenCLComponent() override;

    std::string friendlyName() override { return "OpenCL Component"; }
    std::string details() override { return "open cl base component"; }
    // Device work is not interruptible.
    void abort() override {}
    bool process(const ResourceList& available, ResourceList& produced) override;
    bool process() override;

    virtual void setup(bool copyResultsToHost, PixelType pixelType);
    // The derived step; false is a failure.
    virtual bool processOpenCL() { return true; }
    virtual void imageBufferUploadBegan(const boost::shared_ptr<HostImageParameter>&,
                                        const boost::shared_ptr<CLMemImageParameter>&)
    {
    }

    // The first device image of the first parameter set holding one; empty when not ready or when that
    // image has no buffer.
    boost::shared_ptr<CLMemImageParameter> getOneImageParameter();

    // Device memory that lives until the frame's resource is released. Throw OpenCLException.
    OpenCL::Context::BufferRef allocateBuffer(std::uint64_t flags, std::uint64_t size, void* hostPtr);
    OpenCL::Context::ImageRef allocateImage(std::uint64_t flags, cl_image_format format, int width,
                                            int height, int rowPitch, int depth, void* hostPtr);
    OpenCL::Context::KERNEL* getKernel(const std::string& name);
    void setKernelArg(OpenCL::Context::KERNEL* kernel, std::uint32_t index, std::size_t size,
                      const void* value);
    void enqueueKernel(cl_command_queue queue, OpenCL::Context::KERNEL* kernel, std::uint32_t dimensions,
                       const std::size_t* globals, const std::size_t* locals);

    OpenCL::Context* openclContext;
    boost::shared_ptr<OCLResource> resource;
    bool copyToHost = false;
    PixelType outputPixelType = PixelType(0);
    OpenCL::StreamId streamId = OpenCL::NoStream;
    bool succeeded = false;
    std::int32_t tileWidth = 256;
    std::int32_t kernelUnroll = 0;
    OpenCL::Context::BufferRef stagingBuffer;
    OpenCL::Context::BufferRef yuvBuffer;

    // "unsigned_char", "unsigned_short" or "half" for BGR8, RB6I and the half types; null for any other.
    static const char* sampleSuffix(PixelType type);

protected:
    // A device image of the input's description and host link with a new buffer of its byte size, made
    // directly on the context (it lives with the parameter, not with the frame). Null, with the status,
    // on failure.
    boost::shared_ptr<CLMemImageParameter> newResultImage(const CLMemImageParameter& input,
                                                          const std::string& name, cl_mem_flags flags,
                                                          cl_int& status);
    // The same, read-write; null after logging "Error creating image buffer! %s" (level 4).
    boost::shared_ptr<CLMemImageParameter> newResultImage(const CLMemImageParameter& input,
                                                          const std::string& name);
    // The largest sample of a type sampleSuffix names: 255 for BGR8, 65535 for RB6I, else the largest half.
    static float sampleMaximum(PixelType type);
    // The full scale samples are graded on: as sampleMaximum for the integer types, 1 for half samples.
    static float sampleScale(PixelType type);
    // The kernel `base` + the type's sampleSuffix; null after logging "Unsupported pixel type to image."
    // for a type without one, or "Error obtaining OpenCL kernel %s: %s" (level 4) when it cannot be made.
    OpenCL::Context::KERNEL* suffixedKernel(const char* base, PixelType type);
    // Runs a kernel whose arguments were set with `argumentsStatus` over the pixels of `image`, one work
    // item each, the device choosing the group size, and waits; false, after logging `argumentsMessage` or
    // `runMessage` at level 3, when either failed.
    bool runOverPixels(cl_kernel kernel, cl_int argumentsStatus, const CLMemImageParameter& image,
                       const char* argumentsMessage, const char* runMessage);
    // The same with the messages "Error setting arguments to OpenCL kernel %s: %s" and "Error executing
    // OpenCL kernel %s: %s" (the kernel's name and the status).
    bool runOverPixels(const OpenCL::Context::KERNEL& kernel, cl_int argumentsStatus,
                       const CLMemImageParameter& image);

    // Sets the listed arguments in order and ORs their statuses together.
    template <typename... Args> cl_int setArgs(cl_kernel kernel, const Args&... args)
    {
        cl_int status = CL_SUCCESS;
        cl_uint index = 0;
        ((status |= openclContext->api().clSetKernelArg(kernel, index++, sizeof(Args), &args)), ...);
        return status;
    }

private:
    cl_int executeOverPixels(cl_kernel kernel, const CLMemImageParameter& image);
    void processOnCLThread();
    bool uploadHostImages();
    bool convertResultsToHost();
    boost::shared_ptr<Parameter> convertToHost(const boost::shared_ptr<CLMemImageParameter>& source);
    bool convertOnDevice(CLMemImageParameter& copy);
    bool runConversionKernel(OpenCL::Context::KERNEL* kernel, const OpenCL::Context::BufferRef& source,
                             const OpenCL::Context::BufferRef& destination, const std::vector<int>& extra,
                             const std::vector<int>& globals, int argsStep, int runStep);
};

} // namespace ZarnImageProcessing
