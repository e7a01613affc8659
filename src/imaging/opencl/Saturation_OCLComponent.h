#pragma once

#include "imaging/opencl/OpenCLComponent.h"

namespace ZarnImageProcessing {

// Pulls each pixel of a device image toward (or pushes it away from) its own Rec. 709 luma.
class Saturation_OCLComponent : public OpenCLComponent
{
public:
    Saturation_OCLComponent(Context* processingContext, OpenCL::Context* clContext);

    using OpenCLComponent::setup;
    void setup(bool copyResultsToHost, PixelType pixelType, float factor);
    std::string friendlyName() override { return "Saturation OpenCL"; }
    std::string details() override;
    bool processOpenCL() override;

    float saturation = 1.0f;
};

} // namespace ZarnImageProcessing
