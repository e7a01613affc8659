#pragma once

#include "imaging/cpu/blit/BurnIn_Settings.h"
#include "imaging/opencl/OpenCLComponent.h"

namespace ZarnImageProcessing {

// Draws the burn-in band (up to four texts) into frames its display rule selects on the
// device, in place in the frame's buffer.
class OCLBurnIn_Component : public OpenCLComponent
{
public:
    OCLBurnIn_Component(Context* processingContext, OpenCL::Context* clContext);

    std::string friendlyName() override { return "OCL Burn In"; }
    using OpenCLComponent::setup;
    void setup(const Blit::BurnIn_Settings& settings);
    bool processOpenCL() override;

    Blit::BurnIn_Settings settings{};
    // Kept until the component goes: the blit is only enqueued.
    OpenCL::Context::BufferRef inputBuffer;
    OpenCL::Context::ImageRef overlayImage;
};

} // namespace ZarnImageProcessing
