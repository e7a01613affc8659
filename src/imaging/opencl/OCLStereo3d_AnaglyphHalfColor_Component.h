#pragma once

#include "imaging/opencl/OpenCLComponent.h"

namespace ZarnImageProcessing {

// The half-colour anaglyph: the left eye's luma as red, green and blue from the right.
class OCLStereo3d_AnaglyphHalfColor_Component : public OpenCLComponent
{
public:
    OCLStereo3d_AnaglyphHalfColor_Component(Context* processingContext, OpenCL::Context* clContext);

    std::string friendlyName() override { return "Open CL Stereo3d Anaglyph Half Color"; }
    bool processOpenCL() override;
};

} // namespace ZarnImageProcessing
