// An independent reference of the separable mirrored Gaussian blur used by the detail components, in
// double precision on plain sample vectors.
#pragma once

#include "imaging/core/GaussianKernels.h"

#include <vector>

namespace gradingtest {

inline int mirrored(int k, int n)
{
    if (k < 0)
        k = -k;
    if (k >= n)
        k = 2 * (n - 1) - k;
    return k < 0 ? 0 : (k >= n ? n - 1 : k);
}

// Blur of three interleaved channels with the normalised kernel of 2r + 1 taps and sigma.
template <typename T>
std::vector<double> referenceBlur(const std::vector<T>& samples, int width, int height, int r, float sigma)
{
    std::vector<float> weights(2 * r + 1);
    ZarnImageProcessing::GNDGauss1DKernelNormalized(weights.data(), 2 * r + 1, sigma);
    std::vector<double> rows(samples.size()), result(samples.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                double sum = 0;
                for (int i = -r; i <= r; ++i)
                    sum += weights[i + r] *
                           static_cast<double>(samples[(y * width + mirrored(x + i, width)) * 3 + c]);
                rows[(y * width + x) * 3 + c] = sum;
            }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                double sum = 0;
                for (int i = -r; i <= r; ++i)
                    sum += weights[i + r] * rows[(mirrored(y + i, height) * width + x) * 3 + c];
                result[(y * width + x) * 3 + c] = sum;
            }
    return result;
}

template <typename T> std::vector<T> noise(std::size_t count, unsigned seed, int modulo)
{
    std::vector<T> samples(count);
    unsigned state = seed;
    for (auto& s : samples) {
        state = state * 1103515245u + 12345u;
        s = static_cast<T>((state >> 8) % static_cast<unsigned>(modulo));
    }
    return samples;
}

} // namespace gradingtest
