/*
 * Produces the half-colour anaglyph by passing itself, the mode and two names to the compositor
 * shared by the anaglyph components.
 */
#include "imaging/cpu/Stereo3d_AnaglyphHalfColor_Component.h"

#include "imaging/cpu/StereoCompositing.h"

namespace ZarnImageProcessing {

Stereo3d_AnaglyphHalfColor_Component::Stereo3d_AnaglyphHalfColor_Component(Context* processingContext)
    : ImageProcessingComponent(processingContext)
{
    // One input for each eye.
    requiredInputs = 2;
}

bool Stereo3d_AnaglyphHalfColor_Component::process()
{
    return StereoCompositing::composeAnaglyph(*this, StereoCompositing::Anaglyph::HalfColor,
                                              "AnaglyphHalfColor", "Stereo3d_AnaglyphHalfColor_Component");
}

} // namespace ZarnImageProcessing
