/*
 * Appends the contents of each parameter set, set after set, to the results and then runs the base
 * step; when the base reports not ready, it returns false with the results untouched.
 */
#include "imaging/cpu/Transfer_Component.h"

namespace ZarnImageProcessing {

Transfer_Component::Transfer_Component(Context* context) : ImageProcessingComponent(context)
{
    requiredInputs = 1;
}

Transfer_Component::~Transfer_Component() = default;

bool Transfer_Component::isReady()
{
    return ImageProcessingComponent::isReady();
}

bool Transfer_Component::process()
{
    if (!isReady())
        return false;
    for (const auto& set : parameterSets)
        results.insert(results.end(), set.begin(), set.end());
    ImageProcessingComponent::process();
    return true;
}

} // namespace ZarnImageProcessing
