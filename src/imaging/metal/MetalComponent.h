#pragma once

// Stand-in until the Metal runtime is merged: the least of the Metal component base that the clip's
// effect-graph builder needs. It keeps its setup values and hands its input on unchanged.

#include "imaging/core/ImageProcessingComponent.h"
#include "imaging/core/PixelType.h"

#include <boost/any.hpp>

#include <string>
#include <vector>

namespace Metal {
class Context;
} // namespace Metal

namespace ZarnImageProcessing {

class MetalComponent : public ImageProcessingComponent
{
public:
    MetalComponent(Context* processingContext, Metal::Context* metalContext)
        : ImageProcessingComponent(processingContext), metalContext(metalContext)
    {
        requiredInputs = 1;
    }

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
    Metal::Context* metalContext;

protected:
    template <typename... Values> void record(bool toHost, PixelType type, Values... values)
    {
        copyResultsToHost = toHost;
        pixelType = type;
        setups.push_back({boost::any(values)...});
    }
};

} // namespace ZarnImageProcessing
