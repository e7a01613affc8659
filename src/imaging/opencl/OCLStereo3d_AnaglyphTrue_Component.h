#pragma once

#include "imaging/opencl/OpenCLComponent.h"

namespace ZarnImageProcessing {

// The true anaglyph: the lumas of the eyes, gamma-lifted, as red and blue; no green.
class OCLStereo3d_AnaglyphTrue_Component : public OpenCLComponent
{
public:
    OCLStereo3d_AnaglyphTrue_Component(Context* processingContext, OpenCL::Context* clContext);

    std::string friendlyName() override { return "Open CL Stereo3d Anaglyph True"; }
    bool processOpenCL() override;
};

} // namespace ZarnImageProcessing
