#pragma once

#include "imaging/cpu/Pad_Component.h"
#include "imaging/opencl/OpenCLComponent.h"

namespace ZarnImageProcessing {

// Centres a device image on a zeroed canvas of the set size, keeping its centre where the canvas is smaller,
// pixel for pixel as the CPU pad does; an image of the set size is handed on as it is.
class Pad_OCLComponent : public OpenCLComponent
{
public:
    Pad_OCLComponent(Context* processingContext, OpenCL::Context* clContext);

    using OpenCLComponent::setup;
    void setup(bool copyResultsToHost, PixelType pixelType, const Pad_Component_Settings& padSettings);
    std::string friendlyName() override { return "Pad OpenCL"; }
    std::string details() override { return settings.toString(); }
    bool processOpenCL() override;

    Pad_Component_Settings settings;

private:
    bool zero(const CLMemImageParameter& result);
    bool copy(const CLMemImageParameter& source, const CLMemImageParameter& result);
};

} // namespace ZarnImageProcessing
