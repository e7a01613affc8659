/*
 * Converts a 16-bit RGB frame to v210 through the shared convertToYuvOutput(), which gets a format
 * row holding the stride and packing functions.
 */
#include "imaging/cpu/PixelTypeConvert_Tov210_Component.h"

#include "imaging/cpu/YuvOutputConverter.h"

namespace ZarnImageProcessing {

namespace {

const YuvOutputFormat kV210Format{PixelType_v210, "v210", 10, YuvOutput::v210Stride, YuvOutput::packV210};

} // namespace

PixelTypeConvert_Tov210_Component::PixelTypeConvert_Tov210_Component(Context* processingContext)
    : ImageProcessingComponent(processingContext)
{
    requiredInputs = 1;
}

bool PixelTypeConvert_Tov210_Component::process()
{
    // fullRange is read on each run, so setup() affects later calls only.
    return convertToYuvOutput(*this, kV210Format, fullRange);
}

} // namespace ZarnImageProcessing
