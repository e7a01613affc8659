/*
 * Grades an image on the device with two kernel runs that share one result buffer. The values kept
 * by setup are packed into two small read-only buffers, nine floats and three flags, and both
 * kernels are picked by the input's sample type. The first run reads the input and writes the
 * result; the second applies saturation to that result in place. The result is published once both
 * runs have succeeded, and a failing step ends the frame with false.
 */
#include "imaging/opencl/CDL_OCLComponent.h"

#include "core/Logger.h"
#include "imaging/opencl/OCLNameHash.h"

namespace ZarnImageProcessing {

CDL_OCLComponent::CDL_OCLComponent(Context* processingContext, OpenCL::Context* clContext)
    : OpenCLComponent(processingContext, clContext)
{
    requiredInputs = 1;
}

// Has to run before the first frame: until then slope and power hold 0, not the neutral 1.
void CDL_OCLComponent::setup(bool copyResultsToHost, PixelType pixelType,
                             const boost::array<float, 3>& slopeValues,
                             const boost::array<float, 3>& offsetValues,
                             const boost::array<float, 3>& powerValues, float saturationValue)
{
    slope = slopeValues;
    offset = offsetValues;
    power = powerValues;
    saturation = saturationValue;
    OpenCLComponent::setup(copyResultsToHost, pixelType);
}

boost::array<cl_int, 3> CDL_OCLComponent::channelFlags() const
{
    boost::array<cl_int, 3> flags{};
    // The three tests are joined before ?: picks the value. Slope {1.2, 1, 1} with offsets 0 and
    // powers 1 gives {-1, 0, 0}. In -1 every bit is set, which is how OpenCL C vector comparisons
    // express true.
    for (int c = 0; c < 3; ++c)
        flags[c] = !(slope[c] == 1.0f) || !(offset[c] == 0.0f) || !(power[c] == 1.0f) ? -1 : 0;
    return flags;
}

bool CDL_OCLComponent::processOpenCL()
{
    Logger& log = Logger::Instance();
    boost::shared_ptr<CLMemImageParameter> input = getOneImageParameter();
    if (!input || !input->buffer)
        return false;
    boost::shared_ptr<CLMemImageParameter> result = newResultImage(*input, input->name);
    if (!result)
        return false;
    const std::string effect = details();
    float sop[9];
    // Grouped by quantity, not by channel: 0..2 slope, 3..5 offset, 6..8 power, so the offset of
    // channel 1 sits at index 4.
    for (int c = 0; c < 3; ++c) {
        sop[c] = slope[c];
        sop[3 + c] = offset[c];
        sop[6 + c] = power[c];
    }
    const boost::array<cl_int, 3> flags = channelFlags();
    // Logs its own failure and returns an empty reference, so callers need just a null test.
    auto upload = [&](const void* data, std::uint64_t bytes) -> OpenCL::Context::BufferRef {
        cl_int made = CL_SUCCESS;
        OpenCL::Context::BufferRef buffer =
            openclContext->createBuffer(CL_MEM_READ_ONLY, bytes, nullptr, streamId, made);
        if (!buffer || made != CL_SUCCESS) {
            log.log(3, "=== Effect: %s. Failed to create buffer for 3. %s", effect.c_str(),
                    OpenCL::Context::print_err(made));
            return OpenCL::Context::BufferRef();
        }
        made = openclContext->writeBuffer(buffer, data, bytes, streamId);
        if (made != CL_SUCCESS) {
            log.log(3, "=== Effect: %s. Failed to write buffer for 3. %s", effect.c_str(),
                    OpenCL::Context::print_err(made));
            return OpenCL::Context::BufferRef();
        }
        return buffer;
    };
    OpenCL::Context::BufferRef sopBuffer = upload(sop, sizeof(sop));
    if (!sopBuffer)
        return false;
    OpenCL::Context::BufferRef flagsBuffer = upload(flags.data(), sizeof(cl_int) * 3);
    if (!flagsBuffer)
        return false;

    const char* suffix = sampleSuffix(input->pixelType);
    auto kernelFor = [&](const char* base) -> OpenCL::Context::KERNEL* {
        // Tested before the name is built, because a std::string must not be constructed from a
        // null pointer.
        if (!suffix) {
            log.log(3, "Invalid pixel type for CDL");
            return nullptr;
        }
        std::int32_t error = 0;
        OpenCL::Context::KERNEL* kernel =
            openclContext->createKernel(oclNameHash(base + std::string(suffix)), streamId, error);
        if (!kernel || error != 0) {
            log.log(3, "Error creating CDL Kernel");
            return nullptr;
        }
        return kernel;
    };
    OpenCL::Context::KERNEL* sopKernel = kernelFor("cdl_sop_kernel_");
    if (!sopKernel)
        return false;
    // Both kernels exist before either runs, so a missing second one leaves no half-graded result
    // behind.
    OpenCL::Context::KERNEL* satKernel = kernelFor("cdl_sat_kernel_");
    if (!satKernel)
        return false;

    const float maximum = sampleScale(input->pixelType);
    const cl_int width = static_cast<cl_int>(input->width);
    const cl_int height = static_cast<cl_int>(input->height);
    const cl_mem in = input->buffer->clMem();
    const cl_mem out = result->buffer->clMem();
    const char* argumentsMessage = "Error setting CDL Kernel Args";
    const char* runMessage = "Error running CDLkernel";
    // The || stops at the first failure, so saturation does not run on an unfinished result. It
    // takes out as source and destination, hence it must come second.
    if (!runOverPixels(sopKernel->kernel,
                       setArgs(sopKernel->kernel, in, out, width, height, sopBuffer->clMem(),
                               flagsBuffer->clMem(), maximum),
                       *input, argumentsMessage, runMessage) ||
        !runOverPixels(satKernel->kernel,
                       setArgs(satKernel->kernel, out, out, width, height, saturation, maximum), *input,
                       argumentsMessage, runMessage))
        return false;
    results.push_back(result);
    return true;
}

} // namespace ZarnImageProcessing
