#pragma once

#include "imaging/core/ImageProcessingComponent.h"
#include "imaging/core/PixelType.h"
#include "imaging/cpu/ComponentSupport.h"

#include <cstddef>
#include <cstdint>

namespace ZarnImageProcessing {

// One RGB output layout and the fields of the images converted to it.
struct RgbOutputFormat
{
    PixelType target;
    // The name the unsupported-type message carries.
    const char* shortName;
    ComponentSupport::Report report;
    std::uint64_t numChannels;
    // 0 keeps the input's bit depth.
    std::uint64_t bitDepth;
    std::uint64_t pixelSize;
    const char* description;
};

// The whole course of an RGB converter's process(): pass-through, refusals, conversion into a pool block.
bool convertToRgbOutput(ImageProcessingComponent& component, const RgbOutputFormat& format);

namespace RgbOutputSamples {

// 16 to 8 bits in the float order of operations; equals v / 257 for every 16-bit value.
inline std::uint8_t c8(std::uint16_t v)
{
    return static_cast<std::uint8_t>(static_cast<int>(static_cast<float>(v) / 65535.0f * 255.0f));
}

inline std::uint32_t c10(std::uint16_t v)
{
    return v >> 6;
}

} // namespace RgbOutputSamples

namespace RgbOutput {

// Converts `pixels` packed pixels of one layout into another.
using RowConverter = void (*)(const std::uint8_t* in, std::uint8_t* out, std::size_t pixels);

// The converter the components use from `input` to `target`, with the input's bytes per pixel; null
// when they have none for the pair. The GPU read-back runs the same routines.
RowConverter rowConverter(PixelType target, PixelType input, std::size_t& inputPixelSize);

} // namespace RgbOutput

} // namespace ZarnImageProcessing
