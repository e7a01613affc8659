/*
 * Runs the pixel-checkerboard kernel through the shared stereo compositor; the pattern is fixed,
 * so there is nothing to set up.
 */
#include "imaging/opencl/OCLStereo3d_PixelInterleave_Component.h"

#include "imaging/opencl/OCLStereoCompositing.h"

namespace ZarnImageProcessing {

OCLStereo3d_PixelInterleave_Component::OCLStereo3d_PixelInterleave_Component(Context* processingContext,
                                                                             OpenCL::Context* clContext)
    : OpenCLComponent(processingContext, clContext)
{
    requiredInputs = 2;
}

bool OCLStereo3d_PixelInterleave_Component::processOpenCL()
{
    // Samples are copied, not computed, so no bounds are passed and BGRA8 eyes are accepted too.
    return OCLStereoCompositing::compose(*this, {"stereo3d_pixelInterleave", "Pixel Interleave",
                                                 OCLStereoCompositing::Extra::None,
                                                 OCLStereoCompositing::Size::Same});
}

} // namespace ZarnImageProcessing
