#pragma once

#include "imaging/opencl/OpenCLComponent.h"

namespace ZarnImageProcessing {

struct LUT1DCacheStore;

// One curve per colour channel with linear interpolation, on the device; the twin of LUT1D_Component.
class LUT1D_OCLComponent : public OpenCLComponent
{
public:
    LUT1D_OCLComponent(Context* processingContext, OpenCL::Context* clContext);
    ~LUT1D_OCLComponent() override;

    using OpenCLComponent::setup;
    virtual void setup(bool copyResultsToHost, PixelType pixelType, boost::shared_ptr<LUT1DCacheStore> table);
    bool processOpenCL() override;
    std::string friendlyName() override { return "OCL 1D LUT"; }
    std::string details() override { return "OCL 1D LUT"; }

    boost::shared_ptr<LUT1DCacheStore> lut;
};

} // namespace ZarnImageProcessing
