#pragma once

#include "imaging/core/ImageProcessingComponent.h"

namespace ZarnImageProcessing {

// Stereo compositor: red from the left eye, green and blue from the right, samples moved unchanged. Input 0
// is the left eye, input 1 the right.
class Stereo3d_AnaglyphRedCyan_Component : public ImageProcessingComponent
{
public:
    explicit Stereo3d_AnaglyphRedCyan_Component(Context* processingContext);

    std::string friendlyName() override { return "Stereo3d AnaglyphRedCyan"; }
    bool process() override;
};

} // namespace ZarnImageProcessing
