#pragma once

#include "imaging/opencl/OpenCLComponent.h"

namespace ZarnImageProcessing {

// The left eye beside the right, twice the eye width.
class OCLStereo3d_SideBySide_Component : public OpenCLComponent
{
public:
    OCLStereo3d_SideBySide_Component(Context* processingContext, OpenCL::Context* clContext);

    std::string friendlyName() override { return "Open CL Stereo3d SideBySide"; }
    bool processOpenCL() override;
};

} // namespace ZarnImageProcessing
