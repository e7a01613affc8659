#pragma once

#include "imaging/core/ImageProcessingComponent.h"

namespace ZarnImageProcessing {

// Final conversion of a frame to 10-bit DPX words, most significant byte first.
class PixelTypeConvert_ToRgb10_Component : public ImageProcessingComponent
{
public:
    explicit PixelTypeConvert_ToRgb10_Component(Context* processingContext);

    std::string friendlyName() override { return "Convert PixelType to 10-bit RGB"; }
    bool process() override;
};

} // namespace ZarnImageProcessing
