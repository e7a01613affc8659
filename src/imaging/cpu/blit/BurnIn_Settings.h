#pragma once

#include "imaging/cpu/blit/BlitTypes.h"

#include <cstdint>
#include <string>

namespace Blit {

// A burn-in band: two lines of two texts each across the lower part of a frame. Sizes are fractions of
// the frame height. A value-initialised record is valid.
struct BurnIn_Settings
{
    std::string bottomLeftText;
    std::string bottomRightText;
    std::string topLeftText;
    std::string topRightText;
    int font = 0;
    // 0 every frame, 1 the first displayFrameCount frames of the in-out range, 2 the first and the last,
    // 3 the last; any other value every frame.
    int displayMode = 0;
    std::uint64_t displayFrameCount = 0;
    std::uint64_t currentFrame = 0;
    std::uint64_t firstFrame = 0;
    std::uint64_t lastFrame = 0;
    BlitColor boxColor;
    BlitColor textColor;
    // Height of the band's lower edge above the frame's bottom, 0 to 1.
    float location = 0.0f;
    // Text size, 0 to 1 of the frame height.
    float height = 0.0f;
};

} // namespace Blit
