/*
 * Numbers the component states from 0 to 13 without gaps, because the text lookup uses them as
 * table positions.
 */
#pragma once

namespace ZarnImageProcessing {

// Status codes of image-processing components.
enum ImageProcCS : int
{
    ImageProcCS_Success = 0,
    ImageProcCS_OutOfGPUMemory = 1,
    ImageProcCS_OutOfPinnedMemory = 2,
    ImageProcCS_OutOfMemory = 3,
    ImageProcCS_TransferError = 4,
    ImageProcCS_KernelExecutionError = 5,
    ImageProcCS_EventError = 6,
    ImageProcCS_PixelTypeConversionError = 7,
    ImageProcCS_NotReady = 8,
    ImageProcCS_InvalidImage = 9,
    ImageProcCS_InvalidParameter = 10,
    ImageProcCS_UnsupportedPixelType = 11,
    ImageProcCS_Unknown = 12,
    ImageProcCS_Error = 13
};

// The result is never null and points to static text, so the caller must not free it.
const char* GetImageProcessingComponentStatusString(ImageProcCS code);

} // namespace ZarnImageProcessing
