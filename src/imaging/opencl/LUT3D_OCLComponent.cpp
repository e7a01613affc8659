/*
 * Runs a frame through a cubic colour table on the device. setup() keeps the lattice and its edge
 * length. processOpenCL() then puts the lattice into a 3D float image on each run, picks the
 * kernel from the input's pixel type and runs it over the frame. Each failure returns before the
 * result is pushed, so a failed step adds nothing to results.
 */
#include "imaging/opencl/LUT3D_OCLComponent.h"

#include "core/Logger.h"

namespace ZarnImageProcessing {

LUT3D_OCLComponent::LUT3D_OCLComponent(Context* processingContext, OpenCL::Context* clContext)
    : OpenCLComponent(processingContext, clContext)
{
}

LUT3D_OCLComponent::~LUT3D_OCLComponent() = default;

void LUT3D_OCLComponent::setup(bool copyResultsToHost, PixelType pixelType, boost::shared_ptr<void> lattice,
                               unsigned long edgeLength)
{
    // The untyped pointer carries no size, so edgeLength must match the memory: an edge of 33
    // means 33 * 33 * 33 points of 16 bytes, 574,992 bytes in all.
    lutData = std::move(lattice);
    lutSize = static_cast<std::uint32_t>(edgeLength);
    OpenCLComponent::setup(copyResultsToHost, pixelType);
}

bool LUT3D_OCLComponent::processOpenCL()
{
    Logger& log = Logger::Instance();
    boost::shared_ptr<CLMemImageParameter> input = getOneImageParameter();
    if (!input || !input->buffer)
        return false;
    boost::shared_ptr<CLMemImageParameter> result = newResultImage(*input, input->name);
    if (!result)
        return false;
    const int s = static_cast<int>(lutSize);
    cl_int status = CL_SUCCESS;
    OpenCL::Context::ImageRef lattice;
    // Interpolation needs two points on each axis. A null table or a smaller edge skips the
    // creation and leaves status at CL_SUCCESS, which is why the log below puts CL_INVALID_VALUE
    // in its place. The row pitch is four 4-byte floats a point, 528 bytes for an edge of 33.
    if (lutData && s >= 2)
        lattice = openclContext->createImage(CL_MEM_READ_ONLY, cl_image_format{CL_RGBA, CL_FLOAT}, s, s,
                                             16 * s, s, 0, streamId, nullptr, status);
    if (!lattice || status != CL_SUCCESS) {
        log.log(3, "Unable to create OpenCL 3D LUT Buffer: %s",
                OpenCL::Context::print_err(status != CL_SUCCESS ? status : CL_INVALID_VALUE));
        return false;
    }
    status = openclContext->writeImage(lattice, s, s, s, lutData.get(), streamId);
    if (status != CL_SUCCESS) {
        log.log(3, "Error writing LUT to GPU memory: %s", OpenCL::Context::print_err(status));
        return false;
    }
    // Both half-float types share one kernel; a type not listed gives null and fails the step.
    const char* name = input->pixelType == PixelType_BGR8   ? "lut3d_unsigned_char"
                       : input->pixelType == PixelType_RB6I ? "lut3d_unsigned_short"
                       : (input->pixelType == PixelType_RBHA || input->pixelType == PixelType_RBHF)
                           ? "lut3d_kernel_half"
                           : nullptr;
    if (!name) {
        log.log(3, "Invalid pixel type for 3D LUT");
        return false;
    }
    std::int32_t error = 0;
    OpenCL::Context::KERNEL* kernel = openclContext->createKernel(name, streamId, error);
    if (!kernel || error != 0) {
        log.log(3, "Error creating 3D LUT Kernel");
        return false;
    }
    const cl_int width = static_cast<cl_int>(input->width);
    const cl_int height = static_cast<cl_int>(input->height);
    if (!runOverPixels(kernel->kernel,
                       setArgs(kernel->kernel, input->buffer->clMem(), result->buffer->clMem(),
                               lattice->clMem(), cl_int(s), width, height, sampleScale(input->pixelType)),
                       *input, "Error setting 3D LUT Kernel Args", "Error running 3D LUT kernel"))
        return false;
    results.push_back(result);
    return true;
}

} // namespace ZarnImageProcessing
