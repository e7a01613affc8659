#pragma once

#include "imaging/core/ImageProcessingComponent.h"

namespace ZarnImageProcessing {

// Final conversion of a frame to 8-bit B, G, R.
class PixelTypeConvert_ToBgr8_Component : public ImageProcessingComponent
{
public:
    explicit PixelTypeConvert_ToBgr8_Component(Context* processingContext);

    std::string friendlyName() override { return "Convert PixelType to 8-bit BGR"; }
    bool process() override;
};

} // namespace ZarnImageProcessing
