/*
 * Hands the two eyes to composeMix in Difference mode, the function that also serves the overlay
 * component.
 */
#include "imaging/cpu/Stereo3d_Difference_Component.h"

#include "imaging/cpu/StereoCompositing.h"

namespace ZarnImageProcessing {

Stereo3d_Difference_Component::Stereo3d_Difference_Component(Context* processingContext)
    : ImageProcessingComponent(processingContext)
{
    // Swapping the two inputs would reverse the subtraction.
    requiredInputs = 2;
}

bool Stereo3d_Difference_Component::process()
{
    return StereoCompositing::composeMix(*this, StereoCompositing::Mix::Difference, "Difference",
                                         "Stereo3d_Difference_Component");
}

} // namespace ZarnImageProcessing
