/*
 * Checks the raster routines on overlays and frames a few pixels in size. Glyph coverage, bands
 * and boxes are first drawn into a 16-bit overlay whose pixels hold alpha, red, green and blue in
 * that order; the overlay is then blended onto a BGRA8, RGB16 or half frame. The routines work on
 * raw pointers and sizes passed by the caller, so much of the checking concerns clipping at the
 * edges.
 */
#include "imaging/cpu/blit/BlitRaster.h"

#include <Imath/half.h>
#include <gtest/gtest.h>

#include <vector>

using namespace Blit;

namespace {

using Samples = std::vector<unsigned short>;

// Copies the four samples of one pixel out of a tightly packed overlay. The position is not
// checked, so x and y must lie inside it.
Samples pixelAt(const Samples& overlay, unsigned long width, unsigned long x, unsigned long y)
{
    const auto at = overlay.begin() + 4 * (y * width + x);
    return Samples(at, at + 4);
}

} // namespace

TEST(BlitRasterTest, StatusTexts)
{
    // The numbers are written out so that reordering the enumeration fails here. Value 4 shares
    // its text with numbers outside the list, such as 8 and -1.
    const std::pair<int, const char*> cases[] = {
        {0, "Success"},
        {1, "Invalid Clip"},
        {2, "Does not display on this frame"},
        {3, "Invalid frame"},
        {4, "Unknown error"},
        {5, "Size mismatch"},
        {6, "Invalid pixel type"},
        {7, "Invalid font"},
        {8, "Unknown error"},
        {-1, "Unknown error"},
    };
    for (const auto& [status, text] : cases)
        EXPECT_EQ(getStatusString(static_cast<BlitStatus>(status)), text) << status;
}

TEST(BlitRasterTest, CoverageOverwritesTransparentAndOpaquePixelsDifferently)
{
    const BlitColor color{0.5f, 1.0f, 0.25f, 0.0f};
    Samples overlay(4 * 3 * 1, 0);
    overlay[4 * 2] = 65535; // the third pixel is opaque
    unsigned char coverage[3] = {255, 0, 128};
    overlay[4 * 1 + 1] = 1234; // left alone under coverage 0
    // Full coverage on a transparent pixel writes the colour itself: alpha 0.5 becomes 32767 and
    // green 0.25 becomes 16383, both truncated.
    bitBlipARGB16(0, 0, coverage, 3, 1, overlay.data(), 3, 1, color);
    EXPECT_EQ(pixelAt(overlay, 3, 0, 0), (Samples{32767, 65535, 16383, 0}));
    EXPECT_EQ(pixelAt(overlay, 3, 1, 0), (Samples{0, 1234, 0, 0}));
    // On the opaque pixel, coverage scales the colours but not the alpha. Red is about 128 * 257 =
    // 32896, a whole number that float rounding could tip either way before truncation, so the
    // expected value is computed in float as well.
    const float k = 128 / 255.0f;
    EXPECT_EQ(pixelAt(overlay, 3, 2, 0), (Samples{32767, static_cast<unsigned short>(k * 1.0f * 65535.0f),
                                                  static_cast<unsigned short>((k * 0.25f) * 65535.0f), 0}));
}

TEST(BlitRasterTest, CoverageIsClippedAtTheOverlayEdges)
{
    Samples overlay(4 * 2 * 2, 0);
    std::vector<unsigned char> coverage(3 * 3, 255);
    // Of the nine coverage pixels, one falls inside the 2 × 2 overlay. A missing column limit
    // would spill the rest of a row into the next one.
    bitBlipARGB16(1, 1, coverage.data(), 3, 3, overlay.data(), 2, 2, BlitColor{1, 1, 1, 1});
    EXPECT_EQ(pixelAt(overlay, 2, 1, 1), (Samples{65535, 65535, 65535, 65535}));
    EXPECT_EQ(pixelAt(overlay, 2, 0, 0), Samples(4, 0));
    EXPECT_EQ(pixelAt(overlay, 2, 0, 1), Samples(4, 0));
    EXPECT_EQ(pixelAt(overlay, 2, 1, 0), Samples(4, 0));
}

TEST(BlitRasterTest, BandAndBoxFillsStayInsideTheOverlay)
{
    const BlitColor color{1.0f, 0.0f, 0.5f, 1.0f};
    const Samples filled{65535, 0, 32767, 65535};
    Samples band(4 * 4 * 3, 0);
    // The band starts at column 1 and runs to the right edge. Its height of 5 is cut to the two
    // rows that remain.
    drawColorBand(1, 1, 5, color, band.data(), 4, 3);
    for (unsigned long y = 0; y < 3; ++y)
        for (unsigned long x = 0; x < 4; ++x)
            EXPECT_EQ(pixelAt(band, 4, x, y), (y >= 1 && x >= 1) ? filled : Samples(4, 0)) << x << "," << y;

    Samples box(4 * 4 * 3, 0);
    drawBox(2, 1, 10, 1, color, box.data(), 4, 3);
    for (unsigned long y = 0; y < 3; ++y)
        for (unsigned long x = 0; x < 4; ++x)
            EXPECT_EQ(pixelAt(box, 4, x, y), (y == 1 && x >= 2) ? filled : Samples(4, 0)) << x << "," << y;
    // No samples are compared after these two calls. They exercise a box that starts right of the
    // overlay and an overlay of width zero.
    drawBox(5, 0, 1, 1, color, box.data(), 4, 3);
    drawColorBand(0, 0, 1, color, box.data(), 0, 3);
}

TEST(BlitRasterTest, TransparentOverlayLeavesEveryLayoutUnchanged)
{
    const Samples overlay(4 * 2 * 2, 0);
    const BlitSize size{2, 2};
    std::vector<unsigned char> bgra(4 * 4);
    // The sixteen bytes run from 0 to 255 in steps of 17, so both ends of the range take part in
    // the blend.
    for (std::size_t i = 0; i < bgra.size(); ++i)
        bgra[i] = static_cast<unsigned char>(17 * i);
    const auto bgraBefore = bgra;
    bitBlipARGB16toBGRA8(overlay.data(), size, BlitPoint{0, 0}, bgra.data(), 2, 2);
    EXPECT_EQ(bgra, bgraBefore);

    Samples rgb16(3 * 4);
    for (std::size_t i = 0; i < rgb16.size(); ++i)
        rgb16[i] = static_cast<unsigned short>(5000 * i + 1);
    const auto rgb16Before = rgb16;
    bitBlipARGB16toRGB16(overlay.data(), size, BlitPoint{0, 0}, rgb16.data(), 2, 2);
    EXPECT_EQ(rgb16, rgb16Before);

    Samples half(3 * 4);
    for (std::size_t i = 0; i < half.size(); ++i)
        half[i] = Imath::half(0.1f * i - 0.3f).bits();
    // The half samples run from about -0.3 to 0.8, and comparing their bits would expose a clamp
    // or a rounding step.
    const auto halfBefore = half;
    bitBlipARGB16toHALF(overlay.data(), size, BlitPoint{0, 0}, half.data(), 2, 2);
    EXPECT_EQ(half, halfBefore);
}

TEST(BlitRasterTest, OpaqueOverlayReplacesByEachLayoutsRule)
{
    const Samples overlay{65535, 0x1234, 0x8000, 0xFFFF};
    std::vector<unsigned char> bgra{9, 9, 9, 77};
    bitBlipARGB16toBGRA8(overlay.data(), BlitSize{1, 1}, BlitPoint{0, 0}, bgra.data(), 1, 1);
    // The high byte of each colour is kept, so 0x1234 becomes 0x12, and the order turns into blue,
    // green, red. The frame's own alpha, 77, survives.
    EXPECT_EQ(bgra, (std::vector<unsigned char>{0xFF, 0x80, 0x12, 77}));

    Samples rgb16{1, 2, 3};
    bitBlipARGB16toRGB16(overlay.data(), BlitSize{1, 1}, BlitPoint{0, 0}, rgb16.data(), 1, 1);
    EXPECT_EQ(rgb16, (Samples{0x1234, 0x8000, 0xFFFF}));

    // Half frames divide the overlay's alpha and samples by the largest half value.
    const Samples halfOverlay{65504, 65504, 32752, 0};
    Samples half{Imath::half(7.0f).bits(), Imath::half(7.0f).bits(), Imath::half(7.0f).bits()};
    bitBlipARGB16toHALF(halfOverlay.data(), BlitSize{1, 1}, BlitPoint{0, 0}, half.data(), 1, 1);
    EXPECT_EQ(half, (Samples{Imath::half(1.0f).bits(), Imath::half(0.5f).bits(), Imath::half(0.0f).bits()}));
}

TEST(BlitRasterTest, OverlaysAreClippedAtFrameEdgesAndNeverWrap)
{
    const Samples overlay(4 * 2 * 2, 65535);
    // The positions hang over the top left corner, the right edge and the bottom edge, and the
    // last lies wholly outside. At (-1, -1) one pixel, (0, 0), is covered; at (2, 0) a wrapped
    // write would appear in column 0 of the next row.
    for (const BlitPoint position : {BlitPoint{-1, -1}, BlitPoint{2, 0}, BlitPoint{0, 2}, BlitPoint{5, 5}}) {
        Samples frame(3 * 3 * 3, 7);
        bitBlipARGB16toRGB16(overlay.data(), BlitSize{2, 2}, position, frame.data(), 3, 3);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 3; ++x) {
                const bool covered =
                    x >= position.x && x < position.x + 2 && y >= position.y && y < position.y + 2;
                EXPECT_EQ(frame[3 * (y * 3 + x)], covered ? 65535 : 7)
                    << position.x << "," << position.y << " at " << x << "," << y;
            }
        }
    }
}
