/*
 * Places an image on a canvas of the configured size, entirely in device memory. processOpenCL
 * allocates the canvas, zero() clears it and copy() then lays the picture over it, using the same
 * placement calculation as the CPU component. The clearing must come first, as it covers the whole
 * buffer and would otherwise erase the picture.
 */
#include "imaging/opencl/Pad_OCLComponent.h"

#include "core/Logger.h"
#include "imaging/opencl/OCLComponentInput.h"
#include "imaging/opencl/kernels/OutputStageKernels.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <vector>

namespace ZarnImageProcessing {

Pad_OCLComponent::Pad_OCLComponent(Context* processingContext, OpenCL::Context* clContext)
    : OpenCLComponent(processingContext, clContext)
{
    if (openclContext && openclContext->store())
        OpenCL::kernels::ensureOutputStageKernels(*openclContext->store());
}

void Pad_OCLComponent::setup(bool copyResultsToHost, PixelType pixelType,
                             const Pad_Component_Settings& padSettings)
{
    OpenCLComponent::setup(copyResultsToHost, pixelType);
    settings = padSettings;
}

bool Pad_OCLComponent::processOpenCL()
{
    Logger& log = Logger::Instance();
    const boost::shared_ptr<CLMemImageParameter> source = OCLComponentInput::take(*this);
    if (!source)
        return false;
    // Nothing to pad: the source parameter itself is passed on, sharing its buffer.
    if (source->width == settings.width && source->height == settings.height) {
        results.push_back(source);
        return true;
    }
    log.log(11, "Padding Image from (%d, %d) to (%d, %d)", static_cast<int>(source->width),
            static_cast<int>(source->height), static_cast<int>(settings.width),
            static_cast<int>(settings.height));
    log.log(11, "Pixel Size: %d", static_cast<int>(source->pixelSize));

    auto result = boost::make_shared<CLMemImageParameter>("Padded Image");
    result->describeAs(*source);
    result->hostData = source->hostData;
    result->width = settings.width;
    result->height = settings.height;
    // Canvas rows are packed, with no bytes between them: 100 x 50 pixels of 6 bytes give a stride
    // of 600 and a buffer of 30000 bytes.
    result->stride = settings.width * source->pixelSize;
    result->bufferSize = source->pixelSize * settings.width * settings.height;
    cl_int status = CL_SUCCESS;
    result->buffer =
        openclContext->createBuffer(CL_MEM_READ_WRITE, result->bufferSize, nullptr, streamId, status);
    if (!result->buffer || status != CL_SUCCESS)
        return false;
    if (!zero(*result) || !copy(*source, *result))
        return false;
    results.push_back(result);
    return true;
}

// Clears the buffer in 4-byte words with a kernel, then writes the remaining bytes from the host.
// A 5 x 3 canvas of 6-byte pixels has 90 bytes: 22 words cover 88 and the tail is 2.
bool Pad_OCLComponent::zero(const CLMemImageParameter& result)
{
    Logger& log = Logger::Instance();
    std::int32_t error = 0;
    OpenCL::Context::KERNEL* kernel = openclContext->createKernel("cl_memset", streamId, error);
    if (!kernel || error != 0) {
        // A missing kernel without an error code is logged as 1, since 0 would read as CL_SUCCESS.
        log.log(3, "Error acquiring kernel: %s", OpenCL::Context::print_err(error ? error : 1));
        return false;
    }
    const cl_mem memory = result.buffer->clMem();
    const std::uint64_t words = result.bufferSize / 4;
    cl_int status = setArgs(kernel->kernel, memory, cl_int(0));
    if (status == CL_SUCCESS && words > 0)
        status = openclContext->execute_async(kernel->kernel, {static_cast<int>(words)}, streamId);
    // The kernel is only queued above; waiting here means the clearing is done before the tail is
    // written and the picture copied.
    if (status == CL_SUCCESS)
        status = openclContext->finish(streamId);
    // The last one to three bytes of a size that is not a multiple of 4 lie beyond the words.
    const std::uint64_t tail = result.bufferSize - words * 4;
    if (status == CL_SUCCESS && tail > 0) {
        // A local array, so the write below is blocking (CL_TRUE): the bytes must be read before
        // it goes out of scope.
        const std::uint8_t zeros[4] = {0, 0, 0, 0};
        status =
            openclContext->api().clEnqueueWriteBuffer(openclContext->stream_command_queue(streamId), memory,
                                                      CL_TRUE, words * 4, tail, zeros, 0, nullptr, nullptr);
    }
    if (status != CL_SUCCESS) {
        log.log(3, "Error zeroing destination buffer! %s", OpenCL::Context::print_err(status));
        return false;
    }
    return true;
}

// Turns the placement into byte ranges and queues one buffer copy for each, without waiting for
// them to finish. Offsets are computed from width and pixel size, not from the stride, so source
// rows are taken to be packed.
bool Pad_OCLComponent::copy(const CLMemImageParameter& source, const CLMemImageParameter& result)
{
    // The window the CPU pad keeps: a smaller canvas takes the centre of the source, never a zero column.
    const Pad_Component::Placement at = Pad_Component::placement(
        static_cast<std::int64_t>(source.width), static_cast<std::int64_t>(source.height),
        static_cast<std::int64_t>(result.width), static_cast<std::int64_t>(result.height));
    // No overlap between picture and canvas: the canvas stays all zero, which counts as success.
    if (at.columns <= 0 || at.rows <= 0)
        return true;
    const std::uint64_t p = source.pixelSize;
    const std::uint64_t sourceRow = source.width * p, resultRow = result.width * result.pixelSize;
    const std::uint64_t rowBytes = static_cast<std::uint64_t>(at.columns) * p;

    // One buffer copy: byte offsets into source and canvas, and a length in bytes.
    struct Copy
    {
        std::uint64_t from, to, bytes;
    };
    std::vector<Copy> copies;
    // With equal widths the kept rows lie end to end in both buffers. For 600-byte rows, 50 rows
    // placed at canvas row 10 become one copy of 30000 bytes to offset 6000.
    if (source.width == result.width) {
        // Whole rows: one block.
        copies.push_back({static_cast<std::uint64_t>(at.inputRow) * sourceRow,
                          static_cast<std::uint64_t>(at.frameRow) * resultRow,
                          static_cast<std::uint64_t>(at.rows) * sourceRow});
    } else {
        // One copy per row, because the canvas has other pixels between them. With 2-byte pixels,
        // a source 4 wide on a canvas 8 wide, placed at row 1, column 2, sends row 0 from byte 0
        // to (1 * 8 + 2) * 2 = 20 and row 1 from byte 8 to 36.
        for (std::int64_t r = 0; r < at.rows; ++r)
            copies.push_back(
                {static_cast<std::uint64_t>((at.inputRow + r) * static_cast<std::int64_t>(source.width) +
                                            at.inputColumn) *
                     p,
                 static_cast<std::uint64_t>((at.frameRow + r) * static_cast<std::int64_t>(result.width) +
                                            at.frameColumn) *
                     result.pixelSize,
                 rowBytes});
    }

    const cl_command_queue queue = openclContext->stream_command_queue(streamId);
    const cl_mem from = source.buffer->clMem(), to = result.buffer->clMem();
    // A range that does not fit is skipped without failing the call, so its part of the canvas
    // stays zero. Empty ranges are skipped as well, since OpenCL rejects a copy of size 0.
    for (const Copy& c : copies) {
        // Never past either buffer, whatever the source's buffer size claims.
        if (c.bytes == 0 || c.from + c.bytes > source.bufferSize || c.to + c.bytes > result.bufferSize)
            continue;
        const cl_int status = openclContext->api().clEnqueueCopyBuffer(queue, from, to, c.from, c.to, c.bytes,
                                                                       0, nullptr, nullptr);
        if (status != CL_SUCCESS) {
            Logger::Instance().log(3, "Error: Failed to copy buffer! %s", OpenCL::Context::print_err(status));
            return false;
        }
    }
    return true;
}

} // namespace ZarnImageProcessing
