/*
 * Makes an all-zero image of a requested size and pixel type and serves it through the host frame
 * cache. setup() only records the request; process() hands the cache helper a callback that builds
 * the image, and the pixels are asked for through the virtual _allocateBuffer(), so a subclass can
 * supply other memory.
 */
#include "imaging/cpu/BlackImage_Component.h"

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
    // A half-float output (linear or ACES) asks its gaps in its own type: half 0.0 is every bit 0.
    case PixelType_RBHF:
    case PixelType_RBHA:
        channels = 3;
        bits = 16;
        break;
    default:
        // A type without a layout above yields no image, since its channel count and bit depth
        // would both be 0.
        return {};
    }
    auto image = HostFrameCacheAccess::newSourceImage(
        [this](unsigned long size, unsigned long alignment) { return _allocateBuffer(size, alignment); },
        pixelType, width, height, channels, bits, "Black Image");
    if (!image)
        return {};
    // The count is the image's own bufferSize, so every byte the image reports is zero, whatever
    // size the helper settled on.
    std::memset(image->buffer.get(), 0, image->bufferSize);
    return image;
}

boost::shared_ptr<void> BlackImage_Component::_allocateBuffer(unsigned long size, unsigned long alignment)
{
    return HostFrameCacheAccess::allocate(*this, allocator, size, alignment);
}

} // namespace ZarnImageProcessing
