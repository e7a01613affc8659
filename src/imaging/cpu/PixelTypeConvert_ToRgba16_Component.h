#pragma once

#include "imaging/core/ImageProcessingComponent.h"

namespace ZarnImageProcessing {

// Final conversion of a frame to 16-bit A (65535), R, G, B.
class PixelTypeConvert_ToRgba16_Component : public ImageProcessingComponent
{
public:
    explicit PixelTypeConvert_ToRgba16_Component(Context* processingContext);

    std::string friendlyName() override { return "Convert PixelType to 16-bit ARGB"; }
    bool process() override;
};

} // namespace ZarnImageProcessing
