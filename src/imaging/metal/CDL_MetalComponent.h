#pragma once

// Stand-in until the Metal components are merged: keeps its setup and hands its input on.

#include "imaging/metal/MetalStandInComponent.h"
#include <boost/array.hpp>

namespace ZarnImageProcessing {

class CDL_MetalComponent : public MetalStandInComponent
{
public:
    using MetalStandInComponent::MetalStandInComponent;
    std::string classId() override { return "com.zarn.CDL_MetalComponent"; }
    void setup(bool copyResultsToHost, PixelType pixelType, boost::array<float, 3> const& slope,
               boost::array<float, 3> const& offset, boost::array<float, 3> const& power, float saturation)
    {
        record(copyResultsToHost, pixelType, slope, offset, power, saturation);
    }
};

} // namespace ZarnImageProcessing
