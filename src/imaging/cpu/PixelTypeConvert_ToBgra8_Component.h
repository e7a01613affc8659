#pragma once

#include "imaging/core/ImageProcessingComponent.h"

namespace ZarnImageProcessing {

// Final conversion of a frame to 8-bit B, G, R, A (A = 255).
class PixelTypeConvert_ToBgra8_Component : public ImageProcessingComponent
{
public:
    explicit PixelTypeConvert_ToBgra8_Component(Context* processingContext);

    std::string friendlyName() override { return "Convert PixelType to 8-bit BGRA"; }
    bool process() override;
};

} // namespace ZarnImageProcessing
