/*
 * Gathers the image, histogram and metadata of a frame from its parameter sets, stores the three
 * as one cache item under the key given to setup(), and publishes them as results. A frame lacking
 * one of the three is refused before anything is cached or published.
 */
#include "imaging/cpu/Cache_Component.h"

#include "imaging/cpu/HostFrameCacheAccess.h"
#include "imaging/cpu/HostMetadataParameter.h"

#include "imaging/core/Context.h"

namespace ZarnImageProcessing {

Cache_Component::Cache_Component(Context* context) : ImageProcessingComponent(context)
{
    requiredInputs = 3;
}

Cache_Component::~Cache_Component() = default;

void Cache_Component::setup(const std::string& key)
{
    cacheKey = key;
}

bool Cache_Component::isReady()
{
    return ImageProcessingComponent::isReady();
}

bool Cache_Component::process()
{
    if (!isReady() || parameterSets.empty())
        return false;

    boost::shared_ptr<HostImageParameter> image, histogram;
    boost::shared_ptr<HostMetadataParameter> metadata;
    for (const auto& set : parameterSets) {
        for (const auto& parameter : set) {
            if (!parameter)
                continue;
            // A parameter with this name but another type is dropped, not tried as an image. Any
            // image parameter not named "Histogram" counts as the frame's picture.
            if (parameter->name == "K7Q Metadata") {
                if (auto found = boost::dynamic_pointer_cast<HostMetadataParameter>(parameter))
                    metadata = found;
            } else if (auto found = boost::dynamic_pointer_cast<HostImageParameter>(parameter)) {
                (parameter->name == "Histogram" ? histogram : image) = found;
            }
            if (image && histogram && metadata)
                break;
        }
    }
    if (!image || !image->buffer || !histogram || !histogram->buffer || !metadata)
        return false;

    // An empty key turns caching off; the frame is still handed on.
    if (!cacheKey.empty()) {
        // With a pixelSize of 4, a 1920 by 1080 image counts 8294400, plus the histogram's
        // bufferSize. The metadata is not counted.
        const std::uint64_t size = image->pixelSize * image->width * image->height + histogram->bufferSize;
        auto item =
            boost::shared_ptr<HostBufferCacheItem>(new HostBufferCacheItem{image, histogram, metadata});
        if (context)
            context->hostCache.insert(cacheKey, item, size);
    }
    results.push_back(image);
    results.push_back(histogram);
    results.push_back(metadata);
    ImageProcessingComponent::process();
    return true;
}

} // namespace ZarnImageProcessing
