/*
 * Converts a frame to 16-bit R, G, B by passing the component and a constant format row to the
 * shared convertToRgbOutput().
 */
#include "imaging/cpu/PixelTypeConvert_ToRgb16_Component.h"

#include "imaging/cpu/RgbOutputConverter.h"

namespace ZarnImageProcessing {

namespace {

// The type code is RB6I, which OverlayStamp::frameLayout() takes as 6 bytes per pixel.
const RgbOutputFormat kRgb16Format{
    PixelType_RB6I, "RGB16", ComponentSupport::Report::StandardError, 3, 0, 6, "Converted to 16-bit RGB"};

} // namespace

PixelTypeConvert_ToRgb16_Component::PixelTypeConvert_ToRgb16_Component(Context* processingContext)
    : ImageProcessingComponent(processingContext)
{
    requiredInputs = 1;
}

bool PixelTypeConvert_ToRgb16_Component::process()
{
    return convertToRgbOutput(*this, kRgb16Format);
}

} // namespace ZarnImageProcessing
