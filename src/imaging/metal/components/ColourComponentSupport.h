#pragma once

#include "imaging/core/PixelType.h"

// The pixel types of the Metal colour components: the kernel suffix and the largest sample value each
// passes to its kernels.
namespace ZarnImageProcessing::metalcolour {

enum class SuffixForm
{
    Long,  // "unsigned_char", "unsigned_short", "half"
    Short, // "_uchar", "_ushort", "_half"
    Plain, // "uchar", "ushort", "half", and "float" where floats are taken
};

// Null for a type without a kernel.
const char* kernelSuffix(PixelType type, SuffixForm form, bool takesFloat = false);

// 255, 65535, 65504 for the halves, the largest finite float for RGBF; 0 for other types.
float sampleMaximum(PixelType type);

} // namespace ZarnImageProcessing::metalcolour
