/*
 * Rasterises glyph coverage and filled rectangles into a 16-bit ARGB overlay, then composites that
 * overlay onto 8-bit BGRA, 16-bit RGB or half-float RGB frames. The drawing functions overwrite
 * overlay samples without mixing; the overlay's alpha takes effect when a per-pixel blend function
 * reads it. The three frame compositors share one clipping loop and differ in the blend they pass
 * and in the samples per frame pixel. Overlay and frame rows are packed, so a pixel's index is row
 * times width plus column.
 */
#include "imaging/cpu/blit/BlitRaster.h"

#include <Imath/half.h>

namespace Blit {

std::string getStatusString(BlitStatus status)
{
    switch (status) {
    case Success:
        return "Success";
    case InvalidClip:
        return "Invalid Clip";
    case NotOnThisFrame:
        return "Does not display on this frame";
    case InvalidFrame:
        return "Invalid frame";
    case SizeMismatch:
        return "Size mismatch";
    case InvalidPixelType:
        return "Invalid pixel type";
    case InvalidFont:
        return "Invalid font";
    }
    // Reached for a number with no enumerator, such as 4.
    return "Unknown error";
}

void bitBlipARGB16(unsigned long x, unsigned long y, unsigned char* bitmap, unsigned long bitmapWidth,
                   unsigned long bitmapRows, unsigned short* overlay, unsigned long overlayWidth,
                   unsigned long overlayHeight, const BlitColor& color)
{
    const std::uint16_t fullAlpha = toSample(color.a);
    const std::uint16_t fullRed = toSample(color.r);
    const std::uint16_t fullGreen = toSample(color.g);
    const std::uint16_t fullBlue = toSample(color.b);
    for (unsigned long r = 0; r < bitmapRows && y + r < overlayHeight; ++r) {
        for (unsigned long c = 0; c < bitmapWidth && x + c < overlayWidth; ++c) {
            const unsigned char v = bitmap[r * bitmapWidth + c];
            // Zero coverage leaves the pixel alone; writing it would turn the empty parts of a
            // glyph's rectangle black on an opaque band.
            if (v == 0)
                continue;
            const float k = v / 255.0f;
            unsigned short* p = overlay + 4 * ((y + r) * overlayWidth + x + c);
            if (p[0] == 65535) {
                // On an opaque band the edges fade toward black at the full text alpha.
                p[0] = fullAlpha;
                p[1] = toSample(k * color.r);
                p[2] = toSample(k * color.g);
                p[3] = toSample(k * color.b);
            } else {
                // Coverage goes into alpha alone because the frame blend multiplies colour by
                // alpha; scaling both would darken the edge twice. With color.a at 1 and v at 51,
                // k is 0.2 and the alpha sample about 13107.
                p[0] = toSample(k * color.a);
                p[1] = fullRed;
                p[2] = fullGreen;
                p[3] = fullBlue;
            }
        }
    }
}

namespace {

// The ranges are half-open, and a start at or past its end paints nothing. Bounds are not checked
// here, so callers pass ends already held to the overlay's size.
void fill(unsigned short* overlay, unsigned long overlayWidth, unsigned long x0, unsigned long x1,
          unsigned long y0, unsigned long y1, const BlitColor& color)
{
    const std::uint16_t sample[4] = {toSample(color.a), toSample(color.r), toSample(color.g),
                                     toSample(color.b)};
    for (unsigned long y = y0; y < y1; ++y)
        for (unsigned long x = x0; x < x1; ++x)
            for (int i = 0; i < 4; ++i)
                overlay[4 * (y * overlayWidth + x) + i] = sample[i];
}

unsigned long lesser(unsigned long a, unsigned long b)
{
    return a < b ? a : b;
}

// Visits the overlay pixels that land inside the frame, with the overlay's sample index and the frame's
// pixel index.
template <typename Blend>
void forEachCovered(const BlitSize& size, const BlitPoint& position, unsigned long frameWidth,
                    unsigned long frameHeight, Blend blend)
{
    // Signed 64-bit arithmetic keeps negative positions comparable with the frame's size. At
    // position.y = −20, overlay rows 0 to 19 are skipped and row 20 lands on frame row 0.
    for (std::int64_t j = 0; j < size.height; ++j) {
        const std::int64_t Y = position.y + j;
        if (Y < 0 || Y >= static_cast<std::int64_t>(frameHeight))
            continue;
        for (std::int64_t i = 0; i < size.width; ++i) {
            const std::int64_t X = position.x + i;
            if (X < 0 || X >= static_cast<std::int64_t>(frameWidth))
                continue;
            blend(static_cast<std::size_t>(4 * (j * size.width + i)),
                  static_cast<std::size_t>(Y) * frameWidth + static_cast<std::size_t>(X));
        }
    }
}

} // namespace

void drawColorBand(unsigned long x, unsigned long y, unsigned long rows, const BlitColor& color,
                   unsigned short* overlay, unsigned long overlayWidth, unsigned long overlayHeight)
{
    if (overlayWidth == 0 || y >= overlayHeight)
        return;
    // An x at or past overlayWidth needs no test: fill's column range is then empty.
    fill(overlay, overlayWidth, x, overlayWidth, y, lesser(y + rows, overlayHeight), color);
}

void drawBox(unsigned long x, unsigned long y, unsigned long width, unsigned long height,
             const BlitColor& color, unsigned short* overlay, unsigned long overlayWidth,
             unsigned long overlayHeight)
{
    fill(overlay, overlayWidth, x, lesser(x + width, overlayWidth), y, lesser(y + height, overlayHeight),
         color);
}

void blendARGB16IntoBGRA8(const unsigned short* texel, unsigned char* p)
{
    const float alpha = texel[0] / 65535.0f;
    // The old byte is raised to the 16-bit scale by 256, and the factor 1/256 brings the sum back,
    // truncated. Alpha 0 returns the old byte; alpha 1 with sample 65535 gives 255.996, stored as
    // 255.
    auto blend = [&](unsigned short s, unsigned char old) {
        return static_cast<unsigned char>((s * alpha + (256.0f * old) * (1.0f - alpha)) * 0.00390625f);
    };
    // Frame bytes run blue, green, red; the fourth is left as it was.
    p[2] = blend(texel[1], p[2]);
    p[1] = blend(texel[2], p[1]);
    p[0] = blend(texel[3], p[0]);
}

void blendARGB16IntoRGB16(const unsigned short* texel, unsigned short* p)
{
    // Alpha 0 keeps the frame sample and 65535 replaces it with the texel's; fractions are cut
    // off, not rounded.
    const float alpha = texel[0] / 65535.0f;
    for (int c = 0; c < 3; ++c)
        p[c] = static_cast<unsigned short>(texel[1 + c] * alpha + p[c] * (1.0f - alpha));
}

void blendARGB16IntoHALF(const unsigned short* texel, unsigned short* p)
{
    // Half frames take the overlay's alpha over the largest half value, not 65535.
    constexpr float kHalfMax = 65504.0f;
    // Colour is divided by the same constant below, which brings it to the frame's floating-point
    // scale: colour and alpha samples of 65504 write 1.0.
    const float alpha = texel[0] / kHalfMax;
    for (int c = 0; c < 3; ++c) {
        Imath::half old;
        // The frame holds half bit patterns in 16-bit integers. A plain numeric cast would read
        // 0x3C00, which is 1.0, as 15360.
        old.setBits(p[c]);
        const float v = (texel[1 + c] * alpha) / kHalfMax + static_cast<float>(old) * (1.0f - alpha);
        p[c] = Imath::half(v).bits();
    }
}

void bitBlipARGB16toBGRA8(const unsigned short* overlay, const BlitSize& size, const BlitPoint& position,
                          unsigned char* frame, unsigned long frameWidth, unsigned long frameHeight)
{
    // The offset o already counts samples, while pixel must be scaled: four bytes here, three
    // samples in the two versions below.
    forEachCovered(size, position, frameWidth, frameHeight, [&](std::size_t o, std::size_t pixel) {
        blendARGB16IntoBGRA8(overlay + o, frame + 4 * pixel);
    });
}

void bitBlipARGB16toRGB16(const unsigned short* overlay, const BlitSize& size, const BlitPoint& position,
                          unsigned short* frame, unsigned long frameWidth, unsigned long frameHeight)
{
    forEachCovered(size, position, frameWidth, frameHeight, [&](std::size_t o, std::size_t pixel) {
        blendARGB16IntoRGB16(overlay + o, frame + 3 * pixel);
    });
}

void bitBlipARGB16toHALF(const unsigned short* overlay, const BlitSize& size, const BlitPoint& position,
                         unsigned short* frame, unsigned long frameWidth, unsigned long frameHeight)
{
    forEachCovered(size, position, frameWidth, frameHeight, [&](std::size_t o, std::size_t pixel) {
        blendARGB16IntoHALF(overlay + o, frame + 3 * pixel);
    });
}

} // namespace Blit
