#pragma once

#include "imaging/metal/MetalComponent.h"

namespace ZarnImageProcessing {

// The alchemy enhancement on the Metal device.
class Alchemy_MetalComponent : public MetalComponent
{
public:
    Alchemy_MetalComponent(Context* processingContext, Metal::Context* context);

    std::string friendlyName() override { return "Alchemy Metal"; }
    std::string details() override;
    using MetalComponent::setup;
    void setup(bool copyResultsToHost, PixelType pixelType, float amount);
    bool processMetal() override;

    float amount() const { return m_amount; }

private:
    // 0 until set up: a run before setup leaves the frame as it is.
    float m_amount = 0.0f;
};

} // namespace ZarnImageProcessing
