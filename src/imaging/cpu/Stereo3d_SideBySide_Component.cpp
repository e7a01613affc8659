/*
 * Joins two eyes into double-width rows through the shared layout compositor, passing on the frame
 * width.
 */
#include "imaging/cpu/Stereo3d_SideBySide_Component.h"

#include "imaging/cpu/StereoCompositing.h"

namespace ZarnImageProcessing {

Stereo3d_SideBySide_Component::Stereo3d_SideBySide_Component(Context* processingContext)
    : ImageProcessingComponent(processingContext)
{
    requiredInputs = 2;
}

Stereo3d_SideBySide_Component::~Stereo3d_SideBySide_Component() = default;

bool Stereo3d_SideBySide_Component::process()
{
    // A frame width left at 0 gives exactly twice the eye width.
    return StereoCompositing::composeLayout(*this, StereoCompositing::Layout::SideBySide, "S3D SBS Image", 0,
                                            frameWidth);
}

} // namespace ZarnImageProcessing
