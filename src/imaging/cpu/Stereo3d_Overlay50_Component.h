#pragma once

#include "imaging/core/ImageProcessingComponent.h"

namespace ZarnImageProcessing {

// Stereo compositor: the mean of the two eyes. Input 0 is the left eye, input 1 the right.
class Stereo3d_Overlay50_Component : public ImageProcessingComponent
{
public:
    explicit Stereo3d_Overlay50_Component(Context* processingContext);

    std::string friendlyName() override { return "Stereo3d Overlay50"; }
    bool process() override;
};

} // namespace ZarnImageProcessing
