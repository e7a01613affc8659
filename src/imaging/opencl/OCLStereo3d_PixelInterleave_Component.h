#pragma once

#include "imaging/opencl/OpenCLComponent.h"

namespace ZarnImageProcessing {

// The eyes in a pixel checkerboard, the top-left pixel the left eye's.
class OCLStereo3d_PixelInterleave_Component : public OpenCLComponent
{
public:
    OCLStereo3d_PixelInterleave_Component(Context* processingContext, OpenCL::Context* clContext);

    std::string friendlyName() override { return "Open CL Stereo3d PixelInterleave"; }
    bool processOpenCL() override;
};

} // namespace ZarnImageProcessing
