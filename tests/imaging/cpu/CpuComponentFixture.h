#pragma once

#include "imaging/core/Context.h"
#include "imaging/core/CpuMemoryPool.h"
#include "imaging/core/HostImageParameter.h"

#include <boost/make_shared.hpp>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace CpuComponentFixture {

using namespace ZarnImageProcessing;

constexpr std::uint8_t kMarker = 0xCD;

// Leaves blocks of this size in the pool filled with the marker, so that an output the component does
// not write shows up.
inline void primePool(Context& context, std::uint64_t bytes, int blocks = 4)
{
    std::vector<boost::shared_ptr<void>> held;
    for (int i = 0; i < blocks; ++i) {
        held.push_back(context.memoryPool->getAuto(bytes, 16));
        std::memset(held.back().get(), kMarker, bytes);
    }
}

// A packed image of the given layout whose bytes come from `fill(index)`.
template <typename Fill>
boost::shared_ptr<HostImageParameter> makeImage(PixelType type, std::uint64_t width, std::uint64_t height,
                                                std::uint64_t channels, std::uint64_t bytesPerSample,
                                                Fill fill, const char* name = "input")
{
    auto image = boost::make_shared<HostImageParameter>(name);
    image->width = width;
    image->height = height;
    image->numChannels = channels;
    image->bitDepth = bytesPerSample * 8;
    image->pixelType = type;
    image->pixelSize = channels * bytesPerSample;
    image->stride = width * image->pixelSize;
    image->bufferSize = width * height * image->pixelSize;
    auto* bytes = new std::uint8_t[image->bufferSize];
    for (std::uint64_t i = 0; i < image->bufferSize; ++i)
        bytes[i] = static_cast<std::uint8_t>(fill(i));
    image->buffer = boost::shared_ptr<void>(bytes, [](void* p) { delete[] static_cast<std::uint8_t*>(p); });
    return image;
}

// Every byte distinct from its neighbours and from the marker, in the low byte of the index.
inline std::uint8_t countingByte(std::uint64_t i)
{
    const auto v = static_cast<std::uint8_t>(i % 251);
    return v == kMarker ? 0 : v;
}

template <typename T = std::uint8_t> const T* samples(const HostImageParameter& image)
{
    return static_cast<const T*>(image.buffer.get());
}

template <typename T = std::uint8_t> std::vector<T> sampleVector(const HostImageParameter& image)
{
    const T* p = samples<T>(image);
    return std::vector<T>(p, p + image.bufferSize / sizeof(T));
}

// An image holding exactly `values`: its pixel size and buffer come from the data, so a packed layout
// (one 4-byte DP0B word for its three channels) gets the bytes it is given.
template <typename T>
boost::shared_ptr<HostImageParameter> imageOf(PixelType type, std::uint64_t width, std::uint64_t height,
                                              std::uint64_t channels, const std::vector<T>& values)
{
    const std::uint64_t bytes = values.size() * sizeof(T);
    const std::uint64_t pixels = width * height;
    if (pixels == 0 || bytes % pixels != 0)
        throw std::invalid_argument("imageOf: the values do not fill whole pixels");
    auto image = makeImage(type, width, height, channels, sizeof(T), [](std::uint64_t) { return 0; });
    image->pixelSize = bytes / pixels;
    image->stride = width * image->pixelSize;
    image->bufferSize = bytes;
    auto* data = new std::uint8_t[bytes];
    std::memcpy(data, values.data(), bytes);
    image->buffer = boost::shared_ptr<void>(data, [](void* p) { delete[] static_cast<std::uint8_t*>(p); });
    return image;
}

} // namespace CpuComponentFixture
