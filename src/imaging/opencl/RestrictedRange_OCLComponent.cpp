/*
 * Compresses full-range samples into legal video range by running one kernel over the image, with
 * levels chosen by pixel type. mappingFor() is a pure lookup that supplies kernel name, minimum,
 * range and sample count, and processOpenCL() turns these into kernel arguments. Half-float images
 * skip the kernel, and a type without a mapping fails the component.
 */
#include "imaging/opencl/RestrictedRange_OCLComponent.h"

#include "core/Logger.h"
#include "imaging/opencl/OCLComponentInput.h"
#include "imaging/opencl/kernels/OutputStageKernels.h"

namespace ZarnImageProcessing {

namespace {

// 219 / 255 and 56064 / 65536 (= 876 / 1024): the CPU twin's constants.
constexpr float kRange8 = 0.85882354f;
// As a pure ratio this serves the 16-bit and the 10-bit types alike. Full white in 16 bits gives
// 4096 + 65535 x 0.85546875, about 60159; in 10 bits 64 + 1023 x 0.85546875, about 939.
constexpr float kRange16 = 0.85546875f;

} // namespace

RestrictedRange_OCLComponent::RestrictedRange_OCLComponent(Context* processingContext,
                                                           OpenCL::Context* clContext)
    : OpenCLComponent(processingContext, clContext)
{
    if (openclContext && openclContext->store())
        OpenCL::kernels::ensureOutputStageKernels(*openclContext->store());
}

// When the result is false, the caller's mapping is left as it was.
bool RestrictedRange_OCLComponent::mappingFor(PixelType type, Mapping& mapping)
{
    switch (type) {
    case PixelType_RB6I:
        mapping = {"smpteRestrictedValues_kernel_unsigned_short", 4096.0f, kRange16, 3, 60160.0f};
        return true;
    case PixelType_RGBA:
        mapping = {"smpteRestrictedValues_kernel_unsigned_short", 4096.0f, kRange16, 4, 60160.0f};
        return true;
    case PixelType_BRA8:
        mapping = {"smpteRestrictedValues_kernel_unsigned_char", 16.0f, kRange8, 4, 235.0f};
        return true;
    case PixelType_BGR8:
        mapping = {"smpteRestrictedValues_kernel_unsigned_char", 16.0f, kRange8, 3, 235.0f};
        return true;
    case PixelType_422I:
        mapping = {"smpteRestrictedValues_kernel_unsigned_char", 16.0f, kRange8, 2, 235.0f};
        return true;
    // The two 10-bit types have kernels of their own, and their levels are the 16-bit ones divided
    // by 64: 4096 / 64 = 64 and 60160 / 64 = 940.
    case PixelType_r210:
        mapping = {"smpteRestrictedValues_kernel_r210", 64.0f, kRange16, 3, 940.0f};
        return true;
    case PixelType_DP0B:
        mapping = {"smpteRestrictedValues_kernel_dpx_10", 64.0f, kRange16, 3, 940.0f};
        return true;
    default:
        return false;
    }
}

bool RestrictedRange_OCLComponent::processOpenCL()
{
    Logger& log = Logger::Instance();
    const boost::shared_ptr<CLMemImageParameter> source = OCLComponentInput::take(*this);
    if (!source)
        return false;
    // This test has to come before mappingFor(), which returns false for the half types and would
    // turn the hand-on into a failure. The source object itself is pushed, so no buffer is
    // allocated.
    if (source->pixelType == PixelType_RBHF || source->pixelType == PixelType_RBHA) {
        results.push_back(source);
        return true;
    }
    Mapping mapping{};
    if (!mappingFor(source->pixelType, mapping)) {
        log.log(4, "Unsupported pixel type for SMPTE Restricted Range");
        return false;
    }
    log.log(11, "Applying SMPTE Restricted Range.\nMin: %f\nMax: %f\nRange: %f", mapping.minimum,
            mapping.maximum, mapping.range);
    std::int32_t error = 0;
    OpenCL::Context::KERNEL* kernel = openclContext->createKernel(mapping.kernel, streamId, error);
    if (!kernel || error != 0) {
        log.log(3, "Failure acquire kernel.");
        return false;
    }
    cl_int status = CL_SUCCESS;
    const boost::shared_ptr<CLMemImageParameter> result =
        newResultImage(*source, "Restricted Range Result Image", CL_MEM_READ_WRITE, status);
    if (!result)
        return false;
    const cl_int width = static_cast<cl_int>(source->width), height = static_cast<cl_int>(source->height);
    // Arguments are set by position, and range goes before minimum, the reverse of their order in
    // Mapping. Swapping the two would still compile, since both are floats.
    status = setArgs(kernel->kernel, source->buffer->clMem(), result->buffer->clMem(), width, height,
                     cl_int(mapping.samplesPerPixel), mapping.range, mapping.minimum);
    if (status != CL_SUCCESS) {
        log.log(3, "Failure to set SMPTE kernel args: %d", status);
        return false;
    }
    // The global size is width x height, so there is one work item per pixel; the sample count is
    // passed as an argument.
    if (openclContext->execute(kernel->kernel, {width, height}, streamId) != CL_SUCCESS) {
        log.log(3, "Failure to execute SMPTE Restricted Range Kernel.");
        return false;
    }
    results.push_back(result);
    return true;
}

} // namespace ZarnImageProcessing
