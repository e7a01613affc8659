#pragma once

// The records the Metal resizer passes by value to its kernels; the byte layout is fixed.
#include <cstdint>

namespace Metal::kernels {

struct BilinearResizeBlock
{
    std::int32_t cropOffset; // (cropY x source width + cropX) x channels
    std::int32_t sourceWidth, sourceHeight;
    std::int32_t width, height;
    std::int32_t channels, outputChannels;
    std::int32_t scaler; // 1 bilinear, 2 nearest
    std::int32_t constant3a, constant3b;
    std::int32_t frameWidthCrop, frameHeightCrop;
    std::int32_t padX, padY, offsetX, offsetY;
    float wOffsetX, wOffsetY, scaleX, scaleY;
    float minPoint, whitePoint, blackPoint, alphaPoint;
};
static_assert(sizeof(BilinearResizeBlock) == 96);

struct HorizontalFilterBlock
{
    std::int32_t cropOffset;
    std::int32_t sourceWidth;
    std::int32_t frameHeightCrop;
    std::int32_t channels;
    std::int32_t cropX, cropY;
    std::int32_t taps;
    std::int32_t offsetX;
    std::int32_t firstColumn; // max(offsetX, 0)
    std::int32_t columns;     // width - padX
    std::int32_t rows;        // frameHeightCrop
    float minPoint, whitePoint;
    float scaleX;
    float radius;
    std::int32_t frameWidthCrop;
    std::uint8_t noScale, ppp, downscale, padding;
};
static_assert(sizeof(HorizontalFilterBlock) == 68);

struct VerticalFilterBlock
{
    std::int32_t frameHeightCrop;
    std::int32_t width, height;
    std::int32_t channels;
    std::int32_t one;
    std::int32_t outputChannels;
    std::int32_t taps;
    std::int32_t offsetY, offsetX;
    std::int32_t firstRow; // max(offsetY, 0)
    std::int32_t rows;     // height - padY
    std::int32_t columns;  // width - padX
    float minPoint, whitePoint, blackPoint, alphaPoint;
    float scaleY;
    float radius;
    std::uint8_t noScale, ppp, downscale, padding;
};
static_assert(sizeof(VerticalFilterBlock) == 76);

} // namespace Metal::kernels
