/*
 * Selects the red-cyan mode of the shared anaglyph compositor and returns its success or failure
 * as the component's own.
 */
#include "imaging/cpu/Stereo3d_AnaglyphRedCyan_Component.h"

#include "imaging/cpu/StereoCompositing.h"

namespace ZarnImageProcessing {

Stereo3d_AnaglyphRedCyan_Component::Stereo3d_AnaglyphRedCyan_Component(Context* processingContext)
    : ImageProcessingComponent(processingContext)
{
    // The left and right images are separate inputs.
    requiredInputs = 2;
}

bool Stereo3d_AnaglyphRedCyan_Component::process()
{
    return StereoCompositing::composeAnaglyph(*this, StereoCompositing::Anaglyph::RedCyan, "Anaglyph RedCyan",
                                              "Stereo3d_AnaglyphRedCyan_Component");
}

} // namespace ZarnImageProcessing
