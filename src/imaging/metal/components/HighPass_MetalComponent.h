#pragma once

#include "imaging/metal/MetalComponent.h"

namespace ZarnImageProcessing {

// High-pass filtering on the Metal device: the image overlaid with the blur of its inverse.
class HighPass_MetalComponent : public MetalComponent
{
public:
    HighPass_MetalComponent(Context* processingContext, Metal::Context* context);

    std::string friendlyName() override { return "HighPass Metal"; }
    std::string details() override;
    using MetalComponent::setup;
    void setup(bool copyResultsToHost, PixelType pixelType, float radius);
    bool processMetal() override;

    float radius() const { return m_radius; }

private:
    float m_radius = 1.0f;
};

} // namespace ZarnImageProcessing
