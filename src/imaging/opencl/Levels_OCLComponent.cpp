/*
 * Applies a levels adjustment to one frame on the device. setup() converts the caller's figures
 * into the fractions and the exponent that the kernel receives, and processOpenCL() passes them on
 * together with the frame's size, channel count and sample maximum. details() prints the converted
 * values, not those the caller gave.
 */
#include "imaging/opencl/Levels_OCLComponent.h"

#include "core/Logger.h"

#include <sstream>

namespace ZarnImageProcessing {

Levels_OCLComponent::Levels_OCLComponent(Context* processingContext, OpenCL::Context* clContext)
    : OpenCLComponent(processingContext, clContext)
{
    requiredInputs = 1;
}

void Levels_OCLComponent::setup(bool copyResultsToHost, PixelType pixelType, int type, float outBlack,
                                float outWhite, float inBlack, float inWhite, float gamma)
{
    OpenCLComponent::setup(copyResultsToHost, pixelType);
    levelsType = type;
    // The levels become fractions of full scale, independent of the bit depth: 51 is stored as 0.2
    // and 255 as 1.0.
    outputBlack = outBlack / 255.0f;
    outputWhite = outWhite / 255.0f;
    inputBlack = inBlack / 255.0f;
    inputWhite = inWhite / 255.0f;
    // A gamma of 2.0 is stored as 0.5. The caller must pass a gamma other than zero, since this
    // divides by it.
    inputGamma = 1.0f / gamma;
}

std::string Levels_OCLComponent::details()
{
    std::ostringstream out;
    out << "-- Levels -- "
        << " Type: " << levelsType << "\n"
        << " Input Black: " << inputBlack << "\n"
        << " Input White: " << inputWhite << "\n"
        << " Input Gamma: " << inputGamma << "\n"
        << " Output Black: " << outputBlack << "\n"
        << " Output White: " << outputWhite << "\n";
    return out.str();
}

bool Levels_OCLComponent::processOpenCL()
{
    Logger& log = Logger::Instance();
    boost::shared_ptr<CLMemImageParameter> input = getOneImageParameter();
    if (!input)
        return false;
    cl_int status = CL_SUCCESS;
    boost::shared_ptr<CLMemImageParameter> result =
        newResultImage(*input, "Levels", CL_MEM_READ_WRITE, status);
    // status was filled by the call above and is there only to give the log its reason.
    if (!result) {
        log.log(4, "Error creating output buffer! %s", OpenCL::Context::print_err(status));
        return false;
    }
    // A result whose buffer no kernel wrote is garbage: every failure below fails the step. The CPU twin has
    // no float path, so neither has this one.
    OpenCL::Context::KERNEL* kernel = suffixedKernel("levels_kernel_", input->pixelType);
    // No kernel for this pixel type: the step fails and the result image is dropped unpushed.
    if (!kernel)
        return false;
    const cl_int width = static_cast<cl_int>(input->width);
    const cl_int height = static_cast<cl_int>(input->height);
    const cl_int channels = static_cast<cl_int>(input->numChannels);
    // Arguments are bound by position, so their order and types must stay in step with the
    // kernel's parameter list.
    if (!runOverPixels(*kernel,
                       setArgs(kernel->kernel, input->buffer->clMem(), result->buffer->clMem(), width, height,
                               channels, levelsType, sampleMaximum(input->pixelType), inputBlack, inputWhite,
                               inputGamma, outputBlack, outputWhite),
                       *input))
        return false;
    results.push_back(result);
    return true;
}

} // namespace ZarnImageProcessing
