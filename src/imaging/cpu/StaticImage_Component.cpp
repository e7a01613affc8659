/*
 * Turns a caller's pixel block into a BGR8 image through the host frame cache. setup only records
 * the block, size and key; process hands runSource the key and a callback to createResultImage,
 * which does the copying.
 */
#include "imaging/cpu/StaticImage_Component.h"

#include <cstring>

namespace ZarnImageProcessing {

StaticImage_Component::StaticImage_Component(Context* context) : ImageProcessingComponent(context) {}

StaticImage_Component::~StaticImage_Component() = default;

bool StaticImage_Component::setup(const unsigned char* bgrPixels, unsigned long imageWidth,
                                  unsigned long imageHeight, const std::string& key)
{
    // Only the address is kept. A null one is accepted here and leads to an empty result in
    // createResultImage.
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
    // Allocation goes through the virtual _allocateBuffer, so a derived class can supply the
    // memory.
    auto image = HostFrameCacheAccess::newSourceImage(
        [this](unsigned long size, unsigned long alignment) { return _allocateBuffer(size, alignment); },
        PixelType_BGR8, width, height, 3, 8, "Static Image");
    if (!image)
        return {};
    // The length comes from the new image, so the caller's block must hold at least bufferSize
    // bytes in the same row layout.
    std::memcpy(image->buffer.get(), pixels, image->bufferSize);
    return image;
}

boost::shared_ptr<void> StaticImage_Component::_allocateBuffer(unsigned long size, unsigned long alignment)
{
    return HostFrameCacheAccess::allocate(*this, allocator, size, alignment);
}

} // namespace ZarnImageProcessing
