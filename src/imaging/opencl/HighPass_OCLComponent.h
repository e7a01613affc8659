#pragma once

#include "imaging/opencl/OpenCLComponent.h"

#include <cstdint>
#include <string>

namespace OpenCL {
class CLStore;
} // namespace OpenCL

namespace ZarnImageProcessing {

// High-pass sharpening on the device: the detail layer (the frame minus a Gaussian blur, about mid grey,
// formed from the inverted frame) laid over the frame in an overlay blend; the clarity component's strips.
class HighPass_OCLComponent : public OpenCLComponent
{
public:
    HighPass_OCLComponent(Context* processingContext, OpenCL::Context* clContext);

    std::string friendlyName() override { return "HighPass OpenCL"; }
    std::string details() override;
    using OpenCLComponent::setup;
    void setup(bool copyResultsToHost, PixelType pixelType, float radius);
    bool processOpenCL() override;

    // The column pass for a tap count: built in for unroll 0, else generated and added once per name.
    static std::string HighPass_kernel_name(OpenCL::CLStore& store, int unroll, int taps, float sigma,
                                            const float* weights);

    std::uint32_t colorConversion = 0;
    float radius = 1.0f;
};

} // namespace ZarnImageProcessing
