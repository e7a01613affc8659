/*
 * Runs the difference kernel through the shared stereo compositor and leaves one image of the
 * eye's size in the results.
 */
#include "imaging/opencl/OCLStereo3d_Difference_Component.h"

#include "imaging/opencl/OCLStereoCompositing.h"

namespace ZarnImageProcessing {

OCLStereo3d_Difference_Component::OCLStereo3d_Difference_Component(Context* processingContext,
                                                                   OpenCL::Context* clContext)
    : OpenCLComponent(processingContext, clContext)
{
    requiredInputs = 2;
}

bool OCLStereo3d_Difference_Component::processOpenCL()
{
    // The bounds matter here because a difference can leave the sample range; for RB6I they are 0
    // and 65535.
    return OCLStereoCompositing::compose(*this, {"stereo3d_difference", "Difference",
                                                 OCLStereoCompositing::Extra::Range,
                                                 OCLStereoCompositing::Size::Same});
}

} // namespace ZarnImageProcessing
