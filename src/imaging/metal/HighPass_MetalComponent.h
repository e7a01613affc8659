#pragma once

// Stand-in until the Metal components are merged: keeps its setup and hands its input on.

#include "imaging/metal/MetalStandInComponent.h"

namespace ZarnImageProcessing {

class HighPass_MetalComponent : public MetalStandInComponent
{
public:
    using MetalStandInComponent::MetalStandInComponent;
    std::string classId() override { return "com.zarn.HighPass_MetalComponent"; }
    void setup(bool copyResultsToHost, PixelType pixelType, float radius)
    {
        record(copyResultsToHost, pixelType, radius);
    }
};

} // namespace ZarnImageProcessing
