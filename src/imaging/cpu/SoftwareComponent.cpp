/*
 * Supplies the defaults shared by the host-memory components: both forms of process, an empty
 * setup and the lookup of the input image.
 */
#include "imaging/cpu/SoftwareComponent.h"

namespace ZarnImageProcessing {

SoftwareComponent::SoftwareComponent(Context* context) : ImageProcessingComponent(context) {}

SoftwareComponent::~SoftwareComponent() = default;

// Ignores both resource lists and forwards to the virtual process(), so a derived class needs to
// override only that one.
bool SoftwareComponent::process(const ResourceList&, ResourceList&)
{
    return process();
}

bool SoftwareComponent::process()
{
    return ImageProcessingComponent::process();
}

void SoftwareComponent::setup() {}

boost::shared_ptr<HostImageParameter> SoftwareComponent::getOneImageParameter()
{
    // Too few parameter sets gives the same empty result as a component that is not ready.
    if (!isReady() || parameterSets.size() < requiredInputs)
        return {};
    for (const auto& set : parameterSets) {
        for (const auto& parameter : set) {
            if (!parameter)
                continue;
            // Parameters of other kinds are skipped, not treated as errors.
            if (auto image = boost::dynamic_pointer_cast<HostImageParameter>(parameter)) {
                // The first set that holds a host image decides, even when that image is empty.
                if (!image->buffer)
                    return {};
                return image;
            }
        }
    }
    return {};
}

} // namespace ZarnImageProcessing
