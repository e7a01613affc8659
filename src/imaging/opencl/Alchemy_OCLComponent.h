#pragma once

#include "imaging/opencl/OpenCLComponent.h"

namespace ZarnImageProcessing {

// The alchemy enhancement on the device; the twin of Alchemy_SoftwareComponent.
class Alchemy_OCLComponent : public OpenCLComponent
{
public:
    Alchemy_OCLComponent(Context* processingContext, OpenCL::Context* clContext);

    using OpenCLComponent::setup;
    void setup(bool copyResultsToHost, PixelType pixelType, float strength);
    bool processOpenCL() override;
    std::string friendlyName() override { return "Alchemy OpenCL"; }
    std::string details() override;

    float amount = 0.0f;
};

} // namespace ZarnImageProcessing
