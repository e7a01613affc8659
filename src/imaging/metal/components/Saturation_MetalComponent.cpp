/*
 * Runs one saturation kernel over the frame, with the sample limits and luma weights chosen by
 * pixel type. The amount comes from the base class, which the constructor starts at 1.
 * processMetal settles the suffix, limits and weight order in one switch before it creates the
 * result or a command buffer, so an unsupported type costs no device work.
 */
#include "imaging/metal/components/Saturation_MetalComponent.h"

#include "core/Logger.h"
#include "imaging/cpu/GradingFormulas.h"

namespace ZarnImageProcessing {

Saturation_MetalComponent::Saturation_MetalComponent(Context* processingContext, Metal::Context* context)
    : AmountMetalComponent(processingContext, context, 1.0f)
{
}

bool Saturation_MetalComponent::processMetal()
{
    const boost::shared_ptr<MetalMemImageParameter> input = getOneImageParameter();
    if (!input)
        return false;
    const char* suffix = nullptr;
    float minimum = 0.0f, maximum = 0.0f;
    // The weights in the order the samples lie in memory.
    float weights[3] = {formulas::kSaturationWeightR, formulas::kSaturationWeightG,
                        formulas::kSaturationWeightB};
    switch (input->pixelType) {
    case PixelType_BGR8:
        suffix = "uchar", maximum = 255.0f;
        // Blue lies first in BGR memory, so the red and blue weights trade places; green stays in
        // the middle.
        std::swap(weights[0], weights[2]);
        break;
    case PixelType_RB6I:
        suffix = "ushort", maximum = 65535.0f;
        break;
    case PixelType_RBHF:
    case PixelType_RBHA:
        // Half samples can be negative, so the lower limit is the lowest finite half, -65504,
        // instead of 0.
        suffix = "half", minimum = -65504.0f, maximum = 65504.0f;
        break;
    // Returning here also keeps suffix from being null where the kernel name is built.
    default:
        Logger::Instance().log(4, "Unsupported pixel type to image.");
        return false;
    }
    boost::shared_ptr<MetalMemImageParameter> result = makeResultLike(*input, "Saturation Result Image");
    const auto width = static_cast<std::int32_t>(input->width);
    const auto height = static_cast<std::int32_t>(input->height);
    ScopedCommandBuffer commands(metalContext->createCommandBuffer(streamIndex, "Saturation"));
    KernelHelper(*this, commands.get(), std::string("saturation_kernel_") + suffix)
        .arg(input->buffer)
        .arg(result->buffer)
        .arg(width)
        .arg(height)
        .arg(static_cast<std::int32_t>(input->numChannels))
        .arg(minimum)
        .arg(maximum)
        .arg(m_amount)
        .arg(weights[0])
        .arg(weights[1])
        .arg(weights[2])
        .setGlobalSize(std::uint32_t(width), std::uint32_t(height))
        .enqueue();
    commands.commit();
    results.push_back(result);
    return true;
}

} // namespace ZarnImageProcessing
