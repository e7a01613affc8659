/*
 * Converts a frame to 16-bit A, R, G, B with the most significant byte first, by passing the
 * component and a constant format row to the shared convertToRgbOutput().
 */
#include "imaging/cpu/PixelTypeConvert_ToRgba16Swapped_Component.h"

#include "imaging/cpu/RgbOutputConverter.h"

namespace ZarnImageProcessing {

namespace {

// The numbers equal those of kRgba16Format, the unswapped output, so only the type code and the
// texts tell the two rows apart.
const RgbOutputFormat kRgba16SwappedFormat{PixelType_ARGB,
                                           "RGBA16SWAP",
                                           ComponentSupport::Report::StandardError,
                                           4,
                                           0,
                                           8,
                                           "Converted to 16-bit ARGB Swapped"};

} // namespace

PixelTypeConvert_ToRgba16Swapped_Component::PixelTypeConvert_ToRgba16Swapped_Component(
    Context* processingContext)
    : ImageProcessingComponent(processingContext)
{
    requiredInputs = 1;
}

bool PixelTypeConvert_ToRgba16Swapped_Component::process()
{
    return convertToRgbOutput(*this, kRgba16SwappedFormat);
}

} // namespace ZarnImageProcessing
