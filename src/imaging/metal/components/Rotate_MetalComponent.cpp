/*
 * Turns a frame by 90, 180 or 270 degrees with a kernel whose name is built from the angle and the
 * sample type. setup folds the requested angle into m_rotation, which process, processMetal and
 * details then read, so it has to run before a turn can happen. process deals with the zero angle
 * on host images before the base class takes over, because processMetal treats zero as a failure.
 */
#include "imaging/metal/components/Rotate_MetalComponent.h"

#include "core/Logger.h"
#include "imaging/metal/components/GeometryComponentSupport.h"

namespace ZarnImageProcessing {

Rotate_MetalComponent::Rotate_MetalComponent(Context* processingContext, Metal::Context* context)
    : MetalComponent(processingContext, context)
{
    requiredInputs = 1;
}

// Folds a negative turn onto the positive one with the same outcome, so -90 becomes 270. Nothing
// is reduced modulo 360: 450 gives 0, just as 45 does.
int Rotate_MetalComponent::normalisedDegrees(int degrees)
{
    switch (degrees) {
    case 90:
    case -270:
        return 90;
    case 180:
    case -180:
        return 180;
    case 270:
    case -90:
        return 270;
    default:
        return 0;
    }
}

void Rotate_MetalComponent::setup(bool copyResultsToHost, int degrees, PixelType pixelType)
{
    MetalComponent::setup(copyResultsToHost, pixelType);
    m_rotation = normalisedDegrees(degrees);
}

std::string Rotate_MetalComponent::details()
{
    return "Rotate by " + std::to_string(m_rotation) + " degrees.";
}

bool Rotate_MetalComponent::process()
{
    if (m_rotation == 0 && !metalgeometry::passHostImagesOn(*this))
        return false;
    return MetalComponent::process();
}

bool Rotate_MetalComponent::processMetal()
{
    if (!isReady())
        return false;
    if (parameterSets.size() < requiredInputs) {
        Logger::Instance().log(4, "Not enough parameters to Metal effect");
        return false;
    }
    const boost::shared_ptr<MetalMemImageParameter> input = getOneImageParameter();
    if (!input || !input->buffer)
        return false;
    boost::shared_ptr<MetalMemImageParameter> result = makeResultLike(*input, input->name);
    // A quarter turn swaps the sides: 1920 x 1080 at 3 bytes per pixel becomes 1080 x 1920 with a
    // stride of 3240.
    if (m_rotation == 90 || m_rotation == 270) {
        result->width = input->height;
        result->height = input->width;
        // The rows of the result are packed at its own width.
        result->stride = result->width * input->pixelSize;
    }
    const char* suffix = metalgeometry::kernelSuffix(*input);
    // A zero angle and a null suffix both stop here, before a kernel name is built from them.
    if (m_rotation == 0 || !suffix) {
        Logger::Instance().log(3, "Failed to find appropriate kernel.");
        return false;
    }
    const auto width = static_cast<std::int32_t>(input->width);
    const auto height = static_cast<std::int32_t>(input->height);
    ScopedCommandBuffer commands(metalContext->createCommandBuffer(streamIndex, "Rotate"));
    // The size arguments and the grid are the source's, not the result's.
    KernelHelper(*this, commands.get(), "rotate_" + std::to_string(m_rotation) + "_" + suffix)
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
