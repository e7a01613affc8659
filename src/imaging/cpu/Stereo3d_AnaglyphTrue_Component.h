#pragma once

#include "imaging/core/ImageProcessingComponent.h"

namespace ZarnImageProcessing {

// Stereo compositor: red and blue from the 1.5-gamma luma of each eye, no green. Input 0 is the left eye,
// input 1 the right.
class Stereo3d_AnaglyphTrue_Component : public ImageProcessingComponent
{
public:
    explicit Stereo3d_AnaglyphTrue_Component(Context* processingContext);

    std::string friendlyName() override { return "Stereo3d Anaglyph True"; }
    bool process() override;
};

} // namespace ZarnImageProcessing
