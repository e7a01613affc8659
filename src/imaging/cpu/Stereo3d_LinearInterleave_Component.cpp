/*
 * Interleaves the rows of two eyes through composeLayout, with the order set on the component
 * beforehand.
 */
#include "imaging/cpu/Stereo3d_LinearInterleave_Component.h"

#include "imaging/cpu/StereoCompositing.h"

namespace ZarnImageProcessing {

Stereo3d_LinearInterleave_Component::Stereo3d_LinearInterleave_Component(Context* processingContext)
    : ImageProcessingComponent(processingContext)
{
    requiredInputs = 2;
}

bool Stereo3d_LinearInterleave_Component::process()
{
    // eyeOrder is read at this point, so setup must come before the run; otherwise 0 applies and
    // even rows come from the left eye.
    return StereoCompositing::composeLayout(*this, StereoCompositing::Layout::LineInterleave,
                                            "Linear Interleave", eyeOrder);
}

} // namespace ZarnImageProcessing
