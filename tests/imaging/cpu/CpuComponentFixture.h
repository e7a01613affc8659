#pragma once

#include "imaging/core/Context.h"
#include "imaging/core/CpuMemoryPool.h"
#include "imaging/core/HostImageParameter.h"

#include <boost/make_shared.hpp>
#include <cstdint>
#include <cstring>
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

template <typename T>
boost::shared_ptr<HostImageParameter> imageOf(PixelType type, std::uint64_t width, std::uint64_t height,
                                              std::uint64_t channels, const std::vector<T>& values)
{
    auto image = makeImage(type, width, height, channels, sizeof(T), [](std::uint64_t) { return 0; });
    std::memcpy(image->buffer.get(), values.data(), values.size() * sizeof(T));
    return image;
}

} // namespace CpuComponentFixture
