#include "imaging/cpu/StaticImage_Component.h"

#include <boost/make_shared.hpp>
#include <cstring>

namespace ZarnImageProcessing {

StaticImage_Component::StaticImage_Component(Context* context) : ImageProcessingComponent(context) {}

StaticImage_Component::~StaticImage_Component() = default;

bool StaticImage_Component::setup(const unsigned char* bgrPixels, unsigned long imageWidth,
                                  unsigned long imageHeight, const std::string& key)
{
    pixels = bgrPixels;
    width = imageWidth;
    height = imageHeight;
    cacheKey = key;
    return true;
}

std::string StaticImage_Component::details()
{
    return HostFrameCacheAccess::sourceDetails("Static Image", width, height, cacheKey);
}

bool StaticImage_Component::process()
{
    return HostFrameCacheAccess::runSource(*this, cacheKey, [this] { return createResultImage(); });
}

boost::shared_ptr<Parameter> StaticImage_Component::createResultImage()
{
    if (!pixels)
        return {};
    auto image = boost::make_shared<HostImageParameter>();
    image->width = width;
    image->height = height;
    image->stride = 0;
    image->numChannels = 3;
    image->bitDepth = 8;
    image->pixelType = PixelType_BGR8;
    image->pixelSize = 3;
    std::uint64_t bytes = 0;
    if (__builtin_mul_overflow(std::uint64_t(3), width, &bytes) ||
        __builtin_mul_overflow(bytes, height, &bytes))
        bytes = 0;
    image->bufferSize = bytes;
    image->buffer = _allocateBuffer(bytes, 32);
    if (!image->buffer)
        return {};
    image->name = "Static Image";
    std::memcpy(image->buffer.get(), pixels, bytes);
    return image;
}

boost::shared_ptr<void> StaticImage_Component::_allocateBuffer(unsigned long size, unsigned long alignment)
{
    return HostFrameCacheAccess::allocate(*this, allocator, size, alignment);
}

} // namespace ZarnImageProcessing
