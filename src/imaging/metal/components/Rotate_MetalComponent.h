#pragma once

#include "imaging/metal/MetalComponent.h"

namespace ZarnImageProcessing {

// Turns a frame on the Metal device by a quarter turn clockwise (90), a half turn (180) or a quarter turn
// counter-clockwise (270).
class Rotate_MetalComponent : public MetalComponent
{
public:
    Rotate_MetalComponent(Context* processingContext, Metal::Context* context);

    std::string friendlyName() override { return "Rotate"; }
    std::string details() override;
    bool process() override;
    using MetalComponent::process;
    bool processMetal() override;
    using MetalComponent::setup;
    // Degrees other than whole quarter turns (after folding negative turns) store 0: nothing to do.
    void setup(bool copyResultsToHost, int degrees, PixelType pixelType);

    // 0, 90, 180 or 270.
    int rotation() const { return m_rotation; }
    static int normalisedDegrees(int degrees);

private:
    int m_rotation = 0;
};

} // namespace ZarnImageProcessing
