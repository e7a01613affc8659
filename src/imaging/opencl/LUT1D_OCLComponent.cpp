/*
 * Applies a one-dimensional lookup table per channel to an image on the device. setup keeps a
 * shared reference to the table; processOpenCL uploads its three curves to separate buffers, picks
 * the kernel by sample type and runs it over the pixels. The result is published only if every
 * step succeeds.
 */
#include "imaging/opencl/LUT1D_OCLComponent.h"

#include "core/Logger.h"
#include "imaging/core/DemosaicCache.h"

namespace ZarnImageProcessing {

LUT1D_OCLComponent::LUT1D_OCLComponent(Context* processingContext, OpenCL::Context* clContext)
    : OpenCLComponent(processingContext, clContext)
{
}

LUT1D_OCLComponent::~LUT1D_OCLComponent() = default;

void LUT1D_OCLComponent::setup(bool copyResultsToHost, PixelType pixelType,
                               boost::shared_ptr<LUT1DCacheStore> table)
{
    lut = std::move(table);
    OpenCLComponent::setup(copyResultsToHost, pixelType);
}

bool LUT1D_OCLComponent::processOpenCL()
{
    Logger& log = Logger::Instance();
    boost::shared_ptr<CLMemImageParameter> input = getOneImageParameter();
    if (!input || !input->buffer)
        return false;
    if (!lut || !lut->table || lut->entryCount < 1) {
        log.log(3, "Unable to create OpenCL 1D LUT Buffer: %s", "no table");
        return false;
    }
    boost::shared_ptr<CLMemImageParameter> result = newResultImage(*input, input->name);
    if (!result)
        return false;
    cl_int status = CL_SUCCESS;
    const int entries = lut->entryCount;
    // Size of one channel's curve, at 4 bytes an entry; 256 entries take 1024 bytes.
    const std::uint64_t bytes = 4ull * static_cast<std::uint64_t>(entries);
    OpenCL::Context::BufferRef tables[3];
    for (auto& table : tables) {
        table = openclContext->createBuffer(CL_MEM_READ_ONLY, bytes, nullptr, streamId, status);
        if (!table || status != CL_SUCCESS) {
            log.log(3, "Unable to create OpenCL 1D LUT Buffer: %s", OpenCL::Context::print_err(status));
            return false;
        }
    }
    for (int c = 0; c < 3; ++c) {
        // The curves lie one after another in the host table, so with 256 entries channel 2 starts
        // at element 512. The offset counts elements, while bytes is a byte count.
        status = openclContext->writeBuffer(tables[c], lut->table.get() + c * entries, bytes, streamId);
        if (status != CL_SUCCESS) {
            log.log(3, "Error writing LUT to GPU memory: %s", OpenCL::Context::print_err(status));
            return false;
        }
    }
    // Null marks a pixel type for which there is no kernel.
    const char* suffix = sampleSuffix(input->pixelType);
    if (!suffix) {
        log.log(3, "Invalid pixel type for 1D LUT");
        return false;
    }
    std::int32_t error = 0;
    OpenCL::Context::KERNEL* kernel =
        openclContext->createKernel(std::string("lut1d_kernel_") + suffix, streamId, error);
    if (!kernel || error != 0) {
        log.log(3, "Error creating 1D LUT Kernel");
        return false;
    }
    const cl_int width = static_cast<cl_int>(input->width);
    const cl_int height = static_cast<cl_int>(input->height);
    // setArgs is evaluated first and its status passed in, so runOverPixels can report a failed
    // argument with the first message and a failed run with the second. The table buffers are
    // local references and live until this function returns.
    if (!runOverPixels(kernel->kernel,
                       setArgs(kernel->kernel, input->buffer->clMem(), result->buffer->clMem(),
                               tables[0]->clMem(), tables[1]->clMem(), tables[2]->clMem(), width, height,
                               cl_int(entries), sampleScale(input->pixelType)),
                       *input, "Error setting 1D LUT Kernel Args", "Error running 1D LUT kernel"))
        return false;
    results.push_back(result);
    return true;
}

} // namespace ZarnImageProcessing
