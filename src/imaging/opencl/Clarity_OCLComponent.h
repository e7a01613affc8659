#pragma once

#include "imaging/opencl/OpenCLComponent.h"

#include <cstdint>
#include <string>

namespace ZarnImageProcessing {

// Clarity on the device: every sample blended with its own detail layer (the sample minus a wide Gaussian
// blur, about mid grey) in a soft overlay; vertical strips with a row pass and a column pass.
class Clarity_OCLComponent : public OpenCLComponent
{
public:
    Clarity_OCLComponent(Context* processingContext, OpenCL::Context* clContext);

    std::string friendlyName() override { return "Clarity OpenCL"; }
    std::string details() override;
    using OpenCLComponent::setup;
    void setup(bool copyResultsToHost, PixelType pixelType, float amount);
    bool processOpenCL() override;

    std::uint32_t colorConversion = 0;
    float amount = 0.0f;
    float sigmaScale = 0.5f;
};

} // namespace ZarnImageProcessing
