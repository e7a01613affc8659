#pragma once

#include "imaging/cpu/blit/BlitTypes.h"
#include "imaging/cpu/blit/BurnIn_Settings.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Blit {

class FontEngine;

// Draws one frame's burn-in band into an ARGB16 overlay covering only the band, and blends it into a host
// frame. The GPU overlay components read `overlay`, `size` and `position` after updateFrame().
class RegionDrawBurnIn
{
public:
    RegionDrawBurnIn(unsigned long frameWidth, unsigned long frameHeight, const BurnIn_Settings& settings);
    ~RegionDrawBurnIn();
    RegionDrawBurnIn(const RegionDrawBurnIn&) = delete;
    RegionDrawBurnIn& operator=(const RegionDrawBurnIn&) = delete;

    BlitStatus updateFrame();
    BlitStatus buildImages();
    bool buildBurnIn();
    BlitStatus applyToImage(void* frame, BlitPixelType layout, unsigned long frameWidth,
                            unsigned long frameHeight);

    bool imagesBuilt = false;
    bool burnInBuilt = false;
    BlitPoint position;
    BlitSize size;
    unsigned short* overlay = nullptr;
    bool enabled = true;
    BlitColor textColor;
    BlitColor boxColor;
    float textSize = 0.0f;
    int font = 0;
    std::string bottomLeftText;
    std::string bottomRightText;
    std::string topLeftText;
    std::string topRightText;

private:
    std::vector<unsigned short> overlayStore;
    std::unique_ptr<FontEngine> engine;
};

} // namespace Blit
