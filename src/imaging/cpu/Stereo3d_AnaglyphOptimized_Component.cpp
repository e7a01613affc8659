/*
 * Selects the optimized mode of composeAnaglyph; the compositing itself is in that shared
 * function, and its result is returned unchanged.
 */
#include "imaging/cpu/Stereo3d_AnaglyphOptimized_Component.h"

#include "imaging/cpu/StereoCompositing.h"

namespace ZarnImageProcessing {

Stereo3d_AnaglyphOptimized_Component::Stereo3d_AnaglyphOptimized_Component(Context* processingContext)
    : ImageProcessingComponent(processingContext)
{
    // Both eyes are needed, left first.
    requiredInputs = 2;
}

bool Stereo3d_AnaglyphOptimized_Component::process()
{
    return StereoCompositing::composeAnaglyph(*this, StereoCompositing::Anaglyph::Optimized,
                                              "Anaglyph Optimized", "Stereo3d_AnaglyphOptimized_Component");
}

} // namespace ZarnImageProcessing
