#pragma once

namespace Metal {

// Registers every kernel of the Metal components in the default library, once per process.
void registerMetalKernels();

// The read-back kernels: pixel conversions into the output types, the Y'CbCr passes.
void registerReadbackKernels();

// The colour components: CDL, 1D and 3D LUTs, levels, saturation.
void registerGradingKernels();

// Colour-space conversion and restricted range.
void registerColourSpaceKernels();

// The histogram's count and gather passes.
void registerHistogramKernels();

// The burn-in and watermark blends.
void registerOverlayKernels();

// Flip and rotate.
void registerGeometryKernels();
// The blurs and blends of the detail components.
void registerDetailKernels();

// The resizer's bilinear and filter passes.
void registerResizeKernels();

// The film grain's pattern and overlay passes.
void registerFilmGrainKernels();

} // namespace Metal
