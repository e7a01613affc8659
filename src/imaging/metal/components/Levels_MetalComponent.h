#pragma once

#include "imaging/metal/MetalComponent.h"

namespace ZarnImageProcessing {

// Levels on the Metal device: an input range and gamma onto an output range, for all channels (mask 7)
// or one (1 R, 2 G, 4 B).
class Levels_MetalComponent : public MetalComponent
{
public:
    Levels_MetalComponent(Context* processingContext, Metal::Context* context);

    std::string friendlyName() override { return "Levels Metal"; }
    std::string details() override;
    using MetalComponent::setup;
    // Levels on the 0..255 scale. An empty input range or a gamma of 0 or less is refused (false): every
    // sample would turn into infinities or NaN.
    bool setup(bool copyResultsToHost, PixelType pixelType, int channelMask, float outBlack, float outWhite,
               float inBlack, float inWhite, float gamma);
    bool processMetal() override;

    // The stored values: the levels on the 0..1 scale, the gamma inverted.
    int channelMask() const { return m_channelMask; }
    float outputBlack() const { return m_outputBlack; }
    float outputWhite() const { return m_outputWhite; }
    float inputBlack() const { return m_inputBlack; }
    float inputWhite() const { return m_inputWhite; }
    float inverseGamma() const { return m_inverseGamma; }

private:
    int m_channelMask = 7;
    float m_outputBlack = 0.0f;
    float m_outputWhite = 1.0f;
    float m_inputBlack = 0.0f;
    float m_inputWhite = 1.0f;
    float m_inverseGamma = 1.0f;
    bool m_valid = false;
};

} // namespace ZarnImageProcessing
