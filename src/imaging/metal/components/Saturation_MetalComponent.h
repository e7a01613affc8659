#pragma once

#include "imaging/metal/MetalComponent.h"

namespace ZarnImageProcessing {

// Saturation about the pixel's luma on the Metal device.
class Saturation_MetalComponent : public MetalComponent
{
public:
    Saturation_MetalComponent(Context* processingContext, Metal::Context* context);

    std::string friendlyName() override { return "Saturation Metal"; }
    std::string details() override;
    using MetalComponent::setup;
    void setup(bool copyResultsToHost, PixelType pixelType, float amount);
    bool processMetal() override;

    float amount() const { return m_amount; }

private:
    float m_amount = 1.0f;
};

} // namespace ZarnImageProcessing
