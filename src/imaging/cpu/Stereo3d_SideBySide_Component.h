#pragma once

#include "imaging/core/ImageProcessingComponent.h"

#include <cstdint>

namespace ZarnImageProcessing {

// Stereo compositor: the left eye's rows, then the right eye's, in rows twice as wide. Input 0 is the left
// eye, input 1 the right.
class Stereo3d_SideBySide_Component : public ImageProcessingComponent
{
public:
    explicit Stereo3d_SideBySide_Component(Context* processingContext);
    ~Stereo3d_SideBySide_Component() override;

    // The width the graph reports for the frame. An odd one (twice the eye width plus one) gives the
    // result that width, its last column black; otherwise the result is twice the eye width.
    void setup(std::uint64_t reportedFrameWidth) { frameWidth = reportedFrameWidth; }

    std::string friendlyName() override { return "Stereo3d SideBySide"; }
    bool process() override;

    std::uint64_t frameWidth = 0;
};

} // namespace ZarnImageProcessing
