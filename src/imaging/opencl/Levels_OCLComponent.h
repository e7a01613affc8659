#pragma once

#include "imaging/opencl/OpenCLComponent.h"

namespace ZarnImageProcessing {

// Input black, white and gamma onto output black and white, for one or all channels; the twin of
// Levels_SoftwareComponent.
class Levels_OCLComponent : public OpenCLComponent
{
public:
    Levels_OCLComponent(Context* processingContext, OpenCL::Context* clContext);

    using OpenCLComponent::setup;
    // Values on the 0..255 scale; gamma is kept as its reciprocal.
    void setup(bool copyResultsToHost, PixelType pixelType, int type, float outBlack, float outWhite,
               float inBlack, float inWhite, float gamma);
    bool processOpenCL() override;
    std::string friendlyName() override { return "Levels OpenCL"; }
    std::string details() override;

    std::int32_t levelsType = 7;
    float outputBlack = 0.0f;
    float outputWhite = 1.0f;
    float inputBlack = 0.0f;
    float inputWhite = 1.0f;
    float inputGamma = 1.0f;
};

} // namespace ZarnImageProcessing
