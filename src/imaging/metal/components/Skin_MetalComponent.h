#pragma once

#include "imaging/metal/MetalComponent.h"

namespace ZarnImageProcessing {

// Skin smoothing on the Metal device: a high-pass mask from a wide blur, softened by a narrow one and
// laid over the image in hard light.
class Skin_MetalComponent : public MetalComponent
{
public:
    Skin_MetalComponent(Context* processingContext, Metal::Context* context);

    std::string friendlyName() override { return "Skin Metal"; }
    std::string details() override;
    using MetalComponent::setup;
    void setup(bool copyResultsToHost, PixelType pixelType, float amount);
    bool processMetal() override;

    float amount() const { return m_amount; }

private:
    float m_amount = 0.0f;
};

} // namespace ZarnImageProcessing
