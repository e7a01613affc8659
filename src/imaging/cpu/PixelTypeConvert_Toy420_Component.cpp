/*
 * Converts a 16-bit RGB frame to planar 4:2:0 through the shared convertToYuvOutput(), which gets
 * a format row holding the stride and packing functions.
 */
#include "imaging/cpu/PixelTypeConvert_Toy420_Component.h"

#include "imaging/cpu/YuvOutputConverter.h"

namespace ZarnImageProcessing {

namespace {

const YuvOutputFormat kY420Format{PixelType_420P, "y420", 8, YuvOutput::y420Stride, YuvOutput::pack420};

} // namespace

PixelTypeConvert_Toy420_Component::PixelTypeConvert_Toy420_Component(Context* processingContext)
    : ImageProcessingComponent(processingContext)
{
    requiredInputs = 1;
}

bool PixelTypeConvert_Toy420_Component::process()
{
    // Without a setup() call, fullRange is false and video range is used.
    return convertToYuvOutput(*this, kY420Format, fullRange);
}

} // namespace ZarnImageProcessing
