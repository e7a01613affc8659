#pragma once

#include "imaging/opencl/OpenCLComponent.h"

namespace ZarnImageProcessing {

struct Hdr_SimpleBlend_Component_Settings;

// Mixes the A exposure (parameter set 0) and the X exposure (set 1) on the device; the twin of
// Hdr_SimpleBlend_Component.
class OCLHdr_SimpleBlend_Component : public OpenCLComponent
{
public:
    OCLHdr_SimpleBlend_Component(Context* processingContext, OpenCL::Context* clContext);

    using OpenCLComponent::setup;
    void setup(const Hdr_SimpleBlend_Component_Settings& settings);
    bool processOpenCL() override;
    std::string friendlyName() override { return "Open CL HDR Simple Blend"; }

    float bias = 0.0f;
};

} // namespace ZarnImageProcessing
