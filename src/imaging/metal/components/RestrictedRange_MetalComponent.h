#pragma once

#include "imaging/metal/MetalComponent.h"

namespace ZarnImageProcessing {

// Compresses full-range samples into the SMPTE legal range of the pixel type on the Metal device; half
// frames pass unchanged.
class RestrictedRange_MetalComponent : public MetalComponent
{
public:
    RestrictedRange_MetalComponent(Context* processingContext, Metal::Context* context);

    std::string friendlyName() override { return "Restricted Range Metal"; }
    std::string details() override { return "Restricted Range Metal"; }
    bool processMetal() override;
};

} // namespace ZarnImageProcessing
