/*
 * Converts an image between two stored colour spaces with a single kernel, which getKernelName
 * picks by comparing their gamut and gamma. setup stores the pair, and processMetal passes the
 * four codes to the kernel as integers. Only BGR8 and RB6I input is accepted.
 */
#include "imaging/metal/components/ColorspaceConversion_MetalComponent.h"

#include "core/Logger.h"

#include <boost/make_shared.hpp>

namespace ZarnImageProcessing {

ColorspaceConversion_MetalComponent::ColorspaceConversion_MetalComponent(Context* processingContext,
                                                                         Metal::Context* context)
    : MetalComponent(processingContext, context)
{
    requiredInputs = 1;
}

void ColorspaceConversion_MetalComponent::setup(const pixel::ColorSpace& source,
                                                const pixel::ColorSpace& target)
{
    // Calls the base's two-argument setup: no copy to the host, and RB6I as the pixel type.
    setup(false, PixelType_RB6I);
    m_source = source;
    m_target = target;
}

std::string ColorspaceConversion_MetalComponent::getKernelName() const
{
    using Gamma = pixel::ColorSpaceGamma;
    // NONE and LINEAR both count as having no curve. A gamut change from LINEAR to NONE therefore
    // takes the gamut-only kernel, while any other gamma on either side takes the combined one.
    auto plain = [](Gamma g) { return g == Gamma::NONE || g == Gamma::LINEAR; };
    if (m_source.gamut != m_target.gamut)
        return plain(m_source.gamma) && plain(m_target.gamma) ? "gamut_conversion_kernel"
                                                              : "gamma_and_gamut_conversion_kernel";
    // With equal gamuts the gammas are compared directly, so LINEAR to NONE still counts as a
    // gamma change here.
    if (m_source.gamma != m_target.gamma)
        return "gamma_conversion_kernel";
    // Reached when gamut and gamma both match.
    return "gamma_and_gamut_conversion_kernel";
}

bool ColorspaceConversion_MetalComponent::processMetal()
{
    if (!isReady() || parameterSets.empty())
        return false;
    const boost::shared_ptr<MetalMemImageParameter> input = getOneImageParameter();
    if (!input)
        return false;
    const bool eightBit = input->pixelType == PixelType_BGR8;
    if (!eightBit && input->pixelType != PixelType_RB6I) {
        Logger::Instance().log(4, "Unsupported pixel type to image.");
        return false;
    }
    // Comes after the pixel type test, so an unsupported type fails even when the colour spaces
    // are equal.
    if (m_source == m_target) {
        // A new parameter object copied from the input, so setting its fields later leaves the
        // input's own fields alone.
        auto result = boost::make_shared<MetalMemImageParameter>(*input);
        results.push_back(result);
        return true;
    }
    boost::shared_ptr<MetalMemImageParameter> result = makeResultLike(*input, input->name);
    const auto width = static_cast<std::int32_t>(input->width);
    const auto height = static_cast<std::int32_t>(input->height);
    ScopedCommandBuffer commands(metalContext->createCommandBuffer(streamIndex, "ColorSpace Convert"));
    // The kernel learns the conversion from the four codes and the sample size from the maximum.
    KernelHelper(*this, commands.get(), getKernelName())
        .arg(input->buffer)
        .arg(result->buffer)
        .arg(width)
        .arg(height)
        .arg(std::int32_t(3))
        .arg(std::int32_t(3))
        .arg(eightBit ? 255.0f : 65535.0f)
        .arg(static_cast<std::int32_t>(m_source.gamut))
        .arg(static_cast<std::int32_t>(m_source.gamma))
        .arg(static_cast<std::int32_t>(m_target.gamut))
        .arg(static_cast<std::int32_t>(m_target.gamma))
        .setGlobalSize(std::uint32_t(width), std::uint32_t(height))
        .enqueue();
    commands.commit();
    results.push_back(result);
    return true;
}

} // namespace ZarnImageProcessing
