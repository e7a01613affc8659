#pragma once

#include "imaging/core/ColorSpace.h"
#include "imaging/opencl/OpenCLComponent.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Effect::pixel_convert {

// The sources of a colour-space conversion kernel for sample type T (unsigned char or unsigned short):
// the conversion sources of `code`, those of `second` not yet listed, then the main kernel's name.
template <typename T>
std::vector<std::string> csc_kernel_name(OpenCL::CLStore& store, bool bgr, std::uint32_t code,
                                         std::uint32_t second);

} // namespace Effect::pixel_convert

namespace ZarnImageProcessing {

// Converts a device image from one gamut and transfer curve to another in one kernel; equal colour spaces
// hand the input's buffer on untouched.
class ColorspaceConversion_OpenCLComponent : public OpenCLComponent
{
public:
    ColorspaceConversion_OpenCLComponent(Context* processingContext, OpenCL::Context* clContext);
    ~ColorspaceConversion_OpenCLComponent() override;

    std::string classId() override { return "com.zarn.ColorspaceConversion_OpenCLComponent"; }
    std::string friendlyName() override { return "Colorspace Conversion (OpenCL GPU)"; }
    using OpenCLComponent::setup;
    void setup(const pixel::ColorSpace& source, const pixel::ColorSpace& destination);
    bool processOpenCL() override;

    pixel::ColorSpace srcColorSpace;
    pixel::ColorSpace dstColorSpace;

private:
    // Set up with a pair neither twin converts: frames fail without building a kernel.
    bool refused = false;
};

} // namespace ZarnImageProcessing
