#pragma once

#include "imaging/opencl/OpenCLComponent.h"

#include <boost/array.hpp>

namespace ZarnImageProcessing {

// Slope, offset and power per channel, then one saturation, in two kernels; the twin of CDL_Component.
class CDL_OCLComponent : public OpenCLComponent
{
public:
    CDL_OCLComponent(Context* processingContext, OpenCL::Context* clContext);

    using OpenCLComponent::setup;
    virtual void setup(bool copyResultsToHost, PixelType pixelType, const boost::array<float, 3>& slopeValues,
                       const boost::array<float, 3>& offsetValues, const boost::array<float, 3>& powerValues,
                       float saturationValue);
    bool processOpenCL() override;
    std::string friendlyName() override { return "OCL CDL"; }
    std::string details() override { return "OCL CDL"; }

    // -1 for a channel whose slope, offset or power is not neutral (a NaN counts as not neutral), else 0.
    boost::array<cl_int, 3> channelFlags() const;

    boost::array<float, 3> slope{};
    boost::array<float, 3> offset{};
    boost::array<float, 3> power{};
    float saturation = 1.0f;
};

} // namespace ZarnImageProcessing
