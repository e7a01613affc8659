// The white-balance picker and colour matching: both read a small patch of the quarter-size superpixel
// image of a frame, in normalised camera RGB with the pixel masks applied.
#pragma once

#include "ClipHandle.h"
#include "decode/sdk/k7qsdk_abi.h"
#include "k7q/ColourModel.h"

namespace k7qlib {

class WhiteBalancePicker
{
public:
    static constexpr int kPatch = 9; // quarter-size pixels on a side

    // Mean of the patch around (x, y), fractions of the image's width and height (clamped inside it), and
    // the frame's sensor response when asked.
    static int samplePatch(const ClipHandle& clip, unsigned long frame, float x, float y, k7q::Vec3& mean,
                           k7q::Vec3* response = nullptr);

    // The kelvin and tint whose white balance makes camera values of these ratios (red and blue over
    // green, after the sensor response) neutral; false when no light in range comes close.
    static bool solve(const k7q::Vec3& ratio, float& kelvin, float& tint);

    // Writes the picked kelvin and tint into `settings`, which keeps its other fields; a decode status.
    static int pick(const ClipHandle& clip, K7QSDK::ImageProcessingSettings& settings, unsigned long frame,
                    float x, float y);

    // Colour-match gains of every entry against the first (whose gains are 1), stored in each clip.
    static int match(const K7QSDK::ClipMatchSettings* list, unsigned long count);
};

} // namespace k7qlib
