#pragma once

#include "imaging/cpu/blit/BlitTypes.h"

#include <cstdint>

namespace Blit {

// Draws an 8-bit coverage bitmap (rows bitmapWidth bytes apart) into the overlay at (x, y); covered
// pixels are overwritten with the colour, their edges fading in colour on opaque pixels and in alpha
// elsewhere. Pixels past the overlay's right and bottom edges are left out.
void bitBlipARGB16(unsigned long x, unsigned long y, unsigned char* bitmap, unsigned long bitmapWidth,
                   unsigned long bitmapRows, unsigned short* overlay, unsigned long overlayWidth,
                   unsigned long overlayHeight, const BlitColor& color);

// Rows y to y + rows − 1, each from column x to the right edge.
void drawColorBand(unsigned long x, unsigned long y, unsigned long rows, const BlitColor& color,
                   unsigned short* overlay, unsigned long overlayWidth, unsigned long overlayHeight);

void drawBox(unsigned long x, unsigned long y, unsigned long width, unsigned long height,
             const BlitColor& color, unsigned short* overlay, unsigned long overlayWidth,
             unsigned long overlayHeight);

// One overlay texel (A, R, G, B, A the coverage) over one frame pixel, in place: what the blends below do
// per pixel, and the GPU blend kernels too.
void blendARGB16IntoBGRA8(const unsigned short* texel, unsigned char* pixel);
void blendARGB16IntoRGB16(const unsigned short* texel, unsigned short* pixel);
void blendARGB16IntoHALF(const unsigned short* texel, unsigned short* pixel);

// Blend an overlay of `size` with its top-left corner at `position` into a frame; what falls outside the
// frame is skipped.
void bitBlipARGB16toBGRA8(const unsigned short* overlay, const BlitSize& size, const BlitPoint& position,
                          unsigned char* frame, unsigned long frameWidth, unsigned long frameHeight);
void bitBlipARGB16toRGB16(const unsigned short* overlay, const BlitSize& size, const BlitPoint& position,
                          unsigned short* frame, unsigned long frameWidth, unsigned long frameHeight);
void bitBlipARGB16toHALF(const unsigned short* overlay, const BlitSize& size, const BlitPoint& position,
                         unsigned short* frame, unsigned long frameWidth, unsigned long frameHeight);

} // namespace Blit
