/*
 * Mirrors an image on the device with one kernel chosen by direction and sample format, or passes
 * host images on when no flip is set. process makes that choice: with a flag set it goes to the
 * base class, otherwise it never touches the device. processOpenCL takes the first device image it
 * finds, runs the kernel into a new image and waits before publishing it in results.
 */
#include "imaging/opencl/Flip_OCLComponent.h"

#include "core/Logger.h"
#include "imaging/core/HostImageParameter.h"

namespace ZarnImageProcessing {

Flip_OCLComponent::Flip_OCLComponent(Context* processingContext, OpenCL::Context* clContext)
    : OpenCLComponent(processingContext, clContext)
{
}

void Flip_OCLComponent::setup(bool copyResultsToHost, PixelType pixelType, bool horizontal, bool vertical)
{
    OpenCLComponent::setup(copyResultsToHost, pixelType);
    flipHorizontal = horizontal;
    flipVertical = vertical;
}

std::string Flip_OCLComponent::details()
{
    return std::string("Flip Horizontal: ") + (flipHorizontal ? "true" : "false") +
           "\nFlip Vertical: " + (flipVertical ? "true" : "false") + "\n";
}

std::string Flip_OCLComponent::kernelName(std::uint64_t bitDepth, PixelType type, bool horizontal,
                                          bool vertical)
{
    // Both flags must be tested first, or a double flip would be taken for a horizontal one. Null
    // means no flip and leads to an empty name.
    const char* direction = horizontal && vertical ? "both"
                            : horizontal           ? "horizontal"
                            : vertical             ? "vertical"
                                                   : nullptr;
    const char* suffix = nullptr;
    // The sample format follows from the depth, except at 16 bits, where the pixel type separates
    // half floats from integers. A horizontal flip of a 16-bit RBHF image gives
    // "flip_horizontal_half"; a depth such as 10 gives an empty name.
    if (bitDepth == 8)
        suffix = "unsigned_char";
    else if (bitDepth == 16)
        suffix = type == PixelType_RBHF || type == PixelType_RBHA ? "half" : "unsigned_short";
    else if (bitDepth == 32)
        suffix = "float";
    if (!direction || !suffix)
        return std::string();
    return std::string("flip_") + direction + "_" + suffix;
}

std::size_t Flip_OCLComponent::globalSize(std::size_t pixels, std::size_t maxWorkGroupSize)
{
    // A limit of 0 leaves the count as it is, which avoids a remainder by zero.
    return maxWorkGroupSize ? pixels + pixels % maxWorkGroupSize : pixels;
}

bool Flip_OCLComponent::process()
{
    if (flipHorizontal || flipVertical)
        return OpenCLComponent::process();
    if (parameterSets.empty())
        return false;
    // Only the first parameter set is looked at, and parameters that are not host images are
    // skipped. The results share the input objects, so no pixels are copied.
    for (const boost::shared_ptr<Parameter>& parameter : parameterSets.front()) {
        auto host = boost::dynamic_pointer_cast<HostImageParameter>(parameter);
        if (!host)
            continue;
        if (!host->buffer)
            return false;
        results.push_back(host);
    }
    return true;
}

bool Flip_OCLComponent::processOpenCL()
{
    Logger& log = Logger::Instance();
    if (!isReady())
        return false;
    if (parameterSets.size() < requiredInputs) {
        log.log(4, "Not enough parameters to OCL effect");
        return false;
    }
    boost::shared_ptr<CLMemImageParameter> input;
    // The inner break leaves just one set, so the second test is needed to stop at the first
    // device image; otherwise a later set could replace it or reset input to null.
    for (const ParameterSet& set : parameterSets) {
        for (const boost::shared_ptr<Parameter>& parameter : set)
            if ((input = boost::dynamic_pointer_cast<CLMemImageParameter>(parameter)))
                break;
        if (input)
            break;
    }
    if (!input || !input->buffer)
        return false;
    boost::shared_ptr<CLMemImageParameter> result = newResultImage(*input, input->name);
    if (!result)
        return false;
    const std::string name = kernelName(input->bitDepth, input->pixelType, flipHorizontal, flipVertical);
    // Besides an unsupported depth, this catches a direct call with both flags off, which process
    // itself would have handled earlier.
    if (name.empty()) {
        log.log(3, "Failed to find correct flip kernel.");
        return false;
    }
    std::int32_t error = 0;
    OpenCL::Context::KERNEL* kernel = openclContext->createKernel(name, streamId, error);
    if (!kernel || error != 0) {
        log.log(3, "Failed to acquire kernel: %s", OpenCL::Context::print_err(error));
        return false;
    }
    // The casts fix the size of each argument: the kernel expects 32-bit integers, while the image
    // stores its dimensions in other types.
    const cl_int width = static_cast<cl_int>(input->width);
    const cl_int height = static_cast<cl_int>(input->height);
    const cl_int channels = static_cast<cl_int>(input->numChannels);
    cl_int status =
        setArgs(kernel->kernel, input->buffer->clMem(), width, height, channels, result->buffer->clMem());
    if (status != CL_SUCCESS) {
        log.log(3, "Error: Setting up kernel! %s", OpenCL::Context::print_err(status));
        return false;
    }
    const std::size_t n = static_cast<std::size_t>(static_cast<std::uint32_t>(width * height));
    const int g = static_cast<int>(globalSize(n, openclContext->device().maxWorkGroupSize));
    status = openclContext->execute_async(kernel->kernel, {g}, streamId);
    if (status != CL_SUCCESS) {
        log.log(3, "Error: Executing kernel! %s", OpenCL::Context::print_err(status));
        return false;
    }
    // The launch is asynchronous, so wait here; the result is then complete when it is handed on.
    openclContext->finish(streamId);
    results.push_back(result);
    return true;
}

} // namespace ZarnImageProcessing
