#pragma once

#include "imaging/opencl/OpenCLComponent.h"

namespace ZarnImageProcessing {

// Mirrors a frame left to right, top to bottom or both on the device; without a flip it hands host
// images through untouched.
class Flip_OCLComponent : public OpenCLComponent
{
public:
    Flip_OCLComponent(Context* processingContext, OpenCL::Context* clContext);

    using OpenCLComponent::setup;
    void setup(bool copyResultsToHost, PixelType pixelType, bool horizontal, bool vertical);
    using OpenCLComponent::process;
    bool process() override;
    bool processOpenCL() override;
    std::string friendlyName() override { return "Flip OpenCL"; }
    std::string details() override;

    // The kernel for a bit depth, pixel type and the flags; empty when there is none.
    static std::string kernelName(std::uint64_t bitDepth, PixelType type, bool horizontal, bool vertical);
    // n + (n mod M) work items for n pixels and a work-group limit M.
    static std::size_t globalSize(std::size_t pixels, std::size_t maxWorkGroupSize);

    bool flipHorizontal = false;
    bool flipVertical = false;
};

} // namespace ZarnImageProcessing
