#pragma once

#include "imaging/opencl/OpenCLComponent.h"

namespace ZarnImageProcessing {

// The eyes in a checkerboard of 20-pixel blocks, the top-left block the right eye's.
class OCLStereo3d_BlockInterleave_Component : public OpenCLComponent
{
public:
    OCLStereo3d_BlockInterleave_Component(Context* processingContext, OpenCL::Context* clContext);

    std::string friendlyName() override { return "Open CL Stereo3d BlockInterleave"; }
    bool processOpenCL() override;
};

} // namespace ZarnImageProcessing
