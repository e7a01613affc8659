/*
 * Converts a frame to 10-bit DPX words through the shared convertToRgbOutput(), which is driven by
 * one constant format row.
 */
#include "imaging/cpu/PixelTypeConvert_ToRgb10_Component.h"

#include "imaging/cpu/RgbOutputConverter.h"

namespace ZarnImageProcessing {

namespace {

// The numbers equal those of kR210Format; the type code, texts and report target differ.
const RgbOutputFormat kRgb10Format{
    PixelType_DP0B, "RGB10", ComponentSupport::Report::StandardError, 3, 10, 4, "Converted to 10-bit RGB"};

} // namespace

PixelTypeConvert_ToRgb10_Component::PixelTypeConvert_ToRgb10_Component(Context* processingContext)
    : ImageProcessingComponent(processingContext)
{
    requiredInputs = 1;
}

bool PixelTypeConvert_ToRgb10_Component::process()
{
    return convertToRgbOutput(*this, kRgb10Format);
}

} // namespace ZarnImageProcessing
