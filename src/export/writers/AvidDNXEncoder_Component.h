/*
 * Gives the pass-through encoder a class id and friendly name of its own; construction and
 * processing are inherited unchanged.
 */
#pragma once

#include "export/writers/PassThroughEncoderComponent.h"

namespace ZarnImageProcessing {

class AvidDNXEncoder_Component : public PassThroughEncoderComponent
{
public:
    using PassThroughEncoderComponent::PassThroughEncoderComponent;
    std::string classId() override { return "com.zarn.AvidDNXEncoder_Component"; }
    std::string friendlyName() override { return "AvidDNXEncoder_Component"; }
};

} // namespace ZarnImageProcessing
