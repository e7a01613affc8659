#pragma once

#include "imaging/opencl/OpenCLComponent.h"

#include <cstdint>
#include <string>

namespace OpenCL {
class CLStore;
} // namespace OpenCL

namespace ZarnImageProcessing {

// The classic unsharp mask on the device: a separable Gaussian over full-height strips, and each sample
// pushed away from its blur by the amount where they differ by more than the threshold.
class UnsharpMask_OCLComponent : public OpenCLComponent
{
public:
    UnsharpMask_OCLComponent(Context* processingContext, OpenCL::Context* clContext);

    using OpenCLComponent::setup;
    void setup(bool copyResultsToHost, PixelType pixelType, float amount, float radius, float threshold);
    std::string friendlyName() override { return "UnsharpMask OpenCL"; }
    std::string details() override;
    bool processOpenCL() override;

    // The blur-and-blend pass for a tap count: built in for unroll 0, else generated and added once per name.
    static std::string UnsharpMask_kernel_name(OpenCL::CLStore& store, int unroll, int taps, float sigma,
                                               const float* weights);

    std::uint32_t colorConversion = 0;
    float amount = 50.0f;
    float radius = 1.0f;
    float threshold = 0.0f;
};

} // namespace ZarnImageProcessing
