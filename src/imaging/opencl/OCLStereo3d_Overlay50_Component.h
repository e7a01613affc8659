#pragma once

#include "imaging/opencl/OpenCLComponent.h"

namespace ZarnImageProcessing {

// Each sample the mean of the eyes.
class OCLStereo3d_Overlay50_Component : public OpenCLComponent
{
public:
    OCLStereo3d_Overlay50_Component(Context* processingContext, OpenCL::Context* clContext);

    std::string friendlyName() override { return "Open CL Stereo3d Overlay50"; }
    bool processOpenCL() override;
};

} // namespace ZarnImageProcessing
