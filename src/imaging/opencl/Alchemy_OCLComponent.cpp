/*
 * Runs the alchemy kernel over one input image and gives a new image as the step's result. The
 * strength stored by setup is what processOpenCL later passes as the kernel's last argument, after
 * the sample range that the pixel type implies. A failure on the way returns false before a result
 * is added.
 */
#include "imaging/opencl/Alchemy_OCLComponent.h"

#include <sstream>

namespace ZarnImageProcessing {

Alchemy_OCLComponent::Alchemy_OCLComponent(Context* processingContext, OpenCL::Context* clContext)
    : OpenCLComponent(processingContext, clContext)
{
    requiredInputs = 1;
}

void Alchemy_OCLComponent::setup(bool copyResultsToHost, PixelType pixelType, float strength)
{
    OpenCLComponent::setup(copyResultsToHost, pixelType);
    amount = strength;
}

std::string Alchemy_OCLComponent::details()
{
    std::ostringstream out;
    out << amount;
    return out.str();
}

bool Alchemy_OCLComponent::processOpenCL()
{
    boost::shared_ptr<CLMemImageParameter> input = getOneImageParameter();
    if (!input)
        return false;
    boost::shared_ptr<CLMemImageParameter> result = newResultImage(*input, "Alchemy Result Image");
    if (!result)
        return false;
    OpenCL::Context::KERNEL* kernel = suffixedKernel("alchemy_kernel_", input->pixelType);
    if (!kernel)
        return false;
    const bool half = input->pixelType == PixelType_RBHA || input->pixelType == PixelType_RBHF;
    const float maximum = sampleMaximum(input->pixelType);
    // Half samples may be negative, so their lower bound is -65504, the lowest finite half; the
    // other types start at 0.
    const float minimum = half ? -65504.0f : 0.0f;
    const cl_int width = static_cast<cl_int>(input->width);
    const cl_int height = static_cast<cl_int>(input->height);
    const cl_int channels = static_cast<cl_int>(input->numChannels);
    // A kernel that cannot be argued or run fails the step, as it does in the other per-pixel components.
    if (!runOverPixels(*kernel,
                       setArgs(kernel->kernel, input->buffer->clMem(), result->buffer->clMem(), width, height,
                               channels, minimum, maximum, amount),
                       *input))
        return false;
    // Added only after the kernel call succeeded, so a failed step adds no result.
    results.push_back(result);
    return true;
}

} // namespace ZarnImageProcessing
