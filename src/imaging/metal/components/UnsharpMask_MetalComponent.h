#pragma once

#include "imaging/metal/MetalComponent.h"

namespace ZarnImageProcessing {

// Unsharp-mask sharpening on the Metal device: amount in percent, blur radius, threshold in 8-bit levels.
class UnsharpMask_MetalComponent : public MetalComponent
{
public:
    UnsharpMask_MetalComponent(Context* processingContext, Metal::Context* context);

    std::string friendlyName() override { return "UnsharpMask Metal"; }
    std::string details() override;
    using MetalComponent::setup;
    void setup(bool copyResultsToHost, PixelType pixelType, float amount, float radius, float threshold);
    bool processMetal() override;

private:
    float m_amount = 50.0f;
    float m_radius = 1.0f;
    float m_threshold = 0.0f;
};

} // namespace ZarnImageProcessing
