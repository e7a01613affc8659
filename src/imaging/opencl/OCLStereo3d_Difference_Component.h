#pragma once

#include "imaging/opencl/OpenCLComponent.h"

namespace ZarnImageProcessing {

// Each sample the left eye's minus the right eye's, about mid range.
class OCLStereo3d_Difference_Component : public OpenCLComponent
{
public:
    OCLStereo3d_Difference_Component(Context* processingContext, OpenCL::Context* clContext);

    std::string friendlyName() override { return "Open CL Stereo3d Difference"; }
    bool processOpenCL() override;
};

} // namespace ZarnImageProcessing
