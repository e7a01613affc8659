/*
 * Rejects one combination of pixel type and colour settings before decoding; null settings pass,
 * whatever the pixel type.
 */
#include "decode/sdk/InternalCheckSettings.h"

namespace K7QSDK {

bool InternalCheckSettings(VideoPixelType pixelType, ImageProcessingSettings const* settings)
{
    const bool halfFloat = pixelType == PixelRBHF || pixelType == PixelRBHA;
    return !(halfFloat && settings && settings->ColorVersion >= ColorVersion3 &&
             settings->ImagePipelineMode == 0);
}

} // namespace K7QSDK
