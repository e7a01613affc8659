/*
 * Converts a frame to 8-bit R, G, B by passing the component and a constant format row to the
 * shared convertToRgbOutput().
 */
#include "imaging/cpu/PixelTypeConvert_ToRgb8_Component.h"

#include "imaging/cpu/RgbOutputConverter.h"

namespace ZarnImageProcessing {

namespace {

// The code PixelType_BGRA stands for three-sample R, G, B here; do not read a byte order from its
// name.
const RgbOutputFormat kRgb8Format{
    PixelType_BGRA, "RGB8", ComponentSupport::Report::StandardError, 3, 8, 3, "Converted to 8-bit RGB"};

} // namespace

PixelTypeConvert_ToRgb8_Component::PixelTypeConvert_ToRgb8_Component(Context* processingContext)
    : ImageProcessingComponent(processingContext)
{
    requiredInputs = 1;
}

bool PixelTypeConvert_ToRgb8_Component::process()
{
    return convertToRgbOutput(*this, kRgb8Format);
}

} // namespace ZarnImageProcessing
