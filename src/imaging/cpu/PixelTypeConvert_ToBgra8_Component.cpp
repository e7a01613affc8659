/*
 * Converts a frame to 8-bit B, G, R, A by passing the component and a constant format row to the
 * shared convertToRgbOutput().
 */
#include "imaging/cpu/PixelTypeConvert_ToBgra8_Component.h"

#include "imaging/cpu/RgbOutputConverter.h"

namespace ZarnImageProcessing {

namespace {

// The type code is BRA8, which OverlayStamp::frameLayout() maps to its BGRA8 layout.
const RgbOutputFormat kBgra8Format{
    PixelType_BRA8, "BGRA8", ComponentSupport::Report::StandardError, 4, 8, 4, "Converted to 8-bit BGRA"};

} // namespace

PixelTypeConvert_ToBgra8_Component::PixelTypeConvert_ToBgra8_Component(Context* processingContext)
    : ImageProcessingComponent(processingContext)
{
    requiredInputs = 1;
}

bool PixelTypeConvert_ToBgra8_Component::process()
{
    return convertToRgbOutput(*this, kBgra8Format);
}

} // namespace ZarnImageProcessing
