/*
 * Converts a frame to 8-bit Y'CbCr through the shared convertToYuvOutput(), which gets a format
 * row and the fullRange flag.
 */
#include "imaging/cpu/PixelTypeConvert_ToUYUV_Component.h"

#include "imaging/cpu/YuvOutputConverter.h"

namespace ZarnImageProcessing {

namespace {

// Despite the UYUV name, the stride and packing functions are the uyvy ones.
const YuvOutputFormat kUYUVFormat{PixelType_422I, "UYUV", 8, YuvOutput::uyvyStride, YuvOutput::packUyvy};

} // namespace

PixelTypeConvert_ToUYUV_Component::PixelTypeConvert_ToUYUV_Component(Context* processingContext)
    : ImageProcessingComponent(processingContext)
{
    requiredInputs = 1;
}

bool PixelTypeConvert_ToUYUV_Component::process()
{
    return convertToYuvOutput(*this, kUYUVFormat, fullRange);
}

} // namespace ZarnImageProcessing
