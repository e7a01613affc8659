#pragma once

#include "imaging/metal/components/AmountMetalComponent.h"

namespace ZarnImageProcessing {

// Saturation about the pixel's luma on the Metal device.
class Saturation_MetalComponent : public AmountMetalComponent
{
public:
    Saturation_MetalComponent(Context* processingContext, Metal::Context* context);

    std::string friendlyName() override { return "Saturation Metal"; }
    bool processMetal() override;
};

} // namespace ZarnImageProcessing
