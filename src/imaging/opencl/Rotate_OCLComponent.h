#pragma once

#include "imaging/opencl/OpenCLComponent.h"

namespace ZarnImageProcessing {

// Turns a device image by 90 (clockwise), 180 or 270 degrees; a turn by 0 hands the input on.
class Rotate_OCLComponent : public OpenCLComponent
{
public:
    Rotate_OCLComponent(Context* processingContext, OpenCL::Context* clContext);

    using OpenCLComponent::setup;
    void setup(bool copyResultsToHost, int degrees, PixelType pixelType);
    std::string friendlyName() override { return "Rotate"; }
    std::string details() override;
    using OpenCLComponent::process;
    bool process() override;
    bool processOpenCL() override;

    // 0, 90, 180 or 270 for any angle: ((a mod 360) + 360) mod 360, rounded down to a quarter turn only when
    // it is one.
    static int normalise(int degrees);
    // The kernel for a bit depth, pixel type and stored rotation; empty when there is none.
    static std::string kernelName(std::uint64_t bitDepth, PixelType type, int rotation);

    int rotation = 0;
};

} // namespace ZarnImageProcessing
