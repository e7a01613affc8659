/*
 * Hands both eyes to the shared layout compositor, asking for its checkerboard of single pixels.
 */
#include "imaging/cpu/Stereo3d_PixelInterleave_Component.h"

#include "imaging/cpu/StereoCompositing.h"

namespace ZarnImageProcessing {

Stereo3d_PixelInterleave_Component::Stereo3d_PixelInterleave_Component(Context* processingContext)
    : ImageProcessingComponent(processingContext)
{
    requiredInputs = 2;
}

bool Stereo3d_PixelInterleave_Component::process()
{
    // The checkerboard depends on x and y alone; eye order 0 has no effect.
    return StereoCompositing::composeLayout(*this, StereoCompositing::Layout::PixelInterleave,
                                            "Pixel Interleave", 0);
}

} // namespace ZarnImageProcessing
