#pragma once

// Stand-in until the Metal components are merged: keeps its setup and hands its input on.

#include "imaging/core/DemosaicCache.h"
#include "imaging/metal/MetalStandInComponent.h"

namespace ZarnImageProcessing {

class LUT1D_MetalComponent : public MetalStandInComponent
{
public:
    using MetalStandInComponent::MetalStandInComponent;
    std::string classId() override { return "com.zarn.LUT1D_MetalComponent"; }
    void setup(bool copyResultsToHost, PixelType pixelType, boost::shared_ptr<LUT1DCacheStore> table)
    {
        record(copyResultsToHost, pixelType, table);
    }
};

} // namespace ZarnImageProcessing
