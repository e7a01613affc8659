/*
 * Defines the label tables, in which a string's position is the value of its enumerator, so the
 * two orders must change together.
 */
#include "frames/sdi/SDIOutputTypes.h"

namespace ZarnSDI {

char const* const pixelTypeDescriptionStrings[kPixelTypeCount] = {
    "RGB 10-bits per Pixel",
    "RGB 8-bits per Pixel",
    "YUV422 10-Bits per Pixel",
    "YUV422 8-Bits per Pixel",
};

// Format1080p25 has the value 5 and finds "1080p 25fps" in the sixth place. The array size comes
// from FormatUnknown, so a list with too few strings still compiles and ends in null pointers, not
// empty labels.
char const* const formatDescriptionStrings[kOutputFormatCount] = {
    "720p 50fps",
    "720p 59.94fps",
    "720p 60fps",
    "1080p 23.98fps",
    "1080p 24fps",
    "1080p 25fps",
    "1080p 29.97fps",
    "1080p 30fps",
    "1080p 50fps",
    "1080p 59.94fps",
    "1080p 60fps",
    "2K HD 15fps",
    "2K HD 23.98fps",
    "2K HD 24fps",
    "2K HD 25fps",
    "2K 15fps",
    "2K 23.98fps",
    "2K 24fps",
    "2K 25fps",
    "4xHD 23.98fps",
    "4xHD 24fps",
    "4xHD 25fps",
    "4xHD 50fps",
    "4xHD 59.94fps",
    "4xHD 60fps",
    "4K 23.98fps",
    "4K 24fps",
    "4K 25fps",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
};

char const* const hdrEotfDescriptionStrings[kHdrEotfCount] = {
    "Traditional gamma - SDR Luminance Range",
    "Traditional gamma - HDR Luminance Range",
    "SMPTE ST 2084",
    "Hybrid Log-Gamma",
};

char const* const hdrPrimariesDescriptionStrings[kHdrPrimariesCount] = {
    "BT.2020",
    "DCI-P3 D65",
};

} // namespace ZarnSDI
