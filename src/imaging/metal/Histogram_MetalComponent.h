#pragma once

// Stand-in until the Metal components are merged: keeps its setup and hands its input on.

#include "imaging/metal/MetalStandInComponent.h"

namespace ZarnImageProcessing {

class Histogram_MetalComponent : public MetalStandInComponent
{
public:
    using MetalStandInComponent::MetalStandInComponent;
    std::string classId() override { return "com.zarn.Histogram_MetalComponent"; }
    void setup(bool copyResultsToHost) { record(copyResultsToHost, PixelType_BGR8); }
};

} // namespace ZarnImageProcessing
