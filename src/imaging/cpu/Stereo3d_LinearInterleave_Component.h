#pragma once

#include "imaging/core/ImageProcessingComponent.h"

namespace ZarnImageProcessing {

// Stereo compositor: alternate rows, row y from the left eye when y mod 2 is the eye order. Input 0 is the
// left eye, input 1 the right.
class Stereo3d_LinearInterleave_Component : public ImageProcessingComponent
{
public:
    explicit Stereo3d_LinearInterleave_Component(Context* processingContext);

    // The eye order: 0 or 1, given by the graph builder before the graph runs.
    void setup(int order) { eyeOrder = order; }

    std::string friendlyName() override { return "Stereo3d LinearInterleave"; }
    bool process() override;

    int eyeOrder = 0;
};

} // namespace ZarnImageProcessing
