#pragma once

#include "imaging/metal/components/AmountMetalComponent.h"

namespace ZarnImageProcessing {

// The alchemy enhancement on the Metal device.
class Alchemy_MetalComponent : public AmountMetalComponent
{
public:
    Alchemy_MetalComponent(Context* processingContext, Metal::Context* context);

    std::string friendlyName() override { return "Alchemy Metal"; }
    bool processMetal() override;
};

} // namespace ZarnImageProcessing
