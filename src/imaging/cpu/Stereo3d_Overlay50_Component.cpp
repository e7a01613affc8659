/*
 * Mixes the two eyes by calling composeMix in Overlay mode and returns its result as the
 * component's own.
 */
#include "imaging/cpu/Stereo3d_Overlay50_Component.h"

#include "imaging/cpu/StereoCompositing.h"

namespace ZarnImageProcessing {

Stereo3d_Overlay50_Component::Stereo3d_Overlay50_Component(Context* processingContext)
    : ImageProcessingComponent(processingContext)
{
    // The mix needs an image from each eye.
    requiredInputs = 2;
}

bool Stereo3d_Overlay50_Component::process()
{
    return StereoCompositing::composeMix(*this, StereoCompositing::Mix::Overlay, "Overlay50",
                                         "Stereo3d_Overlay50_Component");
}

} // namespace ZarnImageProcessing
