/*
 * Runs the top-bottom kernel through the shared stereo compositor, which allocates the taller
 * result.
 */
#include "imaging/opencl/OCLStereo3d_TopBottom_Component.h"

#include "imaging/opencl/OCLStereoCompositing.h"

namespace ZarnImageProcessing {

OCLStereo3d_TopBottom_Component::OCLStereo3d_TopBottom_Component(Context* processingContext,
                                                                 OpenCL::Context* clContext)
    : OpenCLComponent(processingContext, clContext)
{
    requiredInputs = 2;
}

bool OCLStereo3d_TopBottom_Component::processOpenCL()
{
    // DoubleHeight turns two 1920x1080 eyes into 1920x2160; eyeOrder as set by setup goes to the
    // kernel as argument 5.
    return OCLStereoCompositing::compose(*this, {"stereo3d_topBottom", "Top Bottom",
                                                 OCLStereoCompositing::Extra::EyeOrder,
                                                 OCLStereoCompositing::Size::DoubleHeight, eyeOrder});
}

} // namespace ZarnImageProcessing
