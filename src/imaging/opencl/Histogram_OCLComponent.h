#pragma once

#include "imaging/opencl/OpenCLComponent.h"

namespace ZarnImageProcessing {

// Counts the 8-bit R, G and B values of a BGR8 frame on the device: 768 32-bit counts, R bins first,
// handed on as a device image named "Histogram" of pixel type 422P.
class Histogram_OCLComponent : public OpenCLComponent
{
public:
    static constexpr PixelType kHistogramType = PixelType(fourCC("422P"));

    Histogram_OCLComponent(Context* processingContext, OpenCL::Context* clContext);

    using OpenCLComponent::setup;
    void setup(bool copyResultsToHost);
    bool processOpenCL() override;
    std::string classId() override { return "com.zarn.Histogram_OpenCLComponent"; }
    std::string friendlyName() override { return "Histogram OpenCL"; }
    std::string details() override { return std::string(); }
};

} // namespace ZarnImageProcessing
