#pragma once

#include "imaging/metal/MetalComponent.h"

#include <cstdint>

namespace ZarnImageProcessing {

// Synthetic film grain on the Metal device: a colour pattern seeded by the frame, generated at the grain's
// own resolution, scaled to the image with the resizer's film-grain filters and laid over it.
class FilmGrain_MetalComponent : public MetalComponent
{
public:
    FilmGrain_MetalComponent(Context* processingContext, Metal::Context* context);

    std::string classId() override { return "com.zarn.FilmGrain_MetalComponent"; }
    std::string friendlyName() override { return "FilmGrain Metal"; }
    std::string details() override { return std::string(); }
    using MetalComponent::setup;
    void setup(bool copyResultsToHost, PixelType pixelType, int frameNumber, int sourceWidth,
               int sourceHeight, float size, float strength, float chroma, float softness, float shadow,
               float highlight);
    bool processMetal() override;

    // Kept for the effect's settings; the grain does not use them.
    float shadow() const { return m_shadow; }
    float highlight() const { return m_highlight; }

    // What the last run derived.
    std::uint16_t firstSeed() const { return m_seed1; }
    std::uint16_t secondSeed() const { return m_seed2; }
    float grainScale() const { return m_scale; }
    int patternWidth() const { return m_patternWidth; }
    int patternHeight() const { return m_patternHeight; }

private:
    // Scales the pattern to the image in `commands`; false when the resizer could not.
    bool scalePattern(const MTL::CommandBufferPtr& commands, const Metal::Context::BufferRef& pattern,
                      const Metal::Context::BufferRef& grain);

    int m_frame = 0;
    int m_sourceWidth = 0;
    float m_size = 0.0f;
    float m_strength = 0.0f;
    float m_chroma = 0.0f;
    float m_softness = 0.0f;
    float m_shadow = 0.0f;
    float m_highlight = 0.0f;
    float m_shadowRollOffPoint = 0.35f;
    float m_highlightRollOffPoint = 0.75f;
    float m_shadowRollOffSteepness = 24.0f;
    float m_highlightRollOffSteepness = 24.0f;

    std::uint16_t m_seed1 = 0, m_seed2 = 0;
    std::uint64_t m_width = 0, m_height = 0;
    float m_scale = 0.0f;
    int m_patternWidth = 0, m_patternHeight = 0;
};

} // namespace ZarnImageProcessing
