/*
 * Lets source components look up, store and hand on frames in the host cache of their context, so
 * that one decoded frame can be used again. runSource() tries serveImage() first; on a miss it
 * calls the factory, inserts the new image and appends it to the results. allocate() records a
 * failed allocation as the component's status, which runSource() reads to decide whether to log.
 */
#include "imaging/cpu/HostFrameCacheAccess.h"

#include "core/Logger.h"
#include "imaging/core/Context.h"
#include "imaging/core/ImageProcCS.h"

#include <boost/make_shared.hpp>

#include <limits>
#include <sstream>

namespace ZarnImageProcessing::HostFrameCacheAccess {

boost::shared_ptr<HostBufferCacheItem> find(const ImageProcessingComponent& component, const std::string& key)
{
    if (!component.context)
        return {};
    return component.context->hostCache.get(key);
}

void insert(const ImageProcessingComponent& component, const std::string& key,
            const boost::shared_ptr<HostImageParameter>& image,
            const boost::shared_ptr<HostMetadataParameter>& metadata, std::uint64_t size)
{
    if (!component.context)
        return;
    auto item = boost::shared_ptr<HostBufferCacheItem>(new HostBufferCacheItem);
    item->image = image;
    item->metadata = metadata;
    component.context->hostCache.insert(key, item, size);
}

bool serveImage(ImageProcessingComponent& component, const std::string& key)
{
    auto item = find(component, key);
    if (!item || !item->image)
        return false;
    component.results.push_back(item->image);
    // Qualified to run the base step alone: a virtual call would enter the component's own
    // process() again.
    component.ImageProcessingComponent::process();
    return true;
}

boost::shared_ptr<void> allocate(ImageProcessingComponent& component, const Allocator& allocator,
                                 std::uint64_t size, unsigned long alignment)
{
    boost::shared_ptr<void> block;
    // unsigned long can be 32 bits wide, so a larger size is refused here instead of being cut
    // short by the cast. A size of 0 counts as a failure too and sets the out-of-memory status.
    if (allocator && size > 0 && size <= std::numeric_limits<unsigned long>::max())
        block = allocator(static_cast<unsigned long>(size), alignment);
    if (!block)
        component.setStatusMajor(ImageProcCS_OutOfMemory);
    return block;
}

bool runSource(ImageProcessingComponent& component, const std::string& key,
               const boost::function<boost::shared_ptr<Parameter>()>& make)
{
    if (!component.isReady())
        return false;
    if (serveImage(component, key))
        return true;
    // The cast gives empty both for an empty result and for a parameter that is not a host image,
    // so either ends as a failure.
    auto image = boost::dynamic_pointer_cast<HostImageParameter>(make());
    if (!image) {
        if (component.getStatusMajor() != ImageProcCS_OutOfMemory)
            Logger::Instance().log(Logger::LevelInfo, "createResultImage failed.");
        return false;
    }
    // The cache item and the results hold the same object, so writing to its pixels later would
    // also alter the cached frame.
    insert(component, key, image, {}, image->bufferSize);
    component.results.push_back(image);
    component.ImageProcessingComponent::process();
    return true;
}

boost::shared_ptr<HostImageParameter> newSourceImage(const Allocator& allocate, PixelType type,
                                                     std::uint64_t width, std::uint64_t height,
                                                     std::uint64_t channels, std::uint64_t bitDepth,
                                                     const char* name)
{
    auto image = boost::make_shared<HostImageParameter>();
    image->width = width;
    image->height = height;
    image->stride = 0;
    image->numChannels = channels;
    image->bitDepth = bitDepth;
    image->pixelType = type;
    // Three 16-bit channels give 16 / 8 * 3 = 6 bytes a pixel, so 1920 x 1080 needs 12441600
    // bytes.
    image->pixelSize = bitDepth / 8 * channels;
    std::uint64_t bytes = 0;
    if (__builtin_mul_overflow(image->pixelSize, width, &bytes) ||
        __builtin_mul_overflow(bytes, height, &bytes))
        bytes = 0;
    image->bufferSize = bytes;
    image->buffer = allocate(bytes, 32);
    if (!image->buffer)
        return {};
    image->name = name;
    return image;
}

std::string sourceDetails(const char* title, std::uint64_t width, std::uint64_t height,
                          const std::string& key)
{
    std::ostringstream text;
    text << title << ": " << width << " x " << height << "key: " << key << "\n";
    return text.str();
}

} // namespace ZarnImageProcessing::HostFrameCacheAccess
