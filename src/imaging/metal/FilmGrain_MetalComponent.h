#pragma once

// Stand-in until the Metal components are merged: keeps its setup and hands its input on.

#include "imaging/metal/MetalStandInComponent.h"

namespace ZarnImageProcessing {

class FilmGrain_MetalComponent : public MetalStandInComponent
{
public:
    using MetalStandInComponent::MetalStandInComponent;
    std::string classId() override { return "com.zarn.FilmGrain_MetalComponent"; }
    void setup(bool copyResultsToHost, PixelType pixelType, int frameNumber, int sourceWidth,
               int sourceHeight, float size, float strength, float chroma, float softness, float shadow,
               float highlight)
    {
        record(copyResultsToHost, pixelType, frameNumber, sourceWidth, sourceHeight, size, strength, chroma,
               softness, shadow, highlight);
    }
};

} // namespace ZarnImageProcessing
