#pragma once

#include "imaging/metal/MetalComponent.h"

namespace ZarnImageProcessing {

// Hands Metal images on unchanged; at the end of a decode graph, with convertResults set, the base turns
// them into the output pixel type in host or device memory.
class MetalTransferComponent : public MetalComponent
{
public:
    using MetalComponent::MetalComponent;

    std::string friendlyName() override { return "Metal Transfer Component"; }
    using MetalComponent::process;
    bool process() override;
    bool processMetal() override;
};

// Kernel names are looked up as they are written.
inline std::string metalNameHash(const std::string& name)
{
    return name;
}

} // namespace ZarnImageProcessing
