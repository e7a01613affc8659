#pragma once

#include "imaging/cpu/blit/BlitTypes.h"

#include <vector>

namespace Blit {

// The renderers' common steps: the overlay allocated once and cleared per build, and the blend into a frame
// of one of the three layouts.
unsigned short* clearedOverlay(std::vector<unsigned short>& store, const BlitSize& size);
BlitStatus blendOverlay(const unsigned short* overlay, const BlitSize& size, const BlitPoint& position,
                        void* frame, BlitPixelType layout, unsigned long frameWidth,
                        unsigned long frameHeight);

} // namespace Blit
