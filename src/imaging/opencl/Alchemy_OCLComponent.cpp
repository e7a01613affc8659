#include "imaging/opencl/Alchemy_OCLComponent.h"

#include "core/Logger.h"
#include "imaging/opencl/OCLNameHash.h"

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
    Logger& log = Logger::Instance();
    boost::shared_ptr<CLMemImageParameter> input = getOneImageParameter();
    if (!input)
        return false;
    cl_int status = CL_SUCCESS;
    boost::shared_ptr<CLMemImageParameter> result =
        newResultImage(*input, "Alchemy Result Image", CL_MEM_READ_WRITE, status);
    if (!result) {
        log.log(4, "Error creating image buffer! %s", OpenCL::Context::print_err(status));
        return false;
    }
    const char* suffix = sampleSuffix(input->pixelType);
    if (!suffix) {
        log.log(4, "Unsupported pixel type to image.");
        return false;
    }
    const bool half = input->pixelType == PixelType_RBHA || input->pixelType == PixelType_RBHF;
    const float maximum = half ? 65504.0f : input->pixelType == PixelType_BGR8 ? 255.0f : 65535.0f;
    const float minimum = half ? -65504.0f : 0.0f;
    const std::string name = oclNameHash(std::string("alchemy_kernel_") + suffix);
    std::int32_t error = 0;
    OpenCL::Context::KERNEL* kernel = openclContext->createKernel(name, streamId, error);
    if (!kernel || error != 0) {
        log.log(4, "Error obtaining OpenCL kernel %s: %s", name.c_str(), OpenCL::Context::print_err(error));
        return false;
    }
    const cl_int width = static_cast<cl_int>(input->width);
    const cl_int height = static_cast<cl_int>(input->height);
    const cl_int channels = static_cast<cl_int>(input->numChannels);
    status = setArgs(kernel->kernel, input->buffer->clMem(), result->buffer->clMem(), width, height, channels,
                     minimum, maximum, amount);
    if (status != CL_SUCCESS) {
        log.log(3, "Error setting arguments to OpenCL kernel %s: %s", name.c_str(),
                OpenCL::Context::print_err(status));
        return true;
    }
    status = openclContext->execute(kernel->kernel, {0, 0}, {width, height}, {0, 0}, streamId);
    if (status != CL_SUCCESS) {
        log.log(3, "Error executing OpenCL kernel %s: %s", name.c_str(), OpenCL::Context::print_err(status));
        return true;
    }
    results.push_back(result);
    return true;
}

} // namespace ZarnImageProcessing
