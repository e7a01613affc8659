/*
 * Gives colour components one shared answer for how a pixel type is spelled in kernel names and
 * how large its samples get. Callers test the suffix for null before they use the maximum, which
 * is 0 for unknown types.
 */
#include "imaging/metal/components/ColourComponentSupport.h"

#include <limits>

namespace ZarnImageProcessing::metalcolour {

const char* kernelSuffix(PixelType type, SuffixForm form, bool takesFloat)
{
    // The numeric value of SuffixForm picks the row, so enumerators and rows must keep the same
    // order. Columns are 8-bit, 16-bit and half.
    static const char* const names[3][3] = {{"unsigned_char", "unsigned_short", "half"},
                                            {"_uchar", "_ushort", "_half"},
                                            {"uchar", "ushort", "half"}};
    const auto row = static_cast<int>(form);
    switch (type) {
    case PixelType_BGR8:
        return names[row][0];
    case PixelType_RB6I:
        return names[row][1];
    case PixelType_RBHF:
    case PixelType_RBHA:
        return names[row][2];
    case PixelType_RGBF:
        return takesFloat && form == SuffixForm::Plain ? "float" : nullptr;
    default:
        return nullptr;
    }
}

float sampleMaximum(PixelType type)
{
    switch (type) {
    case PixelType_BGR8:
        return 255.0f;
    case PixelType_RB6I:
        return 65535.0f;
    case PixelType_RBHF:
    case PixelType_RBHA:
        // The largest finite half-float value.
        return 65504.0f;
    case PixelType_RGBF:
        return std::numeric_limits<float>::max();
    default:
        return 0.0f;
    }
}

} // namespace ZarnImageProcessing::metalcolour
