/*
 * Turns a device image by a quarter, half or three-quarter turn into a new buffer, using a kernel
 * whose name is built from the angle and the sample type. setup() reduces any angle to 0, 90, 180
 * or 270, and the stored rotation then steers everything else. process() handles a rotation of 0
 * itself by handing the inputs on, and leaves real turns to the base class and processOpenCL().
 */
#include "imaging/opencl/Rotate_OCLComponent.h"

#include "core/Logger.h"
#include "imaging/core/HostImageParameter.h"
#include "imaging/opencl/OCLComponentInput.h"
#include "imaging/opencl/kernels/OutputStageKernels.h"

#include <boost/make_shared.hpp>

namespace ZarnImageProcessing {

Rotate_OCLComponent::Rotate_OCLComponent(Context* processingContext, OpenCL::Context* clContext)
    : OpenCLComponent(processingContext, clContext)
{
    if (openclContext && openclContext->store())
        OpenCL::kernels::ensureOutputStageKernels(*openclContext->store());
}

int Rotate_OCLComponent::normalise(int degrees)
{
    // The remainder in C++ keeps the sign of the dividend, hence the added 360: -90 stays -90 and
    // becomes 270, while 450 becomes 90. An angle such as 45 is no quarter turn and yields 0,
    // meaning no rotation at all.
    const int a = ((degrees % 360) + 360) % 360;
    return a % 90 == 0 ? a : 0;
}

void Rotate_OCLComponent::setup(bool copyResultsToHost, int degrees, PixelType pixelType)
{
    OpenCLComponent::setup(copyResultsToHost, pixelType);
    rotation = normalise(degrees);
}

std::string Rotate_OCLComponent::details()
{
    return "Rotate by " + std::to_string(rotation) + " degrees.";
}

std::string Rotate_OCLComponent::kernelName(std::uint64_t bitDepth, PixelType type, int turn)
{
    // A turn of 0 has no kernel; process() deals with it before a kernel is needed.
    if (turn != 90 && turn != 180 && turn != 270)
        return std::string();
    const char* suffix = nullptr;
    // The pixel type matters only at 16 bits, where half and integer samples share a width. For
    // example, 16 bits with PixelType_RBHF and a turn of 90 give rotate_90_half.
    if (bitDepth == 8)
        suffix = "unsigned_char";
    else if (bitDepth == 16)
        suffix = type == PixelType_RBHF || type == PixelType_RBHA ? "half" : "unsigned_short";
    else if (bitDepth == 32)
        suffix = "float";
    if (!suffix)
        return std::string();
    return "rotate_" + std::to_string(turn) + "_" + suffix;
}

bool Rotate_OCLComponent::process()
{
    if (rotation != 0)
        return OpenCLComponent::process();
    // A turn by 0 hands the input on, host or device image alike.
    if (!isReady() || parameterSets.empty())
        return false;
    // Every host and device image of the first set is handed on, not just one; other kinds of
    // parameter are passed over. The check for an empty list above is what makes front() valid.
    for (const boost::shared_ptr<Parameter>& parameter : parameterSets.front()) {
        if (auto host = boost::dynamic_pointer_cast<HostImageParameter>(parameter)) {
            if (!host->buffer)
                return false;
            results.push_back(host);
        } else if (auto device = boost::dynamic_pointer_cast<CLMemImageParameter>(parameter)) {
            if (!device->buffer)
                return false;
            results.push_back(device);
        }
    }
    // A set without a single image counts as a failure, not as an empty success.
    if (results.empty())
        return false;
    ImageProcessingComponent::process();
    return true;
}

bool Rotate_OCLComponent::processOpenCL()
{
    Logger& log = Logger::Instance();
    const boost::shared_ptr<CLMemImageParameter> source = OCLComponentInput::take(*this);
    if (!source)
        return false;
    const bool quarter = rotation == 90 || rotation == 270;
    auto result = boost::make_shared<CLMemImageParameter>("Rotated Image");
    result->describeAs(*source);
    result->hostData = source->hostData;
    // A quarter turn swaps the sides, so 1920 x 1080 becomes 1080 x 1920, and the stride has to
    // follow the new width. The number of pixels stays the same.
    result->width = quarter ? source->height : source->width;
    result->height = quarter ? source->width : source->height;
    result->stride = result->width * source->pixelSize;
    cl_int status = CL_SUCCESS;
    result->buffer =
        openclContext->createBuffer(CL_MEM_READ_WRITE, result->bufferSize, nullptr, streamId, status);
    if (!result->buffer || status != CL_SUCCESS)
        return false;

    const std::string name = kernelName(source->bitDepth, source->pixelType, rotation);
    if (name.empty()) {
        log.log(3, "Failed to find appropriate kernel.");
        return false;
    }
    std::int32_t error = 0;
    OpenCL::Context::KERNEL* kernel = openclContext->createKernel(name, streamId, error);
    if (!kernel || error != 0) {
        // A null kernel can come with error 0, which would print as success; 1 is passed instead
        // in that case.
        log.log(3, "Failed to acquire kernel: %s", OpenCL::Context::print_err(error ? error : 1));
        return false;
    }
    // The kernel is given the size of the source, not the swapped size of the result.
    const cl_int width = static_cast<cl_int>(source->width), height = static_cast<cl_int>(source->height);
    status = setArgs(kernel->kernel, source->buffer->clMem(), width, height,
                     static_cast<cl_int>(source->numChannels), result->buffer->clMem());
    if (status != CL_SUCCESS) {
        log.log(3, "Error: Setting Up Kernel! %s", OpenCL::Context::print_err(status));
        return false;
    }
    // The range is one-dimensional, one work item per pixel: 1920 x 1080 gives 2073600 items. The
    // call is asynchronous, so the stream is finished below before the result is published.
    status = openclContext->execute_async(kernel->kernel, {width * height}, streamId);
    if (status != CL_SUCCESS) {
        log.log(3, "Error: Executing Kernel! %s", OpenCL::Context::print_err(status));
        return false;
    }
    openclContext->finish(streamId);
    results.push_back(result);
    return true;
}

} // namespace ZarnImageProcessing
