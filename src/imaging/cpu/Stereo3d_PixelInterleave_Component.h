#pragma once

#include "imaging/core/ImageProcessingComponent.h"

namespace ZarnImageProcessing {

// Stereo compositor: a checkerboard of single pixels, the left eye's top-left. Input 0 is the left eye, input
// 1 the right.
class Stereo3d_PixelInterleave_Component : public ImageProcessingComponent
{
public:
    explicit Stereo3d_PixelInterleave_Component(Context* processingContext);

    std::string friendlyName() override { return "Stereo3d PixelInterleave"; }
    bool process() override;
};

} // namespace ZarnImageProcessing
