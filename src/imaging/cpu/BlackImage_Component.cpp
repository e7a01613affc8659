#include "imaging/cpu/BlackImage_Component.h"

#include <boost/make_shared.hpp>
#include <cstring>

namespace ZarnImageProcessing {

BlackImage_Component::BlackImage_Component(Context* context) : ImageProcessingComponent(context) {}

BlackImage_Component::~BlackImage_Component() = default;

bool BlackImage_Component::setup(PixelType type, const std::string& key, unsigned long imageWidth,
                                 unsigned long imageHeight)
{
    pixelType = type;
    cacheKey = key;
    width = imageWidth;
    height = imageHeight;
    return true;
}

std::string BlackImage_Component::details()
{
    return HostFrameCacheAccess::sourceDetails("Black Image", width, height, cacheKey);
}

bool BlackImage_Component::process()
{
    return HostFrameCacheAccess::runSource(*this, cacheKey, [this] { return createResultImage(); });
}

boost::shared_ptr<Parameter> BlackImage_Component::createResultImage()
{
    std::uint64_t channels = 0, bits = 0;
    switch (pixelType) {
    case PixelType_RB6I:
        channels = 4;
        bits = 16;
        break;
    case PixelType_BRA8:
        channels = 4;
        bits = 8;
        break;
    case PixelType_BGR8:
        channels = 3;
        bits = 8;
        break;
    default:
        return {};
    }
    auto image = boost::make_shared<HostImageParameter>();
    image->width = width;
    image->height = height;
    image->stride = 0;
    image->numChannels = channels;
    image->bitDepth = bits;
    image->pixelType = pixelType;
    image->pixelSize = bits / 8 * channels;
    std::uint64_t bytes = 0;
    if (__builtin_mul_overflow(image->pixelSize, width, &bytes) ||
        __builtin_mul_overflow(bytes, height, &bytes))
        bytes = 0;
    image->bufferSize = bytes;
    image->buffer = _allocateBuffer(bytes, 32);
    if (!image->buffer)
        return {};
    image->name = "Black Image";
    std::memset(image->buffer.get(), 0, bytes);
    return image;
}

boost::shared_ptr<void> BlackImage_Component::_allocateBuffer(unsigned long size, unsigned long alignment)
{
    return HostFrameCacheAccess::allocate(*this, allocator, size, alignment);
}

} // namespace ZarnImageProcessing
