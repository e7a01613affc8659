#pragma once

#include "imaging/core/ImageProcessingComponent.h"

namespace ZarnImageProcessing {

// Stereo compositor: a checkerboard of 20 × 20 blocks, the right eye's top-left. Input 0 is the left eye,
// input 1 the right.
class Stereo3d_BlockInterleave_Component : public ImageProcessingComponent
{
public:
    explicit Stereo3d_BlockInterleave_Component(Context* processingContext);

    std::string friendlyName() override { return "Stereo3d BlockInterleave"; }
    bool process() override;
};

} // namespace ZarnImageProcessing
