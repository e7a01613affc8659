/*
 * Arranges the two eyes in blocks through composeLayout, the function that the row-interleaving
 * component also uses.
 */
#include "imaging/cpu/Stereo3d_BlockInterleave_Component.h"

#include "imaging/cpu/StereoCompositing.h"

namespace ZarnImageProcessing {

Stereo3d_BlockInterleave_Component::Stereo3d_BlockInterleave_Component(Context* processingContext)
    : ImageProcessingComponent(processingContext)
{
    requiredInputs = 2;
}

bool Stereo3d_BlockInterleave_Component::process()
{
    // The last argument is where the row-interleaving component passes its eye order; here it is
    // fixed at 0.
    return StereoCompositing::composeLayout(*this, StereoCompositing::Layout::BlockInterleave,
                                            "Block Interleave", 0);
}

} // namespace ZarnImageProcessing
