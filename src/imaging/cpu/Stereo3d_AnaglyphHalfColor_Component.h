#pragma once

#include "imaging/core/ImageProcessingComponent.h"

namespace ZarnImageProcessing {

// Stereo compositor: red from the left eye's luma, green and blue from the right. Input 0 is the left eye,
// input 1 the right.
class Stereo3d_AnaglyphHalfColor_Component : public ImageProcessingComponent
{
public:
    explicit Stereo3d_AnaglyphHalfColor_Component(Context* processingContext);

    std::string friendlyName() override { return "Stereo3d Anaglyph Half Color"; }
    bool process() override;
};

} // namespace ZarnImageProcessing
