#pragma once

#include "imaging/core/ImageProcessingComponent.h"

namespace ZarnImageProcessing {

// Final conversion of a frame to 16-bit A, R, G, B, each most significant byte first.
class PixelTypeConvert_ToRgba16Swapped_Component : public ImageProcessingComponent
{
public:
    explicit PixelTypeConvert_ToRgba16Swapped_Component(Context* processingContext);

    std::string friendlyName() override { return "Convert PixelType to 16-bit Swapped ARGB"; }
    bool process() override;
};

} // namespace ZarnImageProcessing
