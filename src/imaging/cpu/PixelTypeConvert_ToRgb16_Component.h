#pragma once

#include "imaging/core/ImageProcessingComponent.h"

namespace ZarnImageProcessing {

// Final conversion of a frame to 16-bit R, G, B.
class PixelTypeConvert_ToRgb16_Component : public ImageProcessingComponent
{
public:
    explicit PixelTypeConvert_ToRgb16_Component(Context* processingContext);

    std::string friendlyName() override { return "Convert PixelType to 16-bit RGB"; }
    bool process() override;
};

} // namespace ZarnImageProcessing
