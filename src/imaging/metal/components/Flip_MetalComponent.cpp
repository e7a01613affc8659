/*
 * Mirrors an image with one compute pass, whose kernel is found by joining a direction to an
 * element type. setup stores the two flags and has to run before process, processMetal and
 * details, which read them. processMetal checks the component and its input, picks the kernel,
 * encodes the pass and adds the result after the commit.
 */
#include "imaging/metal/components/Flip_MetalComponent.h"

#include "core/Logger.h"
#include "imaging/metal/components/GeometryComponentSupport.h"

namespace ZarnImageProcessing {

Flip_MetalComponent::Flip_MetalComponent(Context* processingContext, Metal::Context* context)
    : MetalComponent(processingContext, context)
{
    requiredInputs = 1;
}

void Flip_MetalComponent::setup(bool copyResultsToHost, PixelType pixelType, bool flipHorizontal,
                                bool flipVertical)
{
    MetalComponent::setup(copyResultsToHost, pixelType);
    m_horizontal = flipHorizontal;
    m_vertical = flipVertical;
}

std::string Flip_MetalComponent::details()
{
    return std::string("Flip Horizontal: ") + (m_horizontal ? "true" : "false") + "\n" +
           "Flip Vertical: " + (m_vertical ? "true" : "false") + "\n";
}

bool Flip_MetalComponent::process()
{
    if (!m_horizontal && !m_vertical && !metalgeometry::passHostImagesOn(*this))
        return false;
    return MetalComponent::process();
}

bool Flip_MetalComponent::processMetal()
{
    if (!isReady())
        return false;
    // The count is tested before the input is fetched, so a run without its one image is logged
    // and ends here.
    if (parameterSets.size() < requiredInputs) {
        Logger::Instance().log(4, "Not enough parameters to Metal effect");
        return false;
    }
    const boost::shared_ptr<MetalMemImageParameter> input = getOneImageParameter();
    if (!input || !input->buffer)
        return false;
    // The result takes over the input's name, so later steps find the image under the same name.
    boost::shared_ptr<MetalMemImageParameter> result = makeResultLike(*input, input->name);
    // Both flags are tested first, since either single test would also match then. Both flags on
    // 8-bit samples give "flip_both_unsigned_char".
    const char* direction = m_horizontal && m_vertical ? "flip_both_"
                            : m_horizontal             ? "flip_horizontal_"
                            : m_vertical               ? "flip_vertical_"
                                                       : nullptr;
    const char* suffix = metalgeometry::kernelSuffix(*input);
    // Direction and suffix must both exist before the name is built, because a null pointer cannot
    // be joined to a string.
    if (!direction || !suffix) {
        Logger::Instance().log(3, "Failed to find correct flip kernel.");
        return false;
    }
    const auto width = static_cast<std::int32_t>(input->width);
    const auto height = static_cast<std::int32_t>(input->height);
    ScopedCommandBuffer commands(metalContext->createCommandBuffer(streamIndex, "Flip"));
    KernelHelper(*this, commands.get(), std::string(direction) + suffix)
        .arg(input->buffer)
        .arg(result->buffer)
        .arg(width)
        .arg(height)
        .arg(static_cast<std::int32_t>(input->numChannels))
        .setGlobalSize(std::uint32_t(width), std::uint32_t(height))
        .enqueue();
    commands.commit();
    results.push_back(result);
    return true;
}

} // namespace ZarnImageProcessing
