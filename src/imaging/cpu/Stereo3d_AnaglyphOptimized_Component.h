#pragma once

#include "imaging/core/ImageProcessingComponent.h"

namespace ZarnImageProcessing {

// Stereo compositor: red from the left eye's green and blue, green and blue from the right. Input 0 is the
// left eye, input 1 the right.
class Stereo3d_AnaglyphOptimized_Component : public ImageProcessingComponent
{
public:
    explicit Stereo3d_AnaglyphOptimized_Component(Context* processingContext);

    std::string friendlyName() override { return "Stereo3d AnaglyphOptimized"; }
    bool process() override;
};

} // namespace ZarnImageProcessing
