/*
 * Fills caller-owned arrays with Gaussian filter weights and one mirrored lookup table. The square
 * kernels start from outer products: one row of gaussianValue() samples is computed, and each
 * weight is the product of its row and column entries. The 5x5 kernel and the normalised 1D kernel
 * are scaled to sum to 1; the other Gaussian kernels are left unscaled.
 */
#include "imaging/core/GaussianKernels.h"

#include <cmath>

namespace ZarnImageProcessing {

namespace {

constexpr float kE = 2.7182817f;
constexpr float kSqrtTwoPi = 2.5066283f;

// Needs a non-zero sum, since every value is divided by it.
void normalise(float* values, int n)
{
    float sum = 0.0f;
    for (int i = 0; i < n; ++i)
        sum += values[i];
    for (int i = 0; i < n; ++i)
        values[i] /= sum;
}

} // namespace

float gaussianValue(float k, float sigma)
{
    const float d = (sigma + sigma) * sigma;
    const float c = 1.0f / (kSqrtTwoPi * sigma);
    return std::pow(kE, (-k * k) / d) * c;
}

void GND2AGaussian1DKernel(float* kernel, int n, float sigma)
{
    // Taps sit at i - n / 2: n = 5 gives offsets -2 to 2, while n = 4 gives -2 to 1, so an even
    // kernel peaks right of its middle.
    const int half = n / 2;
    for (int i = 0; i < n; ++i)
        kernel[i] = gaussianValue(static_cast<float>(i - half), sigma);
}

void GNDGauss1DKernelNormalized(float* kernel, int n, float sigma)
{
    if (n <= 0)
        return;
    GND2AGaussian1DKernel(kernel, n, sigma);
    normalise(kernel, n);
}

void GND25x5GaussianKernel(float kernel[5][5], float sigma)
{
    const float g2 = gaussianValue(-2.0f, sigma);
    const float g1 = gaussianValue(-1.0f, sigma);
    const float g0 = gaussianValue(0.0f, sigma);
    const float row[5] = {g2, g1, g0, g1, g2};
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            kernel[r][c] = row[r] * row[c];
    normalise(&kernel[0][0], 25);
}

void GND2AGaussian2DKernel(float* kernel, int n, float sigma)
{
    if (n <= 0 || n > kMaxSquareKernelTaps)
        return;
    float row[kMaxSquareKernelTaps];
    GND2AGaussian1DKernel(row, n, sigma);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            kernel[r * n + c] = row[r] * row[c];
}

void GND2AGaussian2DKernelSharp(float* kernel, int n, float sigma, float deltaSigma, float amount)
{
    if (n <= 0 || n > kMaxSquareKernelTaps)
        return;
    float narrow[kMaxSquareKernelTaps * kMaxSquareKernelTaps];
    float wide[kMaxSquareKernelTaps * kMaxSquareKernelTaps];
    GND2AGaussian2DKernel(narrow, n, sigma);
    GND2AGaussian2DKernel(wide, n, sigma + deltaSigma);
    // An amount of 0 leaves the narrow kernel; a larger one subtracts more of the wide one.
    for (int i = 0; i < n * n; ++i)
        kernel[i] = narrow[i] + amount * (narrow[i] - wide[i]);
}

void GND2BiasBellFunctionAbsLUT(float* table, float a, float b)
{
    const float t = a * -2.0f;
    const float r = 1.0f / b;
    const float s = 1.0f - r;
    for (int i = 0; i < 4096; ++i) {
        const float x = static_cast<float>(i) / 4095.0f;
        const float v = ((std::exp2((t * x) * x) + r) - x / b) * s;
        // i = 0 writes the two middle entries, 4096 and 4095, and i = 4095 writes the ends, 8191
        // and 0.
        table[4096 + i] = v;
        table[4095 - i] = v;
    }
}

} // namespace ZarnImageProcessing
