#pragma once

#include "imaging/cpu/Pad_Component.h"
#include "imaging/metal/MetalComponent.h"

namespace ZarnImageProcessing {

// Centres a frame on the Metal device in a canvas of the settings' size with a zero border, or keeps its
// centred window; blits only.
class Pad_MetalComponent : public MetalComponent
{
public:
    Pad_MetalComponent(Context* processingContext, Metal::Context* context);

    std::string friendlyName() override { return "Pad Metal"; }
    std::string details() override { return m_settings.toString(); }
    bool processMetal() override;
    using MetalComponent::setup;
    void setup(bool copyResultsToHost, PixelType pixelType, const Pad_Component_Settings& settings);

    const Pad_Component_Settings& settings() const { return m_settings; }

private:
    Pad_Component_Settings m_settings;
};

} // namespace ZarnImageProcessing
