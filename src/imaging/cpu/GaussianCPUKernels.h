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
    // The dispatcher of every CPU blur: chooses one of the members below by channel layout, vector flag and
    // radius; each gives the values of blurX_NxN with the same radius. Strides and steps count samples of T
    // for the source and floats for the destination; element (x, y, c) of the source is sample
    // ((y × width) + x) × source pixel stride + c × source channel step, of the destination float
    // ((x × height) + y) × destination pixel stride + c × destination channel step.
    static void blurX(bool useVector, int part, int parts, const T* source, float* destination, int width,
                      int height, int channels, int sourceChannelStep, int destinationChannelStep,
                      int sourcePixelStride, int destinationPixelStride, const float* kernel, int radius);
    // 2 × radius + 1 taps, any channel count, steps and strides.
    static void blurX_NxN(int part, int parts, const T* source, float* destination, int width, int height,
                          int channels, int sourceChannelStep, int destinationChannelStep,
                          int sourcePixelStride, int destinationPixelStride, const float* kernel, int radius);
    // Three interleaved channels in four-lane arithmetic, the fourth lane never stored.
    static void blurX_NxNRGBSSE(int part, int parts, const T* source, float* destination, int width,
                                int height, int sourcePixelStride, int destinationPixelStride,
                                const float* kernel, int radius);
    static void blurX_5x5RGBSSE(int part, int parts, const T* source, float* destination, int width,
                                int height, int sourcePixelStride, int destinationPixelStride,
                                const float* kernel);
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
