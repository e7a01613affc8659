/*
 * Runs one kernel over a single input image, with the strength taken from the amount in the base
 * class. processMetal picks the kernel variant and the sample range from the input's pixel type,
 * makes a result like the input, encodes the kernel on the component's stream and appends the
 * result. A missing input or an unsupported type returns false before a result is made.
 */
#include "imaging/metal/components/Alchemy_MetalComponent.h"

#include "core/Logger.h"
#include "imaging/metal/components/ColourComponentSupport.h"

namespace ZarnImageProcessing {

// The amount is 0 until set up: a run before setup leaves the frame as it is.
Alchemy_MetalComponent::Alchemy_MetalComponent(Context* processingContext, Metal::Context* context)
    : AmountMetalComponent(processingContext, context, 0.0f)
{
}

bool Alchemy_MetalComponent::processMetal()
{
    const boost::shared_ptr<MetalMemImageParameter> input = getOneImageParameter();
    if (!input)
        return false;
    const char* suffix = metalcolour::kernelSuffix(input->pixelType, metalcolour::SuffixForm::Plain);
    if (!suffix) {
        Logger::Instance().log(4, "Unsupported pixel type to image.");
        return false;
    }
    const float maximum = metalcolour::sampleMaximum(input->pixelType);
    // Half-float samples can be negative, so their range runs from -65504 to 65504; integer
    // samples start at 0.
    const float minimum =
        input->pixelType == PixelType_RBHF || input->pixelType == PixelType_RBHA ? -maximum : 0.0f;
    boost::shared_ptr<MetalMemImageParameter> result = makeResultLike(*input, "Alchemy Result Image");
    const auto width = static_cast<std::int32_t>(input->width);
    const auto height = static_cast<std::int32_t>(input->height);
    ScopedCommandBuffer commands(metalContext->createCommandBuffer(streamIndex, "Alchemy"));
    // The suffix completes the kernel name: a BGR8 input runs alchemy_kernel_unsigned_char.
    KernelHelper(*this, commands.get(), std::string("alchemy_kernel_") + suffix)
        .arg(input->buffer)
        .arg(result->buffer)
        .arg(width)
        .arg(height)
        .arg(static_cast<std::int32_t>(input->numChannels))
        .arg(minimum)
        .arg(maximum)
        .arg(m_amount)
        .setGlobalSize(std::uint32_t(width), std::uint32_t(height))
        .enqueue();
    commands.commit();
    results.push_back(result);
    return true;
}

} // namespace ZarnImageProcessing
