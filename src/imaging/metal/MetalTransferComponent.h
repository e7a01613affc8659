#pragma once

// Stand-in until the Metal runtime is merged: the pass-through Metal component.

#include "imaging/metal/MetalComponent.h"

namespace ZarnImageProcessing {

class MetalTransferComponent : public MetalComponent
{
public:
    using MetalComponent::MetalComponent;
    std::string classId() override { return "com.zarn.MetalTransferComponent"; }
};

} // namespace ZarnImageProcessing
