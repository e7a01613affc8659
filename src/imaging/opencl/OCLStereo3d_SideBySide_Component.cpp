/*
 * Runs the side-by-side kernel through the shared stereo compositor, which allocates the wider
 * result.
 */
#include "imaging/opencl/OCLStereo3d_SideBySide_Component.h"

#include "imaging/opencl/OCLStereoCompositing.h"

namespace ZarnImageProcessing {

OCLStereo3d_SideBySide_Component::OCLStereo3d_SideBySide_Component(Context* processingContext,
                                                                   OpenCL::Context* clContext)
    : OpenCLComponent(processingContext, clContext)
{
    requiredInputs = 2;
}

bool OCLStereo3d_SideBySide_Component::processOpenCL()
{
    // DoubleWidth doubles width, stride and buffer size: two eyes of 1920x1080 give 3840x1080,
    // while the launch still covers 1920x1080 work items.
    return OCLStereoCompositing::compose(*this, {"stereo3d_sideBySide", "Side by Side",
                                                 OCLStereoCompositing::Extra::None,
                                                 OCLStereoCompositing::Size::DoubleWidth});
}

} // namespace ZarnImageProcessing
