/*
 * Maps a frame's samples into a narrower black-to-white range by running one kernel with constants
 * looked up by pixel type. processMetal checks readiness and input, hands half-float frames
 * straight on, finds the table row, then encodes a single pass and appends its result to results.
 * A row ties a kernel name to the memory layout that kernel reads, so a new pixel type needs a row
 * and a kernel that agree.
 */
#include "imaging/metal/components/RestrictedRange_MetalComponent.h"

#include "core/Logger.h"

namespace ZarnImageProcessing {

namespace {

// One supported pixel type with its constants, in that type's own sample units: for 8 bits, 16 +
// 255 * 219/255 gives the white of 235.
struct LegalRange
{
    PixelType type;
    float black;
    float scale;
    // The uchar and ushort kernels step by this; the r210 and DPX kernels take one four-byte word
    // per pixel and do not read it.
    std::int32_t samplesPerPixel;
    const char* kernel;
    float white; // logged only
};

// This component's own constants.
const LegalRange kLegalRanges[] = {
    {PixelType_BGR8, 16.0f, 219.0f / 255.0f, 3, "restricted_range_kernel_uchar", 235.0f},
    {PixelType_BRA8, 16.0f, 219.0f / 255.0f, 4, "restricted_range_kernel_uchar", 235.0f},
    {PixelType_422I, 16.0f, 219.0f / 255.0f, 2, "restricted_range_kernel_uchar", 235.0f},
    {PixelType_RB6I, 4096.0f, 0.85546875f, 3, "restricted_range_kernel_ushort", 60160.0f},
    {PixelType_RGBA, 4096.0f, 0.85546875f, 4, "restricted_range_kernel_ushort", 60160.0f},
    {PixelType_r210, 64.0f, 0.85546875f, 3, "restricted_range_kernel_r210", 940.0f},
    {PixelType_DP0B, 64.0f, 0.85546875f, 3, "restricted_range_kernel_dpx_10", 940.0f},
};

} // namespace

RestrictedRange_MetalComponent::RestrictedRange_MetalComponent(Context* processingContext,
                                                               Metal::Context* context)
    : MetalComponent(processingContext, context)
{
    requiredInputs = 1;
}

bool RestrictedRange_MetalComponent::processMetal()
{
    Logger& log = Logger::Instance();
    if (!isReady())
        return false;
    if (parameterSets.size() < requiredInputs) {
        log.log(4, "Not enough parameters to Metal effect");
        return false;
    }
    const boost::shared_ptr<MetalMemImageParameter> input = getOneImageParameter();
    if (!input)
        return false;
    if (input->pixelType == PixelType_RBHF || input->pixelType == PixelType_RBHA) {
        // The input object itself becomes the result, so both share one buffer.
        results.push_back(input);
        return true;
    }
    const LegalRange* range = nullptr;
    // Each type has one row, so running on after a match changes nothing.
    for (const LegalRange& row : kLegalRanges)
        if (row.type == input->pixelType)
            range = &row;
    if (!range) {
        log.log(4, "Unsupported pixel type for SMPTE Restricted Range");
        return false;
    }
    log.log(11, "Applying SMPTE Restricted Range.\nMin: %f\nMax: %f\nRange: %f", double(range->black),
            double(range->white), double(range->scale));
    boost::shared_ptr<MetalMemImageParameter> result =
        makeResultLike(*input, "Restricted Range Result Image");
    const auto width = static_cast<std::int32_t>(input->width);
    const auto height = static_cast<std::int32_t>(input->height);
    ScopedCommandBuffer commands(metalContext->createCommandBuffer(streamIndex, "Restricted Range"));
    // The kernels read arguments by position, 0 to 6 in this order, with black and scale as
    // floats.
    KernelHelper(*this, commands.get(), range->kernel)
        .arg(input->buffer)
        .arg(result->buffer)
        .arg(width)
        .arg(height)
        .arg(range->black)
        .arg(range->scale)
        .arg(range->samplesPerPixel)
        .setGlobalSize(std::uint32_t(width), std::uint32_t(height))
        .enqueue();
    commands.commit();
    results.push_back(result);
    return true;
}

} // namespace ZarnImageProcessing
