#pragma once

// Stand-in until the Metal components are built: a Metal component that keeps the arguments of its
// setup calls and hands its input on unchanged, so the clip's effect-graph builder can be checked.

#include "imaging/metal/MetalComponent.h"

#include <boost/any.hpp>

#include <vector>

namespace ZarnImageProcessing {

class MetalStandInComponent : public MetalComponent
{
public:
    using MetalComponent::MetalComponent;

    bool process() override
    {
        if (!isReady())
            return false;
        for (auto const& set : parameterSets)
            results.insert(results.end(), set.begin(), set.end());
        ImageProcessingComponent::process();
        return true;
    }

    // The arguments of every setup call, oldest first.
    std::vector<std::vector<boost::any>> setups;
    bool copyResultsToHost = false;
    PixelType pixelType = PixelType(0);

protected:
    template <typename... Values> void record(bool toHost, PixelType type, Values... values)
    {
        copyResultsToHost = toHost;
        pixelType = type;
        setups.push_back({boost::any(values)...});
    }
};

} // namespace ZarnImageProcessing
