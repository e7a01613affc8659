/*
 * Counts the channel values of a BGR8 frame into a device buffer. processOpenCL creates the
 * buffer, clears it, runs the counting kernel with a fixed group size, and passes the buffer on as
 * an image parameter. The clearing has to come before the launch, because the kernel adds to what
 * the buffer holds.
 */
#include "imaging/opencl/Histogram_OCLComponent.h"

#include "core/Logger.h"

#include <boost/make_shared.hpp>

#include <vector>

namespace ZarnImageProcessing {

namespace {
// Three channels of 256 bins, each a 4-byte count: 3072 bytes.
constexpr std::uint64_t kHistogramBytes = 768 * 4;
}

Histogram_OCLComponent::Histogram_OCLComponent(Context* processingContext, OpenCL::Context* clContext)
    : OpenCLComponent(processingContext, clContext)
{
}

void Histogram_OCLComponent::setup(bool copyResultsToHost)
{
    // The type given to the base class is that of the histogram, not of the frame to be counted.
    OpenCLComponent::setup(copyResultsToHost, kHistogramType);
}

bool Histogram_OCLComponent::processOpenCL()
{
    Logger& log = Logger::Instance();
    boost::shared_ptr<CLMemImageParameter> input = getOneImageParameter();
    if (!input)
        return false;
    auto result = boost::make_shared<CLMemImageParameter>("Histogram");
    result->pixelType = kHistogramType;
    result->bufferSize = kHistogramBytes;
    cl_int status = CL_SUCCESS;
    result->buffer =
        openclContext->createBuffer(CL_MEM_READ_WRITE, kHistogramBytes, nullptr, streamId, status);
    if (!result->buffer || status != CL_SUCCESS) {
        log.log(4, "Error creating histogram buffer! %s", OpenCL::Context::print_err(status));
        return false;
    }
    // Pooled memory holds old counts: start every histogram from zero.
    const std::vector<std::uint32_t> zeros(768, 0);
    // The byte count must equal the size of zeros, 768 * 4, or the write would read past the
    // vector.
    status = openclContext->writeBuffer(result->buffer, zeros.data(), kHistogramBytes, streamId);
    if (status != CL_SUCCESS) {
        log.log(4, "Error creating histogram buffer! %s", OpenCL::Context::print_err(status));
        return false;
    }
    // A frame of another pixel type skips the kernel and yields a histogram of zeros.
    if (input->pixelType == PixelType_BGR8) {
        const std::string name = "histogram_kernel_unsigned_char";
        std::int32_t error = 0;
        OpenCL::Context::KERNEL* kernel = openclContext->createKernel(name, streamId, error);
        // The kernel gets the pixel count as an argument because the global size below depends on
        // the device, not on the frame.
        const cl_int pixels = static_cast<cl_int>(input->height * input->width);
        if (!kernel || error != 0) {
            log.log(4, "Error obtaining OpenCL kernel %s: %s", name.c_str(),
                    OpenCL::Context::print_err(error));
        } else if ((status = setArgs(kernel->kernel, input->buffer->clMem(), result->buffer->clMem(),
                                     pixels)) != CL_SUCCESS) {
            log.log(3, "Error setting arguments to OpenCL kernel %s: %s", name.c_str(),
                    OpenCL::Context::print_err(status));
        } else {
            // The group size is fixed by the kernel's local bins; the context's launch rule would widen it
            // on CPU devices.
            const std::size_t global =
                std::size_t(std::max<std::uint32_t>(openclContext->device().computeUnits, 1)) * 512;
            // The global size is a multiple of this, as a launch with an explicit group size
            // needs: two groups per compute unit. Eight units give 4096 work items in 16 groups; a
            // reported count of 0 is treated as one unit.
            const std::size_t local = 256;
            cl_command_queue queue = openclContext->stream_command_queue(streamId);
            status = openclContext->api().clEnqueueNDRangeKernel(queue, kernel->kernel, 1, nullptr, &global,
                                                                 &local, 0, nullptr, nullptr);
            // Wait only if the launch was accepted; status then carries an error from either call
            // to the log below.
            if (status == CL_SUCCESS)
                status = openclContext->finish(streamId);
            if (status != CL_SUCCESS)
                log.log(3, "Error executing OpenCL kernel %s: %s", name.c_str(),
                        OpenCL::Context::print_err(status));
        }
    }
    results.push_back(result);
    return true;
}

} // namespace ZarnImageProcessing
