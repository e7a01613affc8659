#pragma once

#include "imaging/cpu/blit/Watermark_Settings.h"
#include "imaging/metal/MetalComponent.h"

namespace ZarnImageProcessing {

// Stamps the watermark drawn on the host onto a copy of the frame on the Metal device; 8-bit BGR frames
// pass unchanged.
class MetalWatermark_Component : public MetalComponent
{
public:
    MetalWatermark_Component(Context* processingContext, Metal::Context* context);

    std::string friendlyName() override { return "Metal Watermark"; }
    using MetalComponent::setup;
    void setup(const Blit::Watermark_Settings& settings);
    bool processMetal() override;

    static std::string blit_kernel_name(PixelType type);

    Blit::Watermark_Settings settings{};

private:
    Metal::Context::BufferRef m_frameBuffer;
    Metal::Context::ImageRef m_overlay;
};

} // namespace ZarnImageProcessing
