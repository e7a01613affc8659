#pragma once

#include "decode/sdk/k7qsdk_abi.h"

namespace K7QSDK {

// False only for half-float output of primary raw development (pipeline mode 0) from colour version 3 on:
// the debayer libraries do not produce that combination.
bool InternalCheckSettings(VideoPixelType pixelType, ImageProcessingSettings const* settings);

} // namespace K7QSDK
