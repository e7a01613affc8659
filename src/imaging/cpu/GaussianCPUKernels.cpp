/*
 * Runs the horizontal Gaussian pass for three interleaved channels at two fixed radii, 2 and 7.
 * Both public members only forward to blurRows, which takes the radius as a template argument and
 * so has a tap count known at compile time. Rows are read from the source and written as columns
 * of the destination, in unclamped floats. No state is kept between calls, and calls with the same
 * step and different first rows below it write different pixels.
 */
#include "imaging/cpu/GaussianCPUKernels.h"

#include <algorithm>
#include <cstddef>

namespace ZarnImageProcessing {

namespace {

// The column read for tap offset j: mirrored about the edge pixel, then kept inside the row.
inline int mirrorColumn(int j, int width)
{
    if (j < 0)
        j = -j;
    else if (j > width - 1)
        j = 2 * (width - 1) - j;
    // The clamp matters when the row is shorter than the reach of the taps. With width 2, offset
    // -2 mirrors to 2 and is clamped to 1.
    return std::clamp(j, 0, width - 1);
}

template <int Radius, typename T>
void blurRows(int first, int step, const T* source, float* destination, int width, int height,
              int sourceStride, int destinationStride, const float* weights)
{
    constexpr int taps = 2 * Radius + 1;
    // A step below 1 would keep the row loop from advancing, and a negative first row would
    // address memory before the source.
    if (step < 1 || width < 1 || first < 0)
        return;
    for (int y = first; y < height; y += step) {
        // The row number is widened before multiplying so that large images do not overflow int.
        const T* row = source + static_cast<std::size_t>(y) * width * sourceStride;
        auto pixelAt = [&](int x, bool edge) {
            float sum[3] = {0.0f, 0.0f, 0.0f};
            for (int k = 0; k < taps; ++k) {
                const int j = edge ? mirrorColumn(x + k - Radius, width) : x + k - Radius;
                const T* p = row + static_cast<std::size_t>(j) * sourceStride;
                sum[0] += weights[k] * static_cast<float>(p[0]);
                sum[1] += weights[k] * static_cast<float>(p[1]);
                sum[2] += weights[k] * static_cast<float>(p[2]);
            }
            // Neighbouring rows land next to each other: with height 100 and stride 3, pixel (2,
            // 5) starts at float (2 * 100 + 5) * 3 = 615.
            float* out = destination + (static_cast<std::size_t>(x) * height + y) * destinationStride;
            out[0] = sum[0];
            out[1] = sum[1];
            out[2] = sum[2];
        };
        // The plain columns are those whose taps all lie inside the row.
        const int plainFirst = std::min(Radius, width), plainEnd = std::max(plainFirst, width - Radius);
        // The three loops visit each column once at any width. Width 10 with radius 2 gives 0-1,
        // 2-7 and 8-9; width 3 gives 0-1, none and 2.
        for (int x = 0; x < plainFirst; ++x)
            pixelAt(x, true);
        for (int x = plainFirst; x < plainEnd; ++x)
            pixelAt(x, false);
        for (int x = plainEnd; x < width; ++x)
            pixelAt(x, true);
    }
}

} // namespace

template <typename T>
void GaussianCPUKernels<T>::blurX_5x5(int first, int step, const T* source, float* destination, int width,
                                      int height, int sourcePixelStride, int destinationPixelStride,
                                      const float* weights)
{
    blurRows<2>(first, step, source, destination, width, height, sourcePixelStride, destinationPixelStride,
                weights);
}

template <typename T>
void GaussianCPUKernels<T>::blurX_15x15(int first, int step, const T* source, float* destination, int width,
                                        int height, int sourcePixelStride, int destinationPixelStride,
                                        const float* weights)
{
    blurRows<7>(first, step, source, destination, width, height, sourcePixelStride, destinationPixelStride,
                weights);
}

#define PELLIX_GAUSSIAN_ROW_KERNELS(T)                                                                       \
    template void GaussianCPUKernels<T>::blurX_5x5(int, int, const T*, float*, int, int, int, int,           \
                                                   const float*);                                            \
    template void GaussianCPUKernels<T>::blurX_15x15(int, int, const T*, float*, int, int, int, int,         \
                                                     const float*);
// The template bodies live in this source file, so other sources can link only against the sample
// types instantiated here.
PELLIX_GAUSSIAN_ROW_KERNELS(unsigned char)
PELLIX_GAUSSIAN_ROW_KERNELS(unsigned short)
PELLIX_GAUSSIAN_ROW_KERNELS(Imath::half)
#undef PELLIX_GAUSSIAN_ROW_KERNELS

} // namespace ZarnImageProcessing
