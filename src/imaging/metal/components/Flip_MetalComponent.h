/*
 * Declares a Metal component whose two flags, given to setup before a run, choose the mirroring;
 * the using lines keep the base class's other process and setup overloads visible beside those
 * declared here.
 */
#pragma once

#include "imaging/metal/MetalComponent.h"

namespace ZarnImageProcessing {

// Mirrors a frame on the Metal device horizontally, vertically or both.
class Flip_MetalComponent : public MetalComponent
{
public:
    Flip_MetalComponent(Context* processingContext, Metal::Context* context);

    std::string friendlyName() override { return "Flip Metal"; }
    std::string details() override;
    bool process() override;
    using MetalComponent::process;
    bool processMetal() override;
    using MetalComponent::setup;
    void setup(bool copyResultsToHost, PixelType pixelType, bool flipHorizontal, bool flipVertical);

    bool flipHorizontal() const { return m_horizontal; }
    bool flipVertical() const { return m_vertical; }

private:
    // Both start false, which selects no direction until setup is called.
    bool m_horizontal = false;
    bool m_vertical = false;
};

} // namespace ZarnImageProcessing
