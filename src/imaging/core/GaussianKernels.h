#pragma once

namespace ZarnImageProcessing {

// Filter kernels into caller-owned arrays, single precision. A tap count of 0 or less writes nothing; the
// square kernels take at most 8 taps per side.
void GND2AGaussian1DKernel(float* kernel, int n, float sigma);
void GNDGauss1DKernelNormalized(float* kernel, int n, float sigma);
void GND25x5GaussianKernel(float kernel[5][5], float sigma);
void GND2AGaussian2DKernel(float* kernel, int n, float sigma);
void GND2AGaussian2DKernelSharp(float* kernel, int n, float sigma, float deltaSigma, float amount);
// 2 x 4096 entries, the same function of |x| mirrored about the middle.
void GND2BiasBellFunctionAbsLUT(float* table, float a, float b);

// g(k) = e^(-k*k / (2 sigma^2)) / (sqrt(2 pi) sigma), with the power function of the single-precision e.
float gaussianValue(float k, float sigma);

constexpr int kMaxSquareKernelTaps = 8;

} // namespace ZarnImageProcessing
