#pragma once

// Stand-in until the Metal components are merged: keeps its setup and hands its input on.

#include "imaging/metal/MetalStandInComponent.h"

namespace ZarnImageProcessing {

class Levels_MetalComponent : public MetalStandInComponent
{
public:
    using MetalStandInComponent::MetalStandInComponent;
    std::string classId() override { return "com.zarn.Levels_MetalComponent"; }
    void setup(bool copyResultsToHost, PixelType pixelType, int type, float outBlack, float outWhite,
               float inBlack, float inWhite, float gamma)
    {
        record(copyResultsToHost, pixelType, type, outBlack, outWhite, inBlack, inWhite, gamma);
    }
};

} // namespace ZarnImageProcessing
