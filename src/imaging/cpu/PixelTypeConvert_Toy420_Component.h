#pragma once

#include "imaging/core/ImageProcessingComponent.h"

namespace ZarnImageProcessing {

// Final conversion of a 16-bit RGB frame to 8-bit 4:2:0 Y'CbCr planes: Y, then U, then V.
class PixelTypeConvert_Toy420_Component : public ImageProcessingComponent
{
public:
    explicit PixelTypeConvert_Toy420_Component(Context* processingContext);

    // Full-range coefficients when true; video range until then.
    void setup(bool fullRangeOutput) { fullRange = fullRangeOutput; }

    std::string friendlyName() override { return "Convert PixelType to 8-bit y420"; }
    bool process() override;

    bool fullRange = false;
};

} // namespace ZarnImageProcessing
