#pragma once

#include "imaging/core/ImageProcessingComponent.h"
#include "imaging/core/PixelType.h"

#include <cstddef>
#include <cstdint>

namespace ZarnImageProcessing {

// One Y'CbCr output layout of a 16-bit RGB (RB6I) frame.
struct YuvOutputFormat
{
    PixelType target;
    // The name the unsupported-type message carries.
    const char* shortName;
    std::uint64_t bitDepth;
    std::uint64_t (*stride)(std::uint64_t width);
    // From the 4:4:4 intermediate (Y', Cb, Cr per pixel) into the output block of stride × height bytes.
    void (*pack)(const std::uint16_t* ycc, std::uint8_t* out, std::uint64_t width, std::uint64_t height,
                 std::uint64_t stride);
};

// The whole course of a Y'CbCr converter's process(): pass-through, refusals, matrix and packing passes.
bool convertToYuvOutput(ImageProcessingComponent& component, const YuvOutputFormat& format, bool fullRange);

namespace YuvOutput {

// BT.709 R'G'B' to 16-bit Y'CbCr 4:4:4, in video or full range. The vector path rounds exactly as the
// scalar one: same single-precision products and sums in the same order, offsets added in double.
void matrixPass(const std::uint16_t* rgb, std::uint16_t* ycc, std::size_t pixels, bool fullRange);
void matrixPassScalar(const std::uint16_t* rgb, std::uint16_t* ycc, std::size_t pixels, bool fullRange);

std::uint64_t uyvyStride(std::uint64_t width);
std::uint64_t v210Stride(std::uint64_t width);
std::uint64_t y420Stride(std::uint64_t width);

void packUyvy(const std::uint16_t* ycc, std::uint8_t* out, std::uint64_t width, std::uint64_t height,
              std::uint64_t stride);
void packV210(const std::uint16_t* ycc, std::uint8_t* out, std::uint64_t width, std::uint64_t height,
              std::uint64_t stride);
void pack420(const std::uint16_t* ycc, std::uint8_t* out, std::uint64_t width, std::uint64_t height,
             std::uint64_t stride);

// The samples of the planar 4:2:0 layout: 8-bit luma, and chroma from the four samples of a 2 × 2 block.
inline std::uint8_t luma420(std::uint16_t y)
{
    return static_cast<std::uint8_t>(y >> 8);
}
inline std::uint8_t chroma420(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d)
{
    return static_cast<std::uint8_t>((std::uint32_t(a) + b + c + d) >> 10);
}

} // namespace YuvOutput

} // namespace ZarnImageProcessing
