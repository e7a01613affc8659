#pragma once

#include "imaging/cpu/blit/BurnIn_Settings.h"
#include "imaging/metal/MetalComponent.h"

namespace ZarnImageProcessing {

// Stamps the burn in drawn on the host onto a copy of the frame on the Metal device; 8-bit BGR frames
// pass unchanged.
class MetalBurnIn_Component : public MetalComponent
{
public:
    MetalBurnIn_Component(Context* processingContext, Metal::Context* context);

    std::string friendlyName() override { return "Metal Burn In"; }
    using MetalComponent::setup;
    void setup(const Blit::BurnIn_Settings& settings);
    bool processMetal() override;

    static std::string blit_kernel_name(PixelType type);

    Blit::BurnIn_Settings settings{};

private:
    Metal::Context::BufferRef m_frameBuffer;
    Metal::Context::ImageRef m_overlay;
};

} // namespace ZarnImageProcessing
