#pragma once

#include "imaging/cpu/Resize_Component_NEW.h"
#include "imaging/opencl/OpenCLComponent.h"

namespace ZarnImageProcessing {

// Scales a device image into the output canvas of the resize settings with the bilinear, nearest or
// separable filter scaler; the fit is the one the CPU and Metal resizers share.
class Resize_OCLComponent : public OpenCLComponent, public Resize_Component_NEW
{
public:
    Resize_OCLComponent(Context* processingContext, OpenCL::Context* clContext);

    using OpenCLComponent::setup;
    using Resize_Component_NEW::setup;
    void setup(bool copyResultsToHost, PixelType pixelType, const Resize_Component_NEW::Settings& settings);
    std::string friendlyName() override { return "Resize OCL"; }
    std::string details() override { return _details(); }
    using OpenCLComponent::process;
    bool process() override;
    bool processOpenCL() override;

private:
    // The settings ask for nothing: no crop and a fit mode that keeps an image of the output size.
    bool asksForNothing() const;
    // Whether the crop window of the fit lies inside the image and the sizes are usable.
    bool geometryFits(const CLMemImageParameter& image) const;
    template <typename T> int scale(const CLMemImageParameter& input, const CLMemImageParameter& output);
};

} // namespace ZarnImageProcessing
