#pragma once

// Stand-in until the Metal components are merged: keeps its setup and hands its input on.

#include "imaging/metal/MetalStandInComponent.h"

namespace ZarnImageProcessing {

class UnsharpMask_MetalComponent : public MetalStandInComponent
{
public:
    using MetalStandInComponent::MetalStandInComponent;
    std::string classId() override { return "com.zarn.UnsharpMask_MetalComponent"; }
    void setup(bool copyResultsToHost, PixelType pixelType, float amount, float radius, float threshold)
    {
        record(copyResultsToHost, pixelType, amount, radius, threshold);
    }
};

} // namespace ZarnImageProcessing
