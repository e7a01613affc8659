/*
 * Runs composeAnaglyph in its True mode, with this component supplying only the mode and the
 * names.
 */
#include "imaging/cpu/Stereo3d_AnaglyphTrue_Component.h"

#include "imaging/cpu/StereoCompositing.h"

namespace ZarnImageProcessing {

Stereo3d_AnaglyphTrue_Component::Stereo3d_AnaglyphTrue_Component(Context* processingContext)
    : ImageProcessingComponent(processingContext)
{
    // Input order matters: left eye, then right.
    requiredInputs = 2;
}

bool Stereo3d_AnaglyphTrue_Component::process()
{
    return StereoCompositing::composeAnaglyph(*this, StereoCompositing::Anaglyph::True, "AnaglyphTrue",
                                              "Stereo3d_AnaglyphTrue_Component");
}

} // namespace ZarnImageProcessing
