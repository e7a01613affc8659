#pragma once

#include "imaging/core/ImageProcessingComponent.h"

namespace ZarnImageProcessing {

// Stereo compositor: the left eye less the right, moved to mid-range. Input 0 is the left eye, input 1 the
// right.
class Stereo3d_Difference_Component : public ImageProcessingComponent
{
public:
    explicit Stereo3d_Difference_Component(Context* processingContext);

    std::string friendlyName() override { return "Stereo3d Difference"; }
    bool process() override;
};

} // namespace ZarnImageProcessing
