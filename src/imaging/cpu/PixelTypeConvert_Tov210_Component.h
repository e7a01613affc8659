#pragma once

#include "imaging/core/ImageProcessingComponent.h"

namespace ZarnImageProcessing {

// Final conversion of a 16-bit RGB frame to 10-bit 4:2:2 Y'CbCr, six pixels per 16 bytes.
class PixelTypeConvert_Tov210_Component : public ImageProcessingComponent
{
public:
    explicit PixelTypeConvert_Tov210_Component(Context* processingContext);

    // Full-range coefficients when true; video range until then.
    void setup(bool fullRangeOutput) { fullRange = fullRangeOutput; }

    std::string friendlyName() override { return "Convert PixelType to 10-bit v210"; }
    bool process() override;

    bool fullRange = false;
};

} // namespace ZarnImageProcessing
