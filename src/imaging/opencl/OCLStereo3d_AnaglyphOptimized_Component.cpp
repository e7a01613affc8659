/*
 * Describes the optimized blend to the shared stereo compositor, which does the checks, the kernel
 * launch and the publishing of one result with the left eye's geometry.
 */
#include "imaging/opencl/OCLStereo3d_AnaglyphOptimized_Component.h"

#include "imaging/opencl/OCLStereoCompositing.h"

namespace ZarnImageProcessing {

OCLStereo3d_AnaglyphOptimized_Component::OCLStereo3d_AnaglyphOptimized_Component(Context* processingContext,
                                                                                 OpenCL::Context* clContext)
    : OpenCLComponent(processingContext, clContext)
{
    requiredInputs = 2;
}

bool OCLStereo3d_AnaglyphOptimized_Component::processOpenCL()
{
    // Extra::Range makes compose refuse BGRA8 eyes and pass bounds, such as 0 and 255 for BGR8.
    return OCLStereoCompositing::compose(*this, {"stereo3d_anaglyphOptimized", "Anaglyph Optimized",
                                                 OCLStereoCompositing::Extra::Range,
                                                 OCLStereoCompositing::Size::Same});
}

} // namespace ZarnImageProcessing
