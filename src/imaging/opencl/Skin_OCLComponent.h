#pragma once

#include "imaging/opencl/OpenCLComponent.h"

#include <cstdint>
#include <string>

namespace OpenCL {
class CLStore;
} // namespace OpenCL

namespace ZarnImageProcessing {

// Skin smoothing on the device: the inverted high-pass of a wide blur, softened by a narrow blur, laid back
// over the frame in a hard-light blend of the set strength, over full-height strips.
class Skin_OCLComponent : public OpenCLComponent
{
public:
    Skin_OCLComponent(Context* processingContext, OpenCL::Context* clContext);

    using OpenCLComponent::setup;
    void setup(bool copyResultsToHost, PixelType pixelType, float amount);
    std::string friendlyName() override { return "Skin OpenCL"; }
    std::string details() override;
    bool processOpenCL() override;

    // The invert pass (wide mask) and the blend pass (narrow mask): built in for unroll 0, else generated
    // and added once per name.
    static std::string invertKernelName(OpenCL::CLStore& store, int unroll, int taps, float sigma,
                                        const float* weights);
    static std::string blendKernelName(OpenCL::CLStore& store, int unroll, int taps, float sigma,
                                       const float* weights);

    std::uint32_t colorConversion = 0;
    float amount = 0.0f;
};

} // namespace ZarnImageProcessing
