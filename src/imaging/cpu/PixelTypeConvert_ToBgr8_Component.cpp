/*
 * Converts a frame to 8-bit B, G, R by passing the component and a constant format row to the
 * shared convertToRgbOutput().
 */
#include "imaging/cpu/PixelTypeConvert_ToBgr8_Component.h"

#include "imaging/cpu/RgbOutputConverter.h"

namespace ZarnImageProcessing {

namespace {

// The numbers equal those of kRgb8Format; the type code and texts differ.
const RgbOutputFormat kBgr8Format{
    PixelType_BGR8, "BGR8", ComponentSupport::Report::StandardError, 3, 8, 3, "Converted to 8-bit BGR"};

} // namespace

PixelTypeConvert_ToBgr8_Component::PixelTypeConvert_ToBgr8_Component(Context* processingContext)
    : ImageProcessingComponent(processingContext)
{
    requiredInputs = 1;
}

bool PixelTypeConvert_ToBgr8_Component::process()
{
    return convertToRgbOutput(*this, kBgr8Format);
}

} // namespace ZarnImageProcessing
