#pragma once

#include "imaging/core/ImageProcessingComponent.h"

namespace ZarnImageProcessing {

// Final conversion of a frame to 8-bit R, G, B (code BGRA).
class PixelTypeConvert_ToRgb8_Component : public ImageProcessingComponent
{
public:
    explicit PixelTypeConvert_ToRgb8_Component(Context* processingContext);

    std::string friendlyName() override { return "Convert PixelType to 8-bit RGB"; }
    bool process() override;
};

} // namespace ZarnImageProcessing
