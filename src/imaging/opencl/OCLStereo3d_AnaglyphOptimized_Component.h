#pragma once

#include "imaging/opencl/OpenCLComponent.h"

namespace ZarnImageProcessing {

// The optimized anaglyph: red made of the left eye's green and blue, green and blue from the right.
class OCLStereo3d_AnaglyphOptimized_Component : public OpenCLComponent
{
public:
    OCLStereo3d_AnaglyphOptimized_Component(Context* processingContext, OpenCL::Context* clContext);

    std::string friendlyName() override { return "Open CL Stereo3d AnaglyphOptimized"; }
    bool processOpenCL() override;
};

} // namespace ZarnImageProcessing
