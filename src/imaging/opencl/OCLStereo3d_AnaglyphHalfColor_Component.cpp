/*
 * Hands the half-colour blend's kernel base, result name and sample bounds to the shared stereo
 * compositor, which picks the kernel by the left eye's pixel type and adds one result of the eye's
 * size.
 */
#include "imaging/opencl/OCLStereo3d_AnaglyphHalfColor_Component.h"

#include "imaging/opencl/OCLStereoCompositing.h"

namespace ZarnImageProcessing {

OCLStereo3d_AnaglyphHalfColor_Component::OCLStereo3d_AnaglyphHalfColor_Component(Context* processingContext,
                                                                                 OpenCL::Context* clContext)
    : OpenCLComponent(processingContext, clContext)
{
    // Raises the base constructor's 1, as compose refuses any count but two parameter sets.
    requiredInputs = 2;
}

bool OCLStereo3d_AnaglyphHalfColor_Component::processOpenCL()
{
    return OCLStereoCompositing::compose(*this, {"stereo3d_anaglyphHalfColor", "AnaglyphHalfColor",
                                                 OCLStereoCompositing::Extra::Range,
                                                 OCLStereoCompositing::Size::Same});
}

} // namespace ZarnImageProcessing
