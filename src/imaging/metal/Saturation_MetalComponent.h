#pragma once

// Stand-in until the Metal components are merged: keeps its setup and hands its input on.

#include "imaging/metal/MetalStandInComponent.h"

namespace ZarnImageProcessing {

class Saturation_MetalComponent : public MetalStandInComponent
{
public:
    using MetalStandInComponent::MetalStandInComponent;
    std::string classId() override { return "com.zarn.Saturation_MetalComponent"; }
    void setup(bool copyResultsToHost, PixelType pixelType, float factor)
    {
        record(copyResultsToHost, pixelType, factor);
    }
};

} // namespace ZarnImageProcessing
