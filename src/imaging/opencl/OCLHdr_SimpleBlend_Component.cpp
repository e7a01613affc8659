/*
 * Blends two exposures of the same size and pixel type into a new device buffer. processOpenCL()
 * takes one device image from each of two parameter sets, checks that they match, picks a kernel
 * by pixel type and waits for it to finish before it publishes the result. Input it cannot use is
 * reported on stderr and makes it return false.
 */
#include "imaging/opencl/OCLHdr_SimpleBlend_Component.h"

#include "core/Logger.h"
#include "imaging/cpu/Hdr_SimpleBlend_Component.h"

#include <boost/make_shared.hpp>

#include <cstdio>

namespace ZarnImageProcessing {

namespace {

// Parameters of other kinds are skipped; a set without a device image gives null.
boost::shared_ptr<CLMemImageParameter> firstDeviceImage(const ParameterSet& set)
{
    for (const boost::shared_ptr<Parameter>& parameter : set)
        if (auto image = boost::dynamic_pointer_cast<CLMemImageParameter>(parameter))
            return image;
    return boost::shared_ptr<CLMemImageParameter>();
}

} // namespace

OCLHdr_SimpleBlend_Component::OCLHdr_SimpleBlend_Component(Context* processingContext,
                                                           OpenCL::Context* clContext)
    : OpenCLComponent(processingContext, clContext)
{
    requiredInputs = 2;
}

void OCLHdr_SimpleBlend_Component::setup(const Hdr_SimpleBlend_Component_Settings& settings)
{
    bias = settings.bias;
}

bool OCLHdr_SimpleBlend_Component::processOpenCL()
{
    if (!isReady())
        return false;
    // The count must be exactly two: a third set is refused as well, not ignored.
    if (parameterSets.size() != 2) {
        std::fputs("Bad number of parameters\n", stderr);
        return false;
    }
    boost::shared_ptr<CLMemImageParameter> a = firstDeviceImage(parameterSets[0]);
    boost::shared_ptr<CLMemImageParameter> x = firstDeviceImage(parameterSets[1]);
    if (!a || !x) {
        std::fputs("Bad image parameters\n", stderr);
        return false;
    }
    if (!a->buffer || !x->buffer) {
        std::fputs("Bad images\n", stderr);
        return false;
    }
    // The first exposure alone decides the kernel; the check further down makes the second one
    // agree with it.
    const char* name = a->pixelType == PixelType_BGR8   ? "hdr_simpleBlend_BGR8"
                       : a->pixelType == PixelType_RB6I ? "hdr_simpleBlend_RGB16"
                       : a->pixelType == PixelType_RBHF ? "hdr_simpleBlend_half"
                                                        : nullptr;
    if (!name) {
        std::fputs("Bad pixel type!\n", stderr);
        return false;
    }
    // The kernel reads both inputs at the first one's positions: a second input that is smaller or of
    // another layout would be read past its end.
    if (x->pixelType != a->pixelType || x->width != a->width || x->height != a->height ||
        x->buffer->size() < a->width * a->height * a->pixelSize) {
        // The buffer's real size is tested besides the declared one: at 1920 by 1080 with a
        // pixelSize of 3, the second buffer must hold at least 6,220,800 bytes.
        std::fputs("Bad images\n", stderr);
        return false;
    }
    cl_int status = CL_SUCCESS;
    OpenCL::Context::BufferRef output =
        openclContext->createBuffer(CL_MEM_WRITE_ONLY, a->bufferSize, nullptr, streamId, status);
    std::int32_t error = 0;
    OpenCL::Context::KERNEL* kernel = openclContext->createKernel(name, streamId, error);
    if (!output || status != CL_SUCCESS || !kernel || error != 0)
        return true;
    const cl_int width = static_cast<cl_int>(a->width);
    const cl_int height = static_cast<cl_int>(a->height);
    status =
        setArgs(kernel->kernel, a->buffer->clMem(), x->buffer->clMem(), output->clMem(), width, height, bias);
    if (status != CL_SUCCESS) {
        Logger::Instance().log(1, "Error: Failed to set kernel arguments for %s! %d\n", name, status);
        return true;
    }
    openclContext->execute_async(kernel->kernel, {width, height}, streamId);
    // The kernel was only enqueued; this waits until the blend is complete before the buffer is
    // passed on.
    openclContext->finish(streamId);
    auto result = boost::make_shared<CLMemImageParameter>(a->name);
    // Description and host data come from the first exposure, while the buffer and the name set
    // below are the result's own.
    result->describeAs(*a);
    result->hostData = a->hostData;
    result->buffer = output;
    result->name = "HDR Simple Blend";
    results.push_back(result);
    return true;
}

} // namespace ZarnImageProcessing
