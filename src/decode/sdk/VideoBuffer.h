// Reading a raw frame block held in memory (a preview or a streamed frame) through the library.
#pragma once

#include "decode/sdk/k7qsdk_abi.h"

namespace K7QSDK {

int GetVideoBufferMetadata(void const* frame, unsigned long size, Metadata& metadata);
int GetVideoBufferImageProcessingSettings(void const* frame, unsigned long size,
                                          ImageProcessingSettings& settings);
int GetVideoBufferDimensions(void const* frame, unsigned long size, unsigned int& width,
                             unsigned int& height);
DecodeStatus DecodeVideoBuffer(void const* frame, unsigned long size, VideoDecodeJob const& job);

} // namespace K7QSDK
