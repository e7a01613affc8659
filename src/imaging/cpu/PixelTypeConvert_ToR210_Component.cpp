/*
 * Converts a frame to 10-bit r210 words through the shared convertToRgbOutput(), which is driven
 * by one constant format row.
 */
#include "imaging/cpu/PixelTypeConvert_ToR210_Component.h"

#include "imaging/cpu/RgbOutputConverter.h"

namespace ZarnImageProcessing {

namespace {

// Report::Logger sets this row apart from the other RGB outputs, which report to StandardError.
const RgbOutputFormat kR210Format{PixelType_r210, "r210", ComponentSupport::Report::Logger, 3, 10, 4, ""};

} // namespace

PixelTypeConvert_ToR210_Component::PixelTypeConvert_ToR210_Component(Context* processingContext)
    : ImageProcessingComponent(processingContext)
{
    requiredInputs = 1;
}

bool PixelTypeConvert_ToR210_Component::process()
{
    return convertToRgbOutput(*this, kR210Format);
}

} // namespace ZarnImageProcessing
