#pragma once

#include <atomic>
#include <vector>

namespace Effect {

// Where a bilinear (or nearest) scaler reads and writes: the crop window of an interleaved RGB source
// and the whole destination canvas, in elements of the channel type.
struct BilinearScalerSetup
{
    const void* source = nullptr;   // the window's first pixel
    long long sourceRowStride = 0;  // elements from one source row to the next
    long long sourceElements = 0;   // elements readable from `source` on
    int sourcePixelStride = 3;
    void* destination = nullptr;
    int destinationWidth = 0, destinationHeight = 0;
    int destinationPixelStride = 3;
    int destinationChannelStride = 1;
    int destinationChannels = 3;     // 4 writes an opaque alpha
    int frameWidthCrop = 0, frameHeightCrop = 0;
    int padX = 0, padY = 0, offsetX = 0, offsetY = 0;
    float scaleX = 0, scaleY = 0, wOffsetX = 0, wOffsetY = 0;
    bool restricted = false; // video levels: the range and the pads' black
    bool nearest = false;
};

// The one CPU bilinear scaler, shared by the resize effect and the resize component. T is float,
// Imath::half, unsigned char, unsigned short or unsigned int (big-endian 10-bit RGB words, pixel stride 1).
// Every output sample is ((1 - fx)(1 - fy)) p00 + (fx (1 - fy)) p01 + ((1 - fx) fy) p10 + (fx fy) p11 in
// single precision, clamped to the type's range and stored as the type stores; pads are black.
template <typename T> class BilinearScaler
{
public:
    // Rows are handed out in bands of this many, which keeps each thread's reads and writes in long runs.
    static constexpr int kBandRows = 8;

    explicit BilinearScaler(const BilinearScalerSetup& setup);

    // Scales the destination rows [begin, end).
    void scaleRows(int begin, int end) const;
    // Takes bands from `nextBand` until none is left: call it from every thread of one run.
    void scaleBands(std::atomic<int>& nextBand) const;

private:
    void scaleRow(int row) const;

    BilinearScalerSetup s;
    int firstColumn = 0, lastColumn = 0;
    // The source offsets and weights of every output column, worked out once for all rows.
    std::vector<long long> left, right;
    std::vector<float> weightLeft, weightRight;
};

} // namespace Effect
