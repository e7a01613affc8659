/*
 * Stacks two eyes through the shared layout compositor, in the stored eye order.
 */
#include "imaging/cpu/Stereo3d_TopBottom_Component.h"

#include "imaging/cpu/StereoCompositing.h"

namespace ZarnImageProcessing {

Stereo3d_TopBottom_Component::Stereo3d_TopBottom_Component(Context* processingContext)
    : ImageProcessingComponent(processingContext)
{
    requiredInputs = 2;
}

bool Stereo3d_TopBottom_Component::process()
{
    // Just 1 puts the right eye on top; other values act as 0.
    return StereoCompositing::composeLayout(*this, StereoCompositing::Layout::TopBottom, "Top Bottom",
                                            eyeOrder);
}

} // namespace ZarnImageProcessing
