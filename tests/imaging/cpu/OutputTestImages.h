// Small host images for the output-stage tests: built from literal bytes or samples, read back as bytes.
#pragma once

#include "imaging/core/HostImageParameter.h"
#include "imaging/core/ImageProcessingComponent.h"

#include <boost/make_shared.hpp>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace outputtest {

using ZarnImageProcessing::HostImageParameter;
using ZarnImageProcessing::PixelType;

// Copies the caller's bytes into a block the image owns, so the source may go away afterwards.
// Rows are packed without padding. The size is taken as given and not compared with width x height
// x pixelSize.
inline boost::shared_ptr<HostImageParameter> image(PixelType type, std::uint64_t width, std::uint64_t height,
                                                   std::uint64_t pixelSize, const void* bytes,
                                                   std::size_t size)
{
    auto result = boost::make_shared<HostImageParameter>("test input");
    auto* raw = new std::uint8_t[size ? size : 1]();
    std::memcpy(raw, bytes, size);
    // The pointer is held as void, so the deleter must cast back to the allocated type before the
    // array delete.
    boost::shared_ptr<void> data(raw, [](void* p) { delete[] static_cast<std::uint8_t*>(p); });
    result->buffer = data;
    result->width = width;
    result->height = height;
    result->pixelSize = pixelSize;
    result->stride = width * pixelSize;
    result->pixelType = type;
    result->bufferSize = size;
    return result;
}

inline boost::shared_ptr<HostImageParameter> bytesImage(PixelType type, std::uint64_t width,
                                                        std::uint64_t height, std::uint64_t pixelSize,
                                                        const std::vector<std::uint8_t>& b)
{
    return image(type, width, height, pixelSize, b.data(), b.size());
}

// Samples are 2 bytes wide, so three channels give a pixelSize of 6.
inline boost::shared_ptr<HostImageParameter> samplesImage(PixelType type, std::uint64_t width,
                                                          std::uint64_t height, std::uint64_t channels,
                                                          const std::vector<std::uint16_t>& s)
{
    return image(type, width, height, 2 * channels, s.data(), 2 * s.size());
}

// The one-pixel image made to claim 2^31 x 2^20 pixels: more than any block the pool can give.
inline boost::shared_ptr<HostImageParameter> claimingOversize(boost::shared_ptr<HostImageParameter> image)
{
    // The passed image itself is changed and returned, while its buffer keeps the original few
    // bytes. Reading it back through bytesOf would run past the allocation.
    image->width = 1ull << 31;
    image->height = 1ull << 20;
    image->bufferSize = image->width * image->height * image->pixelSize;
    return image;
}

// The length comes from bufferSize, not from the dimensions, so the two must agree for the copy to
// cover the frame.
inline std::vector<std::uint8_t> bytesOf(const HostImageParameter& image)
{
    const auto* p = static_cast<const std::uint8_t*>(image.buffer.get());
    return std::vector<std::uint8_t>(p, p + image.bufferSize);
}

// Copying through memcpy avoids any alignment demand on the untyped buffer. An odd trailing byte
// is dropped by the division.
inline std::vector<std::uint16_t> samplesOf(const HostImageParameter& image)
{
    std::vector<std::uint16_t> samples(image.bufferSize / 2);
    std::memcpy(samples.data(), image.buffer.get(), samples.size() * 2);
    return samples;
}

// Gives null for no result, for more than one, and for a single result that is not a host image,
// so one check covers all three.
inline boost::shared_ptr<HostImageParameter>
onlyResult(const ZarnImageProcessing::ImageProcessingComponent& c)
{
    if (c.results.size() != 1)
        return {};
    return boost::dynamic_pointer_cast<HostImageParameter>(c.results.front());
}

} // namespace outputtest
