/*
 * Differs from its pass-through base only in the two identifying strings it returns; the inherited
 * constructor takes the export context.
 */
#pragma once

#include "export/writers/PassThroughEncoderComponent.h"

namespace ZarnImageProcessing {

class ProResEncoderComponent : public PassThroughEncoderComponent
{
public:
    using PassThroughEncoderComponent::PassThroughEncoderComponent;
    std::string classId() override { return "com.zarn.ProResEncoderComponent"; }
    std::string friendlyName() override { return "ProResEncoderComponent"; }
};

} // namespace ZarnImageProcessing
