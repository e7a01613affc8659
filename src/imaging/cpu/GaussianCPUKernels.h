#pragma once

#include <Imath/half.h>

namespace ZarnImageProcessing {

// Horizontal passes of the CPU separable Gaussian blur. Each reads interleaved 3-channel rows
// (samples unscaled, halves by value) and writes floats transposed: channel c of pixel (x, y) goes to
// (x × height + y) × destination pixel stride + c. Rows first, first + step, ... below the height; the row
// ends mirror about the edge pixel, and a row too narrow to mirror clamps to it instead.
template <typename T> class GaussianCPUKernels
{
public:
    // Radius 2, five weights.
    static void blurX_5x5(int first, int step, const T* source, float* destination, int width, int height,
                          int sourcePixelStride, int destinationPixelStride, const float* weights);
    // Radius 7, fifteen weights.
    static void blurX_15x15(int first, int step, const T* source, float* destination, int width, int height,
                            int sourcePixelStride, int destinationPixelStride, const float* weights);
};

// The members are defined and instantiated for unsigned char, unsigned short and Imath::half in the
// source files.

} // namespace ZarnImageProcessing
