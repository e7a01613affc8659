// The dispatcher and the general and four-lane members of GaussianCPUKernels; the fixed five- and
// fifteen-tap members are in GaussianCPUKernels.cpp.
#include "imaging/cpu/GaussianCPUKernels.h"

#include "imaging/cpu/DetailFormulas.h"

#include <algorithm>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ZarnImageProcessing {

namespace {

using formulas::mirrorIndex;

// Columns [0, r) and [width - r, width) read mirrored columns, the ones between read directly.
template <typename PerColumn> void forEachColumn(int width, int radius, PerColumn&& column)
{
    // The limits keep the three ranges from overlapping in narrow rows. With radius 7, width 20
    // splits into 0-6, 7-12 and 13-19; width 10 gives 0-6, none and 7-9; width 5 is handled wholly
    // by the first loop.
    const int left = std::min(radius, width);
    for (int x = 0; x < left; ++x)
        column(x, true);
    for (int x = radius; x < width - radius; ++x)
        column(x, false);
    for (int x = std::max(left, width - radius); x < width; ++x)
        column(x, true);
}

} // namespace

// Every branch receives the same part and parts, which act as first row and row step: part 1 of 4
// covers rows 1, 5, 9 and so on. A full image therefore needs one call for each part from 0 to
// parts - 1.
template <typename T>
void GaussianCPUKernels<T>::blurX(bool useVector, int part, int parts, const T* source, float* destination,
                                  int width, int height, int channels, int sourceChannelStep,
                                  int destinationChannelStep, int sourcePixelStride,
                                  int destinationPixelStride, const float* kernel, int radius)
{
    // The specialised members take no channel count or channel steps, so they are eligible only
    // when three channels lie side by side in both source and destination.
    const bool rgb = channels == 3 && sourceChannelStep == 1 && destinationChannelStep == 1;
    // The vector flag is tested before the radius, so with it set radius 7 goes to the general
    // four-lane member and not to blurX_15x15.
    if (rgb && useVector) {
        if (radius == 2)
            blurX_5x5RGBSSE(part, parts, source, destination, width, height, sourcePixelStride,
                            destinationPixelStride, kernel);
        else
            blurX_NxNRGBSSE(part, parts, source, destination, width, height, sourcePixelStride,
                            destinationPixelStride, kernel, radius);
    } else if (rgb && radius == 2) {
        blurX_5x5(part, parts, source, destination, width, height, sourcePixelStride, destinationPixelStride,
                  kernel);
    } else if (rgb && radius == 7) {
        blurX_15x15(part, parts, source, destination, width, height, sourcePixelStride,
                    destinationPixelStride, kernel);
    } else {
        // Other channel counts, spread-out channels and the remaining radii end up here, whatever
        // the vector flag says for layouts that are not plain RGB.
        blurX_NxN(part, parts, source, destination, width, height, channels, sourceChannelStep,
                  destinationChannelStep, sourcePixelStride, destinationPixelStride, kernel, radius);
    }
}

template <typename T>
void GaussianCPUKernels<T>::blurX_NxN(int part, int parts, const T* source, float* destination, int width,
                                      int height, int channels, int sourceChannelStep,
                                      int destinationChannelStep, int sourcePixelStride,
                                      int destinationPixelStride, const float* kernel, int radius)
{
    // Invalid arguments leave the destination untouched. A parts value below 1 would stop the row
    // loop from advancing, and a negative part would start before the image.
    if (parts < 1 || width < 1 || part < 0 || radius < 0)
        return;
    for (int y = part; y < height; y += parts) {
        const T* row = source + static_cast<std::ptrdiff_t>(y) * width * sourcePixelStride;
        // The edge flag is ignored, because rowBlurSum gets the row, the column and the width and
        // works out its own taps.
        forEachColumn(width, radius, [&](int x, bool) {
            // The output is transposed: x selects the block of height pixels and y the place
            // within it. The widening cast comes before the product so that it is not computed in
            // int.
            float* out = destination + (static_cast<std::ptrdiff_t>(x) * height + y) * destinationPixelStride;
            for (int c = 0; c < channels; ++c)
                out[c * destinationChannelStep] = formulas::rowBlurSum(row, x, width, sourcePixelStride,
                                                                       c * sourceChannelStep, kernel, radius);
        });
    }
}

template <typename T>
void GaussianCPUKernels<T>::blurX_NxNRGBSSE(int part, int parts, const T* source, float* destination,
                                            int width, int height, int sourcePixelStride,
                                            int destinationPixelStride, const float* kernel, int radius)
{
#if defined(__SSE2__)
    if (parts < 1 || width < 1 || part < 0 || radius < 0)
        return;
    for (int y = part; y < height; y += parts) {
        const T* row = source + static_cast<std::ptrdiff_t>(y) * width * sourcePixelStride;
        // Only the edge columns pay for mirrorIndex; in between, x - radius + i is already inside
        // the row. With radius 2, column 5 of a row of 10 reads columns 3 to 7.
        forEachColumn(width, radius, [&](int x, bool mirrored) {
            __m128 sum = _mm_setzero_ps();
            for (int i = 0; i <= 2 * radius; ++i) {
                const int k = mirrored ? mirrorIndex(x - radius + i, width) : x - radius + i;
                const T* p = row + static_cast<std::ptrdiff_t>(k) * sourcePixelStride;
                // _mm_set_ps takes its highest lane first, so p[0] lands in lane 0. Just three
                // samples are read and the fourth lane is filled with zero, which avoids reading
                // past the last pixel of a tightly packed source.
                const __m128 pixel = _mm_set_ps(0.0f, static_cast<float>(p[2]), static_cast<float>(p[1]),
                                                static_cast<float>(p[0]));
                sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(kernel[i]), pixel));
            }
            // _mm_store_ps needs a 16-byte aligned target, which the destination need not be.
            // Going through this array also keeps the fourth lane out of the destination: at
            // stride 3 that float is the first channel of pixel (x, y + 1), which may belong to
            // another part.
            alignas(16) float lanes[4];
            _mm_store_ps(lanes, sum);
            float* out = destination + (static_cast<std::ptrdiff_t>(x) * height + y) * destinationPixelStride;
            out[0] = lanes[0];
            out[1] = lanes[1];
            out[2] = lanes[2];
        });
    }
#else
    // Without SSE2 the general member does the same work, told that there are three adjacent
    // channels.
    blurX_NxN(part, parts, source, destination, width, height, 3, 1, 1, sourcePixelStride,
              destinationPixelStride, kernel, radius);
#endif
}

template <typename T>
void GaussianCPUKernels<T>::blurX_5x5RGBSSE(int part, int parts, const T* source, float* destination,
                                            int width, int height, int sourcePixelStride,
                                            int destinationPixelStride, const float* kernel)
{
    // No separate five-tap loop exists for the vector path; the radius is fixed at 2, so kernel
    // must hold five weights.
    blurX_NxNRGBSSE(part, parts, source, destination, width, height, sourcePixelStride,
                    destinationPixelStride, kernel, 2);
}

#define PELLIX_GAUSSIAN_BLURX(T)                                                                             \
    template void GaussianCPUKernels<T>::blurX(bool, int, int, const T*, float*, int, int, int, int, int,    \
                                               int, int, const float*, int);                                 \
    template void GaussianCPUKernels<T>::blurX_NxN(int, int, const T*, float*, int, int, int, int, int, int, \
                                                   int, const float*, int);                                  \
    template void GaussianCPUKernels<T>::blurX_NxNRGBSSE(int, int, const T*, float*, int, int, int, int,     \
                                                         const float*, int);                                 \
    template void GaussianCPUKernels<T>::blurX_5x5RGBSSE(int, int, const T*, float*, int, int, int, int,     \
                                                         const float*);
// Callers in other sources link against these instantiations, so a new sample type needs its own
// line here.
PELLIX_GAUSSIAN_BLURX(unsigned char)
PELLIX_GAUSSIAN_BLURX(unsigned short)
PELLIX_GAUSSIAN_BLURX(Imath::half)
#undef PELLIX_GAUSSIAN_BLURX

} // namespace ZarnImageProcessing
