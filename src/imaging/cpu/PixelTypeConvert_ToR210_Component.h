#pragma once

#include "imaging/core/ImageProcessingComponent.h"

namespace ZarnImageProcessing {

// Final conversion of a frame to 10-bit r210 words, most significant byte first; refusals go to the log.
class PixelTypeConvert_ToR210_Component : public ImageProcessingComponent
{
public:
    explicit PixelTypeConvert_ToR210_Component(Context* processingContext);

    std::string friendlyName() override { return "Convert PixelType to 10-bit r210"; }
    bool process() override;
};

} // namespace ZarnImageProcessing
