/*
 * Converts a frame to 16-bit A, R, G, B by passing the component and a constant format row to the
 * shared convertToRgbOutput().
 */
#include "imaging/cpu/PixelTypeConvert_ToRgba16_Component.h"

#include "imaging/cpu/RgbOutputConverter.h"

namespace ZarnImageProcessing {

namespace {

// The code is PixelType_RGBA although alpha comes first; PixelType_ARGB belongs to the swapped
// output.
const RgbOutputFormat kRgba16Format{
    PixelType_RGBA, "RGBA16", ComponentSupport::Report::StandardError, 4, 0, 8, "Converted to 16-bit ARGB"};

} // namespace

PixelTypeConvert_ToRgba16_Component::PixelTypeConvert_ToRgba16_Component(Context* processingContext)
    : ImageProcessingComponent(processingContext)
{
    requiredInputs = 1;
}

bool PixelTypeConvert_ToRgba16_Component::process()
{
    return convertToRgbOutput(*this, kRgba16Format);
}

} // namespace ZarnImageProcessing
