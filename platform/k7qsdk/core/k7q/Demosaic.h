// Turns a sensor mosaic into normalised linear camera RGB, band by band, at one of the decode reductions.
#pragma once

#include "k7q/Blocks.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace k7q {

// Colour of a site: 0 red, 1 green, 2 blue (mono sites answer 1).
int cfaColourAt(Cfa cfa, int x, int y);

struct MosaicView
{
    const uint16_t* samples = nullptr;
    // Instead of samples: values already normalised (black 0, white 1), which may pass 1 (HDR blends).
    const float* normalised = nullptr;
    int width = 0;
    int height = 0;
    size_t stride = 0; // samples per row
    Cfa cfa = Cfa::RGGB;
    float black = 0.0f;
    float white = 65535.0f;
};

enum class DemosaicMethod
{
    GradientCorrected, // 5x5 linear kernels with the gradient correction
    Bilinear,
    Superpixel, // each CFA quad gives one pixel (half size before any box)
};

class Demosaic
{
public:
    // Output is exactly (width >> reduction) x (height >> reduction). The full-size methods box the
    // demosaicked image for reductions above 0; the superpixel method boxes its half-size planes.
    Demosaic(const MosaicView& mosaic, DemosaicMethod method, int reduction);

    int outputWidth() const { return outWidth_; }
    int outputHeight() const { return outHeight_; }

    // Fills output rows [y0, y1) as interleaved R, G, B floats ((v - black) / (white - black)).
    void developRows(int y0, int y1, float* out) const;
    // The same rows as three planes: row y of colour c at planes[c] + (y - y0) * pitch. The full-size
    // methods work in planes, so this form is the quicker one for them.
    void developRowsPlanar(int y0, int y1, float* const planes[3], size_t pitch) const;
    // The same rows one at a time: sink(y, planes) gets row y as three planes of outputWidth() values,
    // valid until it returns. A row used at once is still in cache, where a band of rows is not.
    using RowSink = std::function<void(int y, const float* const planes[3])>;
    void developRowsEach(int y0, int y1, const RowSink& sink) const;
    // The mosaic rows [m0, m1) that output rows [y0, y1) read.
    void mosaicRowsOf(int y0, int y1, int& m0, int& m1) const;

private:
    void fullRows(int fy0, int fy1, float* out) const;
    // With a sink, every row goes to planes (pitch unused) and then to the sink.
    void fullRowsPlanar(int fy0, int fy1, float* const planes[3], size_t pitch,
                        const RowSink* sink = nullptr) const;
    // The rows with the ring and split row fullRowsPlanar made: it is built per instruction set, and
    // nothing may throw out of such a function (its callers are compiled as if it could not).
    void fullRowsPlanarInto(int fy0, int fy1, float* const planes[3], size_t pitch, const RowSink* sink,
                            float* band, float* dst) const;
    void superpixelRows(int y0, int y1, float* out) const;
    void monoRows(int y0, int y1, float* out) const;
    float sample(int x, int y) const;

    MosaicView mosaic_;
    DemosaicMethod method_;
    int reduction_;
    int outWidth_;
    int outHeight_;
    float scale_;
};

// Replaces every masked site by the mean of its unmasked same-colour neighbours two sites away (the
// 8 positions of the ±2 grid, inside the image). Locations outside the image are ignored.
struct MaskedSite
{
    int32_t x;
    int32_t y;
};
void applyPixelMasks(uint16_t* samples, int width, int height, size_t stride,
                     std::span<const MaskedSite> sites);

} // namespace k7q
