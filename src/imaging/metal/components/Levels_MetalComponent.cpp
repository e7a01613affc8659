/*
 * Checks and scales the levels settings on the host, then applies them to one frame with a compute
 * kernel picked by pixel type. setup() stores the settings and a validity flag and processMetal()
 * reads both, so a run needs an accepted setup() first. The output is a new image that joins the
 * results once the command buffer is committed.
 */
#include "imaging/metal/components/Levels_MetalComponent.h"

#include "core/Logger.h"
#include "imaging/metal/components/ColourComponentSupport.h"

#include <sstream>

namespace ZarnImageProcessing {

Levels_MetalComponent::Levels_MetalComponent(Context* processingContext, Metal::Context* context)
    : MetalComponent(processingContext, context)
{
    requiredInputs = 1;
}

bool Levels_MetalComponent::setup(bool copyResultsToHost, PixelType pixelType, int channelMask,
                                  float outBlack, float outWhite, float inBlack, float inWhite, float gamma)
{
    MetalComponent::setup(copyResultsToHost, pixelType);
    // A NaN in one of these values makes its comparison false, so it is refused just as black 16
    // with white 16 is. The output levels are not tested. The flag starts out false, which also
    // stops a run before any setup().
    m_valid = inWhite > inBlack && gamma > 0.0f;
    if (!m_valid) {
        Logger::Instance().log(3, "=== Levels: refused input black %g, input white %g, gamma %g", inBlack,
                               inWhite, gamma);
        return false;
    }
    // A refused call returns before this point and leaves the earlier values in place. Levels 16
    // and 235 are stored as about 0.063 and 0.922.
    m_channelMask = channelMask;
    m_outputBlack = outBlack / 255.0f;
    m_outputWhite = outWhite / 255.0f;
    m_inputBlack = inBlack / 255.0f;
    m_inputWhite = inWhite / 255.0f;
    // Gamma 2 reaches the kernel as 0.5; the check above rules out a division by zero.
    m_inverseGamma = 1.0f / gamma;
    return true;
}

std::string Levels_MetalComponent::details()
{
    std::ostringstream text;
    text << "-- Levels -- \n"
         << " Type: " << m_channelMask << "\n"
         << " Input Black: " << m_inputBlack << "\n"
         << " Input White: " << m_inputWhite << "\n"
         << " Input Gamma: " << m_inverseGamma << "\n"
         << " Output Black: " << m_outputBlack << "\n"
         << " Output White: " << m_outputWhite << "\n";
    return text.str();
}

bool Levels_MetalComponent::processMetal()
{
    const boost::shared_ptr<MetalMemImageParameter> input = getOneImageParameter();
    if (!input)
        return false;
    if (!m_valid) {
        Logger::Instance().log(3, "=== Levels: not applied, its settings were refused");
        return false;
    }
    const char* suffix = metalcolour::kernelSuffix(input->pixelType, metalcolour::SuffixForm::Plain, true);
    if (!suffix) {
        Logger::Instance().log(4, "Unsupported pixel type to image.");
        return false;
    }
    boost::shared_ptr<MetalMemImageParameter> result = makeResultLike(*input, "Levels");
    const auto width = static_cast<std::int32_t>(input->width);
    const auto height = static_cast<std::int32_t>(input->height);
    ScopedCommandBuffer commands(metalContext->createCommandBuffer(streamIndex, "Levels"));
    // The arguments carry no index, so their order has to match the kernel's parameters. The grid
    // has one thread per pixel, not per channel.
    KernelHelper(*this, commands.get(), std::string("levels_kernel_") + suffix)
        .arg(input->buffer)
        .arg(result->buffer)
        .arg(width)
        .arg(height)
        .arg(static_cast<std::int32_t>(input->numChannels))
        .arg(static_cast<std::int32_t>(m_channelMask))
        .arg(metalcolour::sampleMaximum(input->pixelType))
        .arg(m_inputBlack)
        .arg(m_inputWhite)
        .arg(m_inverseGamma)
        .arg(m_outputBlack)
        .arg(m_outputWhite)
        .setGlobalSize(std::uint32_t(width), std::uint32_t(height))
        .enqueue();
    commands.commit();
    results.push_back(result);
    return true;
}

} // namespace ZarnImageProcessing
