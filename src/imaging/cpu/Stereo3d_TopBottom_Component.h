#pragma once

#include "imaging/core/ImageProcessingComponent.h"

namespace ZarnImageProcessing {

// Stereo compositor: the eyes stacked, the left on top for eye order 0 and the right for 1. Input 0 is the
// left eye, input 1 the right.
class Stereo3d_TopBottom_Component : public ImageProcessingComponent
{
public:
    explicit Stereo3d_TopBottom_Component(Context* processingContext);

    // The eye order: 0 or 1, given by the graph builder before the graph runs.
    void setup(int order) { eyeOrder = order; }

    std::string friendlyName() override { return "Stereo3d TopBottom"; }
    bool process() override;

    int eyeOrder = 0;
};

} // namespace ZarnImageProcessing
