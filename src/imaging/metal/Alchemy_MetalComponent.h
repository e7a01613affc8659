#pragma once

// Stand-in until the Metal components are merged: keeps its setup and hands its input on.

#include "imaging/metal/MetalStandInComponent.h"

namespace ZarnImageProcessing {

class Alchemy_MetalComponent : public MetalStandInComponent
{
public:
    using MetalStandInComponent::MetalStandInComponent;
    std::string classId() override { return "com.zarn.Alchemy_MetalComponent"; }
    void setup(bool copyResultsToHost, PixelType pixelType, float strength)
    {
        record(copyResultsToHost, pixelType, strength);
    }
};

} // namespace ZarnImageProcessing
