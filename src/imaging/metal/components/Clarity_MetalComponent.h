#pragma once

#include "imaging/metal/MetalComponent.h"

namespace ZarnImageProcessing {

// Clarity on the Metal device: local contrast from a Gaussian blur whose size follows the image width.
class Clarity_MetalComponent : public MetalComponent
{
public:
    Clarity_MetalComponent(Context* processingContext, Metal::Context* context);

    std::string friendlyName() override { return "Clarity Metal"; }
    std::string details() override;
    using MetalComponent::setup;
    void setup(bool copyResultsToHost, PixelType pixelType, float amount);
    bool processMetal() override;

    float amount() const { return m_amount; }

private:
    float m_amount = 0.0f;
    float m_radiusFactor = 0.5f;
};

} // namespace ZarnImageProcessing
