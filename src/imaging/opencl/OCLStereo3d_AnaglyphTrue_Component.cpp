/*
 * Runs the true-anaglyph kernel through the shared stereo compositor, so this class adds no device
 * code of its own beyond the recipe.
 */
#include "imaging/opencl/OCLStereo3d_AnaglyphTrue_Component.h"

#include "imaging/opencl/OCLStereoCompositing.h"

namespace ZarnImageProcessing {

OCLStereo3d_AnaglyphTrue_Component::OCLStereo3d_AnaglyphTrue_Component(Context* processingContext,
                                                                       OpenCL::Context* clContext)
    : OpenCLComponent(processingContext, clContext)
{
    // One parameter set per eye: set 0 is read as left, set 1 as right.
    requiredInputs = 2;
}

bool OCLStereo3d_AnaglyphTrue_Component::processOpenCL()
{
    return OCLStereoCompositing::compose(*this, {"stereo3d_anaglyphTrue", "Anaglyph True",
                                                 OCLStereoCompositing::Extra::Range,
                                                 OCLStereoCompositing::Size::Same});
}

} // namespace ZarnImageProcessing
