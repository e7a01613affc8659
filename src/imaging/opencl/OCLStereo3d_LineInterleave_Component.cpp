/*
 * Runs the row-interleaving kernel through the shared stereo compositor, adding the eye order
 * chosen in setup.
 */
#include "imaging/opencl/OCLStereo3d_LineInterleave_Component.h"

#include "imaging/opencl/OCLStereoCompositing.h"

namespace ZarnImageProcessing {

OCLStereo3d_LineInterleave_Component::OCLStereo3d_LineInterleave_Component(Context* processingContext,
                                                                           OpenCL::Context* clContext)
    : OpenCLComponent(processingContext, clContext)
{
    requiredInputs = 2;
}

bool OCLStereo3d_LineInterleave_Component::processOpenCL()
{
    // The order is read at each run and becomes kernel argument 5, so a later setup call takes
    // effect with the next run.
    return OCLStereoCompositing::compose(*this, {"stereo3d_lineInterleave", "Line Interleave",
                                                 OCLStereoCompositing::Extra::EyeOrder,
                                                 OCLStereoCompositing::Size::Same, eyeOrder});
}

} // namespace ZarnImageProcessing
