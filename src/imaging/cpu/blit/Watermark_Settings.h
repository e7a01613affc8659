#pragma once

#include "imaging/cpu/blit/BlitTypes.h"

#include <string>

namespace Blit {

// A watermark: one line of text on a band across the frame. Unlike the burn-in, sizes are percentages of
// the frame height. A value-initialised record is valid.
struct Watermark_Settings
{
    std::string text;
    int font = 0;
    BlitColor bandColor;
    BlitColor textColor;
    // Top edge of the band, percent of the frame height.
    float locationY = 0.0f;
    // Text size, percent of the frame height.
    float height = 0.0f;
    // Column where the text's pen starts.
    int locationX = 0;
};

} // namespace Blit
