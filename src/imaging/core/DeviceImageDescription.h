#pragma once

#include "imaging/core/PixelType.h"

#include <cstdint>

namespace ZarnImageProcessing {

// The description of an image held in device memory, the same fields as HostImageParameter's.
struct DeviceImageDescription
{
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint64_t stride = 0;
    std::uint64_t numChannels = 0;
    std::uint64_t bitDepth = 0;
    PixelType pixelType = PixelType(0);
    std::uint64_t pixelSize = 0;
    std::uint64_t bufferSize = 0;
};

} // namespace ZarnImageProcessing
