#pragma once

// Stand-in until the Metal components are merged: keeps its setup and hands its input on.

#include "imaging/metal/MetalStandInComponent.h"
#include <boost/shared_ptr.hpp>

namespace ZarnImageProcessing {

class LUT3D_MetalComponent : public MetalStandInComponent
{
public:
    using MetalStandInComponent::MetalStandInComponent;
    std::string classId() override { return "com.zarn.LUT3D_MetalComponent"; }
    void setup(bool copyResultsToHost, PixelType pixelType, boost::shared_ptr<void> lattice,
               unsigned long edgeLength)
    {
        record(copyResultsToHost, pixelType, lattice, edgeLength);
    }
};

} // namespace ZarnImageProcessing
