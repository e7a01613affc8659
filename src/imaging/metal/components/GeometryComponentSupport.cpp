/*
 * Chooses the element part of a geometry kernel's name and forwards host images when there is
 * nothing to compute.
 */
#include "imaging/metal/components/GeometryComponentSupport.h"

#include "imaging/core/HostImageParameter.h"
#include "imaging/core/ImageProcessingComponent.h"

namespace ZarnImageProcessing::metalgeometry {

const char* kernelSuffix(const MetalMemImageParameter& input)
{
    switch (input.bitDepth) {
    case 8:
        return "unsigned_char";
    case 16:
        // Sixteen bits can hold halves or integers, so the pixel type has to decide between them.
        return input.pixelType == PixelType_RBHA || input.pixelType == PixelType_RBHF ? "half"
                                                                                      : "unsigned_short";
    case 32:
        return "float";
    default:
        return nullptr;
    }
}

bool passHostImagesOn(ImageProcessingComponent& component)
{
    // No parameter set at all counts as success and adds no result.
    if (component.parameterSets.empty())
        return true;
    for (const auto& parameter : component.parameterSets.front()) {
        auto host = boost::dynamic_pointer_cast<HostImageParameter>(parameter);
        // Parameters that are not host images are skipped without an error.
        if (!host)
            continue;
        if (!host->buffer)
            return false;
        component.results.push_back(host);
    }
    return true;
}

} // namespace ZarnImageProcessing::metalgeometry
