#pragma once

#include "imaging/opencl/OpenCLComponent.h"

namespace ZarnImageProcessing {

// The red/cyan anaglyph: red from the left eye, green and blue from the right.
class OCLStereo3d_AnaglyphRedCyan_Component : public OpenCLComponent
{
public:
    OCLStereo3d_AnaglyphRedCyan_Component(Context* processingContext, OpenCL::Context* clContext);

    std::string friendlyName() override { return "Open CL Stereo3d AnaglyphRedCyan"; }
    bool processOpenCL() override;
};

} // namespace ZarnImageProcessing
