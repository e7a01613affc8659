/*
 * Grades one image with two kernels encoded one after the other. The first reads the input and
 * writes the result; the second reads and writes that result, so their order must not change. The
 * parameters stay as setup left them, and each run packs them afresh for the kernels.
 */
#include "imaging/metal/components/CDL_MetalComponent.h"

#include "core/Logger.h"
#include "imaging/metal/components/ColourComponentSupport.h"

namespace ZarnImageProcessing {

CDL_MetalComponent::CDL_MetalComponent(Context* processingContext, Metal::Context* context)
    : MetalComponent(processingContext, context)
{
    requiredInputs = 1;
}

void CDL_MetalComponent::setup(bool copyResultsToHost, PixelType pixelType,
                               const boost::array<float, 3>& slope, const boost::array<float, 3>& offset,
                               const boost::array<float, 3>& power, float saturation)
{
    m_slope = slope;
    m_offset = offset;
    m_power = power;
    m_saturation = saturation;
    MetalComponent::setup(copyResultsToHost, pixelType);
}

bool CDL_MetalComponent::processMetal()
{
    const boost::shared_ptr<MetalMemImageParameter> input = getOneImageParameter();
    if (!input)
        return false;
    const char* suffix = metalcolour::kernelSuffix(input->pixelType, metalcolour::SuffixForm::Long);
    // Tested before the result is made, so an unsupported type costs no device memory.
    if (!suffix) {
        Logger::Instance().log(3, "Invalid pixel type for CDL");
        return false;
    }
    // Goes to both kernels: 255 for BGR8, 65535 for RB6I and 65504 for the half-float types.
    const float maximum = metalcolour::sampleMaximum(input->pixelType);
    boost::shared_ptr<MetalMemImageParameter> result = makeResultLike(*input, input->name);
    // Grouped by parameter and not by channel: slope at 0 to 2, offset at 3 to 5, power at 6 to 8.
    // The kernel receives plain bytes, so this order is part of its interface.
    const float sop[9] = {m_slope[0],  m_slope[1], m_slope[2], m_offset[0], m_offset[1],
                          m_offset[2], m_power[0], m_power[1], m_power[2]};
    // One flag per channel, 0 where slope, offset and power change nothing and -1 otherwise. A
    // slope of {1, 1.2, 1} with offset 0 and power 1 gives {0, -1, 0}.
    std::int32_t flags[3];
    for (int c = 0; c < 3; ++c) {
        // Exact comparisons: a NaN counts as a difference.
        const bool identity = m_slope[c] == 1.0f && m_offset[c] == 0.0f && m_power[c] == 1.0f;
        flags[c] = identity ? 0 : -1;
    }
    const auto width = static_cast<std::int32_t>(input->width);
    const auto height = static_cast<std::int32_t>(input->height);
    ScopedCommandBuffer commands(metalContext->createCommandBuffer(streamIndex, "CDL"));
    KernelHelper(*this, commands.get(), std::string("cdl_sop_kernel_") + suffix)
        .arg(input->buffer)
        .arg(result->buffer)
        .arg(width)
        .arg(height)
        .bytes(sop, sizeof sop)
        .bytes(flags, sizeof flags)
        .arg(maximum)
        .setGlobalSize(std::uint32_t(width), std::uint32_t(height))
        .enqueue();
    // In place on the result.
    KernelHelper(*this, commands.get(), std::string("cdl_sat_kernel_") + suffix)
        .arg(result->buffer)
        .arg(result->buffer)
        .arg(width)
        .arg(height)
        .arg(m_saturation)
        .arg(maximum)
        .setGlobalSize(std::uint32_t(width), std::uint32_t(height))
        .enqueue();
    // Committed once, after both kernels are encoded.
    commands.commit();
    results.push_back(result);
    return true;
}

} // namespace ZarnImageProcessing
