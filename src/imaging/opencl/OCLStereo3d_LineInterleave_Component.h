#pragma once

#include "imaging/opencl/OpenCLComponent.h"

namespace ZarnImageProcessing {

// Alternate rows of the eyes; row y is the left eye's when y mod 2 is the eye order.
class OCLStereo3d_LineInterleave_Component : public OpenCLComponent
{
public:
    OCLStereo3d_LineInterleave_Component(Context* processingContext, OpenCL::Context* clContext);

    std::string friendlyName() override { return "Open CL Stereo3d LineInterleave"; }
    using OpenCLComponent::setup;
    void setup(int order) { eyeOrder = order; }
    bool processOpenCL() override;

    int eyeOrder = 0;
};

} // namespace ZarnImageProcessing
