#pragma once

#include "imaging/opencl/OpenCLComponent.h"

namespace ZarnImageProcessing {

// Maps colours through a lattice with trilinear interpolation on the device; the twin of LUT3D_Component.
// The lattice is S^3 points of R, G, B, A floats, R index fastest.
class LUT3D_OCLComponent : public OpenCLComponent
{
public:
    LUT3D_OCLComponent(Context* processingContext, OpenCL::Context* clContext);
    ~LUT3D_OCLComponent() override;

    using OpenCLComponent::setup;
    virtual void setup(bool copyResultsToHost, PixelType pixelType, boost::shared_ptr<void> lattice,
                       unsigned long edgeLength);
    bool processOpenCL() override;
    std::string friendlyName() override { return "OCL 3D LUT"; }
    std::string details() override { return "OCL 3D LUT"; }

    std::uint32_t lutSize = 0;
    boost::shared_ptr<void> lutData;
};

} // namespace ZarnImageProcessing
