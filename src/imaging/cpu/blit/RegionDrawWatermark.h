#pragma once

#include "imaging/cpu/blit/BlitTypes.h"
#include "imaging/cpu/blit/Watermark_Settings.h"

#include <memory>
#include <string>
#include <vector>

namespace Blit {

class FontEngine;

// Draws one frame's watermark band into an ARGB16 overlay covering only the band, and blends it into a
// host frame. The GPU overlay components read `overlay`, `size` and `position` after updateFrame().
class RegionDrawWatermark
{
public:
    RegionDrawWatermark(unsigned long frameWidth, unsigned long frameHeight,
                        const Watermark_Settings& settings);
    ~RegionDrawWatermark();
    RegionDrawWatermark(const RegionDrawWatermark&) = delete;
    RegionDrawWatermark& operator=(const RegionDrawWatermark&) = delete;

    BlitStatus updateFrame();
    BlitStatus buildImages();
    bool buildWatermark();
    BlitStatus applyToImage(void* frame, BlitPixelType layout, unsigned long frameWidth,
                            unsigned long frameHeight);

    bool imagesBuilt = false;
    bool watermarkBuilt = false;
    BlitPoint position;
    BlitSize size;
    unsigned short* overlay = nullptr;
    bool enabled = true;
    BlitColor bandColor;
    BlitColor textColor;
    int textX = 0;
    float textSize = 0.0f;
    int font = 0;
    std::string text;

private:
    std::vector<unsigned short> overlayStore;
    std::unique_ptr<FontEngine> engine;
};

} // namespace Blit
