/*
 * Changes the colour saturation of a device image with one kernel run per image. setup() stores
 * the factor, kernelFor() maps the pixel type to a kernel, a clamping range and luma weights, and
 * processOpenCL() passes all of these on as arguments. Types outside that table fail the
 * component.
 */
#include "imaging/opencl/Saturation_OCLComponent.h"

#include "core/Logger.h"
#include "imaging/opencl/kernels/OutputStageKernels.h"

#include <sstream>

namespace ZarnImageProcessing {

namespace {

// The weights add up to 1, so the luma of a grey pixel, whose three samples are equal, is that
// same value.
struct SaturationKernel
{
    const char* name;
    float minimum, maximum;
    float weights[3]; // in the order of the samples in the pixel
};

// The luma weights of the CPU twin, reversed for the B, G, R bytes.
bool kernelFor(PixelType type, SaturationKernel& out)
{
    switch (type) {
    case PixelType_RB6I:
        out = {"saturation_kernel_unsigned_short", 0.0f, 65535.0f, {0.212671f, 0.71516f, 0.072169f}};
        return true;
    // Both half types share a kernel. Their range runs to the largest finite half value, 65504, on
    // either side of zero, so negative samples and samples above 1 stay inside it.
    case PixelType_RBHA:
    case PixelType_RBHF:
        out = {"saturation_kernel_half", -65504.0f, 65504.0f, {0.212671f, 0.71516f, 0.072169f}};
        return true;
    case PixelType_BGR8:
        out = {"saturation_kernel_unsigned_char", 0.0f, 255.0f, {0.072169f, 0.71516f, 0.212671f}};
        return true;
    default:
        return false;
    }
}

} // namespace

Saturation_OCLComponent::Saturation_OCLComponent(Context* processingContext, OpenCL::Context* clContext)
    : OpenCLComponent(processingContext, clContext)
{
    if (openclContext && openclContext->store())
        OpenCL::kernels::ensureOutputStageKernels(*openclContext->store());
}

void Saturation_OCLComponent::setup(bool copyResultsToHost, PixelType pixelType, float factor)
{
    OpenCLComponent::setup(copyResultsToHost, pixelType);
    saturation = factor;
}

std::string Saturation_OCLComponent::details()
{
    std::ostringstream out;
    out << saturation;
    return out.str();
}

bool Saturation_OCLComponent::processOpenCL()
{
    const boost::shared_ptr<CLMemImageParameter> source = getOneImageParameter();
    if (!source)
        return false;
    cl_int status = CL_SUCCESS;
    // The result buffer is requested before the pixel type is looked up. If a later step fails,
    // the shared pointer drops it and nothing is added to results.
    const boost::shared_ptr<CLMemImageParameter> result =
        newResultImage(*source, "Saturation Result Image", CL_MEM_READ_WRITE, status);
    if (!result)
        return false;
    SaturationKernel k{};
    if (!kernelFor(source->pixelType, k)) {
        Logger::Instance().log(4, "Unsupported pixel type to image.");
        return false;
    }
    std::int32_t error = 0;
    OpenCL::Context::KERNEL* kernel = openclContext->createKernel(k.name, streamId, error);
    if (!kernel || error != 0)
        return false;
    const cl_int width = static_cast<cl_int>(source->width), height = static_cast<cl_int>(source->height);
    // Arguments go by position: buffers, size, channel count, limits, factor, then the three
    // weights as separate floats in sample order.
    status = setArgs(kernel->kernel, source->buffer->clMem(), result->buffer->clMem(), width, height,
                     static_cast<cl_int>(source->numChannels), k.minimum, k.maximum, saturation, k.weights[0],
                     k.weights[1], k.weights[2]);
    // The order of the two tests matters: the kernel is run only once all arguments have been
    // accepted.
    if (status != CL_SUCCESS ||
        openclContext->execute(kernel->kernel, {width, height}, streamId) != CL_SUCCESS)
        return false;
    results.push_back(result);
    return true;
}

} // namespace ZarnImageProcessing
