/*
 * Sorts its input into two paths: process hands parameters without Metal images straight on, and
 * leaves input with Metal images to the base class. processMetal then passes on the Metal images
 * alone and ignores other parameters.
 */
#include "imaging/metal/MetalTransferComponent.h"

namespace ZarnImageProcessing {

bool MetalTransferComponent::process()
{
    if (!isReady() || parameterSets.empty() || parameterSets.front().empty())
        return false;
    // Whether the last non-empty set holds a Metal image; what comes before it in that set is kept.
    ParameterSet collected;
    bool metal = false;
    for (const ParameterSet& set : parameterSets) {
        if (set.empty())
            continue;
        // Each non-empty set overrides the answer of the one before it. Empty sets are skipped
        // above this reset, so {image} followed by {} still counts as Metal.
        metal = false;
        for (const boost::shared_ptr<Parameter>& parameter : set) {
            if (boost::dynamic_pointer_cast<MetalMemImageParameter>(parameter)) {
                metal = true;
                break;
            }
            collected.push_back(parameter);
        }
    }
    if (metal)
        return MetalComponent::process();
    results.insert(results.end(), collected.begin(), collected.end());
    return !results.empty();
}

bool MetalTransferComponent::processMetal()
{
    if (!isReady() || parameterSets.empty())
        return false;
    for (const ParameterSet& set : parameterSets)
        for (const boost::shared_ptr<Parameter>& parameter : set)
            if (auto image = boost::dynamic_pointer_cast<MetalMemImageParameter>(parameter))
                results.push_back(image);
    return true;
}

} // namespace ZarnImageProcessing
