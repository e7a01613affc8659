#pragma once

#include "imaging/opencl/OpenCLComponent.h"

namespace ZarnImageProcessing {

// The eyes above each other, twice the eye height; eye order 1 puts the right eye on top.
class OCLStereo3d_TopBottom_Component : public OpenCLComponent
{
public:
    OCLStereo3d_TopBottom_Component(Context* processingContext, OpenCL::Context* clContext);

    std::string friendlyName() override { return "Open CL Stereo3d TopBottom"; }
    using OpenCLComponent::setup;
    void setup(int order) { eyeOrder = order; }
    bool processOpenCL() override;

    int eyeOrder = 0;
};

} // namespace ZarnImageProcessing
