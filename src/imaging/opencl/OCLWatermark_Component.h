#pragma once

#include "imaging/cpu/blit/Watermark_Settings.h"
#include "imaging/opencl/OpenCLComponent.h"

namespace ZarnImageProcessing {

// Draws the watermark band into every frame on the
// device, in place in the frame's buffer.
class OCLWatermark_Component : public OpenCLComponent
{
public:
    OCLWatermark_Component(Context* processingContext, OpenCL::Context* clContext);

    std::string friendlyName() override { return "OCL Watermark"; }
    using OpenCLComponent::setup;
    void setup(const Blit::Watermark_Settings& settings);
    bool processOpenCL() override;

    Blit::Watermark_Settings settings{};
    // Kept until the component goes: the blit is only enqueued.
    OpenCL::Context::BufferRef inputBuffer;
    OpenCL::Context::ImageRef overlayImage;
};

} // namespace ZarnImageProcessing
